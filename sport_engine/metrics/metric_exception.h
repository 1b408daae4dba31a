#pragma once

#include <exception>
#include <string>

namespace zavro {

/// A metric formula that cannot be computed; its messages are fixed texts.
class MetricException : public std::exception
{
public:
    /// `name` is the metric id, or the operator name for an operand error.
    static MetricException invalidSpec(const std::string &name, const std::string &detail);
    static MetricException unknownOperator(const std::string &op);
    static MetricException malformed();
    static MetricException unknownMetric(const std::string &id);

    const std::string &message() const { return m_message; }
    /// "MetricException: " followed by the message.
    std::string toString() const;
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    explicit MetricException(std::string message) : m_message(std::move(message)) {}
    std::string m_message;
};

} // namespace zavro

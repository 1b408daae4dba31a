#pragma once

#include <cstddef>
#include <exception>
#include <string>

namespace zavro {

/// The one error of the rule language. Its messages are fixed texts that the match operation logs
/// as they stand, so it is made only through the four named constructors.
class PredicateException : public std::exception
{
public:
    static PredicateException operatorNotAllowed(const std::string &name);
    static PredicateException multipleKeys(std::size_t keyCount);
    static PredicateException invalidArgs(const std::string &name, const std::string &detail);
    static PredicateException helperNotRegistered(const std::string &name);

    const std::string &message() const { return m_message; }
    /// "PredicateException: " followed by the message.
    std::string toString() const;
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    explicit PredicateException(std::string message);
    std::string m_message;
};

} // namespace zavro

#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// Builds the text form of a value type for logs: "Name(field: value, other: value)". Absent
/// optionals are written "null", times as ISO-8601 UTC, durations as milliseconds ("1500ms").
class ValueText
{
public:
    explicit ValueText(std::string_view className) : m_text(className) { m_text += '('; }

    ValueText &field(std::string_view name, std::string_view rendered)
    {
        if (m_fields++ > 0)
            m_text += ", ";
        m_text.append(name).append(": ").append(rendered);
        return *this;
    }
    std::string str() const { return m_text + ')'; }

private:
    std::string m_text;
    int m_fields = 0;
};

std::string valueText(bool value);
std::string valueText(std::int64_t value);
std::string valueText(double value);
std::string valueText(std::chrono::system_clock::time_point time);
std::string valueText(std::chrono::milliseconds duration);
std::string valueText(const std::optional<std::string> &text);
/// "[a, b]" in list order.
std::string valueText(const std::vector<std::string> &texts);
/// "{a, b}" in sorted order, so equal sets print alike.
std::string valueText(const std::set<std::string> &texts);

template <typename T, typename Show>
std::string optionalText(const std::optional<T> &value, Show &&show)
{
    return value ? show(*value) : std::string{"null"};
}

} // namespace zavro

/*
 * Turns single values and string collections into display text, the overload chosen by argument
 * type; both collections share one joining helper.
 */
#include "domain/models/value_text.h"

#include "core/time/iso_time.h"

#include <sstream>

namespace zavro {

std::string valueText(bool value)
{
    return value ? "true" : "false";
}

std::string valueText(std::int64_t value)
{
    return std::to_string(value);
}

std::string valueText(double value)
{
    // A default stream keeps six significant digits, so 0.12345678 prints as 0.123457 and 2.0 as
    // 2.
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string valueText(std::chrono::system_clock::time_point time)
{
    return formatIsoTimeUtc(time);
}

std::string valueText(std::chrono::milliseconds duration)
{
    return std::to_string(duration.count()) + "ms";
}

std::string valueText(const std::optional<std::string> &text)
{
    // An absent text and the literal text "null" print alike.
    return text ? *text : std::string{"null"};
}

namespace {

template <typename C> std::string joined(const C &texts, char open, char close)
{
    std::string out(1, open);
    // The separator goes before each element but the first, so an empty list gives "[]". Elements
    // are not escaped.
    bool first = true;
    for (const auto &text : texts) {
        if (!first)
            out += ", ";
        out += text;
        first = false;
    }
    return out + close;
}

} // namespace

std::string valueText(const std::vector<std::string> &texts)
{
    return joined(texts, '[', ']');
}

std::string valueText(const std::set<std::string> &texts)
{
    return joined(texts, '{', '}');
}

} // namespace zavro

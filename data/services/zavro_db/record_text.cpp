/*
 * Builds a record's text in one growing string: the constructor writes the name and opening
 * bracket, and the field overloads turn their value into text and hand it to raw, which appends
 * it.
 */
#include "data/services/zavro_db/record_text.h"

#include <sstream>

namespace zavro {

RecordText::RecordText(std::string_view recordName) : m_text(std::string(recordName) + "(") {}

RecordText &RecordText::raw(std::string_view name, std::string_view value)
{
    // The separator goes before a field, so none trails: "R(" becomes "R(a: 1", then "R(a: 1, b:
    // 2".
    if (!m_first)
        m_text += ", ";
    m_first = false;
    m_text += name;
    m_text += ": ";
    m_text += value;
    return *this;
}

RecordText &RecordText::field(std::string_view name, std::string_view value)
{
    return raw(name, value);
}
// Without this overload a string literal would convert to bool and print "true".
RecordText &RecordText::field(std::string_view name, const char *value)
{
    return raw(name, value);
}
RecordText &RecordText::field(std::string_view name, const std::string &value)
{
    return raw(name, value);
}
RecordText &RecordText::field(std::string_view name, std::int64_t value)
{
    return raw(name, std::to_string(value));
}
RecordText &RecordText::field(std::string_view name, int value)
{
    return raw(name, std::to_string(value));
}
RecordText &RecordText::field(std::string_view name, double value)
{
    // Stream formatting keeps six significant digits: 1234567.0 prints as 1.23457e+06.
    std::ostringstream out;
    out << value;
    return raw(name, out.str());
}
RecordText &RecordText::field(std::string_view name, bool value)
{
    return raw(name, value ? "true" : "false");
}
RecordText &RecordText::field(std::string_view name, const DbDateTime &value)
{
    const auto text = formatDbDateTime(value);
    return raw(name, text ? text.value() : std::string("<invalid date-time>"));
}
RecordText &RecordText::secret(std::string_view name)
{
    return raw(name, secretMask);
}

} // namespace zavro

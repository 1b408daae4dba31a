#pragma once

#include "data/services/zavro_db/db_value_codec.h"

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// What a secret value prints as in every diagnostic text form.
inline constexpr std::string_view secretMask = "[REDACTED]";

/// Builds the diagnostic text form of a row record: "DbUserSetting(key: a, value: b)". A secret
/// field prints `secretMask`, whatever its value; an absent optional prints "null".
class RecordText
{
public:
    explicit RecordText(std::string_view recordName);

    RecordText &field(std::string_view name, std::string_view value);
    RecordText &field(std::string_view name, const char *value);
    RecordText &field(std::string_view name, const std::string &value);
    RecordText &field(std::string_view name, std::int64_t value);
    RecordText &field(std::string_view name, int value);
    RecordText &field(std::string_view name, double value);
    RecordText &field(std::string_view name, bool value);
    RecordText &field(std::string_view name, const DbDateTime &value);
    template <typename T> RecordText &field(std::string_view name, const std::optional<T> &value)
    {
        if (!value)
            return raw(name, "null");
        return field(name, *value);
    }
    RecordText &secret(std::string_view name);

    std::string text() const { return m_text + ")"; }

private:
    RecordText &raw(std::string_view name, std::string_view value);
    std::string m_text;
    bool m_first = true;
};

/// Walks a record's field list (see writeRecordJson) into its text form: a secret prints
/// `secretMask`, an absent optional secret "null", as the record's JSON form writes it.
class RecordTextFields
{
public:
    explicit RecordTextFields(std::string_view recordName) : m_text(recordName) {}

    template <typename T> RecordTextFields &field(std::string_view name, const T &value)
    {
        m_text.field(name, value);
        return *this;
    }
    RecordTextFields &secret(std::string_view name, const std::string &)
    {
        m_text.secret(name);
        return *this;
    }
    RecordTextFields &secret(std::string_view name, const std::optional<std::string> &value)
    {
        if (value)
            m_text.secret(name);
        else
            m_text.field(name, value);
        return *this;
    }

    std::string text() const { return m_text.text(); }

private:
    RecordText m_text;
};

template <typename Record, typename Fields>
std::string writeRecordText(std::string_view recordName, const Record &record, const Fields &fields)
{
    RecordTextFields text(recordName);
    fields(record, text);
    return text.text();
}

} // namespace zavro

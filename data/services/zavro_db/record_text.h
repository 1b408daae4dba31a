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
    template<typename T>
    RecordText &field(std::string_view name, const std::optional<T> &value)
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

} // namespace zavro

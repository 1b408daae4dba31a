#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

namespace zavro {

/// An immutable JSON value held by shared pointer, so that registers, add-only entries and
/// operations copy in constant time and headers need no full JSON type. Empty means null.
class JsonValue
{
public:
    JsonValue() = default;
    JsonValue(const nlohmann::ordered_json &value);
    JsonValue(nlohmann::ordered_json &&value);

    /// The value; a shared null for an empty holder.
    const nlohmann::ordered_json &get() const;
    bool isNull() const;

    /// Deep equality of the values (object keys compared in order).
    bool operator==(const JsonValue &other) const;

private:
    std::shared_ptr<const nlohmann::ordered_json> m_value;
};

} // namespace zavro

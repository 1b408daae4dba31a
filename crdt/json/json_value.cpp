/*
 * Builds and compares the shared JSON holder, storing each null it is given as an empty pointer,
 * so that a pointer test is enough to recognise null.
 */
#include "crdt/json/json_value.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

const nlohmann::ordered_json &sharedNull()
{
    // Lives until the program ends, so `get` can return a reference to it for any empty holder.
    static const nlohmann::ordered_json null;
    return null;
}

} // namespace

JsonValue::JsonValue(const nlohmann::ordered_json &value)
    : m_value(value.is_null() ? nullptr : std::make_shared<const nlohmann::ordered_json>(value))
{}

JsonValue::JsonValue(nlohmann::ordered_json &&value)
    : m_value(value.is_null() ? nullptr
                              : std::make_shared<const nlohmann::ordered_json>(std::move(value)))
{}

const nlohmann::ordered_json &JsonValue::get() const
{
    return m_value ? *m_value : sharedNull();
}

bool JsonValue::isNull() const
{
    return !m_value;
}

bool JsonValue::operator==(const JsonValue &other) const
{
    // Copies sharing one value, and two nulls, are equal without walking the tree.
    if (m_value == other.m_value)
        return true;
    return get() == other.get();
}

} // namespace zavro

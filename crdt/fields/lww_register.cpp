/*
 * Writes a register as JSON and reads it back, insisting on a stamp but not on a value.
 */
#include "crdt/fields/lww_register.h"

#include "crdt/json/json_read.h"

#include <nlohmann/json.hpp>

namespace zavro {

nlohmann::ordered_json LwwRegister::toJson() const
{
    auto json = emptyObject(2);
    appendMember(json, "value", value.get());
    appendMember(json, "hlc", hlc.toString());
    return json;
}

Result<LwwRegister> LwwRegister::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return Failure::decoding("register is not an object");
    auto hlc = readHlc(json, "hlc");
    if (!hlc)
        return hlc.failure();
    const auto it = json.find("value");
    // A missing member and an explicit null both load as a null value, so neither is an error
    // here.
    return LwwRegister{it == json.end() ? JsonValue{} : JsonValue{*it}, std::move(hlc).value()};
}

} // namespace zavro

/*
 * Merges two stamped booleans by the newer stamp and converts them to and from JSON, refusing a
 * flag whose value or stamp cannot be read.
 */
#include "crdt/fields/lww_flag.h"

#include "crdt/json/json_read.h"

#include <nlohmann/json.hpp>

namespace zavro {

LwwFlag LwwFlag::merge(const LwwFlag &own, const LwwFlag &other)
{
    const int order = other.hlc.compareTo(own.hlc);
    if (order > 0)
        return other;
    if (order < 0)
        return own;
    // Or-ing gives the same answer whichever side is own: false merged with true at one stamp
    // yields true in both directions.
    return LwwFlag{own.value || other.value, own.hlc};
}

nlohmann::ordered_json LwwFlag::toJson() const
{
    auto json = emptyObject(2);
    appendMember(json, "value", value);
    appendMember(json, "hlc", hlc.toString());
    return json;
}

Result<LwwFlag> LwwFlag::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return Failure::decoding("flag is not an object");
    auto value = readBool(json, "value");
    if (!value)
        return value.failure();
    auto hlc = readHlc(json, "hlc");
    if (!hlc)
        return hlc.failure();
    return LwwFlag{value.value(), std::move(hlc).value()};
}

} // namespace zavro

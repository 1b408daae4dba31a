#include "data/services/media_server/v2/segment_cache_metadata.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>

namespace zavro {

namespace {

/// A non-negative integer member, or none; 1.5, 2.0 (a real) and -1 are none.
std::optional<std::int64_t> naturalMember(const nlohmann::ordered_json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number_integer())
        return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(value);
    }
    const auto value = it->get<std::int64_t>();
    return value >= 0 ? std::optional(value) : std::nullopt;
}

std::optional<std::string> stringMember(const nlohmann::ordered_json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

} // namespace

const char *memberName(SegmentPersistenceStatus status)
{
    return status == SegmentPersistenceStatus::Persistent ? "persistent" : "ephemeral";
}

nlohmann::ordered_json SegmentCacheMetadata::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["schemaVersion"] = schemaVersion;
    json["trackId"] = key.trackId;
    json["discontinuitySequence"] = key.discontinuitySequence;
    json["mediaSequence"] = key.mediaSequence;
    json["length"] = length;
    json["sha256"] = sha256;
    json["persistenceStatus"] = memberName(persistenceStatus);
    return json;
}

Result<SegmentCacheMetadata> SegmentCacheMetadata::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return Failure::decoding("Segment metadata must be an object");
    const auto invalid = [] { return Failure::decoding("Invalid segment metadata"); };
    const auto version = naturalMember(json, "schemaVersion");
    const auto trackId = stringMember(json, "trackId");
    const auto discontinuity = naturalMember(json, "discontinuitySequence");
    const auto media = naturalMember(json, "mediaSequence");
    const auto length = naturalMember(json, "length");
    const auto digest = stringMember(json, "sha256");
    const auto status = stringMember(json, "persistenceStatus");
    if (version != schemaVersion || !trackId || trackId->empty() || !discontinuity || !media ||
        !length || !digest || digest->size() != 64 || !status)
        return invalid();
    SegmentCacheMetadata metadata;
    if (*status == "persistent")
        metadata.persistenceStatus = SegmentPersistenceStatus::Persistent;
    else if (*status != "ephemeral")
        return invalid();
    metadata.key = SegmentKey{*trackId, *discontinuity, *media};
    metadata.length = *length;
    metadata.sha256 = *digest;
    return metadata;
}

} // namespace zavro

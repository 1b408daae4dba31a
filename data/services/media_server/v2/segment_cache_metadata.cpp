#include "data/services/media_server/v2/segment_cache_metadata.h"

#include "core/json/json_members.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>

namespace zavro {

namespace {} // namespace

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
    const auto version = jsonNaturalInteger(json, "schemaVersion");
    const auto trackId = jsonText(json, "trackId");
    const auto discontinuity = jsonNaturalInteger(json, "discontinuitySequence");
    const auto media = jsonNaturalInteger(json, "mediaSequence");
    const auto length = jsonNaturalInteger(json, "length");
    const auto digest = jsonText(json, "sha256");
    const auto status = jsonText(json, "persistenceStatus");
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

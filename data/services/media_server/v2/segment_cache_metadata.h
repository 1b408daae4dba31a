#pragma once

#include "domain/models/playback/segment_key.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace zavro {

/// A playback copy that may be evicted, or a segment of an offline download that stays.
enum class SegmentPersistenceStatus { Ephemeral, Persistent };
/// "ephemeral" or "persistent", as the sidecar stores it.
const char *memberName(SegmentPersistenceStatus status);

/// The sidecar of one cached segment: which segment it is, its size and digest, and whether it
/// is kept. The format is shared with the downloads, which count a segment as downloaded by it.
struct SegmentCacheMetadata
{
    static constexpr int schemaVersion = 1;

    SegmentKey key;
    std::int64_t length = 0;
    /// Lowercase hexadecimal SHA-256 of the segment file's bytes.
    std::string sha256;
    SegmentPersistenceStatus persistenceStatus = SegmentPersistenceStatus::Ephemeral;

    bool operator==(const SegmentCacheMetadata &) const = default;

    /// {"schemaVersion", "trackId", "discontinuitySequence", "mediaSequence", "length",
    /// "sha256", "persistenceStatus"} in that order.
    nlohmann::ordered_json toJson() const;
    /// Any key order. A decoding failure "Segment metadata must be an object" for another value,
    /// "Invalid segment metadata" for a wrong version, an empty track id, a negative or
    /// non-integer number, a digest not 64 characters long or an unknown status.
    static Result<SegmentCacheMetadata> fromJson(const nlohmann::ordered_json &json);
};

} // namespace zavro

#pragma once

#include "data/services/media_server/v2/hls_manifest.h"
#include "data/services/media_server/v2/playback_cache_layout.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <filesystem>
#include <functional>
#include <optional>

namespace zavro {

struct RegisteredPlaybackTrack;

/// Keeps each track's canonical manifest in "canonical-manifest-v1.json" of its cache directory,
/// replacing it atomically and keeping the previous one until the new one is in place, so a
/// crash at any point leaves the last complete manifest readable. The one manifest loader: the
/// downloads load through it too. The caller runs at most one persist per track at a time. Main
/// thread only.
class CanonicalManifestStore
{
public:
    static constexpr std::string_view nextSuffix = ".next";
    static constexpr std::string_view previousSuffix = ".previous";

    explicit CanonicalManifestStore(PlaybackCacheLayout layout) : m_layout(std::move(layout)) {}

    /// The stored manifest of the track: the main file, else its ".previous"; a damaged,
    /// foreign or unsupported file reads as absent. Never fails.
    QCoro::Task<std::optional<HlsManifest>> load(RegisteredPlaybackTrack track) const;
    /// The union of both in canonical form (see the type); a decoding failure "Cannot merge
    /// manifests of different tracks".
    static Result<HlsManifest> merge(const std::optional<HlsManifest> &stored,
                                     const HlsManifest &fresh);
    /// Loads, merges and writes the track's manifest; none, with nothing left behind, when
    /// `isCurrent` says the registration is no longer the active one before or after the write.
    /// File-system failures are returned after the old manifest is put back.
    QCoro::Task<Result<std::optional<HlsManifest>>>
    mergeAndPersist(HlsManifest fresh, std::function<bool()> isCurrent,
                    RegisteredPlaybackTrack track) const;

    /// The stored form: keys in the documented order, durations in microseconds, no URIs.
    static nlohmann::ordered_json toJson(const HlsManifest &manifest);
    /// Decoding failures "Unsupported canonical manifest schema", "Invalid canonical manifest",
    /// "Invalid canonical lifecycle", "Invalid canonical headers", "Invalid canonical segment",
    /// "Invalid canonical segment fields" and "Invalid canonical segment tags".
    static Result<HlsManifest> fromJson(const nlohmann::ordered_json &json);

private:
    PlaybackCacheLayout m_layout;
};

} // namespace zavro

#pragma once

#include "data/services/media_server/v2/hls_manifest.h"
#include "data/services/media_server/v2/playback_cache_layout.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace zavro {

struct RegisteredPlaybackTrack;

/// Keeps each track's canonical manifest in "canonical-manifest-v1.json" of its cache directory,
/// replacing it atomically and keeping the previous one until the new one is in place, so a
/// crash at any point leaves the last complete manifest readable. A change that only adds
/// segments after the last one (a live reload) is appended to a sibling file instead, so its cost
/// follows the change, not the manifest; the whole manifest is rewritten, and the sibling folded
/// in, once the sibling has grown past the manifest. The one manifest loader: the downloads load
/// through it too. The caller runs at most one persist per track at a time. Main thread only.
class CanonicalManifestStore
{
public:
    static constexpr std::string_view nextSuffix = ".next";
    static constexpr std::string_view previousSuffix = ".previous";
    /// The manifest file's sibling with the segments appended after the manifest was written:
    /// each a line of one segment object of the stored form. A line that does not parse (a write
    /// cut short) or does not follow the segments read so far is skipped.
    static constexpr std::string_view appendedSuffix = ".appended";

    explicit CanonicalManifestStore(PlaybackCacheLayout layout) : m_layout(std::move(layout)) {}

    /// The stored manifest of the track: the main file, else its ".previous", with the appended
    /// segments after it; a damaged, foreign or unsupported file reads as absent. Never fails.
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
    /// Merges `fresh` into `stored`, the track's manifest as this store last wrote or read it,
    /// and writes only what changed: nothing when `fresh` adds nothing, the new segments to the
    /// appended file when it only extends `stored`, else the whole manifest. `stored` is the
    /// merged manifest afterwards. False, with `stored` and the files as they were, when
    /// `isCurrent` fails before or after the write; on a failure both stay as they were too.
    Result<bool> mergeInto(HlsManifest &stored, const HlsManifest &fresh,
                           const std::function<bool()> &isCurrent,
                           const RegisteredPlaybackTrack &track) const;
    /// What `fresh` adds after the last segment of `stored`, in canonical form (positions running
    /// on, no URIs), when the merge changes nothing else; none when it changes more (an earlier
    /// or an altered segment, the lifecycle, the target duration, the header lines) or `stored`
    /// has no segments. Costs the size of `fresh`, not of `stored`.
    static std::optional<std::vector<HlsSegment>> appendedSegments(const HlsManifest &stored,
                                                                   const HlsManifest &fresh);

    /// The stored form: keys in the documented order, durations in microseconds, no URIs.
    static nlohmann::ordered_json toJson(const HlsManifest &manifest);
    /// Decoding failures "Unsupported canonical manifest schema", "Invalid canonical manifest",
    /// "Invalid canonical lifecycle", "Invalid canonical headers", "Invalid canonical segment",
    /// "Invalid canonical segment fields" and "Invalid canonical segment tags".
    static Result<HlsManifest> fromJson(const nlohmann::ordered_json &json);

private:
    Result<bool> persistWhole(const HlsManifest &merged, const std::function<bool()> &isCurrent,
                              const std::filesystem::path &main) const;

    PlaybackCacheLayout m_layout;
};

} // namespace zavro

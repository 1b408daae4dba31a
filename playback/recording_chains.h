#pragma once

#include "domain/models/playback/playback_enums.h"
#include "domain/models/playback/track_selection_key.h"
#include "domain/models/playback/video_track.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

struct ChainResolution
{
    ChainResolutionStatus status = ChainResolutionStatus::NotCovered;
    /// The track covering the time, for `Available`.
    std::optional<std::string> trackId;

    bool operator==(const ChainResolution &) const = default;
};

struct ChainContinuation
{
    ChainContinuationStatus status = ChainContinuationStatus::End;
    std::optional<std::string> nextTrackId;
    std::chrono::microseconds gap{0};
    std::optional<std::string> gapReason;

    bool operator==(const ChainContinuation &) const = default;
};

/// The session's tracks grouped by selection, each group sorted by start (then id), with the
/// groups whose recordings do not form one clean chain marked unusable.
class RecordingChains
{
public:
    struct Chain
    {
        std::vector<VideoTrack> tracks;
        bool unavailable = false;
    };

    explicit RecordingChains(std::map<TrackSelectionKey, Chain> chains)
        : m_chains(std::move(chains))
    {}

    /// Which track covers the time; at the seam of two touching recordings the later one.
    ChainResolution resolve(const TrackSelectionKey &key, SessionInstant time) const;
    /// The track that continues the given one and the gap before it.
    ChainContinuation continuationAfter(const TrackSelectionKey &key,
                                        const std::string &trackId) const;

    const std::map<TrackSelectionKey, Chain> &chains() const { return m_chains; }

private:
    std::map<TrackSelectionKey, Chain> m_chains;
};

/// Builds the chains of a session's tracks; a pure function of its input.
class RecordingChainResolver
{
public:
    static RecordingChains build(const std::vector<VideoTrack> &tracks);
};

} // namespace zavro

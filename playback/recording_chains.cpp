/*
 * Groups a session's tracks by selection key and answers which track covers a time and which one
 * follows another. The build step checks the predecessor links over all tracks first, collects the
 * keys of broken groups, and then sorts each group and stamps it with the verdict. Both queries
 * look at that mark before anything else, so a broken group gives no track at all rather than a
 * guess. They also rely on the sorting, since the first and last track bound the covered span.
 */
#include "playback/recording_chains.h"

#include <algorithm>
#include <set>

namespace zavro {

RecordingChains RecordingChainResolver::build(const std::vector<VideoTrack> &tracks)
{
    // The pointers lead into the caller's vector, which nothing changes during the call. The
    // chains hold copies, so sorting them later does not disturb this index.
    std::map<std::string, const VideoTrack *> index;
    std::set<std::string> duplicated;
    for (const auto &track : tracks) {
        if (!index.emplace(track.trackId, &track).second) {
            duplicated.insert(track.trackId);
            index[track.trackId] = &track;
        }
    }
    std::map<TrackSelectionKey, RecordingChains::Chain> chains;
    for (const auto &track : tracks)
        chains[track.selectionKey()].tracks.push_back(track);

    std::set<TrackSelectionKey> unavailable;
    for (const auto &id : duplicated)
        unavailable.insert(index.at(id)->selectionKey());
    std::map<std::string, int> successors;
    for (const auto &track : tracks) {
        if (!track.continuationOf)
            continue;
        ++successors[*track.continuationOf];
        const auto predecessor = index.find(*track.continuationOf);
        // A predecessor that is not in the session spoils the group of the track naming it; one in
        // another group spoils both groups, as a chain may not cross selections.
        if (predecessor == index.end()) {
            unavailable.insert(track.selectionKey());
        } else if (predecessor->second->selectionKey() != track.selectionKey()) {
            unavailable.insert(track.selectionKey());
            unavailable.insert(predecessor->second->selectionKey());
        }
    }
    // Finds forks: if B and C both continue A, A is counted twice and its group becomes
    // unavailable.
    for (const auto &[id, count] : successors) {
        if (count >= 2) {
            if (const auto predecessor = index.find(id); predecessor != index.end())
                unavailable.insert(predecessor->second->selectionKey());
        }
    }
    for (auto &[key, chain] : chains) {
        if (key.kind != TrackSelectionKind::Camera)
            continue;
        const auto roots = std::count_if(chain.tracks.begin(), chain.tracks.end(),
                                         [](const auto &t) { return !t.continuationOf; });
        // Several camera recordings need exactly one track without a predecessor. Two such tracks
        // mean two separate chains, none means the links form a loop. A single track is exempt
        // here.
        if (chain.tracks.size() > 1 && roots != 1)
            unavailable.insert(key);
        // A cycle: following the predecessors from any track meets an id twice.
        for (const auto &track : chain.tracks) {
            // The root count alone misses some loops: with a root A, and B and C continuing each
            // other, it is 1. The walk from B goes to C and meets B again, which marks the group.
            // It also catches a track that continues itself.
            std::set<std::string> seen{track.trackId};
            const VideoTrack *current = index.at(track.trackId);
            while (current->continuationOf) {
                const auto next = index.find(*current->continuationOf);
                // The first pass has already marked a group with a missing predecessor, so the
                // walk can just end.
                if (next == index.end())
                    break;
                if (!seen.insert(next->first).second) {
                    unavailable.insert(key);
                    break;
                }
                current = next->second;
            }
        }
    }
    for (auto &[key, chain] : chains) {
        std::stable_sort(
            chain.tracks.begin(), chain.tracks.end(), [](const auto &a, const auto &b) {
                // The id breaks ties between equal start times, so the order does not hang on the
                // input order unless an id is repeated.
                return std::tie(a.startTime, a.trackId) < std::tie(b.startTime, b.trackId);
            });
        chain.unavailable = unavailable.count(key) > 0;
    }
    return RecordingChains(std::move(chains));
}

ChainResolution RecordingChains::resolve(const TrackSelectionKey &key, SessionInstant time) const
{
    const auto found = m_chains.find(key);
    if (found == m_chains.end())
        return {};
    const auto &chain = found->second;
    if (chain.unavailable)
        return {ChainResolutionStatus::CameraChainUnavailable, std::nullopt};
    std::vector<const VideoTrack *> covering;
    for (const auto &track : chain.tracks) {
        if (track.coversSessionTime(time))
            covering.push_back(&track);
    }
    if (covering.size() == 1)
        return {ChainResolutionStatus::Available, covering.front()->trackId};
    const bool camera = key.kind == TrackSelectionKind::Camera;
    // If one track ends and the next starts at 10 s and both cover that instant, only the second
    // starts there, so it is chosen. At an instant inside an overlap no track starts, and the
    // choice stays open.
    if (covering.size() > 1) {
        std::vector<const VideoTrack *> startingNow;
        for (const auto *track : covering) {
            if (track->startTime == time)
                startingNow.push_back(track);
        }
        if (startingNow.size() == 1)
            return {ChainResolutionStatus::Available, startingNow.front()->trackId};
        return {camera ? ChainResolutionStatus::CameraChainUnavailable
                       : ChainResolutionStatus::NotCovered,
                std::nullopt};
    }
    // A gap exists only between camera recordings. With tracks over 0-10 s and 15-20 s, 12 s is a
    // gap, while a time before 0 s or after 20 s is not covered. If the last track has no known
    // end, the upper bound is not checked.
    if (!camera || chain.tracks.size() <= 1)
        return {};
    if (time < chain.tracks.front().startTime)
        return {};
    const auto lastEnd = chain.tracks.back().sessionEnd();
    if (lastEnd && time > *lastEnd)
        return {};
    return {ChainResolutionStatus::Gap, std::nullopt};
}

ChainContinuation RecordingChains::continuationAfter(const TrackSelectionKey &key,
                                                     const std::string &trackId) const
{
    const auto found = m_chains.find(key);
    if (found == m_chains.end())
        return {};
    const auto &chain = found->second;
    const ChainContinuation broken{ChainContinuationStatus::CameraChainUnavailable, std::nullopt,
                                   std::chrono::microseconds{0}, std::nullopt};
    if (chain.unavailable)
        return broken;
    const auto current = std::find_if(chain.tracks.begin(), chain.tracks.end(),
                                      [&](const auto &t) { return t.trackId == trackId; });
    if (current == chain.tracks.end())
        return {};
    std::vector<const VideoTrack *> next;
    for (const auto &track : chain.tracks) {
        // A track without a predecessor holds an empty optional, which never equals an id, so
        // roots are passed over.
        if (track.continuationOf == trackId)
            next.push_back(&track);
    }
    if (next.empty())
        return {};
    // Chains handed straight to the public constructor have not been through the build checks, so
    // a fork is caught here as well.
    if (next.size() > 1)
        return broken;
    const auto end = current->sessionEnd();
    // The gap can only be measured from a known end to a start that is not earlier. With an end at
    // 10 s, a start at 9 s is broken and one at 10 s gives a gap of zero.
    if (!end || next.front()->startTime < *end)
        return broken;
    auto gap =
        std::chrono::duration_cast<std::chrono::microseconds>(next.front()->startTime - *end);
    // A positive recorded gap beats the measured one: 3 s recorded against 5 s measured gives 3 s.
    // A recorded zero or negative value is ignored.
    if (next.front()->gap && *next.front()->gap > std::chrono::microseconds{0})
        gap = *next.front()->gap;
    if (gap < std::chrono::microseconds{0})
        gap = std::chrono::microseconds{0};
    return {ChainContinuationStatus::Next, next.front()->trackId, gap, next.front()->gapReason};
}

} // namespace zavro

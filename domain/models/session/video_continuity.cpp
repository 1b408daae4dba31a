/*
 * Derives recording gaps from the links between videos and moves times out of them. `fromVideos`
 * groups the videos by camera, works out one gap at most per continuation and sorts the result by
 * start; `gapAt` searches that list and `clampTimestamp` builds on it.
 */
#include "domain/models/session/video_continuity.h"

#include <algorithm>
#include <map>
#include <string>

namespace zavro {

VideoContinuity VideoContinuity::fromVideos(const std::vector<VideoV2> &videos)
{
    using std::chrono::milliseconds;
    // A later entry with the same id replaces an earlier one.
    std::map<std::string, const VideoV2 *> byId;
    // The maps hold pointers into `videos`, which stay valid because the list is not changed
    // during the call.
    for (const auto &video : videos)
        byId[video.id] = &video;

    // Groups by camera in first-seen order, each sorted oldest first.
    std::vector<std::string> cameraOrder;
    std::map<std::string, std::vector<const VideoV2 *>> groups;
    for (const auto &video : videos) {
        auto [it, inserted] = groups.try_emplace(video.cameraId);
        if (inserted)
            cameraOrder.push_back(video.cameraId);
        it->second.push_back(&video);
    }

    VideoContinuity continuity;
    for (const auto &camera : cameraOrder) {
        auto &group = groups[camera];
        // The stable sort keeps videos with equal starts in list order.
        std::stable_sort(group.begin(), group.end(), [](const VideoV2 *a, const VideoV2 *b) {
            return a->startedAt < b->startedAt;
        });
        std::map<std::string, const VideoV2 *> groupById;
        for (const auto *video : group)
            groupById[video->id] = video;

        for (const auto *video : group) {
            if (!video->continuationOf || video->continuationOf->empty())
                continue;
            const std::string &predecessorId = *video->continuationOf;
            const auto anywhere = byId.find(predecessorId);
            // Comes before the video's own `gap` is read, so a predecessor on another camera rules
            // out even a stated gap. An id found nowhere does not: a stated gap still counts then.
            if (anywhere != byId.end() && anywhere->second->cameraId != video->cameraId)
                continue;
            std::optional<milliseconds> gap;
            // A zero or negative stated gap is treated as missing, and the predecessor's end is
            // tried instead.
            if (video->gap && *video->gap > milliseconds{0}) {
                gap = video->gap;
            } else if (const auto inGroup = groupById.find(predecessorId);
                       inGroup != groupById.end() && inGroup->second->duration) {
                // A predecessor starting at 10:00:00 and lasting 60 s ends at 10:01:00; a
                // continuation at 10:01:05 gives a gap of 5 s.
                const auto predecessorEnd = inGroup->second->startedAt + *inGroup->second->duration;
                const auto between =
                    std::chrono::duration_cast<milliseconds>(video->startedAt - predecessorEnd);
                if (between > milliseconds{0})
                    gap = between;
            }
            if (!gap)
                continue;
            continuity.gaps.push_back({video->startedAt - *gap, video->startedAt});
        }
    }
    // Gaps were collected camera by camera, so they need sorting across cameras.
    std::stable_sort(
        continuity.gaps.begin(), continuity.gaps.end(),
        [](const VideoGapInterval &a, const VideoGapInterval &b) { return a.start < b.start; });
    return continuity;
}

std::optional<VideoGapInterval>
VideoContinuity::gapAt(std::chrono::system_clock::time_point time) const
{
    for (const auto &gap : gaps) {
        // The end is excluded, so the moment recording resumes is not in the gap and
        // `clampTimestamp` leaves it unchanged there.
        if (gap.start <= time && time < gap.end)
            return gap;
    }
    return std::nullopt;
}

std::chrono::system_clock::time_point
VideoContinuity::clampTimestamp(std::chrono::system_clock::time_point time) const
{
    const auto gap = gapAt(time);
    return gap ? gap->end : time;
}

} // namespace zavro

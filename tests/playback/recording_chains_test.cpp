/*
 * Checks how RecordingChainResolver links recordings into one chain per camera by the predecessor
 * each one names, and how the result answers two questions: which recording covers a time, and
 * what follows a given recording. Most cases start from three linked recordings of camera 1 or a
 * small variation of them. Recordings that do not form a single line make the whole camera
 * unavailable instead of giving a partial answer.
 */
#include "playback/recording_chains.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono;

namespace {

// All times fall on one fixed day, so only hours and minutes matter in the cases.
SessionInstant at(int hours, int minutes)
{
    return SessionInstant{sys_days{year{2024} / 3 / 1}} + hours * 1h + minutes * 1min;
}

// continues is the trackId of the predecessor; without it the recording starts a chain. The gap
// stays unset, so it has to come from the times unless a test declares one.
VideoTrack recording(std::string id, std::string camera, SessionInstant start, minutes length,
                     std::optional<std::string> continues = std::nullopt)
{
    VideoTrack track;
    track.trackId = std::move(id);
    track.cameraId = std::move(camera);
    track.startTime = start;
    track.duration = length;
    track.continuationOf = std::move(continues);
    return track;
}

const TrackSelectionKey camera1{TrackSelectionKind::Camera, "1"};

/// Camera 1: A 10:00-10:30, B 10:32-11:00 continuing A, C 11:00-11:20 continuing B.
std::vector<VideoTrack> cameraOneRecordings()
{
    return {recording("A", "1", at(10, 0), 30min), recording("B", "1", at(10, 32), 28min, "A"),
            recording("C", "1", at(11, 0), 20min, "B")};
}

} // namespace

TEST(RecordingChains, ResolvesTimesAlongACameraChain)
{
    const auto chains = RecordingChainResolver::build(cameraOneRecordings());
    struct Case
    {
        SessionInstant time;
        ChainResolution expected;
    };
    // 10:31 lies between A's end at 10:30 and B's start at 10:32 and is a gap inside the chain.
    // 9:59 and 11:21 lie before its start and after its end at 11:20, which is a different answer.
    const Case cases[] = {
        {at(10, 31), {ChainResolutionStatus::Gap, std::nullopt}},
        {at(11, 0), {ChainResolutionStatus::Available, "C"}}, // the later one at the seam
        {at(10, 15), {ChainResolutionStatus::Available, "A"}},
        {at(9, 59), {ChainResolutionStatus::NotCovered, std::nullopt}},
        {at(11, 21), {ChainResolutionStatus::NotCovered, std::nullopt}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time.time_since_epoch().count());
        EXPECT_EQ(chains.resolve(camera1, c.time), c.expected);
    }
    // No gap is declared, so it is computed: 10:32 - 10:30 = 2 minutes.
    EXPECT_EQ(chains.continuationAfter(camera1, "A"),
              (ChainContinuation{ChainContinuationStatus::Next, "B", 2min, std::nullopt}));
    EXPECT_EQ(chains.continuationAfter(camera1, "C").status, ChainContinuationStatus::End);
}

TEST(RecordingChains, ContinuationsFollowDeclaredGapsAndRefuseOverlaps)
{
    struct Case
    {
        const char *name;
        // Edits a fresh copy of the three recordings, where t[0] is A and t[1] is B.
        std::function<void(std::vector<VideoTrack> &)> change;
        ChainContinuationStatus status;
        minutes gap;
    };
    // A declared gap of 5 minutes replaces the computed 2. With B starting at 10:29, or with no
    // end known for A, no continuation is offered and the gap stays zero.
    const Case cases[] = {
        {"declared gap wins", [](auto &t) { t[1].gap = 5min; }, ChainContinuationStatus::Next,
         5min},
        {"B starts before A ends", [](auto &t) { t[1].startTime = at(10, 29); },
         ChainContinuationStatus::CameraChainUnavailable, 0min},
        {"A has no duration", [](auto &t) { t[0].duration.reset(); },
         ChainContinuationStatus::CameraChainUnavailable, 0min},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto tracks = cameraOneRecordings();
        c.change(tracks);
        const auto next = RecordingChainResolver::build(tracks).continuationAfter(camera1, "A");
        EXPECT_EQ(next.status, c.status);
        EXPECT_EQ(next.gap, duration_cast<microseconds>(c.gap));
    }
}

TEST(RecordingChains, MarksCamerasWhoseRecordingsDoNotFormOneChain)
{
    struct Case
    {
        const char *name;
        std::vector<VideoTrack> tracks;
        // Compared as a whole list, so the ids have to stand in the order in which chains() yields
        // them.
        std::vector<std::string> unavailableCameras;
    };
    // A successor on another camera spoils both cameras, the one it belongs to and the one it
    // points to. The other faults stay with camera 1.
    const Case cases[] = {
        {"two roots",
         {recording("A", "1", at(10, 0), 30min), recording("B", "1", at(11, 0), 30min)},
         {"1"}},
        {"continues another camera",
         {recording("A", "1", at(10, 0), 30min), recording("B", "2", at(11, 0), 30min, "A")},
         {"1", "2"}},
        {"two successors",
         {recording("A", "1", at(10, 0), 30min), recording("B", "1", at(11, 0), 10min, "A"),
          recording("C", "1", at(12, 0), 10min, "A")},
         {"1"}},
        {"unknown predecessor", {recording("B", "1", at(11, 0), 30min, "Z")}, {"1"}},
        {"duplicate id",
         {recording("A", "1", at(10, 0), 30min), recording("A", "1", at(11, 0), 5min)},
         {"1"}},
        {"a clean chain", cameraOneRecordings(), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto chains = RecordingChainResolver::build(c.tracks);
        std::vector<std::string> unavailable;
        for (const auto &[key, chain] : chains.chains()) {
            if (chain.unavailable)
                unavailable.push_back(key.id);
        }
        EXPECT_EQ(unavailable, c.unavailableCameras);
        if (!c.unavailableCameras.empty()) {
            // Camera 1 is in every list that is not empty. An unavailable chain gives this status
            // even for 10:10, which A covers in most of these cases.
            EXPECT_EQ(chains.resolve(camera1, at(10, 10)).status,
                      ChainResolutionStatus::CameraChainUnavailable);
        }
    }
}

TEST(RecordingChains, AStandaloneTrackIsNeverInAGap)
{
    // A blank camera id counts as none, so the recording gets a key of its own made from its track
    // id.
    auto alone = recording("S", "  ", at(10, 0), 10min);
    const auto chains = RecordingChainResolver::build({alone});
    const TrackSelectionKey key{TrackSelectionKind::StandaloneTrack, "S"};
    EXPECT_EQ(chains.resolve(key, at(10, 5)).trackId, "S");
    // The recording ends at 10:10. With nothing after it, a later time is outside and not in a
    // gap.
    EXPECT_EQ(chains.resolve(key, at(10, 11)).status, ChainResolutionStatus::NotCovered);
    // Camera 1 has no recordings here; asking for it gives NotCovered and not an error.
    EXPECT_EQ(chains.resolve(camera1, at(10, 5)).status, ChainResolutionStatus::NotCovered);
}

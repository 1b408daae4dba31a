/*
 * Checks the decisions behind the player views with plain values, without opening a window or a
 * player: which other cameras are offered, what their tiles allow, what a tap asks for, and which
 * failure screen and text appear. The helpers place cameras relative to one fixed kick-off, so a
 * position in the main video can be turned into a session moment and from there into a position in
 * another camera. Several tests run a table of cases through one function. The failure memory test
 * instead sends a sequence of values to one object, so the order of its steps is part of what it
 * checks.
 */
#include "app/features/session/view/parallel_video_switcher.h"
#include "app/features/session/view/session_player_failure_screen.h"

#include "app/shared/l10n/app_localizations.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// A fixed moment keeps the expected times independent of the machine's clock.
const auto viewsKickOff = system_clock::time_point{1'765'000'000'000ms};

// An empty `length` goes with the live cameras here, which have no known end. With `format` false,
// `m.format` stays as it was constructed, which is how a test gets a camera that must not be
// offered.
Media viewsCamera(std::string id, system_clock::time_point start,
                  std::optional<milliseconds> length, bool live = false, bool format = true)
{
    Media m;
    m.uuid = std::move(id);
    m.name = "Kamera " + m.uuid;
    m.startTime = start;
    m.duration = length;
    m.isLive = live;
    if (format)
        m.format = MediaFormat{"HlsHevc", "http://127.0.0.1:1/" + m.uuid, {}, {}, {}};
    return m;
}

// Reducing media to ids lets one comparison check both the selection and its order.
std::vector<std::string> viewsIds(const std::vector<Media> &media)
{
    std::vector<std::string> ids;
    for (const auto &m : media)
        ids.push_back(m.uuid);
    return ids;
}

} // namespace

TEST(ParallelVideoSwitcher, OffersTheOtherCamerasThatHaveAFormatInTheSessionsOrder)
{
    const std::vector<Media> media{viewsCamera("main", viewsKickOff, 600s),
                                   viewsCamera("goal", viewsKickOff, 600s),
                                   viewsCamera("broken", viewsKickOff, 600s, false, false),
                                   viewsCamera("tribune", viewsKickOff, 600s)};
    // "main" drops out because it is the video being played, "broken" because it has no format.
    // The two that remain keep the order of the input.
    EXPECT_EQ(viewsIds(selectParallelVideoAlternatives("main", media)),
              (std::vector<std::string>{"goal", "tribune"}));
    // A session with one video shows no row.
    EXPECT_TRUE(selectParallelVideoAlternatives("main", {media[0]}).empty());
}

TEST(ParallelVideoSwitcher, TilesFollowTheMomentTheConnectionAndThePlayer)
{
    // Main starts at kick-off, so its position equals the time since kick-off. At 200 s the camera
    // "late", which starts at 120 s, is at 200 - 120 = 80 s; at 60 s the same sum gives -60 s.
    const auto main = viewsCamera("main", viewsKickOff, 600s);
    const std::vector<Media> alternatives{
        viewsCamera("late", viewsKickOff + 120s, 300s), // covers 120 s .. 420 s of the session
        viewsCamera("live", viewsKickOff + 30min, std::nullopt, true),
    };
    struct Case
    {
        const char *name;
        milliseconds position;
        bool mobile;
        bool allowMobile;
        ZavroVideoPlayerStatus status;
        bool lateEnabled;
        ParallelVideoTileBlock lateBlock;
        // Expected for blocked tiles too: the position is worked out whether or not the tile can
        // be used, and it is negative before the camera's start.
        microseconds latePosition;
        bool liveEnabled;
    };
    // The live tile stays enabled when mobile data is not allowed, unlike the recorded one. A
    // loading player disables both tiles but leaves the block at None, so `enabled` cannot be
    // derived from `block` alone.
    const Case cases[] = {
        {"moment covered", 200s, false, true, ZavroVideoPlayerStatus::kSuccess, true,
         ParallelVideoTileBlock::None, 80s, true},
        {"before the camera started", 60s, false, true, ZavroVideoPlayerStatus::kSuccess, false,
         ParallelVideoTileBlock::MomentUnavailable, -60s, true},
        {"mobile data not allowed", 200s, true, false, ZavroVideoPlayerStatus::kSuccess, false,
         ParallelVideoTileBlock::MobileDataDisabled, 80s, true},
        {"mobile data allowed", 200s, true, true, ZavroVideoPlayerStatus::kSuccess, true,
         ParallelVideoTileBlock::None, 80s, true},
        {"player loading", 200s, false, true, ZavroVideoPlayerStatus::kLoading, false,
         ParallelVideoTileBlock::None, 80s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ParallelVideoContext context{main, c.position, c.mobile, c.allowMobile, c.status};
        const auto tiles = parallelVideoTiles(alternatives, context);
        // A wrong count has to end the test here, because the lines below index both tiles.
        ASSERT_EQ(tiles.size(), 2u);
        EXPECT_EQ(tiles[0].enabled, c.lateEnabled);
        EXPECT_EQ(tiles[0].block, c.lateBlock);
        EXPECT_EQ(tiles[0].position, c.latePosition);
        EXPECT_EQ(tiles[1].enabled, c.liveEnabled);
        // "live" starts 30 minutes after kick-off, later than both moments in the table, and still
        // counts as covering them at position 0. The start time of a live camera plays no part.
        EXPECT_TRUE(tiles[1].covers);
        EXPECT_EQ(tiles[1].position, 0us);
        EXPECT_EQ(tiles[1].block, ParallelVideoTileBlock::None);
    }
}

TEST(ParallelVideoSwitcher, ATapGoesLiveOrKeepsTheSessionMomentAndThePlayState)
{
    const auto main = viewsCamera("main", viewsKickOff, 600s);
    // The remaining fields keep their defaults, which must leave "late" usable for the first tap
    // below to return an event.
    const ParallelVideoContext context{main, 200s};
    // At 200 s "late" is running (120 s to 420 s), while "early" ended five minutes before
    // kick-off.
    const auto tiles = parallelVideoTiles({viewsCamera("late", viewsKickOff + 120s, 300s),
                                           viewsCamera("live", viewsKickOff, std::nullopt, true),
                                           viewsCamera("early", viewsKickOff - 10min, 5min)},
                                          context);
    const auto recorded = parallelVideoTap(tiles[0], context);
    ASSERT_TRUE(recorded);
    // `&*recorded` steps from the optional to the event inside it. `get_if` gives null for another
    // kind of event, and the assert after it stops the test before the fields are read.
    const auto *selected = std::get_if<SessionPageMediaSelected>(&*recorded);
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->media.uuid, "late");
    // The event carries the absolute session moment, main's start plus 200 s, and not the 80 s
    // offset within "late".
    EXPECT_EQ(selected->sessionTime, viewsKickOff + 200s);
    EXPECT_EQ(selected->policy, MediaSelectionPlaybackPolicy::PreserveCurrent);
    EXPECT_TRUE(selected->rememberTrack);
    const auto live = parallelVideoTap(tiles[1], context);
    ASSERT_TRUE(live);
    const auto *requested = std::get_if<SessionPageLiveModeRequested>(&*live);
    ASSERT_TRUE(requested);
    EXPECT_EQ(requested->media.uuid, "live");
    EXPECT_TRUE(requested->rememberTrack);
    // A camera that did not record the moment does nothing on tap.
    EXPECT_FALSE(parallelVideoTap(tiles[2], context));
}

TEST(ParallelVideoSwitcher, ThePositionMovesTheRowInFiveSecondSteps)
{
    // The values sit on the edges of the steps: 4999 ms is still in 0 and 5 s opens 1. 12 s gives
    // 2 because 12 / 5 rounds down. A negative position gives 0, not -1.
    const std::pair<milliseconds, std::int64_t> cases[] = {{-3s, 0}, {0ms, 0}, {4999ms, 0},
                                                           {5s, 1},  {12s, 2}, {95s, 19}};
    for (const auto &[position, bucket] : cases)
        EXPECT_EQ(parallelVideoPositionBucket(position), bucket) << position.count();
}

TEST(PlayerFailureScreen, TakesTheFirstMatchingRowOfTheTable)
{
    using I = PlayerFailureIcon;
    struct Case
    {
        const char *name;
        std::optional<Failure> failure;
        bool recorderOnlyWithoutCopy;
        bool boxOnly;
        PlayerFailureScreen screen;
    };
    const auto live = [](LiveStreamUnavailableReason reason) {
        return std::optional(Failure::liveStreamUnavailable(reason));
    };
    // In the first row `recorderOnlyWithoutCopy` turns a network failure from WifiOff into
    // CloudOff; in the third `boxOnly` turns "not available" into VideocamOff. The "other kind"
    // row sets both flags to show that they do not change the screen of a decoding failure.
    const Case cases[] = {
        {"network, box only and not downloaded",
         Failure::network(),
         true,
         false,
         {I::CloudOff, true, false}},
        {"network, downloaded", Failure::network(), false, false, {I::WifiOff, false, false}},
        {"not available, box only",
         Failure::notAvailable("video"),
         false,
         true,
         {I::VideocamOff, true, false}},
        {"not available", Failure::notAvailable("video"), true, false, {I::CloudOff, false, false}},
        {"live timeout",
         live(LiveStreamUnavailableReason::Timeout),
         false,
         false,
         {I::HourglassDisabled, false, false}},
        {"live network",
         live(LiveStreamUnavailableReason::NetworkError),
         false,
         false,
         {I::WifiOff, false, false}},
        {"live gone",
         live(LiveStreamUnavailableReason::UpstreamGone),
         false,
         false,
         {I::VideocamOff, false, false}},
        {"live unreachable",
         live(LiveStreamUnavailableReason::NoReachableSource),
         false,
         false,
         {I::CloudOff, false, false}},
        {"live refused",
         live(LiveStreamUnavailableReason::AuthorizationFailed),
         false,
         false,
         {I::Lock, false, false}},
        {"other kind", Failure::decoding("bad playlist"), true, true, {I::Error, false, true}},
        {"no failure", std::nullopt, false, false, {I::Error, false, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(playerFailureScreen(c.failure, c.recorderOnlyWithoutCopy, c.boxOnly), c.screen);
    }
    const auto l10n = defaultAppLocalizations();
    EXPECT_EQ(
        playerFailureText(playerFailureScreen(std::nullopt, false, false), std::nullopt, *l10n),
        "Unbekannter Fehler");
    // The first flag of the screen decides the text here: the hint about the box appears although
    // a network failure is passed beside it.
    EXPECT_EQ(playerFailureText({I::CloudOff, true, false}, Failure::network(), *l10n),
              "Dieses Video ist nur über die Zavro Box abspielbar.\nVerbinde dich mit dem WLAN der "
              "Box, um es anzusehen.");
}

TEST(PlayerFailureMemory, KeepsTheFailureOnScreenWhileTheSameVideoReconnects)
{
    using C = PlayerFailureMemory::Content;
    // The failure is empty unless given, so the loading values below carry none. A failure still
    // on screen then must come from the memory.
    const auto value = [](ZavroVideoPlayerStatus status, const char *id,
                          std::optional<Failure> failure = std::nullopt) {
        ZavroVideoPlayerValue v;
        v.status = status;
        v.video = VideoInfo{id, {}};
        v.failure = std::move(failure);
        return v;
    };
    // One object takes all the steps. The second argument of `onValue` tells whether the page is
    // reconnecting.
    PlayerFailureMemory memory;
    const auto lost = Failure::network("lost");
    EXPECT_EQ(memory.onValue(value(ZavroVideoPlayerStatus::kFailure, "a", lost), false),
              C::Failure);
    // Loading A again while the page reconnects: the failure stays.
    EXPECT_EQ(memory.onValue(value(ZavroVideoPlayerStatus::kLoading, "a"), true), C::Failure);
    ASSERT_TRUE(memory.shownFailure());
    EXPECT_TRUE(memory.shownFailure()->isSameAs(lost));
    // Not reconnecting: the player (and its loading indicator) shows.
    EXPECT_EQ(memory.onValue(value(ZavroVideoPlayerStatus::kLoading, "a"), false), C::Player);
    // Loading B forgets A's failure, even while reconnecting.
    EXPECT_EQ(memory.onValue(value(ZavroVideoPlayerStatus::kLoading, "b"), true), C::Player);
    // The same input as in the second step now gives the player, because the steps between have
    // left no failure to keep.
    EXPECT_EQ(memory.onValue(value(ZavroVideoPlayerStatus::kLoading, "a"), true), C::Player);
    EXPECT_EQ(memory.onValue(value(ZavroVideoPlayerStatus::kNoSource, "a"), false), C::NoSource);
}

#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/session/live_edge_cubit.h"
#include "app/features/session/session_page_bloc.h"

#include "tests/app/features/presentation/fake_video_player.h"
#include "tests/fakes/fake_session_watch.h"

#include <gtest/gtest.h>

namespace zavro {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using Clock = std::chrono::system_clock;

const auto liveEdgeSessionStart = Clock::time_point{} + std::chrono::hours{24 * 365 * 50};

Media liveEdgeCamera(const std::string &uuid, bool live)
{
    Media m;
    m.uuid = uuid;
    m.startTime = liveEdgeSessionStart;
    m.isLive = live;
    m.duration = 100s;
    m.format =
        MediaFormat{"HlsHevc", "http://127.0.0.1:7000/" + uuid + "/vod.m3u8", {}, std::nullopt, {}};
    return m;
}

TEST(LiveEdgeState, ALiveVideoIsAtTheEdgeWithinFiveSecondsOfItsDuration)
{
    const auto live = liveEdgeCamera("m-live", true);
    const auto recorded = liveEdgeCamera("m-rec", false);
    struct Case
    {
        const char *name;
        microseconds position;
        microseconds duration;
        bool showsLive;
        std::optional<Media> selected;
        bool atEdge;
    };
    const std::vector<Case> cases{
        {"exactly 5 s behind", 95s, 100s, false, live, false},
        {"a microsecond closer", 95'000'001us, 100s, false, live, true},
        {"no duration yet", 0s, 0s, false, live, false},
        {"the live player shows", 0s, 0s, true, live, true},
        {"far behind while the live player shows", 10s, 100s, true, live, true},
        {"a recorded video never is", 99s, 100s, true, recorded, false},
        {"nothing selected", 99s, 100s, true, std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto state =
            liveEdgeStateFor(c.position, c.duration, c.showsLive, c.selected, {recorded, live});
        EXPECT_EQ(state.atEdge, c.atEdge);
        ASSERT_TRUE(state.edgeTarget) << "the live camera stays the target";
        EXPECT_EQ(state.edgeTarget->uuid, "m-live");
    }
    EXPECT_FALSE(liveEdgeStateFor(0s, 0s, false, recorded, {recorded}).edgeTarget);
}

TEST(LiveEdgeCubit, FollowsThePlayerAndThePageAndAsksForTheLiveEdge)
{
    test::PlayerLog log;
    test::FakePlayer player(log);
    PlayerPositionCubit position(player);
    test::FakeSessionWatch sessions;
    SessionPageServices services;
    services.player = &player;
    services.position = &position;
    services.session = &sessions;
    services.timers = std::make_shared<ManualTimerSource>();
    services.clock = [] { return liveEdgeSessionStart + 10min; };
    SessionPageBloc page("entity_1", "session_1", std::move(services));
    StreamController<std::chrono::milliseconds> durations;
    StreamController<bool> showsLive;
    LiveEdgeCubit cubit(durations.stream(), position, page, showsLive.stream());
    EXPECT_EQ(cubit.state(), LiveEdgeState{}) << "nothing before the session loads";

    Session session;
    session.sessionId = "session_1";
    session.startTime = liveEdgeSessionStart;
    session.expectedDurationMinutes = 90;
    session.media = {liveEdgeCamera("m-live", true)};
    sessions.add(session);
    ASSERT_TRUE(cubit.state().edgeTarget);
    EXPECT_FALSE(cubit.atEdge()) << "no duration yet";
    durations.add(100s);
    player.publishPosition(96s);
    EXPECT_TRUE(cubit.atEdge());
    player.publishPosition(80s);
    EXPECT_FALSE(cubit.atEdge());
    showsLive.add(true);
    EXPECT_TRUE(cubit.atEdge());

    sessions.add(Failure::notFound("gone"));
    EXPECT_FALSE(cubit.hasEdgeTarget()) << "a page that is not loaded hides the button";
    cubit.close();
    page.close();
}

} // namespace
} // namespace zavro

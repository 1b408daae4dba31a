// The session page while tagging live: a session update arrives about once a second, and the
// event list asks for its filtered events on every repaint. Measured in the same run:
// - one input update with 1,000 events and 8 videos against 100 events (target: 12x or less);
// - a repeated filteredEvents with unchanged inputs against a fresh one (target: 0.1x or less).
#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/session/session_page_bloc.h"

#include "domain/notifications/notification_service.h"
#include "tests/app/features/presentation/fake_video_player.h"
#include "tests/fakes/fake_media_server.h"
#include "tests/fakes/fake_online_state_repository.h"

#include "bench/cpu_time_reporter.h"
#include "tests/fakes/fake_session_watch.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

// A fixed origin, so session, media and scene times come out the same on each run whatever the
// wall clock says.
const auto sessionStart = std::chrono::system_clock::time_point{} + 1000h;

// Scenes start 5 s apart and last 10 s, so neighbours overlap. With 1,000 events the last starts
// at 4,995 s, still inside the 90 minutes of each media. Zero events gives a session with media
// and tags but no scenes.
Session sessionOf(std::size_t events)
{
    Session session;
    session.sessionId = "session_bench";
    session.startTime = sessionStart;
    const TagCategory category{"cat", "Attack", 0xff000000, true, std::nullopt};
    session.availableTags = {Tag{"t1", "Shot", category, std::nullopt},
                             Tag{"t2", "Pass", category, std::nullopt}};
    for (int i = 0; i < 8; ++i) {
        Media media;
        media.uuid = "media-" + std::to_string(i);
        media.startTime = sessionStart;
        media.duration = 90min;
        media.format = MediaFormat{"HlsHevc", "http://127.0.0.1:1/" + media.uuid, {}, {}, {}};
        session.media.push_back(media);
    }
    for (std::size_t i = 0; i < events; ++i) {
        Scene scene;
        scene.uuid = "scene_" + std::to_string(i);
        scene.startTime = sessionStart + std::chrono::seconds(i * 5);
        scene.duration = 10s;
        // Tags alternate by index, so a filter on one of them keeps half the scenes: 500 of 1,000.
        scene.tags = {session.availableTags[i % 2]};
        session.events.push_back(scene);
    }
    return session;
}

// Members are built in declaration order and destroyed in reverse. The player needs `log`, and the
// cubits need the player. `bloc` stays last, so it goes first, while the objects behind its raw
// pointers still exist.
struct Page
{
    test::PlayerLog log;
    test::FakePlayer player{log};
    FakeMediaServer server;
    FakeOnlineStateRepository online;
    NotificationService notifications{{}};
    test::FakeSessionWatch sessions;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    std::unique_ptr<IsPlayingCubit> isPlaying = std::make_unique<IsPlayingCubit>(player);
    std::unique_ptr<PlayerPositionCubit> position = std::make_unique<PlayerPositionCubit>(player);
    std::unique_ptr<SessionPageBloc> bloc;

    Page()
    {
        SessionPageServices services;
        services.player = &player;
        services.isPlaying = isPlaying.get();
        services.position = position.get();
        services.notifications = &notifications;
        services.mediaServer = &server;
        services.onlineState = &online;
        services.session = &sessions;
        services.timers = timers;
        // The clock stands still at one hour into the session, so nothing derived from it drifts
        // while the loop runs.
        services.clock = [] { return sessionStart + 1h; };
        bloc =
            std::make_unique<SessionPageBloc>("entity_bench", "session_bench", std::move(services));
    }
};

void BM_InputUpdate(benchmark::State &state)
{
    Page page;
    // Each update adds one scene to the other, as tagging does.
    const auto before = sessionOf(std::size_t(state.range(0)));
    auto after = before;
    Scene added;
    added.uuid = "scene_new";
    // One hour in is 3,600 s, past the last of 100 scenes (495 s) but level with number 720 of
    // 1,000. Appended at the end, the scene is therefore out of time order in the larger session.
    added.startTime = sessionStart + 1h;
    after.events.push_back(added);
    // Both results are built before the loop, so building the sessions is not timed.
    const Result<Session> a(before), b(after);
    // Delivering `a` first means the first timed update, `b`, already differs from what came
    // before.
    page.sessions.add(a);
    bool flip = false;
    for (auto _ : state) {
        // `flip` starts false, so the deliveries run b, a, b, a. Two equal sessions in a row could
        // let an update be skipped and flatter the figure.
        page.sessions.add((flip = !flip) ? b : a);
        benchmark::DoNotOptimize(page.bloc->state());
    }
    state.SetComplexityN(state.range(0));
}

void BM_FilteredEvents(benchmark::State &state)
{
    const bool repeated = state.range(0) == 1;
    auto session = std::make_shared<Session>(sessionOf(1000));
    SessionEventFilter filter;
    filter.filterTags = {session->availableTags[0]};
    SessionPageLoaded loaded(SessionPageMode::Media, session, filter);
    // The first call happens before timing starts, so the repeated case measures only later calls
    // on an object whose inputs stay the same.
    benchmark::DoNotOptimize(loaded.filteredEvents());
    for (auto _ : state) {
        if (repeated) {
            benchmark::DoNotOptimize(loaded.filteredEvents().events.data());
        } else {
            // The fresh case filters the same session with the same filter from the start, and
            // also pays for destroying its result on each pass.
            auto fresh = filterSessionEvents(*session, filter, std::nullopt);
            benchmark::DoNotOptimize(fresh.events.data());
        }
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_InputUpdate)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
// Argument 0 is the fresh case and 1 the repeated one. `main` looks the figures up by these names,
// so a changed argument must be changed there too.
BENCHMARK(BM_FilteredEvents)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("Input update with 1000 events / with 100", "BM_InputUpdate/1000",
                        "BM_InputUpdate/100", "target 12 or less");
    reporter.printRatio("Repeated filteredEvents / fresh", "BM_FilteredEvents/1",
                        "BM_FilteredEvents/0", "target 0.1 or less");
    benchmark::Shutdown();
    return 0;
}

/*
 * Tests AppBloc against in-memory fakes: its start, the recorder discovery watch, the notices
 * about box and network, the account and team state, and pausing. Each test builds an
 * AppBlocFixture, prepares the fakes, constructs the bloc from services() and then drives it
 * through published values, events or the manual timers. Results are read from the bloc's state,
 * the captured log lines and the calls the fakes recorded. What is set before the bloc's
 * construction stands for what the app finds at start; what is set afterwards is a change.
 */
#include "app/app/app_bloc.h"

#include "core/platform/in_memory_key_value_store.h"
#include "tests/app/app/app_fakes.h"
#include "tests/app/app/auth_fakes.h"
#include "tests/core/stream/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// Owns one fake for each service the bloc takes and keeps the concrete types, so that a test can
// reach their controls. It has to be declared before the bloc and so outlive it, because
// services() hands out a callback that refers to the fixture.
struct AppBlocFixture
{
    std::shared_ptr<FakeAuthStateRepository> auth = std::make_shared<FakeAuthStateRepository>();
    // Points to the same object as auth unless a test swaps in another repository before calling
    // services(); auth keeps the concrete type needed for setSession.
    std::shared_ptr<AuthStateRepository> authStates = auth;
    std::shared_ptr<FakeExpectedDisconnect> expected = std::make_shared<FakeExpectedDisconnect>();
    std::shared_ptr<FakeMediaServer> media = std::make_shared<FakeMediaServer>();
    std::shared_ptr<InMemoryKeyValueStore> preferences = std::make_shared<InMemoryKeyValueStore>();
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::shared_ptr<NotificationService> notifications = std::make_shared<NotificationService>(
        std::vector<std::shared_ptr<NotificationPresenter>>{presenter});
    // Starts without any state, so that the first one a test publishes is also the first the bloc
    // sees.
    std::shared_ptr<FakeOnlineStateRepository> online =
        std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::NoStateYet{});
    std::shared_ptr<FakeReestablishBox> box = std::make_shared<FakeReestablishBox>();
    std::shared_ptr<FakeReestablishSession> session = std::make_shared<FakeReestablishSession>();
    std::shared_ptr<FakeSyncManager> sync = std::make_shared<FakeSyncManager>();
    std::shared_ptr<FakeEntities> entities = std::make_shared<FakeEntities>();
    std::shared_ptr<FakeDiscovery> discovery = std::make_shared<FakeDiscovery>();
    // Time moves only through advance, so the three-second watch is tested without waiting.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();

    AppBlocServices services()
    {
        // The session use case is passed as a function, not as an object, so it is looked up in
        // the fixture when the bloc calls it.
        return AppBlocServices{authStates,    expected, media,     preferences,
                               notifications, online,   box,       [this] { return session; },
                               sync,          entities, discovery, timers};
    }
};

// Counts by prefix, so a test can look for a kind of message or, with a longer text, for one with
// its exact details.
long countLogs(const LogCapture &logs, std::string_view prefix)
{
    return std::count_if(logs.records().begin(), logs.records().end(),
                         [&](const LogRecord &r) { return r.message.starts_with(prefix); });
}

// None of these three texts is a prefix of another, so one log line is counted under one of them
// at most.
constexpr std::string_view timedOut = "Recorder discovery timed out";
constexpr std::string_view discovered = "Recorder discovered";
constexpr std::string_view statusLoaded = "Recorder status loaded";

} // namespace

TEST(AppBloc, WatchesDiscoveryOnceUntilTheFirstConclusiveStatusOrThreeSeconds)
{
    struct Case
    {
        const char *name;
        std::optional<BoxDiscoveryStatus> firstStatus; // none: stays unknown
        long timeouts;
        long discoveries;
        std::string_view discoveredLine;
    };
    // "Not found" and "incompatible" end the watch as well, but are logged with the same line as a
    // timeout. Only a recorder that was reached, set up or not, counts as discovered and has its
    // status loaded.
    const Case cases[] = {
        {"nothing conclusive", std::nullopt, 1, 0, ""},
        {"not found", BoxDiscoveryNotFound{}, 1, 0, ""},
        {"incompatible", BoxDiscoveryIncompatible{"http://10.0.0.9", "old"}, 1, 0, ""},
        {"needs set-up", BoxDiscoveryNeedsSetup{"http://10.0.0.2", "rec-7"}, 0, 1,
         "Recorder discovered — baseUrl: http://10.0.0.2, nodeId: rec-7"},
        {"connected", BoxDiscoveryConnected{"http://10.0.0.3", "rec-8", RecorderMode::Pro, true}, 0,
         1, "Recorder discovered — baseUrl: http://10.0.0.3, nodeId: rec-8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        AppBlocFixture f;
        AppBloc bloc(f.services());
        // The status arrives one second into the watch, well before the limit. The next advance
        // brings the total to 3.5 seconds, past the limit, so a watch that was still open would
        // have logged its timeout by then.
        f.timers->advance(1000ms);
        if (c.firstStatus)
            f.discovery->statuses.add(*c.firstStatus);
        f.timers->advance(2500ms);
        // Whatever comes later is no longer followed.
        f.discovery->statuses.add(BoxDiscoveryNeedsAuth{"http://10.0.0.4", "late"});
        // A further five seconds would bring out a second timeout if the late status had started a
        // new watch.
        f.timers->advance(5000ms);

        EXPECT_EQ(countLogs(logs, timedOut), c.timeouts);
        EXPECT_EQ(countLogs(logs, discovered), c.discoveries);
        // The status is loaded exactly as often as a recorder is discovered, so the same expected
        // count serves both.
        EXPECT_EQ(countLogs(logs, statusLoaded), c.discoveries);
        if (!c.discoveredLine.empty()) {
            EXPECT_EQ(countLogs(logs, c.discoveredLine), 1);
        }
    }
}

TEST(AppBloc, AConclusiveStatusAlreadyPublishedEndsTheWatchAtOnce)
{
    LogCapture logs;
    AppBlocFixture f;
    // Published before the bloc exists: the subject replays its current value on subscription, and
    // the watch ends inside the constructor.
    f.discovery->statuses.add(BoxDiscoveryNotFound{});
    AppBloc bloc(f.services());
    EXPECT_EQ(countLogs(logs, timedOut), 1);
    // Passing the three-second mark must not log the timeout a second time, so the timer has to be
    // gone along with the watch.
    f.timers->advance(3000ms);
    EXPECT_EQ(countLogs(logs, timedOut), 1);
}

TEST(AppBloc, TellsOfBoxAndNetworkChangesExceptTheExpectedDisconnect)
{
    AppBlocFixture f;
    // Notices are held back until the first route change; this test sends none, so it lifts the
    // suppression itself.
    f.notifications->resume();
    AppBloc bloc(f.services());
    auto &seen = f.presenter->seen;

    f.online->publish(true, ConnectivityStatus::Wifi); // the first state only sets the baseline
    EXPECT_TRUE(seen.empty());

    // The box drops out while a disconnect is expected, so neither its loss nor the network change
    // that follows is told.
    f.expected->expected = true;
    f.online->publish(false, ConnectivityStatus::Wifi);
    EXPECT_TRUE(seen.empty());
    f.online->publish(false, ConnectivityStatus::Offline); // remembered, not told
    EXPECT_TRUE(seen.empty());
    // The return of the box is told although its loss was not, and it clears the expectation. The
    // network is still Offline, as remembered, so it adds no second notice.
    f.online->publish(true, ConnectivityStatus::Offline);
    EXPECT_EQ(seen, std::vector<std::string>{"box connected"});
    EXPECT_EQ(f.expected->clears, 1);

    // Told because the remembered network is Offline. Had the silent change been dropped instead
    // of remembered, Wifi would equal the last known network and nothing would be said.
    f.online->publish(true, ConnectivityStatus::Wifi);
    // The same loss as before, but the expectation was cleared on reconnecting, so this time it is
    // told.
    f.online->publish(false, ConnectivityStatus::Wifi);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "box connected", "network " + std::to_string(int(ConnectivityStatus::Wifi)),
                        "box disconnected"}));
}

TEST(AppBloc, TellsOfAStartWithoutNetworkOnceTheFirstPageShows)
{
    // RecordingPresenter writes a network notice with the number of its enumerator, so the
    // expected texts are built the same way.
    const auto offline = "network " + std::to_string(int(ConnectivityStatus::Offline));
    const auto wifi = "network " + std::to_string(int(ConnectivityStatus::Wifi));
    // The trigger tells a real report from the placeholder: the same Offline state counts with
    // "os_connectivity" and is ignored with "init".
    const auto reported = [](ConnectivityStatus network, const char *trigger) {
        OnlineState state;
        state.network = network;
        state.lastTrigger = trigger;
        return state;
    };
    struct Case
    {
        const char *name;
        std::vector<OnlineState> beforeTheFirstRoute;
        bool expected;
        std::vector<std::string> told;
    };
    // What decides is the last state before the first route: Offline followed by Wifi tells
    // nothing. An expected disconnect also silences a missing network, since the device may have
    // lost it along with the box.
    const Case cases[] = {
        {"started without network",
         {reported(ConnectivityStatus::Offline, "os_connectivity")},
         false,
         {offline}},
        {"started with network",
         {reported(ConnectivityStatus::Wifi, "os_connectivity")},
         false,
         {}},
        // The placeholder before any report says nothing about the network.
        {"only the placeholder yet", {reported(ConnectivityStatus::Offline, "init")}, false, {}},
        // The change itself went by while notices were held back; the network is there now.
        {"a network came before the first route",
         {reported(ConnectivityStatus::Offline, "os_connectivity"),
          reported(ConnectivityStatus::Wifi, "os_connectivity")},
         false,
         {}},
        {"the box restarts its radio",
         {reported(ConnectivityStatus::Offline, "box_discovery")},
         true,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppBlocFixture f;
        f.expected->expected = c.expected;
        AppBloc bloc(f.services());
        for (const auto &state : c.beforeTheFirstRoute)
            f.online->set(state);
        EXPECT_TRUE(f.presenter->seen.empty());
        // The first route lifts the suppression, and a missing network is told at this moment.
        bloc.add(RouteUpdated{"/home"});
        EXPECT_EQ(f.presenter->seen, c.told);
        // Told once: later routes and an unchanged network add nothing.
        bloc.add(RouteUpdated{"/settings"});
        f.online->set(c.beforeTheFirstRoute.back());
        EXPECT_EQ(f.presenter->seen, c.told);
    }

    // The first report comes after the first route: it is told at once, and a network that
    // comes later is told as a change.
    AppBlocFixture f;
    // A fresh fixture, as the order is reversed here: the route comes first and the network
    // reports after it.
    AppBloc bloc(f.services());
    bloc.add(RouteUpdated{"/home"});
    f.online->set(reported(ConnectivityStatus::Offline, "os_connectivity"));
    EXPECT_EQ(f.presenter->seen, std::vector<std::string>{offline});
    f.online->set(reported(ConnectivityStatus::Wifi, "os_connectivity"));
    EXPECT_EQ(f.presenter->seen, (std::vector<std::string>{offline, wifi}));
}

// The account starts out known as signed out, so the first team list alone is enough to leave
// AppLoading, with no session in the state.
TEST(AppBloc, FollowsTheAccountStateAndTheTeamsAndRunsOnceBothAreKnown)
{
    AppBlocFixture f;
    AppBloc bloc(f.services());
    int changes = 0;
    QObject::connect(&bloc, &AppBloc::stateChanged, [&] { ++changes; });
    EXPECT_EQ(bloc.state(), AppState{AppLoading{}});

    f.entities->publish({"team-a"});
    EXPECT_EQ(bloc.state(), (AppState{AppRunning{std::nullopt, {Entity{"team-a"}}}}));

    f.auth->setSession(sessionOf("user-1"));
    const auto signedIn = AppState{AppRunning{f.auth->current(), {Entity{"team-a"}}}};
    EXPECT_EQ(bloc.state(), signedIn);
    // Two changes so far, to running and to signed in. An equal pair must not emit stateChanged
    // again, or views would refresh for nothing.
    f.entities->publish({"team-a"}); // the same pair again
    EXPECT_EQ(changes, 2);

    // An error in the team stream shows as a failed bloc but does not end the subscription: the
    // next list brings the former state back.
    f.entities->lists.add(Failure::network("offline"));
    ASSERT_TRUE(bloc.failed());
    EXPECT_NE(bloc.errorMessage().toStdString().find("offline"), std::string::npos);
    f.entities->publish({"team-a"});
    EXPECT_EQ(bloc.state(), signedIn);
}

// None of the start steps may block the app. The media server fails, the session is unreadable,
// and both reestablish fakes return failures, yet the bloc gets to AppRunning with no session and
// no teams, having tried each reconnection once.
TEST(AppBloc, ReachesRunningWhenTheMediaServerFailsAndTheSessionCannotBeRead)
{
    LogCapture logs;
    AppBlocFixture f;
    f.media->startFailure = Failure::notAvailable("port", "no free loopback port");
    f.authStates = std::make_shared<FakeAuthStateRepository>(FakeAuthStateRepository::Unreadable{});
    f.entities->publish({});
    AppBloc bloc(f.services());

    EXPECT_EQ(bloc.state(), (AppState{AppRunning{std::nullopt, {}}}));
    EXPECT_EQ(f.box->calls, 1);
    EXPECT_EQ(f.session->calls, 1);
    EXPECT_EQ(countLogs(logs, "Media server did not start"), 1);
}

TEST(AppBloc, WaitsForTheMediaServerBeforeItWatchesAnything)
{
    AppBlocFixture f;
    Gate starting;
    // The gate holds the start of the media server open. The teams are already published, so only
    // the pending start can keep the bloc in AppLoading.
    f.media->startGate = &starting;
    f.entities->publish({"team-a"});
    AppBloc bloc(f.services());
    EXPECT_EQ(bloc.state(), AppState{AppLoading{}});
    EXPECT_EQ(f.box->calls, 0);
    starting.open();
    EXPECT_TRUE(bloc.running());
}

// Closing must stop the start sequence for good: when the gate opens afterwards, the resumed start
// may neither change the state nor call the box.
TEST(AppBloc, ClosingWhileTheMediaServerStartsLeavesEverythingUntouched)
{
    AppBlocFixture f;
    Gate starting;
    f.media->startGate = &starting;
    f.entities->publish({"team-a"});
    {
        AppBloc bloc(f.services());
        bloc.close();
        starting.open();
        EXPECT_EQ(bloc.state(), AppState{AppLoading{}});
    }
    EXPECT_EQ(f.box->calls, 0);
    // The bloc is destroyed by now; a timer it had left behind would fire here into a dead object.
    f.timers->advance(5000ms);
}

TEST(AppBloc, PausesAndResumesTheBasicsWithTheWindow)
{
    AppBlocFixture f;
    AppBloc bloc(f.services());
    bloc.add(AppPaused{});
    bloc.add(AppResumed{});
    // The list holds the calls in order, so it also proves that the media server was started once
    // and not started anew on resuming.
    EXPECT_EQ(f.media->calls, (std::vector<std::string>{"start", "pause", "resume"}));
    EXPECT_EQ(f.sync->repairs, 1);
    EXPECT_EQ(f.online->refreshes, std::vector<std::string>{"app_resumed"});
}

TEST(AppBloc, ARouteChangeResumesNotificationsAndStoresOnlyHomeLocations)
{
    AppBlocFixture f;
    AppBloc bloc(f.services());
    EXPECT_EQ(bloc.storedPath(), std::nullopt);
    EXPECT_TRUE(f.notifications->isSuppressed());

    bloc.add(RouteUpdated{"/home/entity/team-a"});
    // A location outside "/home" still counts as a route change but must not replace the stored
    // path, which keeps the last home location.
    bloc.add(RouteUpdated{"/settings"});

    EXPECT_FALSE(f.notifications->isSuppressed());
    EXPECT_EQ(bloc.storedPath(), "/home/entity/team-a");
}

/*
 * Checks the box services a ServiceLocator holds after initialise: stores, discovery, the link to
 * a box, its use cases and the online state. Several tests first put a fake discovery, network
 * path or connectivity source into the locator, or set a loopback box in m_config; this must come
 * before initialise, which builds on them. They then push an event into the fake and look at the
 * state or log line that comes out at the far end. Pins and tokens outlive a locator, so a second
 * one can read what the first one wrote.
 */
#include "app/di/box_registration.h"

#include "app/app/app_bloc.h"
#include "app/shared/services/network_coexistence_advisor.h"
#include "tests/app/app/app_fakes.h"
#include "tests/app/app/auth_fakes.h"
#include "tests/app/di/registered_app_test.h"
#include "tests/core/stream/log_capture.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_box_discovery.h"
#include "tests/fakes/fake_connectivity_source.h"

#include "core/locator/service_locator.h"
#include "data/repositories/box/box_repo_impl.h"
#include "data/repositories/box/connectivity_repo_impl.h"
#include "data/repositories/box/recorder_admin_token_store.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/repositories/box/recorder_last_url_store.h"
#include "data/repositories/box/recording_repo.h"
#include "data/repositories/box/trusted_recorder_store.h"
#include "data/repositories/online/online_state_repository_impl.h"
#include "data/services/dns_sd/dns_sd_recorder_scanner.h"
#include "domain/features/box/box_use_cases.h"
#include "domain/features/box/guest_box_registry.h"
#include "domain/features/box/recorder_network_path.h"
#include "domain/features/box/recorder_trust.h"

#include "tests/support/service_replacements.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {
/// A platform's own path that the test steers.
class SteeredNetworkPath final : public RecorderNetworkPath
{
public:
    // Gives the same loopback address whatever the URL, and notes the URL so a test can see who
    // asked. The method is const, which is why the list it writes to is mutable.
    std::string rebaseWs(const std::string &url) const override
    {
        asked.push_back(url);
        return "127.0.0.1";
    }
    Stream<RecorderPathState> watchState() const override { return states.stream(); }
    StreamController<RecorderPathState> states;
    /// The box URLs a connection asked about.
    mutable std::vector<std::string> asked;
};

// The locator stays uninitialised until the test calls initialise, which leaves room for
// replacements and config. As a member it outlives the locals of a test body, so subscriptions
// made there end before it does.
class BoxRegistrationTest : public RegisteredAppTest
{
protected:
    ServiceLocator m_locator;
};
} // namespace

TEST_F(BoxRegistrationTest, TheStoresShareTheAppsDatabaseAndSecureStoreAndGuestBoxesStayUntrusted)
{
    initialise(m_locator);
    ASSERT_NE(m_locator.get<RecorderDiscovery>(), nullptr);

    const auto tokens = m_locator.get<RecorderAdminTokenStore>();
    ASSERT_TRUE(runTask(tokens->storeToken("box-1", "admin-token")).ok());
    // The key is the prefix recorder_token_ plus the box id. Reading it from the secure store
    // itself, and not through the token store, fixes that layout.
    EXPECT_EQ(m_secrets->values().at("recorder_token_box-1"), "admin-token");
    EXPECT_TRUE(tokens->hasKnownToken("box-1"));

    const auto lastUrl = m_locator.get<RecorderLastUrlStore>();
    ASSERT_TRUE(runTask(lastUrl->write("http://192.168.8.20")).ok());
    EXPECT_EQ(runTask(lastUrl->read()).value(), std::optional<std::string>("http://192.168.8.20"));

    // The guest is remembered before the pin is tried, and the pin then comes back as a failed
    // result: the trust store has to know what the registry knows.
    m_locator.get<GuestBoxRegistry>()->remember("guest-box");
    const auto trust = m_locator.get<TrustedRecorderStore>();
    EXPECT_FALSE(runTask(trust->pin("guest-box", {})).ok());
    EXPECT_TRUE(runTask(m_locator.get<RecordingRepo>()->getAllRecordings()).ok());
}

TEST_F(BoxRegistrationTest, ABoxOnThisMachineIsAnnouncedAndNoNetworkIsSearched)
{
    m_config.loopbackBox = AppConfig::LoopbackBox{"127.0.0.1", 18443};
    initialise(m_locator);

    // A configured box on this machine narrows the search: the reach object exists with its four
    // flags off, and the scanner then reports the configured host and port as its sole find.
    const auto reach = m_locator.getIfRegistered<RecorderDiscoveryReach>();
    ASSERT_NE(reach, nullptr);
    EXPECT_FALSE(reach->hostName || reach->gateways || reach->rawMdns || reach->subnetSweep);
    const auto scanner = m_locator.get<BonjourScanner>();
    const auto found = runTask(scanner->browse(), 10s);
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value(), (std::vector<BonjourService>{{"127.0.0.1", 18443}}));
}

TEST_F(BoxRegistrationTest, AConnectivityChangeOfTheSystemStartsADiscoveryRoundAtOnce)
{
    auto connectivity = std::make_shared<FakeConnectivitySource>();
    ServiceReplacements::replace<ConnectivitySource>(m_locator, connectivity);
    // Only the announced box on this machine is looked for; it answers, so rounds end at once.
    FakeBox box;
    m_config.loopbackBox = AppConfig::LoopbackBox{"127.0.0.1", box.port()};
    initialise(m_locator);
    // Capturing starts before the first listener is added, so the start line of the initial round
    // that follows is among the records.
    LogCapture logs;
    // rfind with position 0 matches only at the very start, so it works as a starts-with test. The
    // trigger is compared as well, since rounds of different triggers share the event name.
    const auto rounds = [&](const std::string &trigger) {
        return std::count_if(logs.records().begin(), logs.records().end(), [&](const auto &r) {
            return r.message.rfind("recorder_discovery_round_started", 0) == 0 &&
                   r.message.find("trigger=" + trigger) != std::string::npos;
        });
    };
    auto discovery = m_locator.get<RecorderDiscovery>();
    auto listening = discovery->watch().listen([](const DiscoveryRoundResult &) {});
    ASSERT_TRUE(runUntil([&] { return rounds("initial") == 1; }, 10s));
    // Taken after the initial round has started, so a connectivity round counted later comes from
    // the change on the next line and not from start-up.
    EXPECT_EQ(rounds("connectivity"), 0);
    connectivity->change({ConnectionKind::Wifi, ConnectionKind::Ethernet});
    EXPECT_TRUE(runUntil([&] { return rounds("connectivity") == 1; }, 10s))
        << "a joined network waits for the next tick of the loop";
    // The round ends before the locator goes: a round in flight holds the discovery.
    const auto ended = [&] {
        // Success and failure both count, since what matters here is that the round is over and
        // not what it found.
        return std::any_of(logs.records().begin(), logs.records().end(), [](const auto &r) {
            return r.message.find("trigger=connectivity") != std::string::npos &&
                   (r.message.rfind("recorder_discovery_round_succeeded", 0) == 0 ||
                    r.message.rfind("recorder_discovery_round_failed", 0) == 0);
        });
    };
    EXPECT_TRUE(runUntil(ended, 20s));
    listening.cancel();
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
}

TEST_F(BoxRegistrationTest, PinsAndAdminTokensOfOneRunCountInTheNext)
{
    initialise(m_locator);
    ASSERT_TRUE(runTask(m_locator.get<TrustedRecorderStore>()->pin(
                            "box-1", {RecorderVerification::Setup, "http://192.168.8.20", "fp"}))
                    .ok());
    ASSERT_TRUE(runTask(m_locator.get<RecorderAdminTokenStore>()->storeToken("box-2", "tok")).ok());

    ServiceLocator next;
    initialise(next);
    const auto trust = next.get<RecorderTrust>();
    // Both lookups must give one object, or a pin made through the store could be missing from the
    // trust check. The cast brings the pointers to one type first, as a base subobject can sit at
    // another address.
    EXPECT_EQ(trust.get(), static_cast<RecorderTrust *>(next.get<TrustedRecorderStore>().get()));
    EXPECT_TRUE(trust->confirmsRecorder("box-1"));
    // This box has an admin token but no pin. The token makes it known to the token store and
    // still does not confirm it.
    EXPECT_FALSE(trust->confirmsRecorder("box-2"));
    EXPECT_TRUE(next.get<RecorderAdminTokenStore>()->hasKnownToken("box-2"));
}

TEST_F(BoxRegistrationTest, TheOnlineStateFollowsTheRegisteredLinksAndReplaysToEveryReader)
{
    initialise(m_locator);
    const auto online = m_locator.get<OnlineStateRepository>();
    ASSERT_NE(dynamic_cast<OnlineStateRepositoryImpl *>(online.get()), nullptr);
    std::vector<OnlineState> seen;
    auto subscription = online->watch().listen([&](const OnlineState &s) { seen.push_back(s); });
    // No event loop turn comes before this check, so the current state has to be replayed during
    // listen, and exactly once.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen.front().recorderReachable);
    // The reason passed here comes back behind the prefix manual_refresh:, which is how these
    // tests tell who asked for a refresh.
    runTask(online->refreshNow("app_resumed"));
    EXPECT_EQ(seen.back().lastTrigger, "manual_refresh:app_resumed");
}

TEST_F(BoxRegistrationTest, TheDesktopsOwnNetworkPathReroutesNothingAndNeverRefreshes)
{
    initialise(m_locator);
    const auto path = m_locator.get<RecorderNetworkPath>();
    ASSERT_NE(dynamic_cast<NoopRecorderNetworkPath *>(path.get()), nullptr);
    EXPECT_TRUE(m_locator.isRegistered<NetworkCoexistenceAdvisor>());
    std::vector<std::string> triggers;
    auto subscription = m_locator.get<OnlineStateRepository>()->watch().listen(
        [&](const OnlineState &s) { triggers.push_back(s.lastTrigger); });
    // Nothing is expected to happen, so there is no condition to wait for; a few turns give a
    // stray refresh time to show itself.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(
        std::count(triggers.begin(), triggers.end(), std::string("manual_refresh:recorder_path")),
        0);
}

TEST_F(BoxRegistrationTest, APlatformsNetworkPathRefreshesTheOnlineStateAndPlacesTheBoxWebSocket)
{
    const auto path = std::make_shared<SteeredNetworkPath>();
    ServiceReplacements::replace<RecorderNetworkPath>(m_locator, path);
    const auto discovery = std::make_shared<FakeBoxDiscovery>();
    ServiceReplacements::replace<BoxDiscoverySource>(m_locator, discovery);
    initialise(m_locator);
    EXPECT_TRUE(m_locator.isRegistered<NetworkCoexistenceAdvisor>());

    std::vector<std::string> triggers;
    auto subscription = m_locator.get<OnlineStateRepository>()->watch().listen(
        [&](const OnlineState &s) { triggers.push_back(s.lastTrigger); });
    RecorderPathState wifi;
    wifi.wifi = true;
    path->states.add(wifi);
    // The same state a second time must change nothing: two adds lead to one refresh, so a refresh
    // follows a change of the path and not each report.
    path->states.add(wifi);
    QCoreApplication::processEvents();
    EXPECT_EQ(
        std::count(triggers.begin(), triggers.end(), std::string("manual_refresh:recorder_path")),
        1);

    // The box link's connection asks the same path where its WebSocket goes.
    FakeBox box;
    RecorderHealth found;
    found.recorderBaseUrl = box.baseUrl();
    found.recorderId = box.recorderId();
    discovery->found(found);
    EXPECT_TRUE(runUntil(
        [&] {
            // Other URLs may be in the list as well, so the check looks for the box's base URL,
            // passed on unchanged from the discovery result.
            return std::find(path->asked.begin(), path->asked.end(), box.baseUrl()) !=
                   path->asked.end();
        },
        10s));
    // The fake box is a local and dies with this body, while m_locator lives on in the fixture.
    // Closing the link here ends its connection while the box still exists.
    runTask(m_locator.get<BoxRepoImpl>()->close(), 10s);
}

TEST_F(BoxRegistrationTest, TheBoxLinkItsUseCasesAndTheOnlineStateFollowOneRepository)
{
    const auto discovery = std::make_shared<FakeBoxDiscovery>();
    ServiceReplacements::replace<BoxDiscoverySource>(m_locator, discovery);
    initialise(m_locator);
    const auto box = m_locator.get<BoxRepo>();
    // The interface and the implementation must lead to one object; two repositories could hold
    // different connection states for the same box.
    EXPECT_EQ(box.get(), static_cast<BoxRepo *>(m_locator.get<BoxRepoImpl>().get()));
    EXPECT_NE(m_locator.get<ReestablishBoxConnectionUseCase>(), nullptr);
    EXPECT_NE(m_locator.get<ConnectToRecorderUseCase>(), nullptr);
    EXPECT_NE(m_locator.get<DisconnectAdminUseCase>(), nullptr);
    EXPECT_NE(m_locator.get<ReconnectBoxUseCase>(), nullptr);
    EXPECT_NE(m_locator.get<WatchBoxConnectionStatusUseCase>(), nullptr);
    EXPECT_NE(m_locator.get<GetBoxInfoUseCase>(), nullptr);
    EXPECT_NE(m_locator.get<StartRecorderUpdateUseCase>(), nullptr);
    EXPECT_NE(m_locator.get<WatchBoxCamerasUseCase>(), nullptr);
    EXPECT_NE(m_locator.get<WatchBoxRecordingsUseCase>(), nullptr);
    EXPECT_NE(m_locator.get<StartRecordingUseCase>(), nullptr);
    EXPECT_NE(m_locator.get<StopRecordingUseCase>(), nullptr);
    EXPECT_NE(m_locator.get<ForgetBoxRecordingUseCase>(), nullptr);
    const auto online = m_locator.get<OnlineStateRepository>();
    ASSERT_NE(dynamic_cast<OnlineStateRepositoryImpl *>(online.get()), nullptr);

    // Without a box connection every box call is refused, through the use cases as through the
    // repository.
    EXPECT_EQ(runTask(m_locator.get<GetBoxInfoUseCase>()->call()).failure().kind(),
              FailureKind::Network);
    // The App's start asks the box link to come back: that probes at once.
    const auto kicks = discovery->kicks;
    ASSERT_TRUE(runTask(m_locator.get<ReestablishBoxConnectionUseCase>()->call()).ok());
    // Compared with the count taken before the call, since start-up may already have asked for a
    // probe.
    EXPECT_EQ(discovery->kicks, kicks + 1);

    std::vector<BoxDiscoveryStatus> statuses;
    auto subscription = m_locator.get<WatchBoxDiscoveryStatusUseCase>()->call().listen(
        [&](const BoxDiscoveryStatus &status) { statuses.push_back(status); });
    discovery->lost(DirectProbeOutcome::NotAttempted);
    // There is no wait and no event loop turn before this check, so lost has to reach the
    // subscriber before it returns.
    ASSERT_FALSE(statuses.empty());
    EXPECT_TRUE(std::holds_alternative<BoxDiscoveryNotFound>(statuses.back()));
    // The online state reads the same link: no box, and a manual refresh still publishes.
    std::vector<OnlineState> seen;
    auto onlineSubscription =
        online->watch().listen([&](const OnlineState &s) { seen.push_back(s); });
    runTask(online->refreshNow("app_resumed"));
    EXPECT_FALSE(seen.back().recorderReachable);
    EXPECT_EQ(seen.back().lastTrigger, "manual_refresh:app_resumed");
}

TEST_F(BoxRegistrationTest, TheBoxLinkStopsFollowingDiscoveryWhenItsLocatorGoes)
{
    const auto discovery = std::make_shared<FakeBoxDiscovery>();
    ServiceReplacements::replace<BoxDiscoverySource>(m_locator, discovery);
    initialise(m_locator);
    // Whoever still holds the repository after the locator finds it closed.
    const auto repo = m_locator.get<BoxRepoImpl>();
    // Brings the link into a known state and shows that it follows discovery before the reset.
    // Without this, an unchanged status at the end would prove nothing.
    discovery->lost(DirectProbeOutcome::NotAttempted);
    ASSERT_TRUE(std::holds_alternative<BoxDiscoveryNotFound>(repo->status()));

    m_locator.reset();
    RecorderHealth box;
    box.recorderBaseUrl = "http://127.0.0.1:9";
    box.recorderId = "box-late";
    // A link that still listened could leave the not-found status on this round; the event loop
    // turn after it gives a queued reaction the chance to show.
    discovery->found(box);
    QCoreApplication::processEvents();
    EXPECT_TRUE(std::holds_alternative<BoxDiscoveryNotFound>(repo->status()))
        << "a closed link takes no further round";
}

TEST_F(BoxRegistrationTest, TheAppsStartWaitEndsOnTheFirstConclusiveStatusOfTheBoxLink)
{
    // One row for each outcome under test: round pushes it into the fake discovery, and logLine is
    // the beginning of the message that has to appear.
    struct Case
    {
        const char *name;
        std::function<void(FakeBoxDiscovery &)> round;
        const char *logLine;
    };
    // The registered sync engine follows the same rounds and says hello to the box it finds: a
    // closed port on loopback.
    RecorderHealth unsetBox;
    unsetBox.recorderBaseUrl = "http://127.0.0.1:9";
    unsetBox.recorderId = "box-new";
    unsetBox.needsSetup = true;
    const Case cases[] = {
        {"no box answers", [](FakeBoxDiscovery &d) { d.lost(DirectProbeOutcome::NotAttempted); },
         "Recorder discovery timed out"},
        {"a box that needs its set-up", [&](FakeBoxDiscovery &d) { d.found(unsetBox); },
         "Recorder discovered — baseUrl: http://127.0.0.1:9, nodeId: box-new"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own locator and discovery, so the status left by one round cannot end
        // the wait of the next.
        ServiceLocator locator;
        const auto discovery = std::make_shared<FakeBoxDiscovery>();
        ServiceReplacements::replace<BoxDiscoverySource>(locator, discovery);
        initialise(locator);
        LogCapture logs;
        const auto timers = std::make_shared<ManualTimerSource>();
        std::shared_ptr<AuthStateRepository> auth = std::make_shared<FakeAuthStateRepository>();
        // The bloc takes one service from the locator, the discovery status use case; the others
        // are made here, so its log lines can be traced to the registered box link.
        AppBloc bloc(AppBlocServices{
            auth, std::make_shared<FakeExpectedDisconnect>(), std::make_shared<FakeMediaServer>(),
            std::make_shared<InMemoryKeyValueStore>(),
            std::make_shared<NotificationService>(
                std::vector<std::shared_ptr<NotificationPresenter>>{}),
            std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::NoStateYet{}),
            std::make_shared<FakeReestablishBox>(),
            [] { return std::shared_ptr<ReestablishServerSessionUseCase>{}; },
            std::make_shared<FakeSyncManager>(), std::make_shared<FakeEntities>(),
            locator.get<WatchBoxDiscoveryStatusUseCase>(), timers});
        // Time moves only by hand: one second before the round and three after it, four in all,
        // without any real waiting.
        timers->advance(1000ms);
        c.round(*discovery);
        const auto count = [&](std::string_view prefix) {
            return std::count_if(logs.records().begin(), logs.records().end(),
                                 [&](const LogRecord &r) { return r.message.starts_with(prefix); });
        };
        // The round comes one second in, before the three-second wait is up. Even the line saying
        // timed out is therefore caused by the round that found no box and not by the clock.
        EXPECT_EQ(count(c.logLine), 1);
        // The wait is over: its three seconds pass without a second word.
        timers->advance(3000ms);
        // Adding up both messages also catches a wait that logs one outcome first and the other
        // one later.
        EXPECT_EQ(count("Recorder discovery timed out") + count("Recorder discovered — "), 1);
    }
}

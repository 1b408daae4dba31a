/*
 * Feeds the online state repository by hand with recorder, cloud and network reports, and checks
 * which states it publishes and when it asks for a reconnect. make() connects the three input
 * streams and two reconnect counters to a repository and collects what it publishes in m_seen. The
 * tests then push an input and look at the result on the next line, so they rely on values being
 * delivered synchronously. The recorder and network inputs hold a current value from the
 * beginning, while the cloud input is silent until a test adds to it.
 */
#include "data/repositories/online/online_state_repository_impl.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using zavro::test::runTask;
using namespace std::chrono_literals;

namespace {

using Net = ConnectivityStatus;

class OnlineStateTest : public testing::Test
{
protected:
    // Replaces m_watch but doesn't clear m_seen, so a test that calls this twice has to clear the
    // list itself. The inputs capture the fixture, which must outlive the repository.
    std::unique_ptr<OnlineStateRepositoryImpl>
    make(PlaybackNetworkScenario scenario = PlaybackNetworkScenario::Actual)
    {
        OnlineStateInputs inputs;
        inputs.boxStatus = m_box.stream();
        inputs.serverStatus = m_server.stream();
        inputs.connectivity = m_os.stream();
        inputs.reconnectBox = [this] { return count(m_boxReconnects); };
        inputs.reconnectServer = [this] { return count(m_serverReconnects); };
        inputs.scenario = scenario;
        inputs.now = [] { return std::chrono::system_clock::time_point(1700000000000ms); };
        auto repository = std::make_unique<OnlineStateRepositoryImpl>(std::move(inputs));
        m_watch = repository->watch().listen([this](const OnlineState &s) { m_seen.push_back(s); });
        return repository;
    }
    // QCoro tasks start running when called, so the counter has gone up before the caller gets the
    // task back. That lets the tests read it directly after an input.
    static QCoro::Task<> count(int &counter)
    {
        ++counter;
        co_return;
    }
    // The address is the same for every id, so two recorders made here differ in nothing but the
    // id.
    static BoxDiscoveryStatus connected(std::string id)
    {
        return BoxDiscoveryConnected{"http://192.168.8.20", std::move(id), RecorderMode::Pro,
                                     false};
    }

    BehaviorSubject<BoxDiscoveryStatus> m_box{BoxDiscoveryUnknown{}};
    StreamController<Result<ConnectionStatus>> m_server;
    BehaviorSubject<Result<ConnectivityStatus>> m_os{Result<ConnectivityStatus>(Net::Wifi)};
    int m_boxReconnects = 0;
    int m_serverReconnects = 0;
    std::vector<OnlineState> m_seen;
    // Declared last and so destroyed first, while m_seen, which its callback writes to, still
    // exists.
    Subscription m_watch;
};

} // namespace

TEST_F(OnlineStateTest, StartsUnknownThenTheNetworkSeedArrivesWithoutAReconnect)
{
    BehaviorSubject<BoxDiscoveryStatus> silentBox;
    StreamController<Result<ConnectivityStatus>> silentOs;
    // The cloud stream and both reconnect callbacks stay at their defaults, and the repository has
    // to cope with that.
    OnlineStateInputs inputs;
    inputs.boxStatus = silentBox.stream();
    inputs.connectivity = silentOs.stream();
    OnlineStateRepositoryImpl quiet(std::move(inputs));
    EXPECT_EQ(quiet.current(), unknownOnlineState());
    // The recorder's initial unknown value doesn't count as a report, so the trigger is still
    // "init".
    EXPECT_EQ(quiet.current().lastTrigger, "init");

    auto repository = make();
    ASSERT_FALSE(m_seen.empty());
    EXPECT_EQ(m_seen.back().network, Net::Wifi);
    EXPECT_EQ(m_seen.back().lastTrigger, "os_connectivity");
    // The first network value describes the situation at the start and isn't a change, so it must
    // not cause a reconnect.
    EXPECT_EQ(m_boxReconnects, 0);
    EXPECT_EQ(m_serverReconnects, 0);

    // A start without network reads like the placeholder, yet it is a report of its own.
    m_seen.clear();
    m_os.add(Result<ConnectivityStatus>(Net::Offline));
    auto offline = make();
    ASSERT_FALSE(m_seen.empty());
    EXPECT_EQ(m_seen.back().network, Net::Offline);
    EXPECT_EQ(m_seen.back().lastTrigger, "os_connectivity");
    // The trigger is what tells a reported Offline from the placeholder.
    EXPECT_EQ(offline->current().lastTrigger, "os_connectivity");
}

TEST_F(OnlineStateTest, PublishesEachDistinctCombinationOnceAndReconnectsOnNetworkChanges)
{
    auto repository = make();
    struct Step
    {
        const char *name;
        std::function<void()> input;
        bool published;
        // A running total over all steps, not the number caused by this step.
        int reconnects;
    };
    // Publishing depends on the combined state, reconnecting on the network reports alone. A
    // repeated Offline therefore publishes nothing but still raises the count from 1 to 2. Another
    // recorder id publishes although the recorder stays reachable, and a failed cloud value leaves
    // the state as it was.
    const Step steps[] = {
        {"box connected", [&] { m_box.add(connected("box-1")); }, true, 0},
        {"same box again", [&] { m_box.add(connected("box-1")); }, false, 0},
        {"another box, still connected", [&] { m_box.add(connected("box-2")); }, true, 0},
        {"cloud connected", [&] { m_server.add(ConnectionStatus::Connected); }, true, 0},
        {"cloud connected again", [&] { m_server.add(ConnectionStatus::Connected); }, false, 0},
        {"cloud connecting", [&] { m_server.add(ConnectionStatus::Connecting); }, true, 0},
        {"a failed cloud value", [&] { m_server.add(Failure::unknown("gone")); }, false, 0},
        {"offline", [&] { m_os.add(Net::Offline); }, true, 1},
        {"offline again still reconnects", [&] { m_os.add(Net::Offline); }, false, 2},
        {"wifi", [&] { m_os.add(Net::Wifi); }, true, 3},
        {"box needs auth",
         [&] {
             m_box.add(BoxDiscoveryNeedsAuth{"http://192.168.8.20", "box-2"});
         },
         true, 3},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const auto before = m_seen.size();
        step.input();
        EXPECT_EQ(m_seen.size() > before, step.published);
        EXPECT_EQ(m_boxReconnects, step.reconnects);
        EXPECT_EQ(m_serverReconnects, step.reconnects);
    }
    const auto &last = repository->current();
    // A recorder that asks for authentication counts as not reachable, and the connected recorder
    // is cleared with it.
    EXPECT_FALSE(last.recorderReachable);
    EXPECT_EQ(last.connectedRecorder, std::nullopt);
    EXPECT_FALSE(last.serverReachable);
    EXPECT_EQ(last.network, Net::Wifi);
}

TEST_F(OnlineStateTest, AConnectedBoxIsNamedAndRefreshNowPublishesEvenWithoutAChange)
{
    auto repository = make();
    m_box.add(connected("box-1"));
    EXPECT_EQ(repository->current().connectedRecorder,
              (std::optional(ConnectedRecorderInfo{"box-1", "http://192.168.8.20"})));
    const auto before = m_seen.size();
    runTask(repository->refreshNow("app_resumed"));
    // Exactly one more, although no input changed: the usual suppression of equal states doesn't
    // apply to a manual refresh.
    ASSERT_EQ(m_seen.size(), before + 1);
    EXPECT_EQ(m_seen.back().lastTrigger, "manual_refresh:app_resumed");
    EXPECT_EQ(m_boxReconnects, 1);
    EXPECT_EQ(m_serverReconnects, 1);
}

TEST_F(OnlineStateTest, TheDiagnosticScenariosForceTheirLinksDown)
{
    struct Case
    {
        const char *name;
        bool recorder;
        bool server;
        Net network;
    };
    // The scenario overrides healthy inputs. "internetDown" also turns the network from Wifi to
    // Offline, and an unknown name behaves like "actual".
    const Case cases[] = {
        {"actual", true, true, Net::Wifi},           {"recorderDown", false, true, Net::Wifi},
        {"internetDown", true, false, Net::Offline}, {"allDown", false, false, Net::Offline},
        {"no such scenario", true, true, Net::Wifi},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto repository = make(playbackNetworkScenarioFromName(c.name));
        m_box.add(connected("box-1"));
        m_server.add(ConnectionStatus::Connected);
        const auto &state = repository->current();
        EXPECT_EQ(state.recorderReachable, c.recorder);
        // The recorder's details must vanish together with its reachability, so that no reader
        // finds an address for a link that is forced down.
        EXPECT_EQ(state.connectedRecorder.has_value(), c.recorder);
        EXPECT_EQ(state.serverReachable, c.server);
        EXPECT_EQ(state.network, c.network);
        // Ends the subscription while the repository is alive; the repository is destroyed at the
        // end of this pass, but m_watch belongs to the fixture.
        m_watch.cancel();
    }
}

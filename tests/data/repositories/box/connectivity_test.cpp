/*
 * Checks how network reports become an offline, Wi-Fi or mobile status, how the repository
 * recovers when its source fails, when an address change raises a pulse, and how long an announced
 * box disconnect stays expected. The parts that depend on time take a ManualTimerSource, which the
 * tests move forward with advance, so delays of seconds or minutes cost no real waiting and their
 * limits can be checked exactly.
 */
#include "data/repositories/box/connectivity_repo_impl.h"
#include "data/repositories/box/expected_box_disconnect.h"
#include "data/repositories/box/network_fingerprint_watcher.h"
#include "data/repositories/box/platform_connectivity_source.h"

#include "core/async/timer_source.h"
#include "tests/fakes/fake_connectivity_source.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkInformation>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using K = ConnectionKind;

// Several kinds can be reported at once, and the result must not depend on which comes first:
// mobile followed by Wi-Fi is still Wi-Fi. A VPN alone counts as a network, and Bluetooth next to
// mobile does not turn it into Wi-Fi.
TEST(ConnectivityRepo, MapsConnectionKindsToTheNetworkKind)
{
    struct Case
    {
        const char *name;
        std::vector<ConnectionKind> kinds;
        ConnectivityStatus status;
    };
    const Case cases[] = {
        {"empty", {}, ConnectivityStatus::Offline},
        {"none only", {K::None}, ConnectivityStatus::Offline},
        {"vpn only", {K::Vpn}, ConnectivityStatus::Wifi},
        {"mobile and wifi", {K::Mobile, K::Wifi}, ConnectivityStatus::Wifi},
        {"ethernet", {K::Ethernet}, ConnectivityStatus::Wifi},
        {"mobile", {K::Mobile, K::Bluetooth}, ConnectivityStatus::MobileData},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mapConnectivityResults(c.kinds), c.status);
    }
}

// Runs both steps together: connectionKindsFrom turns Qt's report into kinds, and
// mapConnectivityResults reduces those to a status. The medium is passed as an int, hence the
// cast.
TEST(ConnectivityRepo, ThePlatformsReportBecomesTheNetworkKind)
{
    using M = QNetworkInformation::TransportMedium;
    struct Case
    {
        const char *name;
        bool disconnected;
        M medium;
        ConnectivityStatus status;
    };
    const Case cases[] = {
        {"disconnected wins over a stale medium", true, M::WiFi, ConnectivityStatus::Offline},
        {"wifi", false, M::WiFi, ConnectivityStatus::Wifi},
        {"ethernet", false, M::Ethernet, ConnectivityStatus::Wifi},
        {"cellular", false, M::Cellular, ConnectivityStatus::MobileData},
        {"bluetooth", false, M::Bluetooth, ConnectivityStatus::Wifi},
        // No backend, or one that names no medium: a network is assumed, not an outage.
        {"unknown medium", false, M::Unknown, ConnectivityStatus::Wifi},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mapConnectivityResults(connectionKindsFrom(c.disconnected, int(c.medium))),
                  c.status);
    }
}

TEST(ConnectivityRepo, ReportsTheCurrentStatusAndResubscribesWithBackOff)
{
    auto source = std::make_shared<FakeConnectivitySource>(std::vector<ConnectionKind>{K::None});
    auto timers = std::make_shared<ManualTimerSource>();
    // Declared ahead of the repository and the subscription, so it is destroyed after them and the
    // listener never writes to a dead vector.
    std::vector<ConnectivityStatus> seen;
    ConnectivityRepoImpl repo(source, timers);
    auto subscription = repo.call().listen([&](const Result<ConnectivityStatus> &status) {
        // An ASSERT inside a lambda leaves only the lambda, not the test. It also states a rule: a
        // source error must not reach listeners as a failed result, even though the loop below
        // causes three.
        ASSERT_TRUE(status.ok());
        seen.push_back(status.value());
    });
    // The first status is checked after the event loop has run, so the listener may receive it
    // through a queued event.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (std::vector{ConnectivityStatus::Offline}));
    EXPECT_EQ(repo.latest()->value(), ConnectivityStatus::Offline);

    // Three errors in a row: resubscriptions after 1 s, 2 s and 4 s.
    for (const auto delay : {1000ms, 2000ms, 4000ms}) {
        const int before = source->subscriptions;
        source->fail();
        timers->advance(delay - 1ms);
        EXPECT_EQ(source->subscriptions, before);
        timers->advance(1ms);
        EXPECT_EQ(source->subscriptions, before + 1);
    }
    EXPECT_EQ(repo.resubscribeDelay(), 8000ms);
    // A report that arrives normally ends the run of errors: the next delay falls from 8 s back to
    // 1 s.
    source->change({K::Wifi});
    EXPECT_EQ(repo.resubscribeDelay(), 1000ms);
    EXPECT_EQ(seen.back(), ConnectivityStatus::Wifi);
}

TEST(NetworkFingerprint, IsCanonicalAndPulsesOnlyOnAChangeAfterTheBaseline)
{
    // Interfaces are sorted by name, repeated addresses are merged and an interface without
    // addresses is dropped. Otherwise the same network listed in another order would look like a
    // change.
    EXPECT_EQ(NetworkFingerprintWatcher::canonicalFingerprint(
                  {{"en1", {"10.0.0.5"}}, {"en0", {"192.168.8.20", "192.168.8.20"}}, {"lo", {}}}),
              "en0=192.168.8.20;en1=10.0.0.5");
    EXPECT_EQ(NetworkFingerprintWatcher::canonicalFingerprint({}), "");

    auto timers = std::make_shared<ManualTimerSource>();
    // The watcher reads this through a reference, so assigning a new list is how the test changes
    // the network; the next 3 s check picks it up.
    std::vector<NetworkInterfaceAddresses> listing{{"en0", {"192.168.8.20"}}};
    NetworkFingerprintWatcher watcher(timers, 3s, [&] { return listing; });
    int pulses = 0;
    auto subscription = watcher.changes().listen([&](const std::monostate &) { ++pulses; });
    timers->advance(6s);
    EXPECT_EQ(pulses, 0);
    listing = {{"en0", {"192.168.4.7"}}};
    timers->advance(3s);
    EXPECT_EQ(pulses, 1);
    timers->advance(9s);
    EXPECT_EQ(pulses, 1);

    // A new start takes a new baseline.
    subscription.cancel();
    listing = {{"en0", {"10.1.1.1"}}};
    auto again = watcher.changes().listen([&](const std::monostate &) { ++pulses; });
    timers->advance(6s);
    EXPECT_EQ(pulses, 1);
}

TEST(ExpectedBoxDisconnect, EndsAfterNinetySecondsUnlessClearedAndARestartGetsAFullWindow)
{
    auto timers = std::make_shared<ManualTimerSource>();
    ExpectedBoxDisconnect expected(timers);
    EXPECT_FALSE(expected.isExpected());
    expected.expectDisconnect();
    timers->advance(60s);
    EXPECT_TRUE(expected.isExpected());
    // The second call comes at 60 s and starts the 90 s afresh. At 149 s in total the first window
    // would be long over, yet the disconnect is still expected; at 150 s it ends.
    expected.expectDisconnect();
    timers->advance(89s);
    EXPECT_TRUE(expected.isExpected());
    timers->advance(1s);
    EXPECT_FALSE(expected.isExpected());

    expected.expectDisconnect();
    expected.clear();
    EXPECT_FALSE(expected.isExpected());
    // Clearing must also stop the timer, not just reset the flag; one left running could cut a
    // later window short.
    EXPECT_EQ(timers->activeTimers(), 0u);
}

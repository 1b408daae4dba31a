/*
 * Tests how the network path to a box, the online state and the signed-in user combine into one
 * dead-end flag. networkDeadEnds remembers the latest value of the three streams, applies a rule
 * to them and passes on changes of the result. The rule is a parameter: the first test hands in
 * its own to see the flag move, and the second uses the default, which reports no dead end. The
 * last test fixes the diagnostic text of a path state.
 */
#include "domain/features/box/recorder_network_path.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

/// A platform rule as one with its own path might have it: on the box's Wi-Fi, signed in, and the
/// cloud out of reach.
bool boxWifiWithoutCloud(const RecorderPathState &path, const OnlineState &online,
                         const std::optional<std::string> &userId)
{
    return path.wifi && !path.cloudRelay && !online.serverReachable && userId.has_value();
}

OnlineState online(bool serverReachable)
{
    OnlineState state;
    state.serverReachable = serverReachable;
    return state;
}

RecorderPathState onBoxWifi(bool cloudRelay = false)
{
    RecorderPathState path;
    path.wifi = true;
    path.cloudRelay = cloudRelay;
    return path;
}

} // namespace

TEST(RecorderNetworkPath, DeadEndsFollowTheLatestOfAllThreeInputsWithoutRepeats)
{
    StreamController<RecorderPathState> path;
    StreamController<OnlineState> onlineStates;
    StreamController<std::optional<std::string>> users;
    std::vector<bool> flags;
    // The rule is passed in because the default one yields false for these inputs, which would
    // leave nothing to observe.
    auto subscription =
        networkDeadEnds(path.stream(), onlineStates.stream(), users.stream(), &boxWifiWithoutCloud)
            .listen([&](const bool &deadEnd) { flags.push_back(deadEnd); });

    // The path has said nothing yet: its idle state counts until it does.
    onlineStates.add(online(false));
    users.add(std::string("u1"));
    // One false, not two: two inputs have arrived, but the flag has had a single value.
    EXPECT_EQ(flags, std::vector<bool>{false});

    struct Step
    {
        const char *name;
        std::function<void()> act;
        std::vector<bool> flags;
    };
    // The steps build on each other, and each lists the whole history of flags so far, so they
    // cannot be reordered or run alone. The repeated path state adds nothing to the list.
    const Step steps[] = {
        {"the box's Wi-Fi comes up", [&] { path.add(onBoxWifi()); }, {false, true}},
        {"the same state again", [&] { path.add(onBoxWifi()); }, {false, true}},
        {"the cloud answers again", [&] { onlineStates.add(online(true)); }, {false, true, false}},
        {"the cloud is gone again",
         [&] { onlineStates.add(online(false)); },
         {false, true, false, true}},
        {"signed out", [&] { users.add(std::nullopt); }, {false, true, false, true, false}},
        {"signed in, relayed to the cloud",
         [&] {
             // Two events, two flags: signing in while the path is still direct gives true, and
             // the relay to the cloud then turns it to false.
             users.add(std::string("u1"));
             path.add(onBoxWifi(true));
         },
         {false, true, false, true, false, true, false}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(flags, step.flags);
    }
}

TEST(RecorderNetworkPath, ThisBuildKnowsNoDeadEndAndTheNoopPathStaysIdle)
{
    StreamController<OnlineState> onlineStates;
    StreamController<std::optional<std::string>> users;
    const NoopRecorderNetworkPath noop;
    std::vector<bool> flags;
    // Without a fourth argument the default rule applies. The path comes from the noop object, so
    // the first flag shows that its stream does not hold up the combination.
    auto subscription = networkDeadEnds(noop.watchState(), onlineStates.stream(), users.stream())
                            .listen([&](const bool &deadEnd) { flags.push_back(deadEnd); });
    onlineStates.add(online(false));
    users.add(std::string("u1"));
    onlineStates.add(online(true));
    users.add(std::nullopt);
    EXPECT_EQ(flags, std::vector<bool>{false});
    // The very inputs that boxWifiWithoutCloud calls a dead end are none under the default rule.
    EXPECT_FALSE(isNetworkDeadEnd(onBoxWifi(), online(false), std::string("u1")));
    // The noop path has no relay to point to, so what remains of the address is its host, without
    // scheme and port.
    EXPECT_EQ(noop.rebaseWs("http://192.168.8.20:8080"), "192.168.8.20");
}

TEST(RecorderNetworkPath, TheStateReadsAsItsDiagnosticLine)
{
    RecorderPathState relayed;
    relayed.wifi = true;
    relayed.boxRelay = true;
    relayed.boxRelayDetails = {"wlan0", "192.168.8.1"};
    relayed.cloudRelay = true;
    relayed.cloudRelayDetail = "eth0";
    relayed.interfaceName = "wlan0";
    // Details follow "@" and the box relay's two parts are joined by "/". The separators stay when
    // the details are empty, as the idle state below shows with "false@/".
    EXPECT_EQ(toString(relayed), "RecorderPathState(wifi: true, cell: false, boxRelay: "
                                 "true@wlan0/192.168.8.1, cloudRelay: true@eth0, if: wlan0)");
    EXPECT_EQ(toString(RecorderPathState{}), "RecorderPathState(wifi: false, cell: false, "
                                             "boxRelay: false@/, cloudRelay: false@, if: )");
}

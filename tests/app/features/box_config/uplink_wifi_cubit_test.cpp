/*
 * Drives the cubit for the box's uplink wifi against a fake box and checks the lists, the power
 * switch, forgetting and joining. A test usually scans first, since the lists and the switch are
 * built from what the scan brings, and then runs one action and looks at state, notices and
 * request counts. The polling test uses links of its own and moves their virtual clock, while the
 * others wait on real answers.
 */
#include "app/features/box_config/uplink_wifi_cubit.h"

#include "tests/app/features/box_config/box_config_test_link.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

class UplinkWifiCubitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto &st = m_link.box.settings();
        // Besides the plain entries the scan holds Cafe twice, with different strength and
        // encryption, and one network without a name. They are there to be merged and dropped.
        // Stadium, below, is saved but missing from the scan.
        st.scan = Json::parse(R"([{"ssid": "Clubhouse", "signal": -50, "encrypted": true},
            {"ssid": "Home", "signal": -70, "encrypted": true},
            {"ssid": "Cafe", "signal": -80}, {"ssid": "Cafe", "signal": -60, "encrypted": true},
            {"ssid": "", "signal": -30}])");
        st.saved = {{"Clubhouse", true}, {"Home", true}, {"Stadium", false}};
        st.uplinkOnline = true;
        st.uplinkSsid = "Clubhouse";
        st.uplinkState = "connected";
    }
    // Closing here ends the cubit's work while the link it uses still exists.
    void TearDown() override { m_cubit.close(); }
    void scanned()
    {
        runTask(m_cubit.scan(), 10s);
        // A fatal assertion in a helper leaves only the helper, so the calling test goes on after
        // a failure here.
        ASSERT_FALSE(m_cubit.state().scanning);
    }
    int statusRequests() { return m_link.box.peer().requestCount("/api/admin/uplink/status"); }
    Json lastBodyOf(const std::string &path)
    {
        Json body;
        // Requests of any method count here, so this is meant for paths whose requests carry JSON.
        // An empty body would make the parse throw.
        for (const auto &request : m_link.box.peer().requests())
            if (request.path() == path)
                body = Json::parse(request.body.toStdString());
        return body;
    }

    // The link must be declared before the cubit, which is built from it and is destroyed before
    // it.
    BoxConfigTestLink m_link;
    UplinkWifiCubit m_cubit{m_link.link()};
};

TEST_F(UplinkWifiCubitTest, ListsTheJoinedNetworkTheSavedOnesAndTheOthersOnce)
{
    scanned();
    const auto &state = m_cubit.state();
    EXPECT_EQ(state.connectedSsid(), "Clubhouse");
    EXPECT_TRUE(state.switchValue());
    // Clubhouse is joined and so appears in neither list. Home is left out of the others because
    // it is saved, the two Cafe entries become one with the stronger signal of -60, and the
    // nameless network is gone.
    EXPECT_EQ(state.known(),
              (std::vector<RecorderSavedUplink>{{true, "Home"}, {false, "Stadium"}}));
    EXPECT_EQ(state.others(), (std::vector<RecorderUplinkNetwork>{{"Cafe", -60, true}}));
    const auto known = m_cubit.knownRows();
    ASSERT_EQ(known.size(), 2);
    EXPECT_EQ(known[0].toMap().value("level").toInt(),
              static_cast<int>(box_config_kinds::SignalLevel::Fair))
        << "the scan's signal";
    EXPECT_FALSE(known[1].toMap().value("seen").toBool()) << "a saved network the scan missed";
}

TEST_F(UplinkWifiCubitTest, WithoutAdminRightsOnlyTheSessionErrorShows)
{
    m_link.token.reset();
    scanned();
    EXPECT_EQ(m_cubit.errorKind(), "no_session");
    EXPECT_FALSE(m_cubit.loading());
    // Without a token the scan stops before it sends anything, so no request is spent on an answer
    // that could only be a refusal.
    EXPECT_EQ(m_link.box.peer().totalRequests(), 0);
}

TEST_F(UplinkWifiCubitTest, TheSwitchCannotBeTurnedOnWithoutSavedNetworks)
{
    // All three settings have to go: the fixture starts out joined to Clubhouse, and an uplink
    // that is online would show the switch as on.
    m_link.box.settings().saved.clear();
    m_link.box.settings().uplinkOnline = false;
    m_link.box.settings().uplinkSsid.reset();
    scanned();
    EXPECT_FALSE(m_cubit.switchValue());
    EXPECT_FALSE(m_cubit.switchEnabled());
}

TEST_F(UplinkWifiCubitTest, SwitchingOnPollsUntilTheBoxJoinsAndWarnsOnlyWhenItNeverDoes)
{
    struct Case
    {
        int joinAt;
        bool notice;
        int polls;
    };
    // The box joins at the third status request or, with 0, not at all, in which case the cubit
    // gives up after 15 polls.
    for (const auto &c : {Case{3, false, 3}, Case{0, true, 15}}) {
        SCOPED_TRACE(c.joinAt);
        BoxConfigTestLink link;
        link.box.settings().saved = {{"Home", true}};
        link.box.settings().powered = false;
        link.box.settings().joinAtStatusRequest = c.joinAt;
        UplinkWifiCubit cubit(link.link());
        runTask(cubit.scan(), 10s);
        // Counted after the scan, so that only the polls caused by the switch are measured.
        const int before = link.box.peer().requestCount("/api/admin/uplink/status");
        ASSERT_TRUE(cubit.switchEnabled());
        cubit.switchPower(true);
        EXPECT_TRUE(cubit.switchValue()) << "the switch shows the request at once";
        const auto start = link.clock->elapsed();
        ASSERT_TRUE(link.advanceUntil([&] { return !cubit.state().busy; }, 2s));
        EXPECT_EQ(link.box.peer().requestCount("/api/admin/uplink/status") - before, c.polls);
        // The first poll goes out at once and the others follow 2 seconds apart: 3 polls take 4
        // seconds and 15 polls take 28.
        EXPECT_EQ(link.clock->elapsed() - start, std::chrono::milliseconds(2s) * (c.polls - 1));
        const auto notices = link.noticeTexts();
        EXPECT_EQ(notices.size(), c.notice ? 1u : 0u);
        if (c.notice) {
            EXPECT_EQ(notices[0],
                      "Wifi is on, but the box hasn't connected yet. Pull down to refresh.");
            EXPECT_FALSE(cubit.switchValue()) << "back to what the status says";
        } else {
            EXPECT_EQ(cubit.connectedSsid(), "Home");
        }
        cubit.close();
    }
}

TEST_F(UplinkWifiCubitTest, ForgettingTheJoinedNetworkGoesIdleAtOnceThenReadsTheStatusAgain)
{
    scanned();
    const int before = statusRequests();
    runTask(m_cubit.forgetSaved("Clubhouse", true), 10s);
    // The cubit sets this state itself. It is checked before the next wait because the status read
    // that follows may replace it.
    EXPECT_EQ(m_cubit.state().status, (RecorderUplinkStatus{false, std::nullopt, "idle"}));
    EXPECT_EQ(m_link.noticeTexts(), std::vector<std::string>{"Removed \"Clubhouse\""});
    ASSERT_TRUE(runUntil([&] { return statusRequests() == before + 1; }, 5s));
    EXPECT_EQ(lastBodyOf("/api/admin/uplink/forget-saved"), Json::parse(R"({"ssid":"Clubhouse"})"));
}

TEST_F(UplinkWifiCubitTest, AFailedJoinShowsItsCodeAndTryAgainBringsThePromptBack)
{
    scanned();
    m_cubit.openPrompt("Cafe");
    ASSERT_TRUE(m_cubit.promptOpen());
    m_link.box.settings().connectError = "wrong_password";
    runTask(m_cubit.joinPrompted("not-it"), 10s);
    EXPECT_EQ(m_cubit.errorKind(), "join");
    EXPECT_EQ(m_cubit.errorCode(), "wrong_password");
    // Scanning again is what trying again does here: it clears the error but keeps the prompt for
    // Cafe, so the network needn't be picked a second time.
    scanned();
    EXPECT_EQ(m_cubit.errorKind(), "");
    EXPECT_EQ(m_cubit.promptSsid(), "Cafe");

    m_link.box.settings().connectError.reset();
    runTask(m_cubit.joinPrompted(""), 10s);
    EXPECT_FALSE(m_cubit.promptOpen());
    EXPECT_EQ(m_cubit.connectedSsid(), "Cafe");
    // There is a single notice for both attempts. The failed join showed only through the error
    // kind and code.
    EXPECT_EQ(m_link.noticeTexts(), std::vector<std::string>{"Connected to \"Cafe\"."});
}

} // namespace

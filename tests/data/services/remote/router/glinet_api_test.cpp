/*
 * Checks the router client, its password store, the network detector and the wire values. The
 * client tests talk to a fake router that records each call, so they can verify the sign-in
 * sequence, the ids and the session sent. A call without a session first runs challenge and login;
 * a refused session leads to a new sign-in and a repeat of the call, up to a bound.
 */
#include "data/services/remote/router/glinet_api.h"

#include "core/platform/in_memory_secure_store.h"
#include "tests/fakes/fake_glinet_router.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

class GlinetApiTest : public testing::Test
{
protected:
    std::unique_ptr<GlinetApi> api(std::optional<std::string> password = "router-pw")
    {
        GlinetApiOptions options;
        options.baseUrl = m_router.baseUrl();
        // This lambda is a coroutine, and its captures live in the closure, not in the coroutine
        // frame. The closure must therefore outlive a running read, which is why it travels inside
        // the options given to the client.
        options.password = [password]() -> QCoro::Task<std::optional<std::string>> {
            co_return password;
        };
        return std::make_unique<GlinetApi>(std::move(options));
    }
    // Runs the task and returns the error's text, dropping any result. Exceptions of other types
    // escape and fail the test. The fallback text contains none of the phrases the tests search
    // for, so a call that succeeds cannot pass as the expected failure.
    template <typename T> std::string failureOf(QCoro::Task<T> task)
    {
        try {
            runTask(std::move(task), 5s);
        } catch (const GlinetError &e) {
            return e.what();
        }
        return "no failure";
    }

    FakeGlinetRouter m_router;
};

TEST_F(GlinetApiTest, SignsInByChallengeAndDigestThenCallsWithIdsOneTwoThree)
{
    m_router.networks = Json::parse(R"([{"ssid": "Club", "signal": -60, "encryption": "psk2"}])");
    auto router = api();
    const auto networks = runTask(router->scanWifiNetworks(), 5s);
    EXPECT_EQ(networks, (std::vector<GlinetWifiNetwork>{{"Club", -60, true}}));
    // Challenge, login and the scan itself make three calls. The first carries an empty session
    // because none exists yet, the third carries sid-1.
    ASSERT_EQ(m_router.calls.size(), 3U);
    EXPECT_EQ(
        m_router.calls[0].dump(),
        R"({"jsonrpc":"2.0","id":1,"method":"call","params":["","challenge",{"username":"root"}]})");
    EXPECT_EQ(m_router.calls[1]["id"], 2);
    // The login proves knowledge of the password through a hash over it, the salt and the nonce.
    EXPECT_EQ(m_router.calls[1]["params"][2]["hash"],
              FakeGlinetRouter::hashFor("router-pw", "salt-1", "nonce-1"));
    EXPECT_EQ(m_router.calls[1].dump().find("router-pw"), std::string::npos)
        << "the password never goes out in clear";
    EXPECT_EQ(
        m_router.calls[2].dump(),
        R"({"jsonrpc":"2.0","id":3,"method":"call","params":["sid-1","router","scan_wifi",{"ssid":"","band":"2g"}]})");
}

TEST_F(GlinetApiTest, AnExpiredSessionSignsInAgainAndRepeatsTheCallWithANewId)
{
    auto router = api();
    // Signing in first uses up calls 0 and 1, so the expiry set next hits the status call at index
    // 2. Calls 3 and 4 sign in again, and call 5 repeats the request with id 6 and the new
    // session.
    runTask(router->login(), 5s);
    m_router.expireSessions = 1;
    m_router.wanOnline = {true};
    EXPECT_TRUE(runTask(router->getWanStatus(), 5s).online);
    ASSERT_EQ(m_router.calls.size(), 6U);
    EXPECT_EQ(m_router.calls[2]["params"][2], "get_status");
    EXPECT_EQ(m_router.calls[3]["params"][1], "challenge");
    EXPECT_EQ(m_router.calls[4]["params"][1], "login");
    EXPECT_EQ(m_router.calls[5]["id"], 6);
    EXPECT_EQ(m_router.calls[5]["params"][0], "sid-2");
}

TEST_F(GlinetApiTest, ARouterThatRefusesEverySessionFailsTheCallAfterTheBound)
{
    auto router = api();
    m_router.refuseEverySession = true;
    EXPECT_NE(failureOf(router->getWanStatus()).find("refused the session"), std::string::npos);
    // One first sign-in, the call, and two renewals of two sign-in steps and a call each.
    EXPECT_EQ(m_router.calls.size(), 2U + 1U + 2U * 3U);
    // The refused session is not kept, so a later call would not start with it.
    EXPECT_FALSE(router->sessionId());
}

TEST_F(GlinetApiTest, ReadsScanAndWanAnswersStrictly)
{
    auto router = api();
    // Missing members get defaults: signal 0 and an empty name. Both "none" and an empty
    // encryption text mean an open network.
    m_router.networks = Json::parse(R"([
        {"ssid": "Open", "signal": -40, "encryption": "none"},
        {"ssid": "Blank", "encryption": ""},
        {"signal": -80, "encryption": "wpa3"}])");
    EXPECT_EQ(runTask(router->scanWifiNetworks(), 5s),
              (std::vector<GlinetWifiNetwork>{
                  {"Open", -40, false}, {"Blank", 0, false}, {"", -80, true}}));
    // A present member of the wrong type fails the scan. Even -60.5 is refused rather than cut to
    // a whole number.
    for (const char *bad :
         {R"([{"ssid": 5}])", R"([{"signal": -60.5}])", R"([3])", R"([{"encryption": true}])"}) {
        m_router.networks = Json::parse(bad);
        EXPECT_NE(failureOf(router->scanWifiNetworks()).find("scan"), std::string::npos) << bad;
    }

    m_router.wanOnline = {false};
    EXPECT_FALSE(runTask(router->getWanStatus(), 5s).online);
    // The same bare result means an empty list for a scan but an error for the WAN status, which
    // has no sensible default.
    m_router.bareResult = true;
    EXPECT_EQ(runTask(router->scanWifiNetworks(), 5s), std::vector<GlinetWifiNetwork>{});
    EXPECT_NE(failureOf(router->getWanStatus()).find("wan"), std::string::npos);
}

TEST_F(GlinetApiTest, AWrongOrMissingPasswordFailsTheSignIn)
{
    // A wrong password is refused by the router and leaves no session, while a missing one is
    // reported with a message of its own.
    auto wrong = api("other");
    EXPECT_NE(failureOf(wrong->login()).find("refused the sign-in"), std::string::npos);
    EXPECT_FALSE(wrong->sessionId());
    auto none = api(std::nullopt);
    EXPECT_NE(failureOf(none->login()).find("not set"), std::string::npos);
}

TEST_F(GlinetApiTest, JoiningSendsTheNetworkAsRepeaterOnTwoPointFourGigahertz)
{
    auto router = api();
    // An empty password is still sent as an empty text and not left out.
    runTask(router->connectToWifi("Club", ""), 5s);
    EXPECT_EQ(m_router.calls.back()["params"][3].dump(),
              R"({"ssid":"Club","password":"","band":"2g"})");
}

TEST(RouterPasswordStore, KeepsThePasswordInTheSecureStoreWithoutDefault)
{
    auto secure = std::make_shared<InMemorySecureStore>();
    RouterPasswordStore store(secure);
    // Nothing is stored yet, and the store says so instead of offering a default; after forget it
    // is back in this state.
    EXPECT_EQ(runTask(store.read(), 5s), std::nullopt);
    EXPECT_TRUE(runTask(store.write("pw"), 5s));
    EXPECT_EQ(runTask(store.read(), 5s), std::optional<std::string>("pw"));
    runTask(store.forget(), 5s);
    EXPECT_EQ(runTask(store.read(), 5s), std::nullopt);
}

TEST(NetworkDetector, MatchesTheRouterNetIncludingTheFinalDot)
{
    struct Case
    {
        std::vector<std::string> addresses;
        bool on;
    };
    const Case cases[] = {{{"192.168.80.5"}, false},
                          {{"10.0.0.2", "192.168.8.23"}, true},
                          {{"192.168.8.1"}, true},
                          {{"192.168.88.1"}, false},
                          {{}, false}};
    for (const auto &c : cases) {
        NetworkDetector detector([addresses = c.addresses] { return addresses; });
        EXPECT_EQ(detector.isOnGlinetNetwork(), c.on);
    }
    // A failing address lookup counts as not being on the network; the exception must not reach
    // the caller.
    NetworkDetector failing([]() -> std::vector<std::string> { throw std::runtime_error("no"); });
    EXPECT_FALSE(failing.isOnGlinetNetwork());
}

// The map form has to survive a round trip, so toMap and fromMap must change together.
TEST(GlinetWireValues, ConvertToAndFromMaps)
{
    const GlinetWifiNetwork network{"Club", -61, true};
    EXPECT_EQ(GlinetWifiNetwork::fromMap(network.toMap()), network);
    EXPECT_EQ(network.toString(), "GlinetWifiNetwork(ssid: Club, signal: -61, encrypted: true)");
    EXPECT_EQ(GlinetWanStatus::fromMap(GlinetWanStatus{true}.toMap()), GlinetWanStatus{true});
}

} // namespace

/*
 * Runs the box's network administration calls against a fake box on loopback and checks both what
 * the client sends and what it makes of the answers. The fixture starts each test with the
 * emulated admin API. Tests then steer it through its settings, or clear the peer's responder and
 * script raw answers path by path. Each call runs to completion before the next step, so the
 * newest recorded request for a path belongs to the call just made. Failures come back as values:
 * a code from the box, "network_error", "unknown" or an empty optional.
 */
#include "data/services/remote/box/recorder_local_api_http.h"

#include "core/log/log_hub.h"
#include "tests/fakes/fake_box.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QTcpServer>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char *token = "box-admin-token";

/// The network calls against the fake box, which keeps its access point, uplink and guest
/// Wi-Fi and asks for the admin token under /api/admin.
class RecorderLocalApiNetworkTest : public testing::Test
{
protected:
    // Runs before each test on a fresh fixture, so settings changed or a responder cleared in one
    // test do not carry over to the next.
    void SetUp() override { m_box.emulateAdminApi({}); }
    // Walks the whole request list and keeps overwriting the match, so the newest request for the
    // path wins. Gives null when the path was not requested.
    const RecordedRequest *last(const std::string &path)
    {
        const RecordedRequest *found = nullptr;
        for (const auto &request : m_box.peer().requests())
            if (request.path() == path)
                found = &request;
        return found;
    }
    // The path must have been requested already, since the result of last() is dereferenced
    // unchecked. Ordered JSON objects compare with their key order, so expected bodies must list
    // the keys in the order they are sent.
    Json lastBody(const std::string &path) { return Json::parse(last(path)->body.toStdString()); }
    /// A loopback address where nothing listens: the connection is refused.
    static std::string closedBaseUrl()
    {
        // Port 0 lets the system pick a free port. It has to be read before close(), because a
        // server that is not listening reports port 0.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const auto port = probe.serverPort();
        probe.close();
        return "http://127.0.0.1:" + std::to_string(port);
    }

    FakeBox m_box;
    RecorderLocalApiHttp m_api;
};

// Only the values given may appear in the PATCH body, because a key sent without a value could be
// taken as a change.
TEST_F(RecorderLocalApiNetworkTest, TheAccessPointChangeLeavesOutWhatIsNotGiven)
{
    struct Case
    {
        std::optional<std::int64_t> channel;
        std::optional<std::string> password;
        const char *sent;
    };
    // An empty password counts as not given, so the second case sends the same body as the first.
    // Only the third case, with channel 11 and a filled password, sends all three keys.
    const Case cases[] = {
        {std::nullopt, std::nullopt, R"({"ssid": "Pitch"})"},
        {std::nullopt, std::string(""), R"({"ssid": "Pitch"})"},
        {11, std::string("twelve-chars"), R"({"ssid": "Pitch", "password": "twelve-chars",
                                               "channel": 11})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sent);
        const auto result =
            runTask(m_api.updateApWifi(token, m_box.baseUrl(), c.channel, c.password, "Pitch"), 5s);
        // The first slot is the error, empty on success. The other values come from the box's
        // answer: the name "Pitch" comes back with the guest name "Pitch-Guest" and the state
        // "applied".
        EXPECT_EQ(result, (RecorderApWifiUpdateResult{std::nullopt, "Pitch-Guest", true, "Pitch",
                                                      "applied"}));
        EXPECT_EQ(lastBody("/api/admin/wifi"), Json::parse(c.sent));
        EXPECT_EQ(last("/api/admin/wifi")->method, "PATCH");
        EXPECT_EQ(last("/api/admin/wifi")->headers.at("authorization"), "Bearer box-admin-token");
    }
}

// The error is picked in steps: a text code in the body comes first, then "validation" for a bare
// 422, then "network_error" for the rest.
TEST_F(RecorderLocalApiNetworkTest, ARefusedAccessPointChangeNamesTheBoxesCodeOrWhatHappened)
{
    struct Case
    {
        int status;
        const char *body;
        const char *error;
    };
    // With status 422, an empty body gives "validation" while {"error": "ssid_invalid"} gives
    // "ssid_invalid". The 7 in the 409 case is no text, so it is passed over and the result is
    // "network_error".
    const Case cases[] = {
        {422, "", "validation"},
        {422, R"({"error": "ssid_invalid"})", "ssid_invalid"},
        {500, "", "network_error"},
        {409, R"({"error": 7})", "network_error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        m_box.settings().apUpdateStatus = c.status;
        m_box.settings().apUpdateBody = c.body;
        const auto result = runTask(
            m_api.updateApWifi(token, m_box.baseUrl(), std::nullopt, std::nullopt, "X"), 5s);
        // On failure the code is the only filled slot, and the flag is false.
        EXPECT_EQ(result, (RecorderApWifiUpdateResult{c.error, std::nullopt, false, std::nullopt,
                                                      std::nullopt}));
    }
    // A refused connection gives the same code as a 500 without a body, so callers cannot tell the
    // two apart by it.
    EXPECT_EQ(
        runTask(m_api.updateApWifi(token, closedBaseUrl(), std::nullopt, std::nullopt, "X"), 5s)
            .error,
        "network_error");
    // An address the client does not accept is reported as "unknown", which keeps it apart from a
    // box that could not be reached.
    EXPECT_EQ(
        runTask(m_api.updateApWifi(token, "ftp://x", std::nullopt, std::nullopt, "X"), 5s).error,
        "unknown");
}

TEST_F(RecorderLocalApiNetworkTest, ReadsTheAccessPointStrictly)
{
    // Holds a value for each field, with different texts for ssid and live_ssid so that a mix-up
    // of the two shows. The channel 6.7 is cut to 6.
    m_box.settings().ap = Json::parse(R"({"ssid": "A", "live_ssid": "B", "guest_ssid": "A-Guest",
        "managed": true, "mode": "internal", "channel": 6.7,
        "state": {"status": "reverted", "reason": "timeout", "attempts": 2}})");
    // Filled by position, so the order of the struct's fields matters: "B" is the live name and
    // "A" the configured one. The second slot is the error.
    RecorderApWifiSettings expected{
        6,    std::nullopt, "A-Guest", "B",
        true, "internal",   "A",       RecorderApWifiState{2, "timeout", "reverted"}};
    EXPECT_EQ(runTask(m_api.fetchApWifi(token, m_box.baseUrl()), 5s), expected);

    // A state without the other keys is still a valid answer. The status "pending" is read as
    // "unknown", and the missing attempts count as 0.
    m_box.settings().ap = Json::parse(R"({"state": {"status": "pending"}})");
    expected = {};
    expected.state = RecorderApWifiState{0, std::nullopt, "unknown"};
    EXPECT_EQ(runTask(m_api.fetchApWifi(token, m_box.baseUrl()), 5s), expected);

    // A number as ssid spoils the whole answer, unlike a missing ssid: the result carries the
    // error "unknown" and defaults everywhere else.
    m_box.settings().ap = Json::parse(R"({"ssid": 5})");
    expected = {};
    expected.error = "unknown";
    EXPECT_EQ(runTask(m_api.fetchApWifi(token, m_box.baseUrl()), 5s), expected);

    // A refused read passes the box's own code on. The expected value is reused, since its other
    // fields are still at their defaults.
    m_box.settings().apReadStatus = 409;
    m_box.settings().apReadError = Json::parse(R"({"error": "main_ap_ambiguous"})");
    expected.error = "main_ap_ambiguous";
    EXPECT_EQ(runTask(m_api.fetchApWifi(token, m_box.baseUrl()), 5s), expected);
    // The 409 set above still applies, yet the answer is "unauthorized": the fake checks the token
    // before it uses the configured read error.
    EXPECT_EQ(runTask(m_api.fetchApWifi("wrong-token", m_box.baseUrl()), 5s).error, "unauthorized");
}

TEST_F(RecorderLocalApiNetworkTest, ReadsTheUplinkScanSavedListAndStatus)
{
    // Entries are kept in order and not merged by name, so "Club" appears twice. Signals are cut
    // towards zero, so -70.9 becomes -70 and not -71. The text "junk" is dropped, while an object
    // without an ssid stays with an empty name.
    m_box.settings().scan = Json::parse(R"([{"ssid": "Club", "signal": 40},
        {"ssid": "Club", "signal": -70.9, "encrypted": true}, "junk", {"signal": 90}])");
    const auto scan = runTask(m_api.scanUplink(token, m_box.baseUrl()), 5s);
    EXPECT_EQ(scan,
              (RecorderUplinkScanResult{
                  std::nullopt, std::vector<RecorderUplinkNetwork>{
                                    {"Club", 40, false}, {"Club", -70, true}, {"", 90, false}}}));
    // From here on the scripted answers are used in place of the emulated API, for the rest of the
    // test.
    m_box.peer().responder = {};
    // A "networks" value that is no list reads as a successful scan with no results. The 503 below
    // differs: it has an error and no list at all.
    m_box.peer().scriptJson("/api/admin/uplink/scan", 200, R"({"networks": "none"})");
    EXPECT_EQ(runTask(m_api.scanUplink(token, m_box.baseUrl()), 5s),
              (RecorderUplinkScanResult{std::nullopt, std::vector<RecorderUplinkNetwork>{}}));
    m_box.peer().scriptJson("/api/admin/uplink/scan", 503, R"({"error": "radio_busy"})");
    EXPECT_EQ(runTask(m_api.scanUplink(token, m_box.baseUrl()), 5s),
              (RecorderUplinkScanResult{"radio_busy", std::nullopt}));

    // An entry without an ssid is dropped here, whereas the scan above keeps it with an empty
    // name.
    m_box.peer().scriptJson("/api/admin/uplink/saved", 200,
                            R"({"networks": [{"encrypted": true}, {"ssid": "Home"}]})");
    EXPECT_EQ(runTask(m_api.savedUplinks(token, m_box.baseUrl()), 5s),
              (std::vector<RecorderSavedUplink>{{false, "Home"}}));
    // A failed read gives no list, so callers can tell it from a box with no saved networks.
    m_box.peer().scriptJson("/api/admin/uplink/saved", 500, "{}");
    EXPECT_EQ(runTask(m_api.savedUplinks(token, m_box.baseUrl()), 5s), std::nullopt);

    // A 200 without a body is no status. The object below, with only an ssid, is one: its flag
    // falls back to false and its state to "unknown".
    m_box.peer().script("/api/admin/uplink/status", FakeReply{.status = 200});
    EXPECT_EQ(runTask(m_api.uplinkStatus(token, m_box.baseUrl()), 5s), std::nullopt);
    m_box.peer().scriptJson("/api/admin/uplink/status", 200, R"({"ssid": "Home"})");
    EXPECT_EQ(runTask(m_api.uplinkStatus(token, m_box.baseUrl()), 5s),
              (RecorderUplinkStatus{false, "Home", "unknown"}));
}

// The emulated box accepts the first five actions, and the bodies are read back from the recorded
// requests. The failures follow, from the box's own code down to an address that is not accepted.
TEST_F(RecorderLocalApiNetworkTest, UplinkActionsSendTheirBodiesAndReportTheBoxesCode)
{
    // An empty password means an open network, so the key is left out and not sent as an empty
    // text.
    EXPECT_EQ(runTask(m_api.connectUplink(token, m_box.baseUrl(), "", "Open"), 5s),
              (RecorderNetworkActionResult{std::nullopt, true}));
    EXPECT_EQ(lastBody("/api/admin/uplink/connect"), Json::parse(R"({"ssid": "Open"})"));
    // Spaces around a Wi-Fi password may belong to it, so " pw " must arrive untrimmed.
    EXPECT_TRUE(runTask(m_api.connectUplink(token, m_box.baseUrl(), " pw ", "Home"), 5s).ok);
    EXPECT_EQ(lastBody("/api/admin/uplink/connect"),
              Json::parse(R"({"ssid": "Home", "password": " pw "})"));
    EXPECT_TRUE(runTask(m_api.connectSavedUplink(token, m_box.baseUrl(), "Home"), 5s).ok);
    EXPECT_EQ(lastBody("/api/admin/uplink/connect-saved"), Json::parse(R"({"ssid": "Home"})"));
    EXPECT_TRUE(runTask(m_api.setUplinkEnabled(token, m_box.baseUrl(), false), 5s).ok);
    EXPECT_EQ(lastBody("/api/admin/uplink/power"), Json::parse(R"({"enabled": false})"));
    EXPECT_TRUE(runTask(m_api.forgetSavedUplink(token, m_box.baseUrl(), "Home"), 5s).ok);
    EXPECT_EQ(lastBody("/api/admin/uplink/forget-saved"), Json::parse(R"({"ssid": "Home"})"));

    m_box.settings().connectError = "wrong_password";
    EXPECT_EQ(runTask(m_api.connectUplink(token, m_box.baseUrl(), "pw", "Home"), 5s),
              (RecorderNetworkActionResult{"wrong_password", false}));
    m_box.peer().responder = {};
    // The body "bad" is not JSON and holds no code, so the result falls back to "network_error".
    m_box.peer().script("/api/admin/uplink/power", FakeReply{.status = 502, .body = "bad"});
    EXPECT_EQ(runTask(m_api.setUplinkEnabled(token, m_box.baseUrl(), true), 5s),
              (RecorderNetworkActionResult{"network_error", false}));
    EXPECT_EQ(runTask(m_api.connectSavedUplink(token, closedBaseUrl(), "Home"), 5s),
              (RecorderNetworkActionResult{"network_error", false}));
    EXPECT_EQ(runTask(m_api.forgetSavedUplink(token, "ftp://x", "Home"), 5s),
              (RecorderNetworkActionResult{"unknown", false}));
}

// Reading needs no token while rotating does. Reading again after the rotation shows that the new
// key is really in force.
TEST_F(RecorderLocalApiNetworkTest, TheGuestWifiIsReadWithoutTokenAndRotates)
{
    // The key comes first in the struct and the network name second. Both are text, so swapping
    // them would still compile.
    EXPECT_EQ(runTask(m_api.fetchGuestWifi(m_box.baseUrl()), 5s),
              (RecorderGuestWifi{"48213377", "Zavro-Box-Guest"}));
    EXPECT_EQ(last("/api/guest-wifi")->headers.count("authorization"), 0u);

    EXPECT_TRUE(runTask(m_api.rotateGuestWifi(token, m_box.baseUrl()), 5s));
    EXPECT_EQ(last("/api/admin/guest-wifi/rotate")->headers.at("authorization"),
              "Bearer box-admin-token");
    // The first read gave "48213377", so a changed key proves that the rotation reached the box
    // and that the client does not serve an old answer.
    EXPECT_EQ(runTask(m_api.fetchGuestWifi(m_box.baseUrl()), 5s)->key, "90517264");
    EXPECT_FALSE(runTask(m_api.rotateGuestWifi("other", m_box.baseUrl()), 5s));

    m_box.peer().responder = {};
    // Each case breaks one condition: the key must not be empty, guest_wifi must be an object, the
    // key must be text, and the status must be a success even if the body is well formed.
    for (const auto &[status, body] : std::vector<std::pair<int, std::string>>{
             {200, R"({"guest_wifi": {"ssid": "G", "key": ""}})"},
             {200, R"({"guest_wifi": "G"})"},
             {200, R"({"guest_wifi": {"ssid": "G", "key": 5}})"},
             {503, R"({"guest_wifi": {"ssid": "G", "key": "k"}})"}}) {
        SCOPED_TRACE(body);
        m_box.peer().scriptJson("/api/guest-wifi", status, body);
        EXPECT_EQ(runTask(m_api.fetchGuestWifi(m_box.baseUrl()), 5s), std::nullopt);
    }
}

// Makes three calls fail while a password or key is in the request or the answer, then searches
// everything that was logged.
TEST_F(RecorderLocalApiNetworkTest, NoKeyOrPasswordReachesTheLog)
{
    std::vector<std::string> lines;
    // Declared after the lines it writes to, so it is destroyed first and the listener cannot
    // write to a vector that is gone.
    auto subscription = LogHub::instance().records().listen([&](const LogRecord &record) {
        // The exception text is searched too, because a parser or network error may quote the data
        // it failed on.
        lines.push_back(record.message + " " +
                        (record.exception ? record.exception->text : std::string{}));
    });
    m_box.settings().apUpdateStatus = 500;
    // The answer repeats the password from the request, so logging either of the two bodies would
    // be caught.
    m_box.settings().apUpdateBody = R"({"detail": "secret-wifi-pass"})";
    runTask(m_api.updateApWifi(token, m_box.baseUrl(), 6, "secret-wifi-pass", "S"), 5s);
    m_box.settings().connectError = "refused";
    runTask(m_api.connectUplink(token, m_box.baseUrl(), "secret-wifi-pass", "S"), 5s);
    m_box.peer().responder = {};
    // The numeric ssid makes the answer unusable while the key is present, so a failure message
    // that quotes the answer would show it.
    m_box.peer().scriptJson("/api/guest-wifi", 200,
                            R"({"guest_wifi": {"ssid": 1, "key": "secret-guest-key"}})");
    runTask(m_api.fetchGuestWifi(m_box.baseUrl()), 5s);
    // Without this check a run that logs nothing would pass the loop below without testing
    // anything.
    ASSERT_FALSE(lines.empty());
    for (const auto &line : lines) {
        EXPECT_EQ(line.find("secret-wifi-pass"), std::string::npos) << line;
        EXPECT_EQ(line.find("secret-guest-key"), std::string::npos) << line;
    }
}

} // namespace

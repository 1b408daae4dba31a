/*
 * Drives the recorder voice transport against a fake box for REST calls and a fake push server for
 * events, and tests the wire readers beneath it on their own. The active connection is fed in
 * through a subject, so a test can start without one, replace it or take it away. Events travel
 * from the push server through the connection's socket to the transport, which parses them and
 * passes valid ones to the listeners of the current session. Log messages are collected as well,
 * because dropped events show nowhere else.
 */
#include "data/repositories/voice/recorder_voice_transport_impl.h"
#include "data/repositories/voice/voice_wire.h"

#include "core/log/log_hub.h"
#include "data/services/push/reverb_push_channel.h"
#include "data/services/remote/box/zavro_box_connection.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_push_server.h"
#include "tests/support/hostile_json.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

class VoiceTransportTest : public testing::Test
{
protected:
    VoiceTransportTest()
    {
        m_box.emulateVoice(m_push);
        m_logs = LogHub::instance().records().listen(
            [this](const LogRecord &record) { m_logText += record.message + '\n'; });
    }
    // The transport is destroyed first, while the connections it uses still exist; they are
    // disposed afterwards.
    ~VoiceTransportTest() override
    {
        m_transport.reset();
        for (auto &connection : m_connections)
            runTask(connection->dispose());
    }

    // Builds a new connection on each call and keeps it for disposal in the destructor, so one
    // test can lose a connection and continue with another.
    std::shared_ptr<ZavroBoxConnection> connect()
    {
        ZavroBoxConnectionOptions o;
        o.recorderUrl = m_box.baseUrl();
        o.loopbackIsLocalNetwork = true;
        o.webSocketPort = m_push.port();
        auto created = ZavroBoxConnection::create(std::move(o));
        EXPECT_TRUE(created.ok());
        auto connection = created.value();
        runTask(connection->connect());
        m_connections.push_back(connection);
        return connection;
    }
    /// Waits until the box's push server saw a subscription of the session's voice channel.
    void awaitSubscribed(std::size_t count = 1)
    {
        ASSERT_TRUE(runUntil([&] {
            std::size_t voice = 0;
            for (const auto &frame : m_push.framesWithEvent("pusher:subscribe"))
                voice += frame.find("voice.s1") != std::string::npos ? 1 : 0;
            return voice >= count;
        }));
    }
    // `data` is embedded as the JSON value it is. To send a payload as JSON text, pass a `Json`
    // string holding the dumped object.
    void sendRaw(const std::string &name, const Json &data, const std::string &session = "s1")
    {
        const Json frame{{"event", name}, {"channel", "voice." + session}, {"data", data}};
        m_push.broadcastText(QString::fromStdString(frame.dump()));
    }

    FakePushServer m_push{FakePushServer::Transport::plain};
    FakeBox m_box;
    // Stands for the app's current connection: null means none, and adding a value switches the
    // transport over.
    BehaviorSubject<std::shared_ptr<ZavroBoxConnection>> m_active{nullptr};
    // Held by pointer so that the destructor can end it ahead of the connections.
    std::unique_ptr<RecorderVoiceTransportImpl> m_transport =
        std::make_unique<RecorderVoiceTransportImpl>(m_active.stream());
    std::vector<std::shared_ptr<ZavroBoxConnection>> m_connections;
    Subscription m_logs;
    std::string m_logText;
};

TEST_F(VoiceTransportTest, WithoutAConnectionEveryCallIsNotAvailableAndSendsNothing)
{
    std::vector<bool> ready;
    auto readySub = m_transport->watchReady().listen([&](bool r) { ready.push_back(r); });
    // Checked without waiting, so the current state must reach a new listener during `listen`
    // itself.
    EXPECT_EQ(ready, std::vector<bool>{false});
    auto events = m_transport->events("s1");
    // Asking for events without a connection gives a live subscription rather than an error or an
    // immediate end.
    EXPECT_TRUE(events.listen([](const VoiceEvent &) {}).isActive());

    auto list = runTask(m_transport->listChannels("s1"));
    ASSERT_FALSE(list.ok());
    EXPECT_EQ(list.failure().kind(), FailureKind::NotAvailable);
    EXPECT_NE(list.failure().toString().find("Funk requires an active recorder connection"),
              std::string::npos);
    auto join = runTask(m_transport->join("ch-1", "Ann", true, std::nullopt));
    EXPECT_EQ(join.failure().kind(), FailureKind::NotAvailable);
    auto signal = runTask(m_transport->sendSignal("ch-1", VoiceSignalKind::Ice, "t", "x", "p"));
    EXPECT_EQ(signal.failure().kind(), FailureKind::NotAvailable);
    // The calls are refused before any request is made, not answered by the box.
    EXPECT_EQ(m_box.peer().totalRequests(), 0);
}

TEST_F(VoiceTransportTest, RestCallsReachTheBoxWithTheirBodiesAndTheMemberToken)
{
    m_active.add(connect());
    // This channel exists before "Bench" is created, so it comes first in the list and is the
    // default one.
    m_box.addVoiceChannel("s1", "Staff", true);

    auto created = runTask(m_transport->createChannel("s1", "Bench"));
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(created.value().name, "Bench");
    auto list = runTask(m_transport->listChannels("s1"));
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list.value().size(), 2u);
    EXPECT_TRUE(list.value()[0].isDefault);

    auto joined = runTask(m_transport->join("ch-1", "Ann", true, std::nullopt));
    ASSERT_TRUE(joined.ok());
    EXPECT_EQ(joined.value().peerId, "peer-1");
    EXPECT_EQ(joined.value().memberToken, "token-1");
    EXPECT_EQ(joined.value().rev, 1);
    ASSERT_EQ(joined.value().members.size(), 1u);
    EXPECT_TRUE(joined.value().members[0].listenOnly);
    const auto &token = joined.value().memberToken;
    // Joining again with the token from the first join; the request must carry it in the header,
    // where the first join had none.
    ASSERT_TRUE(runTask(m_transport->join("ch-1", "Ann", false, token)).ok());
    ASSERT_TRUE(runTask(m_transport->heartbeat("ch-1", token)).ok());
    ASSERT_TRUE(runTask(m_transport->setSpeaking("ch-1", token, true)).ok());
    ASSERT_TRUE(
        runTask(m_transport->sendSignal("ch-1", VoiceSignalKind::Offer, token, "v=0\r\n", "peer-9"))
            .ok());
    ASSERT_TRUE(runTask(m_transport->leave("ch-1", token)).ok());

    // Flattens each voice request to "method path token body", with "-" for a missing token
    // header. An empty body leaves a trailing space, as in the GET line. Requests outside the
    // voice API are skipped, as the box sees others too.
    std::vector<std::string> seen;
    for (const auto &request : m_box.peer().requests()) {
        if (request.path().rfind("/api/voice/", 0) != 0)
            continue;
        const auto header = request.headers.find("x-voice-member-token");
        seen.push_back(request.method + " " + request.path() + " " +
                       (header == request.headers.end() ? "-" : header->second) + " " +
                       request.body.toStdString());
    }
    // Compares bodies as text, so the order of the JSON keys counts too. In the signal line the
    // raw string holds the escapes \r\n as JSON writes them, while the call passed a real CR and
    // LF.
    EXPECT_EQ(
        seen,
        (std::vector<std::string>{
            R"(POST /api/voice/sessions/s1/channels - {"name":"Bench"})",
            "GET /api/voice/sessions/s1/channels - ",
            R"(POST /api/voice/channels/ch-1/join - {"name":"Ann","listenOnly":true})",
            R"(POST /api/voice/channels/ch-1/join token-1 {"name":"Ann","listenOnly":false})",
            "POST /api/voice/channels/ch-1/heartbeat token-1 ",
            R"(POST /api/voice/channels/ch-1/speaking token-1 {"speaking":true})",
            R"(POST /api/voice/channels/ch-1/signal token-1 {"to":"peer-9","kind":"offer","payload":"v=0\r\n"})",
            "POST /api/voice/channels/ch-1/leave token-1 ",
        }));

    // A refused call passes the box client's failure on.
    m_box.voice().refuseHeartbeats = true;
    auto refused = runTask(m_transport->heartbeat("ch-1", "token-unknown"));
    EXPECT_EQ(refused.failure().kind(), FailureKind::Unauthorized);
}

TEST_F(VoiceTransportTest, EventTableKeepsValidEventsAndDropsTheRest)
{
    m_active.add(connect());
    std::vector<VoiceEvent> got;
    bool ended = false;
    auto sub = m_transport->events("s1").listen([&](const VoiceEvent &e) { got.push_back(e); },
                                                nullptr, [&] { ended = true; });
    // Frames sent before the subscription has reached the server could be missed, so sending
    // starts after this.
    awaitSubscribed();

    const Json member{{"peerId", "p1"}, {"name", "Ann"}, {"listenOnly", true}};
    // Dropped silently: not a voice event.
    sendRaw("signal", {{"channelId", "c"}});
    // Dropped as unparsable.
    sendRaw("voice:unknown", {{"channelId", "c"}});
    // These four fail in turn on an unknown kind, a missing payload, a missing channel id and an
    // unknown action.
    sendRaw("voice:signal",
            {{"channelId", "c"}, {"kind", "hello"}, {"from", "a"}, {"to", "b"}, {"payload", "x"}});
    sendRaw("voice:signal", {{"channelId", "c"}, {"kind", "ice"}, {"from", "a"}, {"to", "b"}});
    sendRaw("voice:roster", {{"rev", 2}});
    sendRaw("voice:remote-ptt", {{"channelId", "c"}, {"targetPeerId", "p"}, {"action", "hold"}});
    // Dropped: wrong JSON types.
    sendRaw("voice:roster", {{"channelId", "c"}, {"rev", "4"}});
    sendRaw("voice:roster", {{"channelId", "c"}, {"members", "none"}});
    sendRaw("voice:speaking", {{"channelId", "c"}, {"peerId", "p"}, {"speaking", "yes"}});
    // Dropped: not an object (the socket makes such data an empty object; other shapes are
    // handed in directly).
    sendRaw("voice:roster", Json("not json {"));
    // In turn an array, text holding an array, empty text, broken text, a number and text nested
    // too deeply. Each must be dropped without ending the stream or throwing.
    for (const auto &data : {Json::array({1}), Json("[1]"), Json(""), Json("not json {"), Json(7),
                             Json(deepThenKey())})
        m_transport->handleRawEvent(PushEvent{"voice:roster", data});
    // A JSON text that holds an object is read.
    m_transport->handleRawEvent(PushEvent{"voice:channel", Json(R"({"channelId":"t"})")});
    // Kept, in order.
    sendRaw("voice:roster", {{"channelId", "c"}, {"rev", 4.9}, {"members", {member, "text"}}});
    // The payload is JSON text this time. The missing revision and members read as 0 and an empty
    // list.
    sendRaw("voice:roster", Json(Json{{"channelId", "c"}}.dump()));
    sendRaw(
        "voice:signal",
        {{"channelId", "c"}, {"kind", "ice"}, {"from", "a"}, {"to", "b"}, {"payload", "cand||0"}});
    // Without a "speaking" value the event is kept and reads as false.
    sendRaw("voice:speaking", {{"channelId", "c"}, {"peerId", "p"}});
    sendRaw("voice:remote-ptt", {{"channelId", "c"}, {"targetPeerId", "p"}, {"action", "toggle"}});
    sendRaw("voice:channel", {{"channelId", "c"}});
    sendRaw("voice:channel", {{"channelId", "c"}, {"name", "Bench"}, {"closed", true}});
    // Another session's channel is not subscribed.
    sendRaw("voice:channel", {{"channelId", "c"}}, "s2");

    // Waits for the eight kept events and then compares the whole list. The invalid frames were
    // sent earlier on the same socket, so one that got through would shift the list.
    ASSERT_TRUE(runUntil([&] { return got.size() >= 8; }));
    const std::vector<VoiceEvent> expected{
        VoiceChannelLifecycleEvent{"t", "", false},
        VoiceRosterEvent{"c", {{"p1", "Ann", true}}, 4},
        VoiceRosterEvent{"c", {}, 0},
        VoiceSignalEvent{"c", "a", "b", VoiceSignalKind::Ice, "cand||0"},
        VoiceSpeakingEvent{"c", "p", false},
        VoiceRemotePttEvent{"c", "p", VoiceRemotePttAction::Toggle},
        VoiceChannelLifecycleEvent{"c", "", false},
        VoiceChannelLifecycleEvent{"c", "Bench", true},
    };
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(ended);
    EXPECT_NE(m_logText.find("ignoring unparsable voice event voice:unknown"), std::string::npos);
    EXPECT_NE(m_logText.find("ignoring voice event with non-object payload"), std::string::npos);
    // An event without the "voice:" prefix is ignored without a log line, unlike an unknown event
    // that has it.
    EXPECT_EQ(m_logText.find("ignoring unparsable voice event signal"), std::string::npos);
    EXPECT_NE(m_logText.find("voice event payload refused: JSON nests deeper than 256 levels"),
              std::string::npos);
}

TEST_F(VoiceTransportTest, OneEventSessionAtATimeAndALostConnectionEndsIt)
{
    m_active.add(connect());
    int endedA = 0;
    auto a1 =
        m_transport->events("s1").listen([](const VoiceEvent &) {}, nullptr, [&] { ++endedA; });
    auto a2 =
        m_transport->events("s1").listen([](const VoiceEvent &) {}, nullptr, [&] { ++endedA; });
    // Two listeners on the same session share it; the second does not end the first.
    EXPECT_EQ(endedA, 0);
    std::vector<VoiceEvent> got;
    bool endedB = false;
    auto b = m_transport->events("s2").listen([&](const VoiceEvent &e) { got.push_back(e); },
                                              nullptr, [&] { endedB = true; });
    // Asking for another session ends both earlier listeners at once, before any event arrives.
    EXPECT_EQ(endedA, 2);

    std::vector<bool> ready;
    auto readySub = m_transport->watchReady().listen([&](bool r) { ready.push_back(r); });
    m_active.add(nullptr);
    // Losing the connection ends the listeners of the current session as well.
    EXPECT_TRUE(endedB);
    m_active.add(connect());
    // The first value is the state at the time of listening; the loss and the new connection add
    // one value each.
    EXPECT_EQ(ready, (std::vector<bool>{true, false, true}));

    // Nothing arrives until the session's events are asked for again.
    std::vector<VoiceEvent> again;
    auto c = m_transport->events("s1").listen([&](const VoiceEvent &e) { again.push_back(e); });
    // The first connection had subscribed to "s1" too, so a count of one could be met by that old
    // frame.
    awaitSubscribed(2);
    sendRaw("voice:channel", {{"channelId", "c"}});
    ASSERT_TRUE(runUntil([&] { return again.size() == 1; }));
    EXPECT_TRUE(got.empty());
}

TEST(VoiceWire, RecordsReadTolerantListsAndFailOnWrongTypes)
{
    // A missing list, or an object where the list should be, reads as no channels rather than as a
    // failure.
    EXPECT_TRUE(voiceChannelsFromWire(Json::object()).value().empty());
    EXPECT_TRUE(voiceChannelsFromWire(Json{{"channels", Json::object()}}).value().empty());
    // Entries that are not objects are skipped at both levels: the number 3 among the channels and
    // "text" among the members. One channel remains, with one member whose missing name and flag
    // read as "" and false.
    const auto channels = voiceChannelsFromWire(Json{
        {"channels", {Json{{"channelId", "c"}, {"members", {"text", Json{{"peerId", "p"}}}}}, 3}}});
    ASSERT_TRUE(channels.ok());
    ASSERT_EQ(channels.value().size(), 1u);
    EXPECT_EQ(channels.value()[0].members, (std::vector<VoiceMember>{{"p", "", false}}));
    EXPECT_EQ(voiceChannelFromWire(Json{{"members", 5}}).value().members.size(), 0u);

    // A missing token reads as empty, and the revision 7.5 is cut to 7.
    const auto join = voiceJoinFromWire(Json{{"peerId", "p"}, {"rev", 7.5}});
    ASSERT_TRUE(join.ok());
    EXPECT_EQ(join.value().memberToken, "");
    EXPECT_EQ(join.value().rev, 7);

    // Missing values have defaults, but a scalar of the wrong type fails the whole record. Numbers
    // and booleans written as text are not converted.
    EXPECT_FALSE(voiceJoinFromWire(Json{{"peerId", 4}}).ok());
    EXPECT_FALSE(voiceChannelFromWire(Json{{"rev", "1"}}).ok());
    EXPECT_FALSE(voiceChannelFromWire(Json{{"isDefault", "true"}}).ok());
    EXPECT_FALSE(voiceMemberFromWire(Json{{"role", 1}}).ok());
    EXPECT_FALSE(voiceMemberFromWire(Json{{"userId", false}}).ok());
    // 1e300 fits no integer type, so the revision is refused. An object that fails to read fails
    // the whole list, while entries that are not objects are merely skipped.
    EXPECT_FALSE(voiceChannelsFromWire(Json{{"channels", {Json{{"rev", 1e300}}}}}).ok());
}

TEST(VoiceWire, IcePayloadsAndSdpNormalisation)
{
    struct Case
    {
        std::string payload;
        std::optional<VoiceIceCandidate> parsed;
    };
    // The format is candidate, mid and line index, separated by "|". There must be exactly three
    // parts; the middle one may be empty, but the last must be a whole number, so "", "x" and
    // "1.5" are refused.
    const std::vector<Case> cases{
        {"candidate:1 1 udp 1 127.0.0.1 5000 typ host|0|0",
         VoiceIceCandidate{"candidate:1 1 udp 1 127.0.0.1 5000 typ host", "0", 0}},
        {"cand||0", VoiceIceCandidate{"cand", "", 0}},
        {"cand|audio|12", VoiceIceCandidate{"cand", "audio", 12}},
        {"cand|0", std::nullopt},
        {"cand|0|0|0", std::nullopt},
        {"cand|0|x", std::nullopt},
        {"cand|0|", std::nullopt},
        {"cand|0|1.5", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseVoiceIce(c.payload), c.parsed) << c.payload;
    // An empty mid keeps its place between the separators, so the text parses back to the same
    // candidate.
    EXPECT_EQ(encodeVoiceIce({"cand", "", 0}), "cand||0");

    // CR LF is added when the text does not end in a line feed. A bare "\n" at the end counts as
    // an ending and is kept, and empty input stays empty instead of becoming a blank line.
    EXPECT_EQ(normalizeSdp("v=0"), "v=0\r\n");
    EXPECT_EQ(normalizeSdp("v=0\r\n"), "v=0\r\n");
    EXPECT_EQ(normalizeSdp("v=0\n"), "v=0\n");
    EXPECT_EQ(normalizeSdp(""), "");
}

} // namespace

/*
 * Lets two complete voice clients talk to each other through real GStreamer engines, with a fake
 * box and push server carrying the signalling. A generated tone takes the place of each
 * microphone; one client writes its mixed output to a file, which is then examined for sound. This
 * runs in real time, so the test waits for conditions with generous limits. It is skipped where
 * the WebRTC elements are not installed.
 */
#include "app/features/voice/active_voice_cubit.h"
#include "app/features/voice/gst_peer_connection.h"
#include "app/features/voice/web_rtc_voice_engine.h"
#include "app/shared/channels/method_channel.h"

#include "data/repositories/voice/recorder_voice_transport_impl.h"
#include "data/services/remote/box/zavro_box_connection.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_push_server.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// One App's side of the intercom: its box connection, transport and channel on real engines.
struct VoiceApp
{
    std::shared_ptr<ZavroBoxConnection> connection;
    BehaviorSubject<std::shared_ptr<ZavroBoxConnection>> active{nullptr};
    std::shared_ptr<RecorderVoiceTransportImpl> transport;
    MethodChannelRegistry channels;
    std::shared_ptr<ActiveVoiceCubit> cubit;
};

class GstVoiceLoopbackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here leaves out the test body, but TearDown still runs. That is why it checks
        // the cubit and the connection for null.
        if (!gstVoiceAvailable())
            GTEST_SKIP() << "GStreamer lacks the WebRTC elements";
        m_box.emulateVoice(m_push);
        m_box.addVoiceChannel("s1", "Staff", true);
    }
    void TearDown() override
    {
        for (auto *app : {&m_a, &m_b}) {
            // Closing comes first because the cubit may still have to send its leave through the
            // transport and the connection. These are then released from the top down, with the
            // connection disposed last.
            if (app->cubit)
                runTask(app->cubit->closeChannel(), 10s);
            app->cubit.reset();
            app->transport.reset();
            if (app->connection)
                runTask(app->connection->dispose());
        }
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    }
    // Builds one client from the bottom up: connection, transport, engine, cubit. The default
    // output discards the sound, so only a test that wants to hear it names a sink.
    void join(VoiceApp &app, const std::string &name, double volume,
              std::string output = "fakesink sync=false")
    {
        ZavroBoxConnectionOptions o;
        o.recorderUrl = m_box.baseUrl();
        o.loopbackIsLocalNetwork = true;
        o.webSocketPort = m_push.port();
        app.connection = ZavroBoxConnection::create(std::move(o)).value();
        runTask(app.connection->connect());
        app.active.add(app.connection);
        app.transport = std::make_shared<RecorderVoiceTransportImpl>(app.active.stream());

        auto stack = std::make_shared<GstVoiceOptions>();
        stack->microphone =
            "audiotestsrc is-live=true wave=sine freq=440 volume=" + std::to_string(volume);
        stack->output = std::move(output);
        // Restricts the engine to loopback, which the check of the signalled candidates at the end
        // of the test relies on.
        stack->localAddresses = {"127.0.0.1"};
        WebRtcVoiceEngineOptions options;
        auto factories = gstVoiceFactories(stack);
        options.peerConnectionFactory = std::move(factories.peerConnections);
        options.microphoneFactory = std::move(factories.microphone);
        ActiveVoiceCubitDeps deps;
        deps.channelId = "ch-1";
        deps.channelName = "Staff";
        deps.displayName = name;
        deps.sessionId = "s1";
        // No permission facility is set in these dependencies. The test still waits for
        // push-to-talk to become idle, so talking has to work without one.
        deps.engine = WebRtcVoiceEngine::create(std::move(options));
        deps.transport = app.transport;
        deps.channels = &app.channels;
        app.cubit = std::make_shared<ActiveVoiceCubit>(std::move(deps));
        runTask(app.cubit->join(), 10s);
    }
    // Looks up the speaker in the listener's levels by the speaker's own peer id. A missing entry
    // yields 0.0, so a peer that was never measured and a silent one look the same.
    double levelOf(const VoiceApp &listener, const VoiceApp &speaker) const
    {
        const auto &levels = listener.cubit->state().incomingAudioLevels;
        const auto it = levels.find(speaker.cubit->state().selfPeerId.value_or(""));
        return it == levels.end() ? 0.0 : it->second;
    }

    FakePushServer m_push{FakePushServer::Transport::plain};
    FakeBox m_box;
    VoiceApp m_a;
    VoiceApp m_b;
};

TEST_F(GstVoiceLoopbackTest, TwoEnginesTalkOverLoopbackOnly)
{
    // Ben's output is the mixed 16-bit mono audio his speakers would play.
    QTemporaryDir dir;
    const auto played = dir.filePath(QStringLiteral("played.raw")).toStdString();
    join(m_a, "Anna", 0.6);
    join(m_b, "Ben", 0.6, "filesink location=" + played);
    // Both conditions matter: gaining the microphone rebuilds the connections, so a count of one
    // could still mean the listen-only link. Idle shows that the upgrade to talking is done.
    ASSERT_TRUE(runUntil(
        [&] {
            return m_a.cubit->state().ptt == PttState::Idle &&
                   m_b.cubit->state().ptt == PttState::Idle &&
                   m_a.cubit->engine()->connectedCount() == 1 &&
                   m_b.cubit->engine()->connectedCount() == 1;
        },
        30s));

    // Muted, nothing arrives; talking lifts the listener's level above the floor.
    EXPECT_EQ(levelOf(m_b, m_a), 0.0);
    m_a.cubit->pressTalk();
    EXPECT_TRUE(runUntil([&] { return levelOf(m_b, m_a) > 0.05; }, 15s));
    m_a.cubit->releaseTalk();
    EXPECT_TRUE(runUntil([&] { return levelOf(m_b, m_a) == 0.0; }, 15s));

    // What arrived went through the mixer to the output, not only to the meter.
    QFile file(QString::fromStdString(played));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray samples = file.readAll();
    int loudest = 0;
    // Reads two bytes per sample, and the bound skips a trailing odd byte if the sink was in the
    // middle of a write.
    for (qsizetype i = 0; i + 1 < samples.size(); i += 2) {
        // Low byte first: 0x10 followed by 0x27 gives 0x2710, which is 10000. The casts to
        // unsigned keep a byte above 0x7F from spreading its sign bit into the other half.
        const auto sample =
            static_cast<std::int16_t>(static_cast<std::uint8_t>(samples[i]) |
                                      (static_cast<std::uint8_t>(samples[i + 1]) << 8));
        // Widened to int first, since the magnitude of -32768 does not fit into 16 bits.
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    // About nine percent of full scale, well above silence yet far below what a tone at volume 0.6
    // reaches.
    EXPECT_GT(loudest, 3000) << samples.size() << " bytes played";

    // Every candidate that went through the box was on 127.0.0.1.
    static const QRegularExpression address(QStringLiteral(R"((\d+\.\d+\.\d+\.\d+))"));
    int candidates = 0;
    for (const auto &signal : m_box.voice().signals) {
        if (signal.value("kind", "") != "ice")
            continue;
        ++candidates;
        const auto payload = QString::fromStdString(signal.value("payload", ""));
        auto matches = address.globalMatch(payload);
        while (matches.hasNext())
            EXPECT_EQ(matches.next().captured(1), "127.0.0.1") << payload.toStdString();
    }
    // Guards the loop above: without a single candidate it would have passed while checking
    // nothing.
    EXPECT_GT(candidates, 0);
}

} // namespace

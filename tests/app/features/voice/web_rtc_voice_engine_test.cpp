/*
 * Runs the voice engine against fake peer connections, a fake microphone and a hand-driven clock,
 * so no network, audio device or real waiting is involved. What the engine sends passes through
 * sender() and record() into m_sent; what it receives is injected with signal(), and the
 * connections it creates collect in m_stack.made in creation order. Each test has to build the
 * engine with make() or build() before it syncs a roster or signals. Timed behaviour moves through
 * advance(), which also pumps the Qt event loop so that resumed coroutines finish before the next
 * check.
 */
#include "app/features/voice/web_rtc_voice_engine.h"

#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "tests/app/features/voice/fake_voice_stack.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

struct SentSignal
{
    std::string to;
    VoiceSignalKind kind;
    std::string payload;
    bool operator==(const SentSignal &) const = default;
};

// A free coroutine taking its arguments by value keeps them in its own frame. Had the sender
// lambda been the coroutine, its captures would live in the closure and could be gone after a
// suspension.
QCoro::Task<> record(std::shared_ptr<std::vector<SentSignal>> sent, std::string to,
                     VoiceSignalKind kind, std::string payload)
{
    sent->push_back({std::move(to), kind, std::move(payload)});
    co_return;
}

std::vector<VoiceMember> roster(std::initializer_list<const char *> ids)
{
    // Each id fills the first two fields of its member. An empty id is passed through as it is,
    // which one test uses to show that the engine ignores such members.
    std::vector<VoiceMember> out;
    for (const auto *id : ids)
        out.push_back({id, id, false});
    return out;
}

class VoiceEngineTest : public testing::Test
{
protected:
    VoiceEngineTest()
    {
        // The text collects over the whole test and is never cleared, so a search also finds
        // messages logged by earlier steps.
        m_logs = LogHub::instance().records().listen(
            [this](const LogRecord &record) { m_logText += record.message + '\n'; });
    }
    ~VoiceEngineTest() override
    {
        // The engine is null when a test ends before build(). Some tests have already disposed it
        // themselves, so dispose() has to accept a second call. Settling here lets pending work
        // finish while the fakes and the clock still exist.
        if (m_engine)
            m_engine->dispose();
        settle();
    }
    void build()
    {
        WebRtcVoiceEngineOptions options;
        options.peerConnectionFactory = m_stack.factory();
        options.microphoneFactory = m_stack.microphone();
        options.timers = m_clock;
        m_engine = WebRtcVoiceEngine::create(std::move(options));
    }
    VoiceSignalSender sender() const
    {
        // The lambda shares ownership of the list instead of capturing the fixture, so a sender
        // held by the engine does not depend on the fixture's lifetime.
        return [sent = m_sent](std::string to, VoiceSignalKind kind, std::string payload) {
            return record(sent, std::move(to), kind, std::move(payload));
        };
    }
    void make(std::string self, bool listenOnly = true)
    {
        build();
        runTask(m_engine->start(listenOnly, std::move(self), sender()));
    }
    /// Lets the mesh chain and its waiters run.
    static void settle()
    {
        // One pass may resume a coroutine that posts further events, so several passes are made.
        // The fixed count keeps the loop finite even if events keep arriving.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    void sync(std::vector<VoiceMember> members)
    {
        EXPECT_TRUE(runTask(m_engine->syncPeers(std::move(members))).ok());
    }
    void signal(std::string from, VoiceSignalKind kind, std::string payload, std::string to = "")
    {
        // An empty recipient stands for the engine's own id. Discarded and failed signals must
        // also come back as ok, because the tests for those cases go through this helper too.
        VoiceSignalEvent event{"ch", std::move(from), to.empty() ? m_self : to, kind,
                               std::move(payload)};
        EXPECT_TRUE(runTask(m_engine->handleSignal(std::move(event))).ok());
    }
    void advance(std::chrono::milliseconds by)
    {
        m_clock->advance(by);
        settle();
    }
    std::vector<std::string> offersSentTo()
    {
        // Recipients are listed in sending order, with one entry per offer, so a repeated offer to
        // the same peer shows up as a further entry.
        std::vector<std::string> out;
        for (const auto &s : *m_sent)
            if (s.kind == VoiceSignalKind::Offer)
                out.push_back(s.to);
        return out;
    }
    // Needs at least one connection to exist, since back() on an empty vector is undefined.
    FakeVoicePeerConnection &last() { return *m_stack.made.back(); }

    // signal() addresses this id by default, so a test that wants another one must assign it
    // before calling make(), or its signals will be meant for someone else.
    std::string m_self = "peer-b";
    FakeVoiceStack m_stack;
    std::shared_ptr<ManualTimerSource> m_clock = std::make_shared<ManualTimerSource>();
    std::shared_ptr<std::vector<SentSignal>> m_sent = std::make_shared<std::vector<SentSignal>>();
    std::shared_ptr<WebRtcVoiceEngine> m_engine;
    Subscription m_logs;
    std::string m_logText;
};

TEST_F(VoiceEngineTest, OnlyTheSideWhoseIdSortsFirstOffers)
{
    make(m_self);
    // The engine's own id and the empty one are skipped, which leaves two peers. "peer-b" sorts
    // before "peer-c" and offers to it, while "peer-a" sorts before "peer-b" and is expected to
    // offer itself.
    sync(roster({"peer-a", "peer-b", "peer-c", ""}));
    EXPECT_EQ(m_engine->peerCount(), 2u);
    EXPECT_EQ(offersSentTo(), std::vector<std::string>{"peer-c"});
    ASSERT_EQ(m_stack.made.size(), 2u);
    // Listen-only connections receive only.
    EXPECT_TRUE(m_stack.made[0]->receiveOnly);
    // The same roster changes nothing; one without a member drops its connection.
    sync(roster({"peer-a", "peer-b", "peer-c"}));
    EXPECT_EQ(m_stack.made.size(), 2u);
    sync(roster({"peer-b", "peer-c"}));
    EXPECT_EQ(m_engine->peerCount(), 1u);
    EXPECT_TRUE(m_stack.made[0]->closed);

    // The offer from the first peer is answered on a new connection.
    sync(roster({"peer-a", "peer-b", "peer-c"}));
    signal("peer-a", VoiceSignalKind::Offer, "v=0");
    // The payload arrived without a line ending, and the engine completes it with CRLF before
    // handing it to the connection.
    EXPECT_EQ(last().remote, (VoiceSessionDescription{"offer", "v=0\r\n"}));
    EXPECT_EQ(m_sent->back(), (SentSignal{"peer-a", VoiceSignalKind::Answer, last().local->sdp}));
}

TEST_F(VoiceEngineTest, SignalsFromOutsideTheRosterOrForOthersAreDropped)
{
    make(m_self);
    sync(roster({"peer-a", "peer-b"}));
    // The three signals below come from a non-member, from the engine itself, and from a member
    // but addressed to another peer. As "peer-a" is the offering side, nothing was sent during the
    // sync, so an empty m_sent later proves that no answer went out.
    const auto made = m_stack.made.size();
    signal("peer-x", VoiceSignalKind::Offer, "v=0");
    signal(m_self, VoiceSignalKind::Offer, "v=0");
    signal("peer-a", VoiceSignalKind::Offer, "v=0", "peer-z");
    EXPECT_EQ(m_stack.made.size(), made);
    EXPECT_FALSE(m_stack.made[0]->remote.has_value());
    EXPECT_TRUE(m_sent->empty());
    EXPECT_NE(m_logText.find("discarding offer from non-member peer-x"), std::string::npos);
}

TEST_F(VoiceEngineTest, StaleAnswersAndMalformedCandidatesAreDiscarded)
{
    make(m_self);
    sync(roster({"peer-a", "peer-b"}));
    // Dropping closes the connections but keeps the membership: the signals that follow are logged
    // as stale, not as coming from a non-member.
    ASSERT_TRUE(runTask(m_engine->dropAllPeers()).ok());
    signal("peer-a", VoiceSignalKind::Answer, "v=0");
    signal("peer-a", VoiceSignalKind::Ice, "cand|0|0");
    EXPECT_NE(m_logText.find("discarding stale answer from peer-a"), std::string::npos);
    EXPECT_NE(m_logText.find("discarding stale ice from peer-a"), std::string::npos);
    EXPECT_EQ(m_stack.made.size(), 1u);

    sync(roster({"peer-a", "peer-b"}));
    // A candidate carries three fields separated by bars, as in "late|audio|1". This one has two,
    // so it is not even queued.
    signal("peer-a", VoiceSignalKind::Ice, "cand|0");
    EXPECT_NE(m_logText.find("discarding malformed ICE candidate"), std::string::npos);
    EXPECT_EQ(m_engine->queuedIceCount("peer-a"), 0u);
    // A refused description is logged and leaves the connection as it is.
    last().refuseRemote = true;
    signal("peer-a", VoiceSignalKind::Offer, "v=0");
    // The logged length is that of the payload as received: "v=0" counts 3, without the CRLF added
    // later.
    EXPECT_NE(m_logText.find("handling offer from peer-a failed (payload 3 chars)"),
              std::string::npos);
    EXPECT_FALSE(last().closed);
}

TEST_F(VoiceEngineTest, SeventyEarlyCandidatesKeepTheLastSixtyFourInOrder)
{
    make(m_self);
    sync(roster({"peer-a", "peer-b"}));
    // No remote description is set yet, so the candidates wait in a queue limited to 64. With 70
    // arrivals the oldest six fall out, leaving 7 to 70; the offer below then releases them in
    // order.
    for (int i = 1; i <= 70; ++i)
        signal("peer-a", VoiceSignalKind::Ice, "cand-" + std::to_string(i) + "||0");
    EXPECT_EQ(m_engine->queuedIceCount("peer-a"), 64u);
    signal("peer-a", VoiceSignalKind::Offer, "v=0\r\n");
    // Being a reference to the fake's own list, this also shows the candidate that is added at the
    // end of the test.
    const auto &applied = m_stack.made[0]->ice;
    ASSERT_EQ(applied.size(), 64u);
    EXPECT_EQ(applied.front().candidate, "cand-7");
    EXPECT_EQ(applied.back().candidate, "cand-70");
    EXPECT_EQ(m_engine->queuedIceCount("peer-a"), 0u);
    // Later candidates go straight to the connection.
    signal("peer-a", VoiceSignalKind::Ice, "late|audio|1");
    EXPECT_EQ(applied.back(), (VoiceIceCandidate{"late", "audio", 1}));
}

TEST_F(VoiceEngineTest, AnUnansweredOfferIsRebuiltEveryThreeSeconds)
{
    // This id sorts before "peer-b", which makes the engine the offering side and so the one that
    // repeats.
    m_self = "peer-a";
    make(m_self);
    sync(roster({"peer-a", "peer-b"}));
    EXPECT_EQ(offersSentTo().size(), 1u);
    advance(2999ms);
    EXPECT_EQ(m_stack.made.size(), 1u);
    advance(1ms);
    ASSERT_EQ(m_stack.made.size(), 2u);
    EXPECT_TRUE(m_stack.made[0]->closed);
    EXPECT_EQ(offersSentTo().size(), 2u);
    // The answer to the replaced offer fails on the new connection's state; an answer to the new
    // one stops the repeats.
    signal("peer-b", VoiceSignalKind::Answer, "answer");
    m_stack.made[1]->connect();
    advance(3000ms);
    EXPECT_EQ(m_stack.made.size(), 2u);
    EXPECT_EQ(m_engine->connectedCount(), 1u);
}

TEST_F(VoiceEngineTest, RecoveryWaitsFiveHundredOrSevenHundredFiftyMilliseconds)
{
    struct Case
    {
        const char *self;
        bool reconnects;
        std::chrono::milliseconds wait;
        // Counts every connection made in the case, the first included, so 2 means that one
        // rebuild took place.
        std::size_t madeAfter;
    };
    const std::vector<Case> cases{
        {"peer-b", true, 500ms, 1},  // back within the wait: kept
        {"peer-a", true, 750ms, 1},  // the offering side waits longer, also kept
        {"peer-a", false, 750ms, 2}, // the offering side rebuilds and offers
        {"peer-b", false, 500ms, 1}, // the other side only drops
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.self) + (c.reconnects ? " reconnects" : " stays down"));
        m_self = c.self;
        // All cases share one stack and one clock. Without clearing, made[0] and the offer count
        // would still belong to the previous case.
        m_stack.made.clear();
        m_sent->clear();
        make(m_self);
        sync(roster({"peer-a", "peer-b"}));
        auto first = m_stack.made[0];
        first->connect();
        first->iceState(VoiceIceState::Disconnected);
        // A disconnected peer stops counting as connected at once, although its connection is kept
        // until the wait runs out.
        EXPECT_EQ(m_engine->connectedCount(), 0u);
        // Stops 1 ms short of the limit, at 499 or 749 ms. A reconnect at that point must cancel
        // the recovery, which the last millisecond then confirms.
        advance(c.wait - 1ms);
        if (c.reconnects)
            first->iceState(VoiceIceState::Connected);
        advance(1ms);
        EXPECT_EQ(m_stack.made.size(), c.madeAfter);
        EXPECT_EQ(first->closed, !c.reconnects);
        EXPECT_EQ(m_engine->peerCount(), c.reconnects || c.madeAfter == 2 ? 1u : 0u);
        if (c.madeAfter == 2) {
            // One offer comes from the sync and one from the rebuild. The 750 ms wait is well
            // below the three-second offer repeat, so the second cannot stem from that.
            EXPECT_EQ(offersSentTo().size(), 2u);
        }
        m_engine->dispose();
        settle();
    }
}

TEST_F(VoiceEngineTest, AConnectionThatNeverComesUpIsRecoveredAfterFourSeconds)
{
    make(m_self);
    sync(roster({"peer-b", "peer-c"}));
    // The answer ends the three-second offer repeat. Without it the connection would already be
    // replaced at 3000 ms, and the four-second limit could not be observed.
    signal("peer-c", VoiceSignalKind::Answer, "a");
    advance(3999ms);
    EXPECT_FALSE(m_stack.made[0]->closed);
    // The offering side: four seconds, then 750 ms of recovery wait.
    advance(1ms + 750ms);
    EXPECT_TRUE(m_stack.made[0]->closed);
    EXPECT_EQ(m_stack.made.size(), 2u);
    EXPECT_NE(m_logText.find("recovering peer peer-c after connection timeout"), std::string::npos);
}

TEST_F(VoiceEngineTest, DropAllPeersLetsALaterSyncOfferAgain)
{
    make(m_self);
    sync(roster({"peer-b", "peer-c"}));
    ASSERT_TRUE(runTask(m_engine->dropAllPeers()).ok());
    EXPECT_EQ(m_engine->peerCount(), 0u);
    sync(roster({"peer-b", "peer-c"}));
    // One offer per sync. Without the drop in between, the second roster would be unchanged and
    // send nothing.
    EXPECT_EQ(offersSentTo().size(), 2u);
}

TEST_F(VoiceEngineTest, LevelsRiseAndFallSmoothly)
{
    make(m_self);
    std::vector<std::map<std::string, double>> levels;
    auto sub = m_engine->watchIncomingAudioLevels().listen(
        [&](const std::map<std::string, double> &l) { levels.push_back(l); });
    sync(roster({"peer-b", "peer-c"}));
    signal("peer-c", VoiceSignalKind::Answer, "a");
    auto &pc = *m_stack.made[0];
    pc.connect();
    const auto audio = [](nlohmann::ordered_json values) {
        return VoiceStatsReport{"inbound-rtp", std::move(values)};
    };
    pc.stats = {audio({{"kind", "audio"}, {"audioLevel", 1.0}}),
                audio({{"kind", "video"}, {"audioLevel", 0.2}})};
    advance(160ms);
    advance(160ms);
    pc.stats = {audio({{"mediaType", "audio"}, {"audioLevel", 0}})};
    advance(160ms);
    ASSERT_EQ(levels.size(), 4u);
    // Each pass moves the level 68% of the way up to a higher reading: from 0 to 0.68, then 0.68 +
    // 0.68 × 0.32 = 0.8976.
    EXPECT_NEAR(levels[1].at("peer-c"), 0.68, 1e-9);
    EXPECT_NEAR(levels[2].at("peer-c"), 0.8976, 1e-9);
    // Falling is slower, covering 28% of the distance per pass: 0.8976 × 0.72 = 0.646272.
    EXPECT_NEAR(levels[3].at("peer-c"), 0.646272, 1e-9);
    // Falling under the floor publishes 0.
    for (int i = 0; i < 20; ++i)
        advance(160ms);
    // Repeated scaling by 0.72 alone would come close to zero without reaching it, so the exact
    // comparison depends on the floor.
    EXPECT_EQ(levels.back().at("peer-c"), 0.0);
    // A text that is no number counts as absent; the next pass runs again.
    const auto before = levels.size();
    pc.stats = {audio({{"kind", "audio"}, {"audioLevel", "loud"}})};
    advance(160ms);
    pc.stats = {audio({{"kind", "audio"}, {"audioLevel", "1"}})};
    advance(160ms);
    // Of the two passes just the second publishes. The numeric text "1" is read as a number and
    // lifts the level from 0 to 0.68 again.
    EXPECT_EQ(levels.size(), before + 1);
    EXPECT_NEAR(levels.back().at("peer-c"), 0.68, 1e-9);
}

TEST_F(VoiceEngineTest, EnergyTotalsGiveALevelFromTheSecondReportOn)
{
    make(m_self);
    using Json = nlohmann::ordered_json;
    EXPECT_EQ(m_engine->levelFromInboundStats("p", Json{{"audioLevel", 0.3}}), 0.3);
    EXPECT_EQ(m_engine->levelFromInboundStats(
                  "p", Json{{"totalAudioEnergy", 1.0}, {"totalSamplesDuration", 10.0}}),
              0.0);
    // The level is the root of the energy gained over the time gained since the previous report:
    // sqrt((1.25 - 1.0) / (11 - 10)) = 0.5. The first report has nothing to compare with and
    // yields 0.
    EXPECT_NEAR(m_engine->levelFromInboundStats(
                    "p", Json{{"totalAudioEnergy", 1.25}, {"totalSamplesDuration", "11"}}),
                0.5, 1e-9);
    EXPECT_EQ(m_engine->levelFromInboundStats("p", Json{{"audioLevel", 7}}), 1.0);
}

TEST_F(VoiceEngineTest, MicrophoneMutingAndDispose)
{
    make(m_self);
    // Unmuting in listen-only mode must not open a microphone. It does not carry over either: the
    // track opened by the second start still begins disabled.
    m_engine->setMuted(false);
    EXPECT_EQ(m_engine->localStream(), nullptr);
    auto sent = m_sent;
    runTask(m_engine->start(false, m_self,
                            [sent](std::string to, VoiceSignalKind kind, std::string payload) {
                                return record(sent, std::move(to), kind, std::move(payload));
                            }));
    ASSERT_NE(m_engine->localStream(), nullptr);
    auto track = m_stack.microphones.at(0)->track;
    EXPECT_FALSE(track->isEnabled);
    m_engine->setMuted(false);
    EXPECT_TRUE(track->isEnabled);
    sync(roster({"peer-b", "peer-c"}));
    EXPECT_EQ(m_stack.made[0]->tracks.size(), 1u);

    bool ended = false;
    auto sub = m_engine->watchIncomingAudioLevels().listen([](const auto &) {}, nullptr,
                                                           [&] { ended = true; });
    m_engine->dispose();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(track->stopped);
    EXPECT_TRUE(m_stack.microphones[0]->released);
    EXPECT_TRUE(m_stack.made[0]->closed);
    // The offer to "peer-c" was never answered, so its repeat timer would still be pending had
    // dispose() not cancelled it.
    EXPECT_EQ(m_clock->activeTimers(), 0u);
}

TEST_F(VoiceEngineTest, AMicrophoneThatOpensOnlyAfterDisposeIsReleasedAtOnce)
{
    m_stack.microphoneGate = std::make_shared<QPromise<void>>();
    m_stack.microphoneGate->start();
    // make() would wait for start() to finish, which cannot happen while the gate is closed, so
    // the engine is built and started in separate steps.
    build();
    auto starting = m_engine->start(false, m_self, sender());
    m_engine->dispose();
    // The microphone opens after the engine is gone. The resumed start has to notice this, release
    // the device and leave the local stream unset.
    m_stack.microphoneGate->finish();
    runTask(std::move(starting));
    ASSERT_EQ(m_stack.microphones.size(), 1u);
    EXPECT_TRUE(m_stack.microphones[0]->released);
    EXPECT_EQ(m_engine->localStream(), nullptr);
}

TEST_F(VoiceEngineTest, ARefusedMicrophoneLeavesTheEngineListenOnly)
{
    // Must be set before make(), which already requests the microphone. The refusal must not fail
    // the start; it ends up in the log.
    m_stack.microphoneRefused = true;
    make(m_self, false);
    EXPECT_EQ(m_engine->localStream(), nullptr);
    EXPECT_NE(m_logText.find("microphone unavailable — continuing listen-only"), std::string::npos);
}

} // namespace

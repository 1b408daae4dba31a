/*
 * Exercises a voice channel cubit, and the session that owns such cubits, from joining through
 * talking and losing the box to leaving. A test scripts the fake transport, permissions and WebRTC
 * stack, drives the cubit, lets the Qt event loop run through voiceSettle, and then compares the
 * published state with the calls the transport recorded. Timers handed to the cubit run on a
 * manual clock, so a heartbeat comes due only when a test advances it. The session fixture builds
 * on the cubit fixture, so the cubits a session starts report to the same fakes.
 */
#include "app/features/voice/active_voice_cubit.h"
#include "app/features/voice/active_voice_session_impl.h"
#include "app/features/voice/voice_registration.h"
#include "app/features/voice/web_rtc_voice_engine.h"
#include "app/shared/channels/method_channel.h"

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "domain/features/settings/feature_availability_service.h"
#include "tests/app/features/voice/fake_voice_stack.h"
#include "tests/fakes/fake_voice_transport.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// One subject backs both the direct answer and the watch stream, so adding false to it changes the
// two together. The feature argument is ignored: a single switch speaks for whichever feature is
// asked about.
class SwitchableFeatures : public FeatureAvailabilityService
{
public:
    FeatureAvailability availability(AppFeature) const override
    {
        return on.value()
                   ? FeatureAvailability::available()
                   : FeatureAvailability::unavailable(FeatureUnavailableReason::UserDisabled);
    }
    Stream<bool> watchAvailable(AppFeature) override { return on.stream(); }
    std::vector<AppFeatureDefinition> toggleableFeatures() const override { return {}; }
    BehaviorSubject<bool> on{true};
};

class ScriptedPermissions : public VoicePermissionFacility
{
public:
    QCoro::Task<Outcome> requestMicrophone() override
    {
        // Counted before the possible throw, so a failed request is counted too. Because the
        // function is a coroutine, the exception is kept in the task and reaches the caller when
        // it awaits the task, not at the call itself.
        ++asked;
        if (fail)
            throw std::runtime_error("no permission facility");
        co_return microphone;
    }
    QCoro::Task<Outcome> requestNotifications() override
    {
        if (failNotifications)
            throw std::runtime_error("notifications refused");
        co_return Outcome::Granted;
    }
    void openAppSettings() override { ++settingsOpened; }
    Outcome microphone = Outcome::Granted;
    bool fail = false;
    bool failNotifications = false;
    int asked = 0;
    int settingsOpened = 0;
};

// One finished coroutine step often posts the next one as a new event, so a single pass would stop
// halfway through a chain. Thirty passes carry such chains to their end without waiting for real
// time; work that needs a timer additionally needs advance().
void voiceSettle()
{
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents();
}

class ActiveVoiceCubitTest : public testing::Test
{
protected:
    ActiveVoiceCubitTest()
    {
        // Listening starts before a cubit exists, so messages logged during its first join are
        // already collected for the tests that search the text.
        m_logs = LogHub::instance().records().listen(
            [this](const LogRecord &record) { m_logText += record.message + '\n'; });
    }
    ~ActiveVoiceCubitTest() override
    {
        // The channel is closed while the fakes are still alive, and the settling afterwards lets
        // queued work run that may still refer to members of this fixture. Tests that use only the
        // session leave m_cubit null.
        if (m_cubit)
            runTask(m_cubit->closeChannel());
        voiceSettle();
    }
    // Builds a new engine on each call, but they all draw from the one m_stack. Its lists of
    // connections and microphones therefore run on across several cubits within a test.
    std::shared_ptr<WebRtcVoiceEngine> engine()
    {
        WebRtcVoiceEngineOptions options;
        options.peerConnectionFactory = m_stack.factory();
        options.microphoneFactory = m_stack.microphone();
        options.timers = m_clock;
        return WebRtcVoiceEngine::create(std::move(options));
    }
    ActiveVoiceCubitDeps deps()
    {
        ActiveVoiceCubitDeps d;
        d.channelId = "ch-1";
        d.channelName = "Staff";
        d.displayName = "Ben";
        d.sessionId = "s1";
        d.texts = {"Intercom active", "Channel \"Staff\" is open", "Intercom"};
        d.engine = engine();
        d.transport = m_transport;
        d.features = m_features;
        d.permissions = m_permissions;
        // Passed as a plain pointer, so the registry has to outlive the cubit. m_channels is
        // declared before m_cubit and is thus destroyed after it.
        d.channels = &m_channels;
        d.timers = m_clock;
        return d;
    }
    // Runs a join to its end and lets the follow-up work finish, without checking the outcome.
    // Tests that script a failure can therefore use it as well; those that need a connection check
    // the phase themselves.
    void joined()
    {
        m_cubit = std::make_shared<ActiveVoiceCubit>(deps());
        runTask(m_cubit->join());
        voiceSettle();
    }
    const ActiveVoiceState &state() const { return m_cubit->state(); }
    void event(VoiceEvent e)
    {
        m_transport->eventStream.add(e);
        voiceSettle();
    }
    void advance(std::chrono::milliseconds by)
    {
        m_clock->advance(by);
        voiceSettle();
    }

    std::shared_ptr<FakeVoiceTransport> m_transport = std::make_shared<FakeVoiceTransport>();
    std::shared_ptr<SwitchableFeatures> m_features = std::make_shared<SwitchableFeatures>();
    std::shared_ptr<ScriptedPermissions> m_permissions = std::make_shared<ScriptedPermissions>();
    std::shared_ptr<ManualTimerSource> m_clock = std::make_shared<ManualTimerSource>();
    MethodChannelRegistry m_channels;
    FakeVoiceStack m_stack;
    std::shared_ptr<ActiveVoiceCubit> m_cubit;
    Subscription m_logs;
    std::string m_logText;
};

TEST_F(ActiveVoiceCubitTest, JoinsListenOnlyThenUpgradesToSpeaking)
{
    std::vector<ActiveVoiceState> states;
    m_cubit = std::make_shared<ActiveVoiceCubit>(deps());
    auto sub = m_cubit->states().listen([&](const ActiveVoiceState &s) { states.push_back(s); });
    runTask(m_cubit->join());
    voiceSettle();

    ASSERT_FALSE(states.empty());
    // The first published state is already connected but cannot talk yet. Listening must not wait
    // for the microphone; talking is added by a second step.
    EXPECT_EQ(states.front().phase, VoiceConnectionPhase::Connected);
    EXPECT_EQ(states.front().ptt, PttState::Disabled);
    EXPECT_EQ(state().selfPeerId, std::optional<std::string>("peer-b"));
    EXPECT_EQ(state().rev, 3);
    EXPECT_EQ(state().ptt, PttState::Idle);
    EXPECT_EQ(state().micPermission, MicPermission::Granted);
    // The recorded words are channel, name, mode and member token. The first join has no token and
    // shows a dash; the second presents token-1 and asks to talk, so it upgrades the same
    // membership instead of adding another.
    EXPECT_EQ(m_transport->callsStartingWith("join"),
              (std::vector<std::string>{"join ch-1 Ben listen -", "join ch-1 Ben talk token-1"}));
    EXPECT_EQ(m_transport->eventSessions, std::vector<std::string>{"s1"});
    // The mesh was rebuilt so that the new connection carries the microphone.
    ASSERT_EQ(m_stack.made.size(), 2u);
    EXPECT_TRUE(m_stack.made[0]->closed);
    EXPECT_EQ(m_stack.made[1]->tracks.size(), 1u);
    // Without a host handler neither the service nor the lock holds; voice goes on.
    EXPECT_FALSE(m_cubit->foregroundService().running());
    EXPECT_FALSE(m_cubit->networkLock().held());
    EXPECT_NE(m_logText.find("voice foreground service unavailable"), std::string::npos);
}

// Goes through three cubits in turn: a refusal that is later lifted, a facility that throws, and a
// microphone that cannot be opened. In each case the member can still listen. The permission fake
// is shared, so a flag set in one round stays in force for the next unless it is reset.
TEST_F(ActiveVoiceCubitTest, ADeniedOrFailingPermissionKeepsTheMemberListening)
{
    m_permissions->microphone = VoicePermissionFacility::Outcome::PermanentlyDenied;
    joined();
    EXPECT_EQ(state().ptt, PttState::Disabled);
    EXPECT_EQ(state().micPermission, MicPermission::PermanentlyDenied);
    m_cubit->openAppSettings();
    EXPECT_EQ(m_permissions->settingsOpened, 1);

    // Allowed later: the retry upgrades.
    m_permissions->microphone = VoicePermissionFacility::Outcome::Limited;
    // A limited grant is enough to talk, and a notification request that throws must not undo it.
    m_permissions->failNotifications = true;
    m_cubit->retryMicPermission();
    voiceSettle();
    EXPECT_EQ(state().ptt, PttState::Idle);
    EXPECT_EQ(state().micPermission, MicPermission::Granted);

    // The old cubit is closed before it is dropped, so that its membership and engine are finished
    // when the next one joins over the same transport.
    runTask(m_cubit->closeChannel());
    m_cubit.reset();
    m_permissions->fail = true;
    joined();
    EXPECT_EQ(state().phase, VoiceConnectionPhase::Connected);
    EXPECT_EQ(state().ptt, PttState::Disabled);

    runTask(m_cubit->closeChannel());
    m_cubit.reset();
    m_permissions->fail = false;
    // Here the facility still answers Limited, which was enough before, but opening the device is
    // refused. The state must then report Denied, so both the permission answer and the actual
    // opening decide whether talking is possible.
    m_stack.microphoneRefused = true;
    joined();
    EXPECT_EQ(state().micPermission, MicPermission::Denied);
    EXPECT_EQ(state().ptt, PttState::Disabled);
}

TEST_F(ActiveVoiceCubitTest, AFailedJoinEndsInLeftWithItsFailure)
{
    m_transport->joinAnswer = Failure::notAvailable("box connection", "no box");
    joined();
    EXPECT_EQ(state().phase, VoiceConnectionPhase::Left);
    ASSERT_TRUE(state().failure.has_value());
    EXPECT_EQ(state().failure->kind(), FailureKind::NotAvailable);
}

TEST_F(ActiveVoiceCubitTest, LeavingWhileTheJoinIsOnItsWaySendsTheLeaveOnceItIsAnswered)
{
    m_transport->holdJoins = true;
    m_cubit = std::make_shared<ActiveVoiceCubit>(deps());
    // The join cannot finish while the transport holds it, so running it with runTask would wait
    // in vain. The task set keeps the join and the leave going side by side.
    TaskSet running;
    running.start(m_cubit->join());
    // Waits until the join has actually reached the transport. Leaving earlier would test a join
    // that was never sent.
    ASSERT_TRUE(runUntil([&] { return m_transport->heldJoins.size() == 1; }));
    auto leaving = m_cubit->leave();
    running.start(std::move(leaving));
    voiceSettle();
    EXPECT_TRUE(m_transport->callsStartingWith("leave").empty()) << "no member token yet";
    m_transport->releaseJoins();
    ASSERT_TRUE(runUntil([&] { return !m_transport->callsStartingWith("leave").empty(); }));
    EXPECT_EQ(m_transport->callsStartingWith("leave"),
              std::vector<std::string>{"leave ch-1 token-1"});
    voiceSettle();
    EXPECT_EQ(state().phase, VoiceConnectionPhase::Left);
    // The listen-only member never upgrades to speaking once it left.
    EXPECT_EQ(m_transport->callsStartingWith("join"),
              std::vector<std::string>{"join ch-1 Ben listen -"});
}

TEST_F(ActiveVoiceCubitTest, PushToTalkAndRemoteControl)
{
    joined();
    const auto speaking = [&] { return m_transport->callsStartingWith("speaking"); };
    // The stack keeps the very track the engine uses, so its flag shows directly whether sound
    // would go out. A fake track starts enabled, which means a disabled one was muted by the code
    // under test.
    auto track = m_stack.microphones.at(0)->track;
    m_cubit->pressTalk();
    EXPECT_EQ(state().ptt, PttState::Holding);
    EXPECT_TRUE(track->isEnabled);
    // Once locked, a further press and release change nothing; unlockTalk ends the talking.
    // Without this rule, lifting the finger after locking would mute the member again.
    m_cubit->lockTalk();
    m_cubit->pressTalk();
    m_cubit->releaseTalk();
    EXPECT_EQ(state().ptt, PttState::Locked);
    m_cubit->unlockTalk();
    EXPECT_EQ(state().ptt, PttState::Idle);
    EXPECT_FALSE(track->isEnabled);
    voiceSettle();
    // Going from Holding to Locked is not announced again. The whole sequence of press, lock,
    // press, release and unlock yields one on and one off.
    EXPECT_EQ(speaking(),
              (std::vector<std::string>{"speaking ch-1 token-1 on", "speaking ch-1 token-1 off"}));

    struct Case
    {
        PttState before;
        VoiceRemotePttAction action;
        std::string target;
        PttState after;
    };
    // The rows form a chain, each starting from the state the row before it left: Toggle takes
    // Idle to Locked, and the next Toggle takes it back to Idle. Reordering them breaks the check
    // of the starting state. The row for peer-a shows that a command for another member is
    // ignored, and the last row that End does nothing while idle.
    const std::vector<Case> cases{
        {PttState::Idle, VoiceRemotePttAction::Toggle, "peer-b", PttState::Locked},
        {PttState::Locked, VoiceRemotePttAction::Toggle, "peer-b", PttState::Idle},
        {PttState::Idle, VoiceRemotePttAction::Start, "peer-b", PttState::Holding},
        {PttState::Holding, VoiceRemotePttAction::End, "peer-b", PttState::Idle},
        {PttState::Idle, VoiceRemotePttAction::Start, "peer-a", PttState::Idle},
        {PttState::Idle, VoiceRemotePttAction::End, "peer-b", PttState::Idle},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(state().ptt, c.before);
        event(VoiceRemotePttEvent{"ch-1", c.target, c.action});
        EXPECT_EQ(state().ptt, c.after) << voiceRemotePttActionName(c.action) << " " << c.target;
    }
    // While disabled nothing moves.
    runTask(m_cubit->leave());
    m_cubit->pressTalk();
    EXPECT_EQ(state().ptt, PttState::Disabled);
}

TEST_F(ActiveVoiceCubitTest, EventsOfTheChannelUpdateTheState)
{
    joined();
    // Neither of these rosters may be applied. The first carries revision 3, which the state
    // already has, and the second belongs to another channel although its revision 9 is higher.
    // Both would shrink the list to one member, so two members remaining proves that they were
    // dropped.
    event(VoiceRosterEvent{"ch-1", {{"peer-b", "Ben", false}}, 3});
    event(VoiceRosterEvent{"ch-2", {{"peer-b", "Ben", false}}, 9});
    EXPECT_EQ(state().members.size(), 2u);
    // Revision 4 is newer and replaces the roster, with peer-c in place of the former other
    // member. The engine counts connections to others and not to oneself, hence one peer for two
    // members.
    event(VoiceRosterEvent{"ch-1", {{"peer-b", "Ben", false}, {"peer-c", "Cid", true}}, 4});
    EXPECT_EQ(state().rev, 4);
    EXPECT_EQ(m_cubit->engine()->peerCount(), 1u);
    event(VoiceSpeakingEvent{"ch-1", "peer-c", true});
    EXPECT_EQ(state().speakingPeers, std::set<std::string>{"peer-c"});
    event(VoiceSpeakingEvent{"ch-1", "peer-c", false});
    EXPECT_TRUE(state().speakingPeers.empty());
    // Only the lifecycle event whose last flag is true ends the channel for this member. Even then
    // a leave with the member token is still sent.
    event(VoiceChannelLifecycleEvent{"ch-1", "Staff", false});
    EXPECT_EQ(state().phase, VoiceConnectionPhase::Connected);
    event(VoiceChannelLifecycleEvent{"ch-1", "Staff", true});
    EXPECT_EQ(state().phase, VoiceConnectionPhase::Left);
    EXPECT_EQ(m_transport->callsStartingWith("leave"),
              std::vector<std::string>{"leave ch-1 token-1"});
}

TEST_F(ActiveVoiceCubitTest, SwitchingTheFeatureOffLeaves)
{
    joined();
    m_features->on.add(false);
    voiceSettle();
    EXPECT_EQ(state().phase, VoiceConnectionPhase::Left);
    // Leaving also disposes the engine, which the cubit still hands out afterwards so that this
    // can be checked.
    EXPECT_TRUE(m_cubit->engine()->isDisposed());
}

TEST_F(ActiveVoiceCubitTest, ALostBoxReconnectsAndAHeartbeatFailureRejoins)
{
    joined();
    m_transport->ready.add(false);
    voiceSettle();
    EXPECT_EQ(state().phase, VoiceConnectionPhase::Reconnecting);
    // The peer connections are dropped as soon as the box is lost, not only once a re-join
    // succeeds.
    EXPECT_EQ(m_cubit->engine()->peerCount(), 0u);
    // A heartbeat during the outage tries again and stays reconnecting.
    m_transport->heartbeatFailure = Failure::notAvailable("box connection", "box away");
    // Answers the join that the heartbeat below sets off. The attempt has to fail without moving
    // the phase to Left, as a failed first join would.
    m_transport->joinScript.push_back(Failure::network("box away"));
    advance(15000ms);
    EXPECT_EQ(state().phase, VoiceConnectionPhase::Reconnecting);
    m_transport->heartbeatFailure.reset();
    m_transport->ready.add(true);
    voiceSettle();
    EXPECT_EQ(state().phase, VoiceConnectionPhase::Connected);
    EXPECT_EQ(state().ptt, PttState::Idle);
    // The re-join asks to talk right away and presents the token it already holds, so the member
    // does not pass through listen-only again.
    EXPECT_EQ(m_transport->callsStartingWith("join").back(), "join ch-1 Ben talk token-1");

    // The box forgot the membership: the heartbeat fails and the channel is joined again.
    m_transport->heartbeatFailure = Failure::unauthorized("unknown member");
    m_transport->joinAnswer = VoiceJoinResult{"peer-b", "token-2", {{"peer-b", "Ben", false}}, 8};
    advance(15000ms);
    EXPECT_NE(m_logText.find("voice heartbeat rejected — re-joining"), std::string::npos);
    EXPECT_EQ(state().phase, VoiceConnectionPhase::Connected);
    EXPECT_EQ(state().rev, 8);
    m_transport->heartbeatFailure.reset();
    advance(15000ms);
    // The next heartbeat has to carry the new token. With the old one the box would reject the
    // member again and cause a re-join at each heartbeat.
    EXPECT_EQ(m_transport->callsStartingWith("heartbeat").back(), "heartbeat ch-1 token-2");
}

TEST_F(ActiveVoiceCubitTest, AReJoinStartedBeforeALaterLossGivesUp)
{
    joined();
    m_transport->ready.add(false);
    voiceSettle();
    // Holding the join keeps the first reconnect unanswered while the connection is lost a second
    // time. Its answer then belongs to an outage that is already over.
    m_transport->holdJoins = true;
    m_transport->ready.add(true);
    voiceSettle();
    ASSERT_EQ(m_transport->heldJoins.size(), 1u);
    m_transport->ready.add(false);
    voiceSettle();
    // Read after the second loss. If it is unchanged at the end, the late answer did not start
    // another round of reconnecting.
    const int generation = m_cubit->reconnectGeneration();
    // Revision 99 is a marker: if it shows up in the state, the outdated answer was applied.
    m_transport->joinAnswer = VoiceJoinResult{"peer-b", "token-9", {}, 99};
    m_transport->holdJoins = false;
    m_transport->releaseJoins();
    voiceSettle();
    EXPECT_EQ(state().phase, VoiceConnectionPhase::Reconnecting);
    EXPECT_NE(state().rev, 99);
    EXPECT_EQ(m_cubit->reconnectGeneration(), generation);
}

class ActiveVoiceSessionTest : public ActiveVoiceCubitTest
{
protected:
    ActiveVoiceSessionTest()
    {
        ActiveVoiceSessionDeps d;
        // The engine factory makes a new engine for each channel, while transport and features are
        // the fixture's shared ones. The lambdas capture the fixture, so the destructor shuts the
        // session down before the members go.
        d.engineFactory = [this] { return engine(); };
        d.transport = [this] { return m_transport; };
        d.features = [this] { return m_features; };
        d.permissions = m_permissions;
        d.channels = &m_channels;
        d.timers = m_clock;
        m_session = std::make_shared<ActiveVoiceSessionImpl>(std::move(d));
        m_changes = m_session->watchChanges().listen([this](bool) { ++m_changed; });
    }
    ~ActiveVoiceSessionTest() override
    {
        runTask(m_session->shutdown());
        voiceSettle();
    }
    // Uses the channel id as its name too. The cubit is returned even when the join failed, so
    // callers check the phase.
    std::shared_ptr<ActiveVoiceCubit> start(std::string channel, std::string session)
    {
        auto cubit = runTask(m_session->start(channel, channel, "Ben", {}, session));
        voiceSettle();
        return cubit;
    }

    std::shared_ptr<ActiveVoiceSessionImpl> m_session;
    Subscription m_changes;
    int m_changed = 0;
};

TEST_F(ActiveVoiceSessionTest, ASecondStartLeavesTheFirstChannel)
{
    auto first = start("ch-1", "s1");
    EXPECT_EQ(first->state().phase, VoiceConnectionPhase::Connected);
    EXPECT_TRUE(m_session->backgroundNetworkHeld());
    auto second = start("ch-2", "s1");
    EXPECT_EQ(first->state().phase, VoiceConnectionPhase::Left);
    EXPECT_EQ(m_transport->callsStartingWith("leave"),
              std::vector<std::string>{"leave ch-1 token-1"});
    EXPECT_EQ(m_session->activeCubit(), second);
    ASSERT_NE(m_session->activeChannel(), nullptr);
    EXPECT_EQ(m_session->activeChannel()->state().channelId, "ch-2");

    // A session id that does not match leaves the running channel alone; s1, under which it was
    // started, ends it.
    m_session->leaveIfSession("s2");
    voiceSettle();
    EXPECT_EQ(m_session->activeCubit(), second);
    m_session->leaveIfSession("s1");
    voiceSettle();
    EXPECT_EQ(m_session->activeCubit(), nullptr);
    EXPECT_FALSE(m_session->backgroundNetworkHeld());
    // Two starts and two leaves lie behind this number, the first leave being the one that the
    // second start caused.
    EXPECT_EQ(m_changed, 4);
}

TEST_F(ActiveVoiceSessionTest, QuittingTheAppInAChannelLeavesIt)
{
    auto cubit = start("ch-1", "s1");
    ASSERT_EQ(cubit->state().phase, VoiceConnectionPhase::Connected);
    leaveVoiceOnQuit(m_session);
    // The App quits: its loop ends, and the leave goes out while the quit is handled.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    // quit() has no effect before the loop runs, so the timer queues it to happen inside exec().
    // No settling follows: the leave must already be recorded when exec() returns.
    QCoreApplication::exec();
    EXPECT_EQ(m_transport->callsStartingWith("leave"),
              std::vector<std::string>{"leave ch-1 token-1"});
    EXPECT_EQ(m_session->activeCubit(), nullptr);
}

TEST_F(ActiveVoiceSessionTest, AChannelLeftFromItsPanelIsLetGoAndTheLeaveGoesOut)
{
    // The panel knows the channel only by its pointer, as the view does; the session holds it.
    auto *cubit = start("ch-1", "s1").get();
    ASSERT_EQ(cubit->state().phase, VoiceConnectionPhase::Connected);
    cubit->leaveChannel();
    // After this the plain pointer may dangle, because the session gives up its reference. The
    // checks below therefore go through the transport and the session.
    voiceSettle();
    EXPECT_EQ(m_transport->callsStartingWith("leave"),
              std::vector<std::string>{"leave ch-1 token-1"});
    EXPECT_EQ(m_session->activeCubit(), nullptr);
    EXPECT_EQ(m_session->activeChannel(), nullptr);
    EXPECT_FALSE(m_session->backgroundNetworkHeld());
}

TEST_F(ActiveVoiceSessionTest, AChannelThatEndsByItselfIsCleanedUp)
{
    m_transport->joinAnswer = Failure::network("box away");
    auto cubit = start("ch-1", "s1");
    voiceSettle();
    // The local shared pointer keeps the cubit readable after the session has let it go.
    EXPECT_EQ(cubit->state().phase, VoiceConnectionPhase::Left);
    EXPECT_EQ(m_session->activeCubit(), nullptr);
    EXPECT_EQ(m_session->activeChannel(), nullptr);
    EXPECT_FALSE(m_session->backgroundNetworkHeld());
}

} // namespace

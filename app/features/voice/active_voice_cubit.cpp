/*
 * Runs one voice channel membership from joining to leaving, keeping the transport, the audio
 * engine, the network lock and the foreground service in step with one published state. A join
 * enters listen-only first; a second step asks for the microphone and, if granted, joins again as
 * a speaker. Lost readiness or a rejected heartbeat drops the peer mesh and leads to a re-join
 * with the same member token. Nearly all work is in coroutines that can outlive a state change or
 * the object itself, so after a wait they check a QPointer, and mostly m_closed, before going on.
 * Changes are made by copying the state, editing the copy and publishing it.
 */
#include "app/features/voice/active_voice_cubit.h"

#include "app/features/voice/web_rtc_voice_engine.h"
#include "app/shared/channels/method_channel.h"
#include "app/shared/views/lists/named_rows_model.h"

#include "domain/features/settings/feature_availability_service.h"

#include "app/features/voice/voice_member_text.h"
#include "core/async/timer_source.h"
#include "core/async/uncaught_error.h"
#include "core/stream/stream_guards.h"

#include <QPointer>
#include <QVariantMap>

namespace zavro {

// The base class is initialised before m_deps, so it copies the channel id and name before `deps`
// is moved from. Missing timers, permissions and channels get defaults here; the engine and
// transport have none and must be given, while a missing feature service just means availability
// is not watched.
ActiveVoiceCubit::ActiveVoiceCubit(ActiveVoiceCubitDeps deps, QObject *parent)
    : Cubit<ActiveVoiceState>(ActiveVoiceState{deps.channelId, deps.channelName}, parent),
      m_deps(std::move(deps)),
      m_memberRows(std::make_unique<NamedRowsModel>(QByteArrayList{
          "name", "initials", "colorIndex", "self", "listenOnly", "speaking", "level"}))
{
    // Filled once by hand, because stateChanged reports only later states.
    m_memberRows->setRows(members());
    connect(this, &StateContainerBase::stateChanged, this,
            [this] { m_memberRows->setRows(members()); });
    if (!m_deps.timers)
        m_deps.timers = qtTimerSource();
    if (!m_deps.permissions)
        m_deps.permissions = std::make_shared<DesktopVoicePermissionFacility>();
    MethodChannelRegistry *channels = m_deps.channels;
    // The registry made here is kept in a member, so it lives on beside the foreground service and
    // the lock that take their channels from it.
    if (!channels) {
        m_ownChannels = std::make_unique<MethodChannelRegistry>();
        channels = m_ownChannels.get();
    }
    m_foreground = std::make_unique<VoiceForegroundService>(
        channels->channel(VoiceForegroundService::channelName));
    m_lock =
        std::make_unique<RealtimeNetworkLock>(channels->channel(RealtimeNetworkLock::channelName));

    bag(listenSafe<std::map<std::string, double>>(
        m_deps.engine->watchIncomingAudioLevels(),
        [this](const std::map<std::string, double> &levels) {
            if (m_closed)
                return;
            auto next = state();
            next.incomingAudioLevels = levels;
            publish(std::move(next));
        },
        [this](const Failure &f) {
            m_log.warning("voice incoming audio levels failed: " + f.toString());
        },
        {m_log, std::string("voice incoming audio levels")}));
    if (m_deps.features)
        bag(listenSafe<bool>(
            m_deps.features->watchAvailable(AppFeature::VoiceChannels),
            [this](bool available) {
                // Switching the feature off takes the normal way out, so the transport is told and
                // the engine released. leave() does nothing if the channel is already left.
                if (!available)
                    tasks().start(leave());
            },
            [this](const Failure &f) {
                m_log.warning("voice availability stream failed: " + f.toString());
            },
            {m_log, std::string("voice availability")}));
    bag(listenSafe<bool>(
        m_deps.transport->watchReady(), [this](bool ready) { onReady(ready); },
        [this](const Failure &f) { m_log.warning("voice ready stream failed: " + f.toString()); },
        {m_log, std::string("voice transport ready")}));
}

// Nothing can be awaited here, so this only stops the sources of callbacks and disposes of the
// engine; closeChannel is the orderly end. The engine may already have been disposed of by leave
// or closeChannel, so its dispose must bear a repeated call.
ActiveVoiceCubit::~ActiveVoiceCubit()
{
    *m_alive = false;
    m_heartbeat.reset();
    m_events.cancel();
    if (m_deps.engine)
        m_deps.engine->dispose();
}

// After closeChannel has set m_closed, late coroutine results no longer change the state. Take the
// copy of state() after the last co_await: one taken earlier would overwrite whatever was
// published during the wait.
void ActiveVoiceCubit::publish(ActiveVoiceState next)
{
    if (!m_closed)
        setState(std::move(next));
}

ActiveVoiceCubit::Phase ActiveVoiceCubit::phase() const
{
    switch (state().phase) {
    case VoiceConnectionPhase::Joining: return Phase::Joining;
    case VoiceConnectionPhase::Connected: return Phase::Connected;
    case VoiceConnectionPhase::Reconnecting: return Phase::Reconnecting;
    case VoiceConnectionPhase::Left: return Phase::Left;
    }
    return Phase::Left;
}

// The cast needs both enums to number their values alike. The assert compares Locked only, so a
// value that shifts Locked in just one of them stops the build.
voice_kinds::Ptt ActiveVoiceCubit::ptt() const
{
    static_assert(static_cast<int>(PttState::Locked) == static_cast<int>(voice_kinds::Ptt::Locked));
    return static_cast<voice_kinds::Ptt>(state().ptt);
}

QString ActiveVoiceCubit::pttName() const
{
    switch (state().ptt) {
    case PttState::Disabled: return QStringLiteral("disabled");
    case PttState::Idle: return QStringLiteral("idle");
    case PttState::Holding: return QStringLiteral("holding");
    case PttState::Locked: return QStringLiteral("locked");
    }
    return {};
}

voice_kinds::MicAccess ActiveVoiceCubit::micPermission() const
{
    static_assert(static_cast<int>(MicPermission::PermanentlyDenied) ==
                  static_cast<int>(voice_kinds::MicAccess::PermanentlyDenied));
    return static_cast<voice_kinds::MicAccess>(state().micPermission);
}

// Builds the rows from the roster and the separate speaking and level data, joined by peer id. The
// user's own row also counts as speaking while the talk button is held or locked, without waiting
// for the event to come back. A peer with no measured level gets 0.0.
QVariantList ActiveVoiceCubit::members() const
{
    const auto &s = state();
    const bool selfTalking = s.ptt == PttState::Holding || s.ptt == PttState::Locked;
    QVariantList out;
    for (const auto &member : s.members) {
        const bool self = s.selfPeerId && member.peerId == *s.selfPeerId;
        const auto level = s.incomingAudioLevels.find(member.peerId);
        out.push_back(QVariantMap{
            {"id", QString::fromStdString(member.peerId)},
            {"name", QString::fromStdString(member.name)},
            {"initials", voiceInitials(QString::fromStdString(member.name))},
            {"colorIndex", voiceAvatarColorIndex(member.peerId)},
            {"self", self},
            {"listenOnly", member.listenOnly},
            {"speaking", s.speakingPeers.count(member.peerId) > 0 || (self && selfTalking)},
            {"level", level == s.incomingAudioLevels.end() ? 0.0 : level->second}});
    }
    return out;
}

// The engine keeps this function and may call it after the cubit is gone, so it holds a QPointer
// and then answers with a task that does nothing.
VoiceSignalSender ActiveVoiceCubit::signalSender()
{
    QPointer<ActiveVoiceCubit> self(this);
    return [self](std::string to, VoiceSignalKind kind, std::string payload) -> QCoro::Task<> {
        // The inner lambda is the coroutine and captures nothing, so its task does not depend on a
        // lambda object that is gone once this returns.
        if (!self)
            return []() -> QCoro::Task<> { co_return; }();
        return self->sendSignal(std::move(to), kind, std::move(payload));
    };
}

// Wraps joinChannel so that m_joining completes on success, refusal and exception alike; leave()
// waits on it and would otherwise never go on. Its value is no proof of membership: a refused join
// also completes with true, which is why the phase is checked below.
QCoro::Task<> ActiveVoiceCubit::join()
{
    QPointer<ActiveVoiceCubit> self(this);
    auto joining = std::make_shared<SharedOutcome<bool>>();
    m_joining = joining;
    try {
        auto run = joinChannel();
        co_await std::move(run);
        joining->complete(true);
    } catch (...) {
        joining->complete(false);
        const auto error = describeError(std::current_exception());
        m_log.warning("voice join failed", error);
        if (self && !m_closed) {
            auto next = state();
            next.phase = VoiceConnectionPhase::Left;
            next.ptt = PttState::Disabled;
            next.failure = Failure::unknown(error.text);
            publish(std::move(next));
        }
        co_return;
    }
    // While a leave is waiting for this join, the phase can already be Connected; m_leaving keeps
    // the microphone from being asked for on the way out.
    if (!self || m_closed || m_leaving || state().phase != VoiceConnectionPhase::Connected)
        co_return;
    tasks().start(upgradeToSpeaking(state().selfPeerId.value_or(""), m_memberToken.value_or("")));
}

// Joins listen-only and without a token, then brings up the engine before events are subscribed,
// so incoming signals find it started. The talk button stays Disabled until runUpgrade succeeds.
QCoro::Task<> ActiveVoiceCubit::joinChannel()
{
    QPointer<ActiveVoiceCubit> self(this);
    auto call = m_deps.transport->join(m_deps.channelId, m_deps.displayName, true, std::nullopt);
    auto joined = co_await std::move(call);
    if (!self || m_closed)
        co_return;
    // A refusal is an ordinary result, not an exception: it ends in Left with the transport's
    // failure for the page to show.
    if (!joined) {
        auto next = state();
        next.phase = VoiceConnectionPhase::Left;
        next.failure = joined.failure();
        publish(std::move(next));
        co_return;
    }
    const auto answer = joined.value();
    // Stored before the engine starts, because signals, heartbeats and leave() all need the token
    // and do nothing on the transport without it.
    m_memberToken = answer.memberToken;
    auto start = m_deps.engine->start(true, answer.peerId, signalSender());
    co_await std::move(start);
    if (!self || m_closed)
        co_return;
    subscribeEvents();
    startHeartbeat();
    m_lock->acquire();
    auto next = state();
    next.phase = VoiceConnectionPhase::Connected;
    next.selfPeerId = answer.peerId;
    next.members = answer.members;
    next.rev = answer.rev;
    next.ptt = PttState::Disabled;
    next.failure.reset();
    publish(std::move(next));
    auto sync = m_deps.engine->syncPeers(answer.members);
    co_await std::move(sync);
    if (!self)
        co_return;
    syncForegroundService();
}

// Catches every exception, so a failed upgrade leaves the listen-only membership as it is.
QCoro::Task<> ActiveVoiceCubit::upgradeToSpeaking(std::string peerId, std::string memberToken)
{
    QPointer<ActiveVoiceCubit> self(this);
    try {
        auto run = runUpgrade(std::move(peerId), std::move(memberToken));
        co_await std::move(run);
    } catch (...) {
        // No permission facility: the member stays listen-only.
        if (self)
            m_log.warning("voice upgrade to speaking failed",
                          describeError(std::current_exception()));
    }
}

// The order is permission, microphone stream, dropped peers, second join, talk button. Each wait
// can see the channel close, so the checks are repeated after each one.
QCoro::Task<> ActiveVoiceCubit::runUpgrade(std::string peerId, std::string memberToken)
{
    QPointer<ActiveVoiceCubit> self(this);
    auto ask = requestMicPermission(m_deps.permissions);
    const auto permission = co_await std::move(ask);
    // The permission question can stay open for long; by its answer the channel may be left or
    // reconnecting, and the microphone must not be opened then.
    if (!self || m_closed || state().phase != VoiceConnectionPhase::Connected)
        co_return;
    if (permission != MicPermission::Granted) {
        auto next = state();
        next.micPermission = permission;
        publish(std::move(next));
        co_return;
    }
    if (peerId.empty())
        co_return;
    auto engine = m_deps.engine;
    auto start = engine->start(false, peerId, signalSender());
    co_await std::move(start);
    if (!self)
        co_return;
    // closeChannel may have disposed of the engine while this start was under way, so what the
    // start brought up has to be released here.
    if (m_closed) {
        engine->dispose();
        co_return;
    }
    // Permission alone is not enough: without a local stream there is nothing to send, so the
    // state shows Denied and the button stays Disabled.
    if (!engine->localStream()) {
        auto next = state();
        next.micPermission = MicPermission::Denied;
        publish(std::move(next));
        co_return;
    }
    // The service is told whether the member only listens, and that has just changed with the
    // local stream.
    syncForegroundService();
    auto drop = engine->dropAllPeers();
    co_await std::move(drop);
    if (!self || m_closed)
        co_return;
    // The token marks this as the same member changing from listening to speaking. The answer is
    // not used, so the token and roster already held stay in force.
    if (!memberToken.empty()) {
        auto again =
            m_deps.transport->join(m_deps.channelId, m_deps.displayName, false, memberToken);
        (void)co_await std::move(again);
        if (!self || m_closed)
            co_return;
    }
    auto next = state();
    next.micPermission = MicPermission::Granted;
    next.ptt = PttState::Idle;
    publish(std::move(next));
    // The peers were dropped above; this hands the engine the current roster to connect to again,
    // now with the local stream in place.
    syncMesh(state().members);
}

void ActiveVoiceCubit::syncMesh(std::vector<VoiceMember> members)
{
    tasks().start(m_deps.engine->syncPeers(std::move(members)));
}

// Cancels the earlier subscription first, so a re-join does not have each event handled twice.
void ActiveVoiceCubit::subscribeEvents()
{
    m_events.cancel();
    m_events = m_deps.transport->events(m_deps.sessionId)
                   .listen([this](const VoiceEvent &event) { onEvent(event); },
                           [this](std::exception_ptr error) {
                               m_log.warning("voice event stream error", ErrorInfo::of(error));
                           });
}

// The stream belongs to the session, not to one channel, so events of other channels are filtered
// out first.
void ActiveVoiceCubit::onEvent(const VoiceEvent &event)
{
    if (m_closed || voiceEventChannelId(event) != state().channelId)
        return;
    if (const auto *roster = std::get_if<VoiceRosterEvent>(&event)) {
        // Rosters count only when newer: with rev 7 known, a late 6 or a repeated 7 is dropped and
        // 8 is taken. A join answer sets the same rev, so it also outranks older events.
        if (roster->rev <= state().rev)
            return;
        auto next = state();
        next.members = roster->members;
        next.rev = roster->rev;
        publish(std::move(next));
        syncMesh(roster->members);
    } else if (const auto *signal = std::get_if<VoiceSignalEvent>(&event)) {
        tasks().start(m_deps.engine->handleSignal(*signal));
    } else if (const auto *speaking = std::get_if<VoiceSpeakingEvent>(&event)) {
        if (speaking->speaking)
            m_speaking.insert(speaking->peerId);
        else
            m_speaking.erase(speaking->peerId);
        auto next = state();
        next.speakingPeers = m_speaking;
        publish(std::move(next));
    } else if (const auto *remote = std::get_if<VoiceRemotePttEvent>(&event)) {
        if (state().selfPeerId && remote->targetPeerId == *state().selfPeerId)
            applyRemotePtt(remote->action);
    } else if (const auto *lifecycle = std::get_if<VoiceChannelLifecycleEvent>(&event)) {
        if (lifecycle->closed)
            tasks().start(leave());
    }
}

// Goes through the same methods as the local button, so their guards hold here too: with the
// button Disabled no remote action has an effect.
void ActiveVoiceCubit::applyRemotePtt(VoiceRemotePttAction action)
{
    switch (action) {
    case VoiceRemotePttAction::Start: pressTalk(); break;
    case VoiceRemotePttAction::End: releaseTalk(); break;
    case VoiceRemotePttAction::Toggle:
        if (state().ptt == PttState::Holding || state().ptt == PttState::Locked) {
            // Just one of the two calls acts: Locked goes to Idle in unlockTalk, Holding goes to
            // Idle in releaseTalk.
            unlockTalk();
            releaseTalk();
        } else {
            // lockTalk accepts only Holding, so the press must come first; Idle thus goes to
            // Holding and then Locked.
            pressTalk();
            lockTalk();
        }
        break;
    }
}

// The callback arms the timer again before sending, so the period does not depend on how fast the
// box answers. Resetting m_heartbeat ends the chain.
void ActiveVoiceCubit::startHeartbeat()
{
    m_heartbeat = m_deps.timers->createTimer([this] {
        m_heartbeat->start(m_deps.heartbeatPeriod);
        tasks().start(heartbeatTick());
    });
    m_heartbeat->start(m_deps.heartbeatPeriod);
}

void ActiveVoiceCubit::stopHeartbeat()
{
    m_heartbeat.reset();
}

// Any failed beat is taken as a lost membership: the mesh is dropped and the channel joined again.
// The phase stays Connected meanwhile and turns to Reconnecting only if the re-join fails.
QCoro::Task<> ActiveVoiceCubit::heartbeatTick()
{
    QPointer<ActiveVoiceCubit> self(this);
    if (!m_memberToken || m_closed)
        co_return;
    auto beat = m_deps.transport->heartbeat(m_deps.channelId, *m_memberToken);
    auto result = co_await std::move(beat);
    if (!self || m_closed || result.ok())
        co_return;
    m_log.info("voice heartbeat rejected — re-joining");
    resetMeshForReconnect();
    auto again = rejoin();
    co_await std::move(again);
}

// Readiness matters only in two phases: losing it while Connected starts reconnecting, regaining
// it while Reconnecting starts the re-join. The first join and a left channel are not touched.
void ActiveVoiceCubit::onReady(bool ready)
{
    if (m_closed)
        return;
    const auto phase = state().phase;
    if (ready && phase == VoiceConnectionPhase::Reconnecting) {
        tasks().start(rejoin());
    } else if (!ready && phase == VoiceConnectionPhase::Connected) {
        ++m_generation;
        auto next = state();
        next.phase = VoiceConnectionPhase::Reconnecting;
        publish(std::move(next));
        resetMeshForReconnect();
        syncForegroundService();
    } else if (!ready && phase == VoiceConnectionPhase::Reconnecting) {
        // Outdates a re-join still under way. One started at generation 1 finds 2 after its wait
        // and drops its answer; the next ready signal starts a fresh one.
        ++m_generation;
    }
}

// Sets m_meshReset before the task starts, so a rejoin or leave that follows at once already finds
// something to wait for.
void ActiveVoiceCubit::resetMeshForReconnect()
{
    auto done = std::make_shared<SharedOutcome<bool>>();
    m_meshReset = done;
    tasks().start(runMeshReset(done));
}

QCoro::Task<> ActiveVoiceCubit::runMeshReset(std::shared_ptr<SharedOutcome<bool>> done)
{
    auto engine = m_deps.engine;
    auto drop = engine->dropAllPeers();
    auto dropped = co_await std::move(drop);
    if (!dropped.ok())
        m_log.warning("voice mesh reset failed", dropped.failure());
    // Completed after a failed drop too, or every rejoin, leave and close waiting in
    // awaitMeshReset would hang.
    done->complete(true);
}

// Waits on a copy, since a newer reset may replace m_meshReset meanwhile. Returns at once when
// there was no reset or it is done.
QCoro::Task<> ActiveVoiceCubit::awaitMeshReset()
{
    auto reset = m_meshReset;
    if (reset && !reset->isDone())
        co_await SharedOutcome<bool>::wait(reset);
}

// Waits until the old peers are gone, so that the drop cannot hit the connections this re-join
// sets up. Unlike the first join it leaves the talk button as it was.
QCoro::Task<> ActiveVoiceCubit::rejoin()
{
    QPointer<ActiveVoiceCubit> self(this);
    if (m_closed)
        co_return;
    const int generation = m_generation;
    auto reset = awaitMeshReset();
    co_await std::move(reset);
    if (!self || m_closed || generation != m_generation)
        co_return;
    // Rejoins in the role held before: with an open microphone stream as a speaker, otherwise
    // listen-only.
    const bool listenOnly = m_deps.engine->localStream() == nullptr;
    auto call =
        m_deps.transport->join(m_deps.channelId, m_deps.displayName, listenOnly, m_memberToken);
    auto joined = co_await std::move(call);
    // Besides a newer connection loss, the user may have left during the call; a late answer must
    // not bring the channel back to Connected.
    if (!self || m_closed || generation != m_generation ||
        state().phase == VoiceConnectionPhase::Left)
        co_return;
    if (!joined) {
        m_log.warning("voice re-join failed: " + joined.failure().toString());
        // No retry is started from here; the next ready signal or rejected heartbeat tries again.
        auto next = state();
        next.phase = VoiceConnectionPhase::Reconnecting;
        publish(std::move(next));
    } else {
        const auto answer = joined.value();
        m_memberToken = answer.memberToken;
        subscribeEvents();
        startHeartbeat();
        m_lock->acquire();
        auto next = state();
        next.phase = VoiceConnectionPhase::Connected;
        next.selfPeerId = answer.peerId;
        next.members = answer.members;
        next.rev = answer.rev;
        next.failure.reset();
        publish(std::move(next));
        syncMesh(answer.members);
    }
    syncForegroundService();
}

// Starts talking from Idle; a repeated press while Holding sends the speaking flag again. Disabled
// and Locked ignore it.
void ActiveVoiceCubit::pressTalk()
{
    if (state().ptt != PttState::Idle && state().ptt != PttState::Holding)
        return;
    auto next = state();
    next.ptt = PttState::Holding;
    publish(std::move(next));
    setSpeaking(true);
}

// Ignored while Locked, so letting go of the button after locking keeps the microphone open;
// unlockTalk ends that.
void ActiveVoiceCubit::releaseTalk()
{
    if (state().ptt != PttState::Holding)
        return;
    auto next = state();
    next.ptt = PttState::Idle;
    publish(std::move(next));
    setSpeaking(false);
}

// Needs no setSpeaking: the press that led to Holding has already opened the microphone.
void ActiveVoiceCubit::lockTalk()
{
    if (state().ptt != PttState::Holding)
        return;
    auto next = state();
    next.ptt = PttState::Locked;
    publish(std::move(next));
}

void ActiveVoiceCubit::unlockTalk()
{
    if (state().ptt != PttState::Locked)
        return;
    auto next = state();
    next.ptt = PttState::Idle;
    publish(std::move(next));
    setSpeaking(false);
}

// Mutes or unmutes locally first, so the button works at once and does not depend on the flag
// reaching the others.
void ActiveVoiceCubit::setSpeaking(bool speaking)
{
    m_deps.engine->setMuted(!speaking);
    if (m_memberToken)
        tasks().start(postSpeaking(speaking));
}

QCoro::Task<> ActiveVoiceCubit::postSpeaking(bool speaking)
{
    QPointer<ActiveVoiceCubit> self(this);
    if (!m_memberToken)
        co_return;
    auto post = m_deps.transport->setSpeaking(m_deps.channelId, *m_memberToken, speaking);
    auto result = co_await std::move(post);
    if (self && !result.ok())
        m_log.debug("voice speaking flag not delivered: " + result.failure().toString());
}

QCoro::Task<> ActiveVoiceCubit::sendSignal(std::string to, VoiceSignalKind kind,
                                           std::string payload)
{
    QPointer<ActiveVoiceCubit> self(this);
    if (!m_memberToken)
        co_return;
    auto post = m_deps.transport->sendSignal(m_deps.channelId, kind, *m_memberToken,
                                             std::move(payload), to);
    auto result = co_await std::move(post);
    if (self && !result.ok())
        m_log.warning("voice signal to " + to + " failed: " + result.failure().toString());
}

// Runs the same upgrade as after the join. Outside the Connected phase it asks for permission but
// goes no further.
void ActiveVoiceCubit::retryMicPermission()
{
    tasks().start(upgradeToSpeaking(state().selfPeerId.value_or(""), m_memberToken.value_or("")));
}

void ActiveVoiceCubit::toggleDucking()
{
    auto next = state();
    next.duckVideo = !next.duckVideo;
    publish(std::move(next));
}

void ActiveVoiceCubit::leaveChannel()
{
    tasks().start(leave());
}

void ActiveVoiceCubit::openAppSettings()
{
    m_deps.permissions->openAppSettings();
}

// Ends the membership but not the cubit, which stays to show Left. m_leaving stops a second call
// during the waits; afterwards the Left phase does.
QCoro::Task<> ActiveVoiceCubit::leave()
{
    QPointer<ActiveVoiceCubit> self(this);
    if (m_closed || m_leaving || state().phase == VoiceConnectionPhase::Left)
        co_return;
    m_leaving = true;
    // A leave while the join is still on its way waits for its answer: without the member token
    // it brings, the box would keep this device as a member nobody hears.
    if (m_joining && !m_joining->isDone()) {
        auto joined = SharedOutcome<bool>::wait(m_joining);
        co_await std::move(joined);
        if (!self || m_closed)
            co_return;
    }
    // The heartbeat and events stop before the transport is told, so neither a rejected beat nor a
    // late event can start new work for a channel being left.
    stopHeartbeat();
    m_events.cancel();
    if (m_memberToken) {
        const auto token = *m_memberToken;
        // Cleared before the wait, so heartbeats, signals and speaking flags begun meanwhile find
        // no token and send nothing.
        m_memberToken.reset();
        auto post = m_deps.transport->leave(m_deps.channelId, token);
        (void)co_await std::move(post);
        if (!self)
            co_return;
    }
    // The engine must not be disposed of while a mesh reset is still dropping its peers.
    auto reset = awaitMeshReset();
    co_await std::move(reset);
    if (!self)
        co_return;
    m_deps.engine->dispose();
    m_lock->release();
    m_leaving = false;
    auto next = state();
    next.phase = VoiceConnectionPhase::Left;
    next.ptt = PttState::Disabled;
    publish(std::move(next));
    syncForegroundService();
}

// Ends the cubit itself. m_closed is set before the first wait, so other coroutines stop at their
// next check and publish nothing more.
QCoro::Task<> ActiveVoiceCubit::closeChannel()
{
    QPointer<ActiveVoiceCubit> self(this);
    if (m_closed)
        co_return;
    m_closed = true;
    stopHeartbeat();
    m_events.cancel();
    auto reset = awaitMeshReset();
    co_await std::move(reset);
    if (!self)
        co_return;
    m_deps.engine->dispose();
    m_lock->release();
    // Queued foreground updates run out first, so the stop below comes last and none of them can
    // start the service again.
    auto drained = m_foregroundChain.drained();
    co_await std::move(drained);
    if (!self)
        co_return;
    auto stop = m_foreground->stop();
    co_await std::move(stop);
    if (!self)
        co_return;
    close();
}

void ActiveVoiceCubit::syncForegroundService()
{
    tasks().start(applyForegroundService());
}

// Updates take turns, so a start and a stop cannot overlap. The phase is read only once the turn
// has come: if Connected is followed quickly by Left, a waiting update sees Left and stops the
// service.
QCoro::Task<> ActiveVoiceCubit::applyForegroundService()
{
    QPointer<ActiveVoiceCubit> self(this);
    auto enter = m_foregroundChain.enter();
    auto turn = co_await std::move(enter);
    if (!self)
        co_return;
    try {
        const auto phase = state().phase;
        if (m_closed) {
            auto stop = m_foreground->stop();
            co_await std::move(stop);
        } else if (phase == VoiceConnectionPhase::Connected ||
                   phase == VoiceConnectionPhase::Reconnecting) {
            // Reconnecting keeps the service running as Connected does, so a short connection loss
            // does not end it.
            auto start = m_foreground->start(m_deps.texts, m_deps.engine->localStream() == nullptr);
            co_await std::move(start);
        } else {
            auto stop = m_foreground->stop();
            co_await std::move(stop);
        }
    } catch (...) {
        m_log.warning("voice foreground service sync failed",
                      describeError(std::current_exception()));
    }
}

} // namespace zavro

#include "moc_active_voice_cubit.cpp"

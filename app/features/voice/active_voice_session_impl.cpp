#include "app/features/voice/active_voice_session_impl.h"

#include "app/features/voice/web_rtc_voice_engine.h"

#include "core/async/timer_source.h"
#include "core/async/uncaught_error.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace zavro {

namespace {

/// The workspace's view of a joined channel: its state first, then each change.
class CubitVoiceChannel final : public ActiveVoiceChannel
{
public:
    explicit CubitVoiceChannel(std::shared_ptr<ActiveVoiceCubit> cubit)
        : m_cubit(std::move(cubit)), m_states(m_cubit->state())
    {
        m_sub = m_cubit->states().listen(
            [this](const ActiveVoiceState &state) { m_states.add(state); });
    }
    ~CubitVoiceChannel() override
    {
        m_sub.cancel();
        m_states.close();
    }
    ActiveVoiceState state() const override { return m_states.value(); }
    Stream<ActiveVoiceState> watchState() const override { return m_states.stream(); }
    void pressTalk() override { m_cubit->pressTalk(); }
    void releaseTalk() override { m_cubit->releaseTalk(); }

private:
    std::shared_ptr<ActiveVoiceCubit> m_cubit;
    BehaviorSubject<ActiveVoiceState> m_states;
    Subscription m_sub;
};

} // namespace

ActiveVoiceSessionImpl::ActiveVoiceSessionImpl(ActiveVoiceSessionDeps deps)
    : m_deps(std::move(deps))
{
    if (!m_deps.timers)
        m_deps.timers = qtTimerSource();
}

ActiveVoiceSessionImpl::~ActiveVoiceSessionImpl()
{
    m_leftWatch.cancel();
    m_changes.close();
}

void ActiveVoiceSessionImpl::notify()
{
    m_changes.add(true);
}

void ActiveVoiceSessionImpl::setBackgroundNetworkHeld(bool held)
{
    if (held == m_backgroundNetwork)
        return;
    m_backgroundNetwork = held;
    // The box network path of this platform routes nothing itself; the flag is all there is.
    m_log.debug(held ? "voice holds the background network"
                     : "voice releases the background network");
}

QCoro::Task<std::shared_ptr<ActiveVoiceCubit>>
ActiveVoiceSessionImpl::start(std::string channelId, std::string channelName,
                              std::string displayName, VoiceServiceTexts texts,
                              std::string sessionId)
{
    auto keep = shared_from_this();
    auto enter = m_chain.enter();
    auto turn = co_await std::move(enter);
    auto run = doStart(std::move(channelId), std::move(channelName), std::move(displayName),
                       std::move(texts), std::move(sessionId));
    auto cubit = co_await std::move(run);
    co_return cubit;
}

QCoro::Task<std::shared_ptr<ActiveVoiceCubit>>
ActiveVoiceSessionImpl::doStart(std::string channelId, std::string channelName,
                                std::string displayName, VoiceServiceTexts texts,
                                std::string sessionId)
{
    auto leave = doLeave();
    co_await std::move(leave);
    setBackgroundNetworkHeld(true);
    std::shared_ptr<ActiveVoiceCubit> cubit;
    try {
        ActiveVoiceCubitDeps deps;
        deps.channelId = std::move(channelId);
        deps.channelName = std::move(channelName);
        deps.displayName = std::move(displayName);
        deps.sessionId = sessionId;
        deps.texts = std::move(texts);
        deps.engine = m_deps.engineFactory();
        deps.transport = m_deps.transport ? m_deps.transport() : nullptr;
        if (!deps.engine || !deps.transport)
            throw std::runtime_error("voice needs an engine and the box transport");
        deps.features = m_deps.features ? m_deps.features() : nullptr;
        deps.permissions = m_deps.permissions;
        deps.channels = m_deps.channels;
        deps.timers = m_deps.timers;
        cubit = std::make_shared<ActiveVoiceCubit>(std::move(deps));
    } catch (...) {
        setBackgroundNetworkHeld(false);
        throw;
    }
    m_active = cubit;
    m_channel = std::make_shared<CubitVoiceChannel>(cubit);
    m_activeSessionId = sessionId;
    std::weak_ptr<ActiveVoiceSessionImpl> weakSelf = weak_from_this();
    std::weak_ptr<ActiveVoiceCubit> weakCubit = cubit;
    m_leftWatch.cancel();
    m_leftWatch = cubit->states().listen([weakSelf, weakCubit](const ActiveVoiceState &state) {
        auto self = weakSelf.lock();
        if (!self || state.phase != VoiceConnectionPhase::Left)
            return;
        self->m_leftWatch.cancel();
        self->m_tasks.start(self->clear(weakCubit));
    });
    m_tasks.start(cubit->join());
    notify();
    co_return cubit;
}

void ActiveVoiceSessionImpl::leaveIfSession(const std::string &sessionId)
{
    m_tasks.start(leaveIfSessionNow(sessionId));
}

QCoro::Task<> ActiveVoiceSessionImpl::leaveIfSessionNow(std::string sessionId)
{
    auto keep = shared_from_this();
    auto enter = m_chain.enter();
    auto turn = co_await std::move(enter);
    if (m_activeSessionId != sessionId)
        co_return;
    auto leave = doLeave();
    co_await std::move(leave);
}

QCoro::Task<> ActiveVoiceSessionImpl::doLeave()
{
    if (!m_active) {
        setBackgroundNetworkHeld(false);
        co_return;
    }
    auto cubit = std::move(m_active);
    m_active.reset();
    m_channel.reset();
    m_activeSessionId.reset();
    m_leftWatch.cancel();
    notify();
    try {
        auto leave = cubit->leave();
        co_await std::move(leave);
        auto close = cubit->closeChannel();
        co_await std::move(close);
    } catch (...) {
        setBackgroundNetworkHeld(false);
        throw;
    }
    setBackgroundNetworkHeld(false);
}

QCoro::Task<> ActiveVoiceSessionImpl::clear(std::weak_ptr<ActiveVoiceCubit> weak)
{
    auto keep = shared_from_this();
    // A turn of the event loop first: the channel may have been left from inside one of its own
    // calls (its panel's leave, which ends at once when the box is gone), and the last reference
    // to it must not go before that call has returned.
    co_await QCoro::sleepFor(std::chrono::milliseconds{0});
    auto enter = m_chain.enter();
    auto turn = co_await std::move(enter);
    auto cubit = weak.lock();
    if (!cubit || cubit != m_active)
        co_return;
    m_active.reset();
    m_channel.reset();
    m_activeSessionId.reset();
    notify();
    try {
        auto close = cubit->closeChannel();
        co_await std::move(close);
    } catch (...) {
        setBackgroundNetworkHeld(false);
        throw;
    }
    setBackgroundNetworkHeld(false);
}

QCoro::Task<> ActiveVoiceSessionImpl::shutdown()
{
    auto keep = shared_from_this();
    auto enter = m_chain.enter();
    auto turn = co_await std::move(enter);
    auto leave = doLeave();
    co_await std::move(leave);
}

void ActiveVoiceSessionImpl::leaveBeforeQuit(std::chrono::milliseconds bound)
{
    if (!m_active)
        return;
    // The process ends once this returns: events are handled here until the leave has gone
    // out, and a box that does not answer costs the user no more than the bound. The loop that
    // quits is no longer running, so this turns the events itself; a short timer keeps waking
    // it to look at the deadline.
    QObject context;
    auto done = std::make_shared<bool>(false);
    QCoro::connect(shutdown(), &context, [done] { *done = true; });
    QTimer wake;
    wake.start(std::chrono::milliseconds{20});
    QElapsedTimer waited;
    waited.start();
    while (!*done && waited.elapsed() < bound.count())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!*done)
        m_log.info("voice channel not left before quitting: the box did not answer in time");
}

} // namespace zavro

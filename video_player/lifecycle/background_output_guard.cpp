#include "video_player/lifecycle/background_output_guard.h"

namespace zavro {

struct BackgroundOutputGuard::State
{
    ZavroLogger log;
    std::function<QCoro::Task<>()> replaceSevered;
    std::function<QCoro::Task<>(bool)> setSuspended;
    std::function<void()> severCallbacks;
    bool suspendWhenHidden = true;
    Completer<> tail;
    bool suspended = false;
    bool detached = false;
    bool disposed = false;
};

namespace {

using GuardState = BackgroundOutputGuard::State;

QCoro::Task<> runQueued(std::shared_ptr<GuardState> state, Completer<> previous, Completer<> done,
                        std::string label, std::function<QCoro::Task<>()> step)
{
    co_await previous;
    if (!state->disposed) {
        try {
            co_await step();
        } catch (const std::exception &e) {
            state->log.warning(label + " failed", ErrorInfo(e));
        } catch (...) {
            state->log.warning(label + " failed");
        }
    }
    done.complete();
}

QCoro::Task<> awaitCompleter(Completer<> completer)
{
    co_await completer;
}

} // namespace

BackgroundOutputGuard::BackgroundOutputGuard(const AppLifecycle &lifecycle, ZavroLogger log,
                                             std::function<QCoro::Task<>()> replaceSevered,
                                             std::function<QCoro::Task<>(bool)> setSuspended,
                                             std::function<void()> severCallbacks,
                                             bool suspendWhenHidden)
    : m_state(std::make_shared<GuardState>(
          GuardState{std::move(log), std::move(replaceSevered), std::move(setSuspended),
                     std::move(severCallbacks), suspendWhenHidden}))
{
    m_state->tail.complete();
    m_listener = lifecycle.events().listen([this](const AppLifecycleEvent &event) {
        switch (event) {
        case AppLifecycleEvent::hidden: onHidden(); break;
        case AppLifecycleEvent::shown:
        case AppLifecycleEvent::resumed: onVisible(); break;
        case AppLifecycleEvent::detached: onDetached(); break;
        case AppLifecycleEvent::inactive: break;
        }
    });
}

BackgroundOutputGuard::~BackgroundOutputGuard()
{
    dispose();
}

void BackgroundOutputGuard::dispose()
{
    m_state->disposed = true;
    m_listener.cancel();
}

QCoro::Task<> BackgroundOutputGuard::settled() const
{
    return awaitCompleter(m_state->tail);
}

void BackgroundOutputGuard::onHidden()
{
    auto &s = *m_state;
    if (s.disposed || !s.suspendWhenHidden || s.suspended || s.detached)
        return;
    s.suspended = true;
    enqueue("Suspending playback", [state = m_state] { return state->setSuspended(true); });
}

void BackgroundOutputGuard::onVisible()
{
    auto &s = *m_state;
    if (s.disposed)
        return;
    if (s.detached) {
        s.detached = false;
        s.suspended = false;
        s.log.warning("Visible again after the engine detached; replacing the players.");
        enqueue("Replacing severed players", [state = m_state] { return state->replaceSevered(); });
    } else if (s.suspended) {
        s.suspended = false;
        enqueue("Resuming playback", [state = m_state] { return state->setSuspended(false); });
    }
}

void BackgroundOutputGuard::onDetached()
{
    auto &s = *m_state;
    if (s.disposed || s.detached)
        return;
    s.detached = true;
    try {
        s.severCallbacks();
        s.log.info("Engine detached; cleared the native player callbacks.");
    } catch (const std::exception &e) {
        s.log.warning("Clearing the native player callbacks failed", ErrorInfo(e));
    }
}

void BackgroundOutputGuard::enqueue(std::string label, std::function<QCoro::Task<>()> step)
{
    Completer<> done;
    auto previous = std::exchange(m_state->tail, done);
    runQueued(m_state, previous, done, std::move(label), std::move(step));
}

} // namespace zavro

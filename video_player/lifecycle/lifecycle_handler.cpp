#include "video_player/lifecycle/lifecycle_handler.h"

namespace zavro {

namespace {

QCoro::Task<> swallow(QCoro::Task<> task, ZavroLogger log)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        log.warning("Lifecycle step failed", ErrorInfo(e));
    }
}

} // namespace

LifecycleHandler::LifecycleHandler(const AppLifecycle &lifecycle, LifecycleTarget target,
                                   std::function<void()> onHiddenBound,
                                   std::function<void()> onInactiveBound,
                                   std::function<void()> onResumedBound,
                                   std::function<bool()> isBound)
    : m_log("LifecycleHandler"), m_target(std::move(target)),
      m_onHiddenBound(std::move(onHiddenBound)), m_onInactiveBound(std::move(onInactiveBound)),
      m_onResumedBound(std::move(onResumedBound)), m_isBound(std::move(isBound))
{
    m_listener = lifecycle.events().listen([this](const AppLifecycleEvent &event) {
        switch (event) {
        case AppLifecycleEvent::resumed: swallow(onResume(), m_log); break;
        case AppLifecycleEvent::inactive: onInactive(); break;
        case AppLifecycleEvent::hidden: swallow(onPause(), m_log); break;
        default: break;
        }
    });
}

LifecycleHandler::~LifecycleHandler()
{
    *m_alive = false;
}

void LifecycleHandler::dispose()
{
    m_log.debug("Disposing LifecycleHandler.");
    m_listener.cancel();
}

void LifecycleHandler::onInactive()
{
    m_log.debug("App is inactive");
    if (m_isBound()) {
        m_onInactiveBound();
        return;
    }
    m_wasPlaying = m_target.isVisiblePlaying();
}

QCoro::Task<> LifecycleHandler::onPause()
{
    m_log.debug("App is paused/hidden");
    if (m_isBound()) {
        m_onHiddenBound();
        co_return;
    }
    m_wasPlaying = m_target.isVisiblePlaying();
    co_await m_target.pause();
}

QCoro::Task<> LifecycleHandler::onResume()
{
    m_log.debug("App is resumed");
    if (m_isBound()) {
        m_onResumedBound();
        co_return;
    }
    if (m_wasPlaying && !m_target.isVisiblePlaying())
        co_await m_target.play();
}

} // namespace zavro

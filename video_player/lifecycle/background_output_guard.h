#pragma once

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "video_player/async/completer.h"
#include "video_player/lifecycle/app_lifecycle.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <string>

namespace zavro {

/// Suspends both native players while the app is hidden and resumes them when it is visible;
/// when the rendering engine detaches it cuts the engine callbacks at once, and when the app is
/// visible again after that it replaces both renderers. Steps run strictly one after another.
/// Main thread; owned by its controller.
class BackgroundOutputGuard
{
public:
    BackgroundOutputGuard(const AppLifecycle &lifecycle, ZavroLogger log,
                          std::function<QCoro::Task<>()> replaceSevered,
                          std::function<QCoro::Task<>(bool suspended)> setSuspended,
                          std::function<void()> severCallbacks, bool suspendWhenHidden = true);
    ~BackgroundOutputGuard();
    void dispose();
    /// The last queued step, for tests that wait for the queue to settle.
    QCoro::Task<> settled() const;

    struct State;

private:
    void onHidden();
    void onVisible();
    void onDetached();
    void enqueue(std::string label, std::function<QCoro::Task<>()> step);

    std::shared_ptr<State> m_state;
    Subscription m_listener;
};

/// Releases the renderer of a player that is not visible, and tells the owner which player's
/// renderer is gone. The controller creates it switched off: then it releases nothing and no
/// renderer counts as released. Main thread.
template <typename Player> class IdleRendererReleaser
{
public:
    IdleRendererReleaser(bool enabled, std::function<QCoro::Task<>(Player &)> release,
                         std::function<void(Player &)> onReleased, ZavroLogger log)
        : m_enabled(enabled), m_release(std::move(release)), m_onReleased(std::move(onReleased)),
          m_log(std::move(log))
    {}

    void onVisibleChanged(Player &visible, Player *previous)
    {
        std::erase(m_released, &visible);
        if (previous && previous != &visible)
            releaseHidden(*previous);
    }
    void releaseHidden(Player &player)
    {
        if (!m_enabled || isReleased(player))
            return;
        m_released.push_back(&player);
        m_onReleased(player);
        guardedRelease(m_release(player), m_log);
    }
    bool takeReleased(Player &player)
    {
        const bool was = isReleased(player);
        std::erase(m_released, &player);
        return was;
    }
    bool isReleased(Player &player) const
    {
        return std::find(m_released.begin(), m_released.end(), &player) != m_released.end();
    }

private:
    static QCoro::Task<> guardedRelease(QCoro::Task<> release, ZavroLogger log)
    {
        try {
            co_await std::move(release);
        } catch (const std::exception &e) {
            log.warning("Releasing the hidden renderer failed", ErrorInfo(e));
        }
    }

    bool m_enabled;
    std::function<QCoro::Task<>(Player &)> m_release;
    std::function<void(Player &)> m_onReleased;
    ZavroLogger m_log;
    std::vector<Player *> m_released;
};

} // namespace zavro

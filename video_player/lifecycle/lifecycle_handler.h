#pragma once

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "video_player/lifecycle/app_lifecycle.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace zavro {

/// What the lifecycle handler steers: the controller's visible player.
struct LifecycleTarget
{
    std::function<bool()> isVisiblePlaying;
    std::function<QCoro::Task<>()> pause;
    std::function<QCoro::Task<>()> play;
};

/// Pauses the visible player when the app is hidden and plays it again when the app is resumed,
/// if it was playing; while the playback coordinator drives the controller, it hands these moments
/// to the coordinator's hooks instead. Main thread; owned by its controller.
class LifecycleHandler
{
public:
    LifecycleHandler(const AppLifecycle &lifecycle, LifecycleTarget target,
                     std::function<void()> onHiddenBound, std::function<void()> onInactiveBound,
                     std::function<void()> onResumedBound, std::function<bool()> isBound);
    ~LifecycleHandler();
    void dispose();

private:
    QCoro::Task<> onPause();
    QCoro::Task<> onResume();
    void onInactive();

    ZavroLogger m_log;
    LifecycleTarget m_target;
    std::function<void()> m_onHiddenBound;
    std::function<void()> m_onInactiveBound;
    std::function<void()> m_onResumedBound;
    std::function<bool()> m_isBound;
    bool m_wasPlaying = false;
    Subscription m_listener;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro

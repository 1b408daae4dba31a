#pragma once

#include "app/features/scene_container/view/menu/scene_menu_services.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <memory>
#include <string>

namespace zavro {

class SessionPageLoaded;
class ShareCubit;

/// What the scene menu does with a scene beyond this session: shares it as a link, which goes to
/// the clipboard with its notice, and throws this device's refused changes of it away, whose
/// outcome is only logged. The link's cubit is made at the first share and lives on for the
/// next. Main thread only; owned by the scene menu controller, whose services outlive it.
class SceneMenuSharing
{
public:
    SceneMenuSharing(const SceneMenuServices &services, ZavroLogger log);
    ~SceneMenuSharing();
    SceneMenuSharing(const SceneMenuSharing &) = delete;
    SceneMenuSharing &operator=(const SceneMenuSharing &) = delete;

    /// Nothing without the share use case, or for a scene that makes no link.
    void share(const Scene &scene, const SessionPageLoaded &loaded);
    /// Without somewhere to discard them nothing happens.
    void discardRejected(std::string sceneId);

private:
    static QCoro::Task<>
    discard(std::function<QCoro::Task<Result<void>>(std::string documentId)> call, ZavroLogger log,
            std::string sceneId);

    const SceneMenuServices &m_services;
    ZavroLogger m_log;
    /// The scene link on its way; made at the first share.
    std::unique_ptr<ShareCubit> m_share;
    Subscription m_shareFeedback;
    TaskSet m_tasks;
};

} // namespace zavro

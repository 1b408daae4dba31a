/*
 * Turns a scene into a share link and drops refused local changes, each through a callable or use
 * case that may be absent. Sharing builds a payload, then hands it to one cubit whose states feed
 * the notice handler. Discarding runs as a detached task in the task set, which the destructor
 * closes.
 */
#include "app/features/scene_container/view/menu/scene_menu_sharing.h"

#include "app/features/session/session_page_bloc.h"
#include "app/features/sharing/share_cubit.h"
#include "app/shared/notices/app_notice_center.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/sharing/share_scene_payload.h"

#include <utility>

namespace zavro {

SceneMenuSharing::SceneMenuSharing(const SceneMenuServices &services, ZavroLogger log)
    : m_services(services), m_log(std::move(log))
{}

SceneMenuSharing::~SceneMenuSharing()
{
    // Cancelled before the cubit closes, so a state emitted while closing cannot reach a handler
    // that passes m_share on.
    m_shareFeedback.cancel();
    if (m_share)
        m_share->close();
    m_tasks.close();
}

void SceneMenuSharing::share(const Scene &scene, const SessionPageLoaded &loaded)
{
    if (!m_services.share)
        return;
    std::optional<ServerAuthSession> account;
    if (m_services.account)
        account = m_services.account();
    auto payload = sceneSharePayload(scene, loaded.session().sessionId, loaded.selectedMedia,
                                     account ? &*account : nullptr);
    if (!payload)
        return;
    // The cubit and its one subscription are reused, so a second share does not report each state
    // twice.
    if (!m_share) {
        m_share = std::make_unique<ShareCubit>(m_services.share);
        m_shareFeedback = m_share->states().listen([this](const ShareState &state) {
            handleShareState(
                {m_share.get(), m_services.notices ? m_services.notices() : nullptr, {}}, state);
        });
    }
    m_share->createLink(std::move(*payload));
}

void SceneMenuSharing::discardRejected(std::string sceneId)
{
    if (m_services.discardRejected)
        m_tasks.start(discard(m_services.discardRejected, m_log, std::move(sceneId)));
}

// Static, with every argument by value: the coroutine frame owns the callable, logger and id
// across the await, so nothing here reads the object after suspension.
QCoro::Task<>
SceneMenuSharing::discard(std::function<QCoro::Task<Result<void>>(std::string documentId)> call,
                          ZavroLogger log, std::string sceneId)
{
    const auto result = co_await call(sceneId);
    // The refused changes leave the list of rejected documents by themselves; only the outcome
    // is worth a line.
    if (result.ok())
        log.info("discarded refused changes of " + sceneId + ": ok");
    else
        log.warning("discarded refused changes of " + sceneId + ": " + result.failure().toString());
}

} // namespace zavro

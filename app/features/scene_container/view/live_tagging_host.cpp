#include "app/features/scene_container/view/live_tagging_host.h"

#include "app/features/match_setup/match_setup_cubit.h"
#include "app/features/match_setup/view/match_setup_launcher.h"
#include "app/features/scene_container/view/workspace_page_builder.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/view/live_tagging_page_controller.h"
#include "app/features/session/view/widgets/live_tagging_permission.h"
#include "app/features/sport_engine/controller/sport_engine_cubit.h"
#include "domain/features/permissions/permission_context_source.h"

namespace zavro {

LiveTaggingHost::LiveTaggingHost(const WorkspacePageBuilder &builder, QObject *parent)
    : QObject(parent), m_builder(builder)
{}

LiveTaggingHost::~LiveTaggingHost() = default;

void LiveTaggingHost::follow(SessionPageBloc *page, SessionEventModificationBloc *edits,
                             SportEngineCubit *sportEngine)
{
    followMatchSetup(page, sportEngine);
    if (!page || !edits) {
        dropLiveTagging();
        return;
    }
    const auto &rights = m_builder.services().rights;
    const auto entityId = page->entityId();
    const bool mayTag = canLiveTagInSession(rights, entityId);
    if (m_liveTagging) {
        m_liveTagging->setMayTag(mayTag);
        return;
    }
    m_liveTagging = m_builder.makeLiveTagging(*page, *edits, sportEngine, mayTag);
    // A withdrawn role is seen at once, not only with the session's next update.
    if (const auto &contexts = rights.contexts) {
        m_permissionWatch = contexts->watch().listen([this, entityId](const PermissionContext &) {
            if (m_liveTagging)
                m_liveTagging->setMayTag(
                    canLiveTagInSession(m_builder.services().rights, entityId));
        });
    }
}

void LiveTaggingHost::dropLiveTagging()
{
    if (!m_liveTagging)
        return;
    m_permissionWatch.cancel();
    // The view still holds it until it sees the mode change; it goes on the next turn.
    m_liveTagging->dispose();
    m_liveTagging.release()->deleteLater();
}

void LiveTaggingHost::followMatchSetup(SessionPageBloc *page, SportEngineCubit *sportEngine)
{
    std::optional<MatchSetupSchema> schema;
    const auto *loaded = page ? std::get_if<SessionPageLoaded>(&page->state()) : nullptr;
    if (loaded)
        schema = matchSetupToShow(sportEngine, m_matchStartedHere);
    if (!schema || !m_builder.services().createAction) {
        dropMatchSetup();
        return;
    }
    // A set-up already shown stays with what was entered while the definition asks the same.
    if (m_matchSetup && m_matchSetup->cubit().state().schema == *schema)
        return;
    dropMatchSetup();
    m_matchSetup = m_builder.makeMatchSetup(std::move(*schema), *page);
    connect(m_matchSetup.get(), &MatchSetupLauncher::started, this, [this] {
        m_matchStartedHere = true;
        Q_EMIT matchStarted();
    });
    Q_EMIT matchSetupChanged();
}

void LiveTaggingHost::dropMatchSetup()
{
    if (!m_matchSetup)
        return;
    m_matchSetup->close();
    // The view lets go of it when it sees the change; it goes on the next turn.
    m_matchSetup.release()->deleteLater();
    Q_EMIT matchSetupChanged();
}

} // namespace zavro

#include "moc_live_tagging_host.cpp"

/*
 * Turns the page's location into a matching TagManagementCubit for QML. A location change and the
 * end of QML setup both lead to one rebuild step, which matches the route, gathers services from
 * the locator and swaps the cubit. Nothing is built until setup is complete, so a location set
 * earlier is only stored.
 */
#include "app/features/tags/tag_management_page_host.h"

#include "app/app/app.h"
#include "app/features/tags/tag_management_cubit.h"
#include "app/routing/app_route.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/tags/create_scene_tag_definition_use_case.h"
#include "domain/features/tags/create_tag_category_use_case.h"
#include "domain/features/tags/delete_scene_tag_definition_use_case.h"
#include "domain/features/tags/delete_tag_category_use_case.h"
#include "domain/features/tags/update_scene_tag_definition_use_case.h"
#include "domain/features/tags/update_tag_category_use_case.h"
#include "domain/features/tags/watch_scene_tag_definitions_use_case.h"
#include "domain/features/tags/watch_tag_categories_use_case.h"

#include "core/locator/service_locator.h"

#include <QQmlEngine>

namespace zavro {

TagManagementPageHost::TagManagementPageHost(QObject *parent) : QObject(parent) {}

// Counts as complete from the start, since no QML engine has to call componentComplete here; later
// location changes therefore rebuild at once.
TagManagementPageHost::TagManagementPageHost(ServiceLocator &locator, QObject *parent)
    : QObject(parent), m_locator(&locator), m_complete(true)
{
    rebuild();
}

TagManagementPageHost::~TagManagementPageHost()
{
    if (m_cubit)
        m_cubit->close();
}

// A locator given to the constructor is kept. Without an engine or an App the locator stays null,
// and rebuild then leaves the page without a cubit.
void TagManagementPageHost::componentComplete()
{
    if (!m_locator) {
        if (auto *engine = qmlEngine(this)) {
            if (auto *app = App::of(*engine))
                m_locator = &app->locator();
        }
    }
    m_complete = true;
    rebuild();
}

void TagManagementPageHost::setLocation(const QString &location)
{
    // An equal location must not reach rebuild, which would throw away the running cubit and its
    // loaded state.
    if (location == m_location)
        return;
    m_location = location;
    Q_EMIT locationChanged();
    rebuild();
}

void TagManagementPageHost::rebuild()
{
    if (!m_complete)
        return;
    // Moving out leaves m_cubit null, so a location that matches neither tag route ends with
    // cubit() returning null.
    auto old = std::move(m_cubit);
    // A team's tag route names the team; the private tags route none.
    std::optional<std::string> entityId;
    // Unset and empty differ: a team route gives its id, the private route gives "", and any other
    // location leaves the optional unset, so no cubit is built.
    if (const auto match = matchRouteLocation(m_location.toStdString()); match.ok()) {
        if (const auto *team = std::get_if<TagManagementRoute>(&match.value().route))
            entityId = team->entityId;
        else if (std::holds_alternative<PrivateTagsRoute>(match.value().route))
            entityId = std::string();
    }
    if (m_locator && entityId) {
        auto &l = *m_locator;
        TagManagementServices services;
        services.watchCategories = l.getIfRegistered<WatchTagCategoriesUseCase>();
        services.watchDefinitions = l.getIfRegistered<WatchSceneTagDefinitionsUseCase>();
        services.createCategory = l.getIfRegistered<CreateTagCategoryUseCase>();
        services.updateCategory = l.getIfRegistered<UpdateTagCategoryUseCase>();
        services.deleteCategory = l.getIfRegistered<DeleteTagCategoryUseCase>();
        services.createDefinition = l.getIfRegistered<CreateSceneTagDefinitionUseCase>();
        services.updateDefinition = l.getIfRegistered<UpdateSceneTagDefinitionUseCase>();
        services.deleteDefinition = l.getIfRegistered<DeleteSceneTagDefinitionUseCase>();
        services.permissions = l.getIfRegistered<PermissionContextSource>();
        if (auto messenger = l.getIfRegistered<AppNoticeMessenger>())
            services.reportRefusal = [messenger](std::string text) {
                messenger->showSnackBar(std::move(text));
            };
        m_cubit = std::make_unique<TagManagementCubit>(*entityId, std::move(services));
    }
    // Emitted while the old cubit still exists, so bindings can move to the new one, or to null,
    // before the old one is closed.
    Q_EMIT cubitChanged();
    // The views let go of the old container on the next turn of the loop.
    if (old) {
        old->close();
        old.release()->deleteLater();
    }
}

} // namespace zavro

#include "moc_tag_management_page_host.cpp"

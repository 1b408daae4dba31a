/*
 * Keeps one collection cubit for QML in step with the chosen team. A new entity id and the
 * component's completion both end in rebuild(), which waits until completion, locator and a
 * non-empty id are all present, so QML may set the id before or after completion. The static
 * create() gathers the services from the locator and needs no host.
 */
#include "app/features/collection/collection_list_host.h"

#include "app/app/app.h"
#include "app/features/collection/collection_list_cubit.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "core/locator/service_locator.h"
#include "domain/features/collections/collection_use_cases.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

#include <QQmlEngine>

namespace zavro {

CollectionListHost::CollectionListHost(QObject *parent) : QObject(parent) {}

CollectionListHost::~CollectionListHost() = default;

void CollectionListHost::setEntityId(const QString &entityId)
{
    if (entityId == m_entityId)
        return;
    m_entityId = entityId;
    Q_EMIT entityIdChanged();
    rebuild();
}

void CollectionListHost::componentComplete()
{
    m_complete = true;
    // An object made outside QML has no engine, so the locator stays null and rebuild() builds
    // nothing.
    if (auto *engine = qmlEngine(this))
        if (auto *app = App::of(*engine))
            m_locator = &app->locator();
    rebuild();
}

void CollectionListHost::rebuild()
{
    if (!m_complete || !m_locator || m_entityId.isEmpty())
        return;
    // The former cubit lives until the end of this function, so bindings that answer
    // cubitChanged() can let go of it first.
    auto old = std::move(m_cubit);
    m_cubit = create(*m_locator, m_entityId.toStdString());
    Q_EMIT cubitChanged();
}

std::unique_ptr<CollectionListCubit> CollectionListHost::create(ServiceLocator &locator,
                                                                std::string entityId)
{
    CollectionListServices services;
    services.watchCollections = locator.getIfRegistered<WatchCollectionsUseCase>();
    services.createCollection = locator.getIfRegistered<CreateCollectionUseCase>();
    services.addScene = locator.getIfRegistered<AddSceneToCollectionUseCase>();
    services.permissions = locator.getIfRegistered<PermissionService>();
    // Unlike the other services, permissions is filled with a fresh default when none is
    // registered.
    if (!services.permissions)
        services.permissions = std::make_shared<PermissionServiceImpl>();
    services.contexts = locator.getIfRegistered<PermissionContextSource>();
    auto &l = locator;
    // Holds the locator by reference, so the locator must outlive the cubit. The notice centre is
    // looked up at each message, and without one the text is dropped.
    services.notify = [&l](const QString &text) {
        if (auto centre = l.getIfRegistered<AppNoticeCenter>())
            AppNoticeMessenger(centre.get()).showSnackBar(text.toStdString());
    };
    return std::make_unique<CollectionListCubit>(std::move(entityId), std::move(services));
}

} // namespace zavro

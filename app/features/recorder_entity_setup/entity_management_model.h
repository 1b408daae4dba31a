#pragma once

#include "core/stream/stream.h"
#include "domain/features/box/box_discovery_status.h"
#include "domain/features/entity_hub/entity_visibility_record.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")

namespace zavro {

class AuthStateRepository;
class EntityVisibilityRepository;
class NamedRowsModel;
class ServiceLocator;
class TaskSet;
class WatchBoxDiscoveryStatusUseCase;

struct EntityManagementServices
{
    std::shared_ptr<EntityVisibilityRepository> visibility;
    /// The box link status, for the names of the boxes teams were first seen through.
    Stream<BoxDiscoveryStatus> boxStatus;
    /// The signed-in account's organisation name, now and as it changes; none when signed out.
    std::optional<std::string> orgName;
    Stream<std::optional<std::string>> orgNames;

    static EntityManagementServices from(ServiceLocator &locator);
};

/// The teams this device has decided on, split into the shown and the hidden ones, and the
/// toggle between them. A toggle moves its card at once and keeps it there against a stale
/// update of the stored decisions until an update with that team arrives; after the first list,
/// updates only move and remove cards. Built by the page factory with its services. Main thread
/// only; owned with the page.
class EntityManagementModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the page factory with its services")
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    /// Rows "id", "title", "origin" (an `EntitySetupKinds` origin) and "originLabel" (the box id
    /// or name, the organisation name, or "" for the cloud without one).
    Q_PROPERTY(zavro::NamedRowsModel *visible READ visibleRows CONSTANT)
    Q_PROPERTY(zavro::NamedRowsModel *hidden READ hiddenRows CONSTANT)
public:
    explicit EntityManagementModel(EntityManagementServices services, QObject *parent = nullptr);
    ~EntityManagementModel() override;

    bool loaded() const { return m_loaded; }
    NamedRowsModel *visibleRows() const { return m_visibleRows.get(); }
    NamedRowsModel *hiddenRows() const { return m_hiddenRows.get(); }
    const std::vector<EntityVisibilityRecord> &visibleRecords() const { return m_visible; }
    const std::vector<EntityVisibilityRecord> &hiddenRecords() const { return m_hidden; }

    /// Hides a shown team or shows a hidden one.
    Q_INVOKABLE void toggle(const QString &entityId);

Q_SIGNALS:
    void changed();

private:
    void attach(EntityManagementServices services);
    void onRecords(const std::vector<EntityVisibilityRecord> &records);
    void publish();
    QVariantMap rowOf(const EntityVisibilityRecord &record) const;

    EntityManagementServices m_services;
    bool m_loaded = false;
    std::vector<EntityVisibilityRecord> m_visible;
    std::vector<EntityVisibilityRecord> m_hidden;
    std::set<std::string> m_pending;
    BoxDiscoveryStatus m_box = BoxDiscoveryUnknown{};
    std::optional<std::string> m_orgName;
    std::unique_ptr<NamedRowsModel> m_visibleRows;
    std::unique_ptr<NamedRowsModel> m_hiddenRows;
    Subscription m_recordsSubscription;
    Subscription m_boxSubscription;
    Subscription m_orgSubscription;
    std::unique_ptr<TaskSet> m_tasks;
};

} // namespace zavro

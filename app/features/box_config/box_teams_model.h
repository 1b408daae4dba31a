#pragma once

#include "app/features/box_config/box_teams_edits.h"
#include "core/stream/stream.h"
#include "domain/features/box/box_discovery_status.h"
#include "domain/features/permissions/permission_context.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")

namespace zavro {

class NamedRowsModel;
class DocumentRepository;
class EntityVisibilityRepository;
class HlcClock;
class PermissionContextSource;
class PermissionService;
class ServiceLocator;
class TaskSet;
class WatchSessionsUseCase;

struct BoxTeamsServices
{
    std::shared_ptr<DocumentRepository> documents;
    std::shared_ptr<HlcClock> clock;
    std::shared_ptr<EntityVisibilityRepository> visibility;
    std::shared_ptr<WatchSessionsUseCase> sessions;
    std::shared_ptr<PermissionService> permissions;
    std::shared_ptr<PermissionContextSource> permissionContext;
    /// The box link status, for the connected box whose admin may manage every club.
    Stream<BoxDiscoveryStatus> boxStatus;
};

/// The box menu's clubs: the club documents that are not deleted and shown on this device,
/// sorted by name, with create, rename and delete for users the permission service lets manage
/// them (the box's admin, or the club's team admin). A club created here is shown on this device
/// at once. The sessions of one opened club follow its live list. Built by the box page for each
/// shown panel. Main thread only.
class BoxTeamsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the box page for its clubs panel")
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    /// The `teams` rows keyed by id.
    Q_PROPERTY(zavro::NamedRowsModel *teams READ teamRows CONSTANT)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    Q_PROPERTY(QString openedId READ openedId NOTIFY sessionsChanged)
    Q_PROPERTY(bool sessionsLoaded READ sessionsLoaded NOTIFY sessionsChanged)
    /// The `sessions` rows keyed by id.
    Q_PROPERTY(zavro::NamedRowsModel *sessions READ sessionRows CONSTANT)
public:
    explicit BoxTeamsModel(BoxTeamsServices services, QObject *parent = nullptr);
    ~BoxTeamsModel() override;

    /// The App's documents, clock, visibility, sessions, rights and box link.
    static BoxTeamsServices servicesFrom(ServiceLocator &locator);

    bool loaded() const { return m_loaded; }
    /// Maps "id", "name", "shortName", "initial", "canEdit", "canDelete".
    QVariantList teams() const;
    NamedRowsModel *teamRows() const { return m_teamRows.get(); }
    bool canCreate() const;
    QString openedId() const { return QString::fromStdString(m_openedId); }
    bool sessionsLoaded() const { return m_sessionsLoaded; }
    /// Maps "id", "title", "start" (text), newest first.
    QVariantList sessions() const { return m_sessionRows; }
    NamedRowsModel *sessionRows() const { return m_sessionModel.get(); }
    const std::vector<BoxTeamView> &teamViews() const { return m_teams; }
    bool mayManage(const std::string &teamId) const;

    /// A trimmed name that is empty saves nothing; an empty short name is none.
    Q_INVOKABLE void create(const QString &name, const QString &shortName);
    Q_INVOKABLE void rename(const QString &id, const QString &name, const QString &shortName);
    /// Refused for the last listed club.
    Q_INVOKABLE void remove(const QString &id);
    /// Follows the sessions of this club; an empty id closes the list.
    Q_INVOKABLE void openTeam(const QString &id);

    QCoro::Task<bool> createTeam(std::string name, std::string shortName);
    QCoro::Task<bool> saveTeam(std::string id, std::string name, std::string shortName, bool isNew);
    QCoro::Task<bool> deleteTeam(std::string id);

Q_SIGNALS:
    void changed();
    void sessionsChanged();

private:
    void attach(BoxTeamsServices services);
    void publish();
    bool isBoxAdmin() const;

    BoxTeamsServices m_services;
    bool m_loaded = false;
    std::optional<std::vector<CrdtDocument>> m_documents;
    std::optional<std::set<std::string>> m_visible;
    std::vector<BoxTeamView> m_teams;
    PermissionContext m_context;
    std::optional<std::string> m_boxId;
    std::string m_openedId;
    bool m_sessionsLoaded = false;
    QVariantList m_sessionRows;
    std::unique_ptr<NamedRowsModel> m_teamRows;
    std::unique_ptr<NamedRowsModel> m_sessionModel;
    Subscription m_documentsSubscription;
    Subscription m_visibleSubscription;
    Subscription m_contextSubscription;
    Subscription m_boxSubscription;
    Subscription m_sessionsSubscription;
    std::unique_ptr<TaskSet> m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro

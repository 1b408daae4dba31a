#pragma once

#include "core/state/cubit.h"
#include "domain/models/collection/collection.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class AddSceneToCollectionUseCase;
class CreateCollectionUseCase;
class NamedRowsModel;
class PermissionContextSource;
class PermissionService;
class ServiceLocator;
class WatchCollectionsUseCase;

/// What the collection views of one team show.
struct CollectionListState
{
    /// None before the first list.
    std::optional<std::vector<Collection>> collections;
    /// The failure text of a failed list.
    std::optional<std::string> error;
    bool mayCreate = false;
    /// A create or add is on its way.
    bool busy = false;
    bool operator==(const CollectionListState &) const = default;
};

struct CollectionListServices
{
    std::shared_ptr<WatchCollectionsUseCase> watchCollections;
    std::shared_ptr<CreateCollectionUseCase> createCollection;
    std::shared_ptr<AddSceneToCollectionUseCase> addScene;
    std::shared_ptr<PermissionService> permissions;
    std::shared_ptr<PermissionContextSource> contexts;
    /// Shows a short message (a snack bar).
    std::function<void(const QString &)> notify;

    /// The App's registered services.
    static CollectionListServices from(ServiceLocator &locator);
};

/// The collections of one team, live, with the right to create them, for the list page, its
/// create dialog and the add-to-collection sheet. Main thread only.
class CollectionListCubit : public Cubit<CollectionListState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the page factory or the workspace")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool mayCreate READ mayCreate NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(zavro::NamedRowsModel *collections READ collections CONSTANT)
    Q_PROPERTY(zavro::NamedRowsModel *staticCollections READ staticCollections CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
public:
    CollectionListCubit(std::string entityId, CollectionListServices services,
                        QObject *parent = nullptr);
    ~CollectionListCubit() override;

    bool loading() const { return !state().collections && !state().error; }
    QString errorText() const;
    bool mayCreate() const { return state().mayCreate; }
    bool busy() const { return state().busy; }
    /// Rows "rowId" (the collection's id), "title", "dynamic", "released", in the order received.
    NamedRowsModel *collections() const { return m_rows.get(); }
    /// The static ones only: what the add-to-collection sheet offers.
    NamedRowsModel *staticCollections() const { return m_staticRows.get(); }

    /// The workspace location of a collection of this team.
    Q_INVOKABLE QString openLocation(const QString &collectionId) const;
    /// Creates a collection named by the trimmed title; a blank title does nothing. Ends with
    /// created(), or with failed() when the store refuses.
    Q_INVOKABLE void create(const QString &title, bool dynamic);
    /// Adds the scene; ends with sceneAdded(ok).
    Q_INVOKABLE void addScene(const QString &collectionId, const QString &sceneId);
    /// Creates a static collection and adds the scene to it; ends with sceneAdded(ok).
    Q_INVOKABLE void createAndAddScene(const QString &title, const QString &sceneId);

Q_SIGNALS:
    void created();
    void failed();
    void sceneAdded(bool ok);

private:
    QCoro::Task<> runCreate(std::string title, CollectionType type);
    QCoro::Task<> runAdd(std::string collectionId, std::string sceneId);
    QCoro::Task<> runCreateAndAdd(std::string title, std::string sceneId);
    void publishRows();

    std::string m_entityId;
    CollectionListServices m_services;
    std::unique_ptr<NamedRowsModel> m_rows;
    std::unique_ptr<NamedRowsModel> m_staticRows;
};

} // namespace zavro

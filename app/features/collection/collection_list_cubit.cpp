/*
 * Keeps the collections of one entity as state and mirrors them into two row models, one with
 * every collection and one with the static ones only. Two subscriptions feed the state: the
 * permission context decides mayCreate, and the collection watch delivers the list or an error.
 * Creating a collection and adding a scene run as coroutines that report through signals, and for
 * added scenes also through a notice. They do not touch the list themselves; it changes only when
 * the watch delivers.
 */
#include "app/features/collection/collection_list_cubit.h"

#include "app/routing/app_route.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "core/format/trim.h"
#include "core/locator/service_locator.h"
#include "domain/features/collections/collection_use_cases.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/models/scene_container/scene_container_ref.h"

#include <QPointer>

namespace zavro {

CollectionListServices CollectionListServices::from(ServiceLocator &locator)
{
    CollectionListServices services;
    services.watchCollections = locator.get<WatchCollectionsUseCase>();
    services.createCollection = locator.get<CreateCollectionUseCase>();
    services.addScene = locator.get<AddSceneToCollectionUseCase>();
    services.permissions = locator.get<PermissionService>();
    services.contexts = locator.get<PermissionContextSource>();
    services.notify = [messenger = locator.get<AppNoticeMessenger>()](const QString &text) {
        messenger->showSnackBar(text.toStdString());
    };
    return services;
}

namespace {} // namespace

CollectionListCubit::CollectionListCubit(std::string entityId, CollectionListServices services,
                                         QObject *parent)
    : Cubit<CollectionListState>(CollectionListState{}, parent), m_entityId(std::move(entityId)),
      m_services(std::move(services)),
      m_rows(std::make_unique<NamedRowsModel>(QByteArrayList{"title", "dynamic", "released"})),
      m_staticRows(std::make_unique<NamedRowsModel>(QByteArrayList{"title", "dynamic", "released"}))
{
    // Without a permission service the answer is false, so mayCreate is granted only by an
    // explicit decision.
    const auto decide = [this](const PermissionContext &context) {
        return m_services.permissions &&
               m_services.permissions
                   ->decide(context, Permission::UseCollections, EntityScope{m_entityId})
                   .isAllowed();
    };
    // The current context is applied before listening, so mayCreate does not have to wait for the
    // first change.
    auto initial = state();
    if (m_services.contexts)
        initial.mayCreate = decide(m_services.contexts->current());
    setState(initial);
    if (m_services.contexts)
        bag(m_services.contexts->watch().listen([this, decide](const PermissionContext &context) {
            auto next = state();
            next.mayCreate = decide(context);
            setState(next);
        }));
    if (m_services.watchCollections)
        bag(m_services.watchCollections->call(m_entityId)
                .listen([this](const Result<std::vector<Collection>> &collections) {
                    // Starts from a copy of the present state, so mayCreate is kept, and after a
                    // failure the collections loaded before stay listed beside the error.
                    auto next = state();
                    if (collections) {
                        next.collections = collections.value();
                        next.error.reset();
                    } else {
                        // A failure without a message is stored as an empty text, not as no error;
                        // errorText() turns it into the general "Error loading".
                        next.error = collections.failure().message().value_or("");
                    }
                    // Must precede publishRows(), which reads the collections back from the state.
                    setState(next);
                    publishRows();
                }));
}

CollectionListCubit::~CollectionListCubit() = default;

QString CollectionListCubit::errorText() const
{
    if (!state().error)
        return {};
    if (state().error->empty())
        return tr("Error loading");
    return QString::fromStdString(*state().error);
}

// Rebuilds both lists in full from the state: a static A and a dynamic B give [A, B] and [A].
// Before the first successful delivery both are empty.
void CollectionListCubit::publishRows()
{
    QVariantList all, statics;
    if (state().collections) {
        for (const auto &collection : *state().collections) {
            QVariantMap row;
            row.insert(QStringLiteral("id"), QString::fromStdString(collection.id));
            row.insert(QStringLiteral("title"), QString::fromStdString(collection.title));
            row.insert(QStringLiteral("dynamic"), collection.type == CollectionType::Dynamic);
            row.insert(QStringLiteral("released"),
                       collection.visibility == CollectionVisibility::Players);
            all.push_back(row);
            if (collection.type == CollectionType::Static)
                statics.push_back(row);
        }
    }
    m_rows->setRows(all);
    m_staticRows->setRows(statics);
}

QString CollectionListCubit::openLocation(const QString &collectionId) const
{
    const SceneContainerRef ref(CollectionContainerRef{m_entityId, collectionId.toStdString()});
    return QString::fromStdString(SceneContainerRoute{ref.toLocation()}.location());
}

void CollectionListCubit::create(const QString &title, bool dynamic)
{
    // The title is trimmed before the check, so one of blanks only starts nothing and sends no
    // signal.
    auto name = trimmedUnicode(title);
    if (name.empty() || !m_services.createCollection)
        return;
    tasks().start(
        runCreate(std::move(name), dynamic ? CollectionType::Dynamic : CollectionType::Static));
}

void CollectionListCubit::addScene(const QString &collectionId, const QString &sceneId)
{
    // The ids are converted to strings the coroutine owns, as the caller's references may end
    // before it does.
    tasks().start(runAdd(collectionId.toStdString(), sceneId.toStdString()));
}

void CollectionListCubit::createAndAddScene(const QString &title, const QString &sceneId)
{
    auto name = trimmedUnicode(title);
    if (name.empty())
        return;
    tasks().start(runCreateAndAdd(std::move(name), sceneId.toStdString()));
}

QCoro::Task<> CollectionListCubit::runCreate(std::string title, CollectionType type)
{
    QPointer<CollectionListCubit> self(this);
    // The local copy keeps the use case alive while the call is suspended, even if the cubit goes
    // meanwhile.
    auto useCase = m_services.createCollection;
    auto creating = useCase->call({m_entityId, std::nullopt, std::move(title), type});
    const auto created = co_await std::move(creating);
    // The cubit may have been deleted or closed during the wait; the pointer is checked first
    // because isClosed() needs a living object.
    if (!self || isClosed())
        co_return;
    // The local result hides the signal of the same name, hence the explicit `this`.
    if (created)
        Q_EMIT this->created();
    else
        Q_EMIT failed();
}

QCoro::Task<> CollectionListCubit::runAdd(std::string collectionId, std::string sceneId)
{
    QPointer<CollectionListCubit> self(this);
    auto useCase = m_services.addScene;
    if (!useCase) {
        Q_EMIT sceneAdded(false);
        co_return;
    }
    auto adding = useCase->call(std::move(collectionId), std::move(sceneId));
    const auto added = co_await std::move(adding);
    if (!self || isClosed())
        co_return;
    // The signal is sent with or without a notifier; only the notice depends on one.
    Q_EMIT sceneAdded(added.ok());
    if (!m_services.notify)
        co_return;
    // A collection another device deleted a moment before is named as such, never "Added".
    if (added)
        m_services.notify(tr("Added to collection"));
    else if (added.failure().kind() == FailureKind::NotFound)
        m_services.notify(tr("Collection not found"));
    else
        m_services.notify(tr("Unknown error"));
}

// Creates a static collection and then adds the scene to it. The outcome is reported through
// sceneAdded alone, not through created or failed. If the second step fails, the new collection
// remains, without the scene.
QCoro::Task<> CollectionListCubit::runCreateAndAdd(std::string title, std::string sceneId)
{
    QPointer<CollectionListCubit> self(this);
    auto create = m_services.createCollection;
    if (!create) {
        Q_EMIT sceneAdded(false);
        co_return;
    }
    auto creating =
        create->call({m_entityId, std::nullopt, std::move(title), CollectionType::Static});
    const auto created = co_await std::move(creating);
    if (!self || isClosed())
        co_return;
    if (!created) {
        Q_EMIT sceneAdded(false);
        if (m_services.notify)
            m_services.notify(tr("Unknown error"));
        co_return;
    }
    // The value of the first step is the new collection's id. runAdd() sends sceneAdded and the
    // notice itself, so nothing is reported here, which would tell the user twice.
    auto adding = runAdd(created.value(), std::move(sceneId));
    co_await std::move(adding);
}

} // namespace zavro

/*
 * Puts a permission check on the team in front of collection writes, then hands them to the
 * repository. Changes to an existing collection load it through writableCollection first, so the
 * check runs against the stored team; creation checks the team it is given. A refusal or failed
 * read returns before the repository is asked to write. Watching passes no gate.
 */
#include "domain/features/collections/collection_use_cases.h"

#include "core/stream/stream_combinators.h"
#include "domain/features/collections/collection_repository.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

#include <QUuid>

namespace zavro {

namespace {

/// The collection, NotFound when there is none, PermissionDenied when the user may not change
/// it.
QCoro::Task<Result<Collection>> writableCollection(std::shared_ptr<CollectionRepository> repository,
                                                   std::shared_ptr<const CollectionWriteGate> gate,
                                                   std::string collectionId)
{
    // The parameters are taken by value so that the coroutine owns them while it is suspended;
    // references could dangle by the time the gate is asked.
    auto reading = repository->getCollection(std::move(collectionId));
    auto stored = co_await std::move(reading);
    if (!stored)
        co_return stored.failure();
    // A successful read can still hold no collection. The repository also answers none for a
    // document without a title, so that ends as not found too.
    if (!stored.value())
        co_return collectionNotFound();
    if (auto allowed = gate->check(stored.value()->entityId); !allowed)
        co_return allowed.failure();
    co_return Collection(*stored.value());
}

} // namespace

CollectionWriteGate::CollectionWriteGate(
    std::shared_ptr<PermissionService> permissions,
    std::function<std::shared_ptr<PermissionContextSource>()> contexts)
    : m_permissions(std::move(permissions)), m_contexts(std::move(contexts))
{}

Result<void> CollectionWriteGate::check(const std::string &entityId) const
{
    // Without a provider function, or while it returns null, the check runs on the empty context
    // instead of failing early.
    const auto source = m_contexts ? m_contexts() : nullptr;
    const auto context = source ? source->current() : PermissionContext::empty();
    // A missing permission service denies. The null test has to stay first, since it keeps decide
    // from being called on nothing.
    if (!m_permissions ||
        !m_permissions->decide(context, Permission::UseCollections, EntityScope{entityId})
             .isAllowed())
        return Failure::permissionDenied("You may not change the collections of this team");
    return Result<void>{};
}

WatchCollectionsUseCase::WatchCollectionsUseCase(std::shared_ptr<CollectionRepository> repository)
    : m_repository(std::move(repository))
{}

Stream<Result<std::vector<Collection>>> WatchCollectionsUseCase::call(std::string entityId) const
{
    // Each list is wrapped in a success, so listeners get a Result although no failure arises
    // here.
    return map(m_repository->watchCollections(std::move(entityId)),
               [](const std::vector<Collection> &collections) {
                   return Result<std::vector<Collection>>(collections);
               });
}

CreateCollectionUseCase::CreateCollectionUseCase(std::shared_ptr<CollectionRepository> repository,
                                                 std::shared_ptr<const CollectionWriteGate> gate)
    : m_repository(std::move(repository)), m_gate(std::move(gate))
{}

QCoro::Task<Result<std::string>> CreateCollectionUseCase::call(CreateCollectionParams params) const
{
    // The check has to come before the fields are moved out of `params`, or it would ask about a
    // moved-from team id.
    if (auto allowed = m_gate->check(params.entityId); !allowed)
        co_return allowed.failure();
    // Visibility is not set here, so a new collection keeps the default of its type.
    Collection collection;
    // The id is made on the client, so it is known without waiting for the store to assign one.
    collection.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    collection.entityId = std::move(params.entityId);
    collection.title = std::move(params.title);
    collection.type = params.type;
    collection.filterCriteria = std::move(params.filterCriteria);
    // Copied now because `collection` is moved into the write below, and the caller gets this id
    // only once that write succeeds.
    const auto id = collection.id;
    auto repository = m_repository;
    auto writing = repository->createCollection(std::move(collection));
    auto written = co_await std::move(writing);
    if (!written)
        co_return written.failure();
    co_return std::string(id);
}

AddSceneToCollectionUseCase::AddSceneToCollectionUseCase(
    std::shared_ptr<CollectionRepository> repository,
    std::shared_ptr<const CollectionWriteGate> gate)
    : m_repository(std::move(repository)), m_gate(std::move(gate))
{}

QCoro::Task<Result<void>> AddSceneToCollectionUseCase::call(std::string collectionId,
                                                            std::string sceneId) const
{
    auto repository = m_repository;
    // The id is copied into the check because it is needed again for the write.
    auto checking = writableCollection(repository, m_gate, collectionId);
    auto collection = co_await std::move(checking);
    if (!collection)
        co_return collection.failure();
    // The loaded collection served only the check. The scene is added by id instead of writing
    // that copy back, which could undo changes made since it was read. The repository may still
    // answer NotFound if the document has gone meanwhile.
    auto adding = repository->addSceneToCollection(std::move(collectionId), std::move(sceneId));
    co_return co_await std::move(adding);
}

UpdateCollectionUseCase::UpdateCollectionUseCase(std::shared_ptr<CollectionRepository> repository,
                                                 std::shared_ptr<const CollectionWriteGate> gate)
    : m_repository(std::move(repository)), m_gate(std::move(gate))
{}

QCoro::Task<Result<void>> UpdateCollectionUseCase::call(Collection baseline,
                                                        Collection updated) const
{
    auto repository = m_repository;
    // This asks for the right on the team the collection is stored under, whatever team the two
    // passed forms name.
    auto checking = writableCollection(repository, m_gate, updated.id);
    auto collection = co_await std::move(checking);
    if (!collection)
        co_return collection.failure();
    // A move to another team needs the right on that team too.
    if (auto allowed = m_gate->check(updated.entityId); !allowed)
        co_return allowed.failure();
    // The caller's baseline is passed on, not the copy just loaded. If baseline and updated both
    // have the title "A" while another device has stored "B", comparing with the loaded copy would
    // make "A" look like an edit and overwrite "B".
    auto writing = repository->updateCollection(std::move(baseline), std::move(updated));
    co_return co_await std::move(writing);
}

DeleteCollectionUseCase::DeleteCollectionUseCase(std::shared_ptr<CollectionRepository> repository,
                                                 std::shared_ptr<const CollectionWriteGate> gate)
    : m_repository(std::move(repository)), m_gate(std::move(gate))
{}

QCoro::Task<Result<void>> DeleteCollectionUseCase::call(std::string collectionId) const
{
    auto repository = m_repository;
    auto checking = writableCollection(repository, m_gate, collectionId);
    auto collection = co_await std::move(checking);
    if (!collection)
        co_return collection.failure();
    // The check comes first, so a missing collection or a missing right is reported without
    // touching the tombstone flag.
    auto deleting = repository->deleteCollection(std::move(collectionId));
    co_return co_await std::move(deleting);
}

SetCollectionVisibilityUseCaseImpl::SetCollectionVisibilityUseCaseImpl(
    std::shared_ptr<CollectionRepository> repository,
    std::shared_ptr<const CollectionWriteGate> gate)
    : m_repository(std::move(repository)), m_gate(std::move(gate))
{}

QCoro::Task<Result<void>> SetCollectionVisibilityUseCaseImpl::call(std::string collectionId,
                                                                   CollectionVisibility visibility)
{
    auto repository = m_repository;
    // The id can be moved here, unlike in the other use cases, because the loaded collection
    // carries it from now on.
    auto checking = writableCollection(repository, m_gate, std::move(collectionId));
    auto current = co_await std::move(checking);
    if (!current)
        co_return current.failure();
    // The type is known only from the stored collection, so this follows the load. Only the
    // release is refused; a dynamic collection can still be set back.
    if (visibility == CollectionVisibility::Players &&
        current.value().type == CollectionType::Dynamic)
        co_return Failure::unsupportedOperation(
            "A dynamic collection cannot be released to players");
    // This comes after the permission check, so a user without the right gets a denial even when
    // nothing would change.
    if (current.value().visibility == visibility)
        co_return Result<void>{};
    // The copy must be made before `current` is moved away as the baseline. The two forms then
    // differ in visibility alone, which limits the write to that field.
    auto updated = current.value();
    updated.visibility = visibility;
    auto writing = repository->updateCollection(std::move(current).value(), std::move(updated));
    co_return co_await std::move(writing);
}

} // namespace zavro

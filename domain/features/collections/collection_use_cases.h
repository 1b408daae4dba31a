#pragma once

#include "domain/features/collections/set_collection_visibility_use_case.h"

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/models/collection/collection.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class CollectionRepository;
class PermissionContextSource;
class PermissionService;

/// Whether the user may create and change the collections of a team, asked at each write.
class CollectionWriteGate
{
public:
    /// `contexts` is asked at each check: the context provider may register later.
    CollectionWriteGate(std::shared_ptr<PermissionService> permissions,
                        std::function<std::shared_ptr<PermissionContextSource>()> contexts);
    /// PermissionDenied unless the current context allows UseCollections on the team.
    Result<void> check(const std::string &entityId) const;

private:
    std::shared_ptr<PermissionService> m_permissions;
    std::function<std::shared_ptr<PermissionContextSource>()> m_contexts;
};

/// The entity's collections as successes; never a failure.
class WatchCollectionsUseCase
{
public:
    explicit WatchCollectionsUseCase(std::shared_ptr<CollectionRepository> repository);
    Stream<Result<std::vector<Collection>>> call(std::string entityId) const;

private:
    std::shared_ptr<CollectionRepository> m_repository;
};

struct CreateCollectionParams
{
    std::string entityId;
    std::optional<FilterCriteria> filterCriteria;
    std::string title;
    CollectionType type = CollectionType::Static;
};

/// A new trainer-only collection under a random UUID; its id on success.
class CreateCollectionUseCase
{
public:
    CreateCollectionUseCase(std::shared_ptr<CollectionRepository> repository,
                            std::shared_ptr<const CollectionWriteGate> gate);
    virtual ~CreateCollectionUseCase() = default;
    virtual QCoro::Task<Result<std::string>> call(CreateCollectionParams params) const;

private:
    std::shared_ptr<CollectionRepository> m_repository;
    std::shared_ptr<const CollectionWriteGate> m_gate;
};

/// Adds a scene to a collection; NotFound "Collection not found" for a missing one.
class AddSceneToCollectionUseCase
{
public:
    AddSceneToCollectionUseCase(std::shared_ptr<CollectionRepository> repository,
                                std::shared_ptr<const CollectionWriteGate> gate);
    virtual ~AddSceneToCollectionUseCase() = default;
    virtual QCoro::Task<Result<void>> call(std::string collectionId, std::string sceneId) const;

private:
    std::shared_ptr<CollectionRepository> m_repository;
    std::shared_ptr<const CollectionWriteGate> m_gate;
};

/// Writes what changed between the two forms of one collection.
class UpdateCollectionUseCase
{
public:
    UpdateCollectionUseCase(std::shared_ptr<CollectionRepository> repository,
                            std::shared_ptr<const CollectionWriteGate> gate);
    QCoro::Task<Result<void>> call(Collection baseline, Collection updated) const;

private:
    std::shared_ptr<CollectionRepository> m_repository;
    std::shared_ptr<const CollectionWriteGate> m_gate;
};

/// Deletes a collection: it disappears from every list.
class DeleteCollectionUseCase
{
public:
    DeleteCollectionUseCase(std::shared_ptr<CollectionRepository> repository,
                            std::shared_ptr<const CollectionWriteGate> gate);
    QCoro::Task<Result<void>> call(std::string collectionId) const;

private:
    std::shared_ptr<CollectionRepository> m_repository;
    std::shared_ptr<const CollectionWriteGate> m_gate;
};

/// Releases a static collection to the players or takes any collection back; writes only the
/// visibility, and nothing when it is unchanged.
class SetCollectionVisibilityUseCaseImpl final : public SetCollectionVisibilityUseCase
{
public:
    SetCollectionVisibilityUseCaseImpl(std::shared_ptr<CollectionRepository> repository,
                                       std::shared_ptr<const CollectionWriteGate> gate);
    QCoro::Task<Result<void>> call(std::string collectionId,
                                   CollectionVisibility visibility) override;

private:
    std::shared_ptr<CollectionRepository> m_repository;
    std::shared_ptr<const CollectionWriteGate> m_gate;
};

} // namespace zavro

#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/models/collection/collection.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The failure of a write to a collection that is not there, the store's and the use cases'.
inline Failure collectionNotFound()
{
    return Failure::notFound("Collection not found");
}

/// The "collection" documents of the document store. Main thread only.
class CollectionRepository
{
public:
    virtual ~CollectionRepository() = default;

    /// The entity's collections that have a title and are not deleted, oldest first (creation
    /// stamp, then id), again after every change.
    virtual Stream<std::vector<Collection>> watchCollections(std::string entityId) = 0;
    /// The collection of that document, deleted or not; none without a document or a title.
    virtual QCoro::Task<Result<std::optional<Collection>>> getCollection(std::string id) = 0;
    /// Writes a new document for `collection`: every register, the tombstone flag false.
    virtual QCoro::Task<Result<void>> createCollection(Collection collection) = 0;
    /// Writes what `updated` changed against `baseline`, the collection as the writer last saw
    /// it: a field the writer left alone keeps what another device may have written since.
    virtual QCoro::Task<Result<void>> updateCollection(Collection baseline, Collection updated) = 0;
    /// Adds the scene to the collection's scene set; NotFound "Collection not found" without
    /// a document.
    virtual QCoro::Task<Result<void>> addSceneToCollection(std::string collectionId,
                                                           std::string sceneId) = 0;
    /// Sets the tombstone flag; NotFound "Collection not found" without a document.
    virtual QCoro::Task<Result<void>> deleteCollection(std::string collectionId) = 0;
};

} // namespace zavro

#pragma once

#include "domain/features/collections/collection_repository.h"

#include <memory>

namespace zavro {

class DocumentRepository;
class HlcClock;

/// Collections as "collection" documents of the document store. Every write reads the stored
/// document and merges a modified copy in, so a concurrent change elsewhere is kept. Main thread
/// only.
class CollectionRepositoryImpl final : public CollectionRepository
{
public:
    CollectionRepositoryImpl(std::shared_ptr<DocumentRepository> documents,
                             std::shared_ptr<HlcClock> clock);

    Stream<std::vector<Collection>> watchCollections(std::string entityId) override;
    QCoro::Task<Result<std::optional<Collection>>> getCollection(std::string id) override;
    QCoro::Task<Result<void>> createCollection(Collection collection) override;
    QCoro::Task<Result<void>> updateCollection(Collection baseline, Collection updated) override;
    QCoro::Task<Result<void>> addSceneToCollection(std::string collectionId,
                                                   std::string sceneId) override;
    QCoro::Task<Result<void>> deleteCollection(std::string collectionId) override;

private:
    QCoro::Task<Result<void>> write(Collection collection, std::optional<Collection> baseline);

    std::shared_ptr<DocumentRepository> m_documents;
    std::shared_ptr<HlcClock> m_clock;
};

} // namespace zavro

#pragma once

#include "domain/features/account/server_repo.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class DocumentRepository;

/// The teams of this device as streams over the stored entity documents. Both streams follow
/// one query each, started at the first watch that finds a document store; until then they
/// replay an empty list and an empty id set, and each watch asks for the store again. The teams
/// are the named entity documents that are not deleted, in creation order; the known ids are
/// those of every stored entity document, deleted ones included. A watched team that is not in
/// the list is a not-found failure. Main thread only; owned by the account session repository.
class EntityDocumentStreams final
{
public:
    /// The store at the time of a watch, or none.
    using Documents = std::function<std::shared_ptr<DocumentRepository>()>;

    explicit EntityDocumentStreams(Documents documents);
    EntityDocumentStreams(const EntityDocumentStreams &) = delete;
    EntityDocumentStreams &operator=(const EntityDocumentStreams &) = delete;

    Stream<Result<std::vector<Entity>>> watchEntities();
    Stream<Result<Entity>> watchEntity(std::string id);
    Stream<std::set<std::string>> watchKnownEntityIds();

private:
    void follow();

    Documents m_documents;
    BehaviorSubject<Result<std::vector<Entity>>> m_entities{
        Result<std::vector<Entity>>(std::vector<Entity>{})};
    BehaviorSubject<std::set<std::string>> m_knownEntityIds{std::set<std::string>{}};
    Subscription m_entitySource;
    Subscription m_knownEntitySource;
    bool m_following = false;
};

} // namespace zavro

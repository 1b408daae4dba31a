/*
 * Writes change a map of collections, log a line of text, then call `publish()`, which filters the
 * map by the watched entity and sends the list to the shared subject. A change made directly to
 * the map reaches the streams only with the next `publish()`.
 */
#pragma once

#include "domain/features/collections/collection_repository.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace zavro::test {

/// Collections in memory by id, listed in id order; each write is recorded.
class FakeCollectionRepository : public CollectionRepository
{
public:
    // Sets the filter and publishes nothing itself. There is one filter for all streams, so a
    // later call with another entity redirects the earlier ones too.
    Stream<std::vector<Collection>> watchCollections(std::string entityId) override
    {
        m_watchedEntity = std::move(entityId);
        return m_lists.stream();
    }
    QCoro::Task<Result<std::optional<Collection>>> getCollection(std::string id) override
    {
        const auto it = collections.find(id);
        co_return it == collections.end() ? std::optional<Collection>{}
                                          : std::optional<Collection>(it->second);
    }
    QCoro::Task<Result<void>> createCollection(Collection collection) override
    {
        writes.push_back("create " + collection.id);
        collections[collection.id] = collection;
        publish();
        co_return Result<void>{};
    }
    // The first argument is ignored, so no conflict is detected, and an unknown id is inserted.
    QCoro::Task<Result<void>> updateCollection(Collection, Collection updated) override
    {
        writes.push_back("update " + updated.id);
        collections[updated.id] = updated;
        publish();
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> addSceneToCollection(std::string collectionId,
                                                   std::string sceneId) override
    {
        const auto it = collections.find(collectionId);
        // Returns before the write is recorded, so `writes` holds no failed adds.
        if (it == collections.end())
            co_return Failure::notFound("Collection not found");
        writes.push_back("add " + sceneId + " to " + collectionId);
        auto &scenes = it->second.sceneIds;
        if (!scenes)
            scenes.emplace();
        // Adding "s1" twice to "c1" keeps one scene but records "add s1 to c1" twice and publishes
        // both times.
        if (std::find(scenes->begin(), scenes->end(), sceneId) == scenes->end())
            scenes->push_back(std::move(sceneId));
        publish();
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> deleteCollection(std::string collectionId) override
    {
        const auto it = collections.find(collectionId);
        if (it == collections.end())
            co_return Failure::notFound("Collection not found");
        writes.push_back("delete " + collectionId);
        // The entry stays in the map: `getCollection` still returns it, flagged, and a second
        // delete succeeds.
        it->second.deleted = true;
        publish();
        co_return Result<void>{};
    }

    /// Lists the collections of the watched entity that are not deleted.
    void publish()
    {
        std::vector<Collection> listed;
        for (const auto &[id, collection] : collections)
            if (!collection.deleted && collection.entityId == m_watchedEntity)
                listed.push_back(collection);
        m_lists.add(std::move(listed));
    }

    std::map<std::string, Collection> collections;
    std::vector<std::string> writes;

private:
    std::string m_watchedEntity;
    BehaviorSubject<std::vector<Collection>> m_lists;
};

} // namespace zavro::test

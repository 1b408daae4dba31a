/*
 * Maps collections to and from documents of one type in the document store. Reads turn stored
 * documents into collections, and writes hand the store a callback that receives the stored
 * document and returns the one to save, or a failure. Creating and updating share one path that
 * differs by whether a baseline is given; adding a scene and deleting have callbacks of their own.
 * Stamps for the changes come from the shared clock.
 */
#include "data/repositories/collections/collection_repository_impl.h"

#include "core/stream/stream_combinators.h"
#include "domain/crdt/document_repository.h"
#include "domain/documents/collection/collection_document.h"
#include "domain/documents/document_values.h"
#include "domain/documents/register_save.h"

#include "crdt/clock/hlc_clock.h"

namespace zavro {

CollectionRepositoryImpl::CollectionRepositoryImpl(std::shared_ptr<DocumentRepository> documents,
                                                   std::shared_ptr<HlcClock> clock)
    : m_documents(std::move(documents)), m_clock(std::move(clock))
{}

Stream<std::vector<Collection>> CollectionRepositoryImpl::watchCollections(std::string entityId)
{
    // The mapping runs on each list the store emits, so order and filtering are worked out afresh
    // every time.
    return map(
        m_documents->watchDocumentsByType(std::string{CollectionKeys::type}, std::move(entityId)),
        [](std::vector<CrdtDocument> documents) {
            // The store gives no order of its own.
            sortByCreation(documents);
            std::vector<Collection> collections;
            for (const auto &document : documents) {
                auto read = CollectionDocument::read(document);
                // Drops a document that fails to read, one that yields no collection and one
                // marked deleted, so a single bad document does not break the whole list.
                if (read && read.value() && !read.value()->deleted)
                    collections.push_back(std::move(*read.value()));
            }
            return collections;
        });
}

QCoro::Task<Result<std::optional<Collection>>>
CollectionRepositoryImpl::getCollection(std::string id)
{
    // The local copy keeps the document store alive across the wait, even if this repository is
    // destroyed meanwhile. The other methods that wait do the same.
    auto documents = m_documents;
    auto reading = documents->getDocument(std::move(id));
    auto stored = co_await std::move(reading);
    if (!stored)
        co_return stored.failure();
    // An id that belongs to another type of document is answered like an unknown id: success with
    // no value.
    if (!stored.value() || stored.value()->type != CollectionKeys::type)
        co_return std::optional<Collection>{};
    // The deleted flag is not checked here, unlike in watchCollections.
    co_return CollectionDocument::read(*stored.value());
}

QCoro::Task<Result<void>> CollectionRepositoryImpl::createCollection(Collection collection)
{
    // The missing baseline is what tells write() that this is a new collection.
    return write(std::move(collection), std::nullopt);
}

QCoro::Task<Result<void>> CollectionRepositoryImpl::updateCollection(Collection baseline,
                                                                     Collection updated)
{
    return write(std::move(updated), std::move(baseline));
}

QCoro::Task<Result<void>> CollectionRepositoryImpl::write(Collection collection,
                                                          std::optional<Collection> baseline)
{
    RegisterValues values;
    values.id = collection.id;
    values.type = CollectionKeys::type;
    values.entityId = collection.entityId;
    // A collection without an owner is passed on with an empty owner id.
    values.ownerId = collection.ownerId.value_or("");
    const auto wanted = CollectionDocument::registersOf(collection);
    if (baseline) {
        // Only what the writer changed: what it left alone may have been changed elsewhere.
        const auto before = CollectionDocument::registersOf(*baseline);
        // Compares by position, so registersOf must give the same registers in the same order for
        // both collections. If only the entry at index 1 differs, fields holds that one pair and
        // the others are not written.
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (wanted[i].second != before[i].second)
                values.fields.push_back(wanted[i]);
    } else {
        // With nothing to compare against, a new collection writes all its registers.
        values.fields = wanted;
    }
    auto documents = m_documents;
    // The callback owns its values and its share of the clock, so it does not depend on this
    // repository still existing when the store runs it.
    auto editing = documents->editDocument(
        collection.id,
        [values = std::move(values), clock = m_clock, isNew = !baseline](
            const std::optional<CrdtDocument> &stored) -> Result<std::optional<CrdtDocument>> {
            // Checked for both creating and updating, so a collection is not written over a
            // document of another type.
            if (stored && stored->type != CollectionKeys::type)
                return Failure::conflict(std::nullopt, "The id belongs to another document");
            // Only an update needs a stored document. Creating under an id that already holds a
            // collection goes on to the save with that document.
            if (!isNew && !stored)
                return collectionNotFound();
            return RegisterSave::save(stored, values, *clock);
        });
    co_return co_await std::move(editing);
}

QCoro::Task<Result<void>> CollectionRepositoryImpl::addSceneToCollection(std::string collectionId,
                                                                         std::string sceneId)
{
    auto documents = m_documents;
    auto editing = documents->editDocument(
        std::move(collectionId),
        [sceneId = std::move(sceneId), clock = m_clock](
            const std::optional<CrdtDocument> &stored) -> Result<std::optional<CrdtDocument>> {
            if (!stored || stored->type != CollectionKeys::type)
                return collectionNotFound();
            CrdtDocument document = *stored;
            // One stamp serves both the set entry and updatedAt, so the two agree on when the
            // scene was added.
            const Hlc stamp = clock->next();
            // Stays empty for a collection that has no scene set yet; otherwise the held set is
            // copied, so the scenes already in it are kept.
            SimpleOrSet scenes;
            if (const auto *held = stored->sets.find(CollectionKeys::sceneIds))
                scenes = *held;
            scenes.add(sceneId, stamp);
            document.sets.set(std::string{CollectionKeys::sceneIds}, std::move(scenes));
            document.meta.updatedAt = stamp;
            return std::optional<CrdtDocument>(std::move(document));
        });
    co_return co_await std::move(editing);
}

QCoro::Task<Result<void>> CollectionRepositoryImpl::deleteCollection(std::string collectionId)
{
    auto documents = m_documents;
    auto editing = documents->editDocument(
        std::move(collectionId),
        [clock = m_clock](
            const std::optional<CrdtDocument> &stored) -> Result<std::optional<CrdtDocument>> {
            if (!stored || stored->type != CollectionKeys::type)
                return collectionNotFound();
            // A delete is saved as a document made from the stored one, so it takes the same edit
            // path as any other change.
            return std::optional<CrdtDocument>(RegisterSave::tombstone(*stored, *clock));
        });
    co_return co_await std::move(editing);
}

} // namespace zavro

/*
 * Keeps tag categories in the document store, with saves and deletions expressed as edits of one
 * stored document and lists derived from watches on the category type. Each emission is
 * materialized, stripped of deleted entries and sorted; the private list also depends on the
 * current user id. Unlike the definition lists, these offer no way to include deleted entries.
 */
#include "data/repositories/tags/tag_category_repository_impl.h"

#include "data/repositories/tags/tag_document_edits.h"
#include "data/repositories/tags/tag_views.h"

#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "domain/documents/tag_category/tag_category_document.h"
#include "domain/features/account/auth_state_repository.h"

#include "core/stream/stream_combinators.h"

namespace zavro {

namespace {

using Categories = std::vector<SceneTagCategory>;

} // namespace

TagCategoryRepositoryImpl::TagCategoryRepositoryImpl(DocumentRepository &documents,
                                                     const CrdtMaterializer &materializer,
                                                     HlcClock &clock,
                                                     const AuthStateRepository &auth)
    : m_documents(documents), m_materializer(materializer), m_clock(clock), m_auth(auth)
{}

QCoro::Task<Result<void>> TagCategoryRepositoryImpl::save(SceneTagCategory category)
{
    HlcClock *clock = &m_clock;
    // Taken before the move into the lambda, since the store needs the id separately from the
    // category the edit carries.
    std::string id = category.id;
    // The edit owns its category and holds the clock by pointer, so it does not refer to this
    // coroutine's locals when the store runs it. The clock itself must still exist then.
    DocumentEdit edit =
        [clock, category = std::move(category)](
            const std::optional<CrdtDocument> &stored) -> Result<std::optional<CrdtDocument>> {
        return TagCategoryDocument::write(stored, category, *clock);
    };
    co_return co_await m_documents.editDocument(std::move(id), std::move(edit));
}

QCoro::Task<Result<void>> TagCategoryRepositoryImpl::remove(std::string id)
{
    // Deletion sets a flag on the stored document, so the document remains and the watches below
    // have to filter it out.
    co_return co_await writeTagTombstone(m_documents, m_clock, std::move(id),
                                         TagCategoryKeys::type);
}

Stream<Categories> TagCategoryRepositoryImpl::watchByEntity(std::string entityId)
{
    const CrdtMaterializer *materializer = &m_materializer;
    return map(m_documents.watchDocumentsByType(std::string{TagCategoryKeys::type},
                                                std::move(entityId), false),
               [materializer](const std::vector<CrdtDocument> &documents) {
                   auto categories = materializer->materializeTagCategoryList(documents);
                   // The store is already asked to leave out deleted documents; this check makes
                   // the rule hold for the materialized values as well.
                   std::erase_if(categories, [](const auto &c) { return c.deleted; });
                   return sortedBySortOrder(std::move(categories));
               });
}

Stream<Categories> TagCategoryRepositoryImpl::watchPrivate()
{
    const CrdtMaterializer *materializer = &m_materializer;
    // Either input can trigger a new list: a changed category document or a changed user id. When
    // the user changes from "u1" to "u2", the same documents are filtered again and the categories
    // of "u1" drop out.
    return combineLatest(
        m_documents.watchDocumentsByType(std::string{TagCategoryKeys::type}, std::nullopt, false),
        m_auth.watchUserId(),
        [materializer](const std::vector<CrdtDocument> &documents,
                       const std::optional<std::string> &userId) {
            auto categories = materializer->materializeTagCategoryList(documents);
            std::erase_if(categories, [&](const SceneTagCategory &c) {
                // While signed out `isOwnPrivate` is false for every category, so the result is an
                // empty list, not an error.
                return !isOwnPrivate(c, userId) || c.deleted;
            });
            return sortedBySortOrder(std::move(categories));
        });
}

} // namespace zavro

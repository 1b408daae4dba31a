/*
 * Supplies the fallback edit and batch read, both built on the store's own getDocument, where a
 * failed read ends the work at once and is returned to the caller.
 */
#include "domain/crdt/document_repository.h"

namespace zavro {

QCoro::Task<Result<void>> DocumentRepository::editDocument(std::string id, DocumentEdit edit)
{
    auto stored = co_await getDocument(std::move(id));
    if (!stored)
        co_return stored.failure();
    auto edited = edit(stored.value());
    if (!edited)
        co_return edited.failure();
    if (!edited.value())
        co_return Result<void>{};
    co_return co_await upsertDocument(std::move(*edited.value()));
}

QCoro::Task<Result<std::map<std::string, CrdtDocument>>>
DocumentRepository::getDocuments(std::vector<std::string> ids)
{
    std::map<std::string, CrdtDocument> documents;
    for (auto &id : ids) {
        // A repeated id is read once when its document exists; an id without a document leaves no
        // entry here and is read again.
        if (documents.contains(id))
            continue;
        auto stored = co_await getDocument(id);
        if (!stored)
            co_return stored.failure();
        if (stored.value())
            documents.emplace(std::move(id), std::move(*stored.value()));
    }
    co_return documents;
}

} // namespace zavro

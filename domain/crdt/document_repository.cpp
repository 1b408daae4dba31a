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

} // namespace zavro

#include "data/repositories/tags/tag_document_edits.h"

#include "domain/crdt/document_repository.h"
#include "domain/documents/register_save.h"

namespace zavro {

QCoro::Task<Result<void>> writeTagTombstone(DocumentRepository &documents, HlcClock &clock,
                                            std::string id, std::string_view type)
{
    HlcClock *stamps = &clock;
    std::string wanted{type};
    DocumentEdit edit =
        [stamps, wanted,
         id](const std::optional<CrdtDocument> &stored) -> Result<std::optional<CrdtDocument>> {
        // An id from a stale view or another screen must not flag a session or scene deleted.
        if (!stored || stored->type != wanted)
            return Failure::notFound(wanted + " " + id + " not found");
        return std::optional<CrdtDocument>{RegisterSave::tombstone(*stored, *stamps)};
    };
    co_return co_await documents.editDocument(std::move(id), std::move(edit));
}

} // namespace zavro

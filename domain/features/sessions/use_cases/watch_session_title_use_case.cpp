/*
 * Follows a session's document and maps each value of the stream to its title, or to none when
 * there is no title to show. The materializer reads the title, so the stream holds no state of its
 * own. Equal titles in a row are not filtered out here.
 */
#include "domain/features/sessions/use_cases/watch_session_title_use_case.h"

#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"

#include "core/stream/stream_combinators.h"

namespace zavro {

WatchSessionTitleUseCase::WatchSessionTitleUseCase(DocumentRepository &documents,
                                                   const CrdtMaterializer &materializer)
    : m_documents(documents), m_materializer(materializer)
{}

Stream<std::optional<std::string>> WatchSessionTitleUseCase::call(std::string sessionId)
{
    // The lambda captures this pointer and not the use case, so the stream may outlive the use
    // case but not the materializer.
    const CrdtMaterializer *materializer = &m_materializer;
    return map(
        m_documents.watchDocument(std::move(sessionId)),
        [materializer](const std::optional<CrdtDocument> &document) -> std::optional<std::string> {
            if (!document)
                return std::nullopt;
            const auto title = materializer->titleOf(*document);
            // The order matters: the read must have succeeded before its value is asked for, and
            // the value must exist before its text is.
            if (!title || !title.value() || title.value()->empty())
                return std::nullopt;
            return *title.value();
        });
}

} // namespace zavro

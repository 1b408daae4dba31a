/*
 * Follows a session's document and reduces each value of the stream to the upload-exclusion flag,
 * which the materializer reads.
 */
#include "domain/features/sessions/use_cases/watch_session_upload_excluded_use_case.h"

#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"

#include "core/stream/stream_combinators.h"

namespace zavro {

WatchSessionUploadExcludedUseCase::WatchSessionUploadExcludedUseCase(
    DocumentRepository &documents, const CrdtMaterializer &materializer)
    : m_documents(documents), m_materializer(materializer)
{}

Stream<bool> WatchSessionUploadExcludedUseCase::call(std::string sessionId)
{
    // Captured in place of `this`; the materializer must live as long as the stream.
    const CrdtMaterializer *materializer = &m_materializer;
    // The filter sits outside the map and so compares flags, not documents: an edit of another
    // field, such as the title, sends nothing on.
    return distinct(map(m_documents.watchDocument(std::move(sessionId)),
                        [materializer](const std::optional<CrdtDocument> &document) {
                            return document && materializer->uploadExcludedOf(*document);
                        }));
}

} // namespace zavro

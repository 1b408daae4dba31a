/*
 * Fills the two document callbacks of the session watch; each later call with a session id opens a
 * stream on the store captured by reference.
 */
#include "data/repositories/sessions/session_document_streams.h"

#include "data/repositories/crdt/crdt_document_repository.h"

namespace zavro {

void bindSessionDocumentStreams(WatchSessionInputs &inputs, CrdtDocumentRepository &documents)
{
    inputs.watchDocument = [&documents](const std::string &sessionId) {
        return documents.watchDocument(sessionId);
    };
    inputs.watchChildren = [&documents](const std::string &sessionId) {
        return documents.watchDocumentsByParent(sessionId);
    };
}

} // namespace zavro

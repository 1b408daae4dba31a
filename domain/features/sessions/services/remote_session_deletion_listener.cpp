/*
 * Turns successive lists of session documents into removals of local copies. Each list is split
 * into live and deleted ids, and the live ones are remembered in m_live; an id deleted now but
 * live in the list before starts a removal task. Those tasks run on their own in m_tasks, so the
 * stream handler does not wait for them.
 */
#include "domain/features/sessions/services/remote_session_deletion_listener.h"

#include "domain/crdt/document_repository.h"
#include "domain/documents/document_values.h"
#include "domain/documents/session/session_document.h"
#include "domain/features/downloads/delete_local_session_use_case.h"

#include "core/stream/stream_guards.h"

namespace zavro {

RemoteSessionDeletionListener::RemoteSessionDeletionListener(DocumentRepository &documents,
                                                             DeleteLocalSessionLookup deleteLocal)
    : m_documents(documents), m_deleteLocal(std::move(deleteLocal))
{}

RemoteSessionDeletionListener::~RemoteSessionDeletionListener()
{
    m_subscription.cancel();
    m_tasks.close();
}

void RemoteSessionDeletionListener::start()
{
    if (m_started)
        return;
    m_started = true;
    // The handler needs deleted documents in the list too: an id that merely disappears from it
    // counts as neither live nor deleted and triggers nothing.
    m_subscription =
        m_documents.watchDocumentsByType(std::string{SessionKeys::type}, std::nullopt, true)
            .listen([this](const std::vector<CrdtDocument> &sessions) { onSessions(sessions); },
                    logAndDrop(m_log, "session documents stream failed"));
}

void RemoteSessionDeletionListener::onSessions(const std::vector<CrdtDocument> &sessions)
{
    std::set<std::string> live;
    std::vector<std::string> deleted;
    for (const auto &session : sessions) {
        if (isDocumentDeleted(session))
            deleted.push_back(session.id);
        else
            live.insert(session.id);
    }
    // The baseline is replaced before anything is removed, so a deletion is acted on once. With A
    // live and B deleted in the first list, a second list with both deleted removes A alone, and a
    // third removes nothing.
    const auto previous = std::exchange(m_live, std::move(live));
    if (!previous)
        return;
    for (const auto &id : deleted) {
        if (previous->contains(id))
            m_tasks.start(removeLocalCopy(id));
    }
}

QCoro::Task<> RemoteSessionDeletionListener::removeLocalCopy(std::string sessionId)
{
    // After the co_await only this copy and other locals are used, no member of the listener; the
    // shared pointer below likewise keeps the remover alive during the wait.
    const ZavroLogger log = m_log;
    // Looked up afresh each time: the downloads register their remover after this listener.
    const auto deleteLocal = m_deleteLocal ? m_deleteLocal() : nullptr;
    if (!deleteLocal) {
        log.warning("session " + sessionId + " was deleted; nothing can remove local copies yet");
        co_return;
    }
    log.info("session " + sessionId + " was deleted, removing its local copy");
    auto removed = co_await deleteLocal->call(sessionId);
    if (!removed)
        log.warning("local copy of deleted session " + sessionId +
                    " not removed: " + removed.failure().toString());
}

} // namespace zavro

/*
 * Annuls a session action by flagging its document as deleted, not by removing it from the store.
 * The shared loader first refuses what may not be annulled; then the flag and, if there is one,
 * the note are set on the same document. Both reach the store in a single upsert, so no flag is
 * stored without its note.
 */
#include "domain/features/sessions/use_cases/tombstone_session_action_use_case.h"

#include "domain/crdt/document_repository.h"
#include "domain/features/sessions/use_cases/session_action_edit.h"

#include "core/format/trim.h"
#include "crdt/clock/hlc_clock.h"

#include <nlohmann/json.hpp>

namespace zavro {

TombstoneSessionActionUseCase::TombstoneSessionActionUseCase(DocumentRepository &documents,
                                                             HlcClock &clock)
    : m_documents(documents), m_clock(clock)
{}

QCoro::Task<Result<void>> TombstoneSessionActionUseCase::call(TombstoneSessionActionRequest request)
{
    auto action = co_await loadSessionActionForEdit(
        m_documents, request.sessionActionId, "Document is not a session_action — cannot tombstone",
        "Imported (source-managed) events cannot be annulled");
    if (!action)
        co_return action.failure();
    // An action that is already deleted is not singled out: it gets a new stamp and is written
    // again.
    auto annulled = action.value().markDeleted(m_clock.next());
    const std::string note = trimmed(request.operatorNote.value_or(""));
    if (!note.empty()) {
        // The metadata is set as a whole, so the note goes into a copy that keeps the other
        // entries; an earlier note is replaced.
        nlohmann::ordered_json metadata = annulled.metadata().get();
        metadata[std::string{SessionActionKeys::operatorNote}] = note;
        annulled = annulled.setMetadata(std::move(metadata), m_clock.next());
    }
    co_return co_await m_documents.upsertDocument(annulled.document());
}

} // namespace zavro

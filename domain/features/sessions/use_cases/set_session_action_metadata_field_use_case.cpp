/*
 * Edits one metadata key of a session action by loading it, comparing the stored entry with the
 * wanted one and writing the changed map back. The shared loader refuses actions that may not be
 * edited, and the comparison comes before the clock is asked, so an edit without effect uses up no
 * stamp.
 */
#include "domain/features/sessions/use_cases/set_session_action_metadata_field_use_case.h"

#include "domain/crdt/document_repository.h"
#include "domain/features/sessions/use_cases/session_action_edit.h"

#include "core/format/trim.h"
#include "crdt/clock/hlc_clock.h"

#include <nlohmann/json.hpp>

namespace zavro {

SetSessionActionMetadataFieldUseCase::SetSessionActionMetadataFieldUseCase(
    DocumentRepository &documents, HlcClock &clock)
    : m_documents(documents), m_clock(clock)
{}

QCoro::Task<Result<void>>
SetSessionActionMetadataFieldUseCase::call(SetSessionActionMetadataFieldRequest request)
{
    auto action = co_await loadSessionActionForEdit(
        m_documents, request.sessionActionId, "Document is not a session_action",
        "Imported (source-managed) events cannot be edited");
    if (!action)
        co_return action.failure();
    // No value, "" and "  " all leave `wanted` empty, which means removal; " a " is stored as "a".
    const std::string value = trimmed(request.value.value_or(""));
    std::optional<nlohmann::ordered_json> wanted;
    if (!value.empty())
        wanted = value;

    nlohmann::ordered_json metadata = action.value().metadata().get();
    const auto current = metadata.find(request.field);
    // An absent key is unchanged only if nothing is wanted, a present one only if it equals the
    // wanted text. A stored number 5 differs from the text "5" and is replaced.
    const bool unchanged = current == metadata.end() ? !wanted : (wanted && *current == *wanted);
    if (unchanged)
        co_return Result<void>{};
    // The map is a copy with all other entries, since setMetadata replaces it as a whole. The
    // erase is reached only when the key exists.
    if (wanted)
        metadata[request.field] = *wanted;
    else
        metadata.erase(request.field);
    co_return co_await m_documents.upsertDocument(
        action.value().setMetadata(std::move(metadata), m_clock.next()).document());
}

} // namespace zavro

#include "domain/features/sessions/use_cases/create_session_use_case.h"

#include "core/time/iso_time.h"
#include "domain/crdt/document_repository.h"
#include "domain/ids/document_id_generator.h"
#include "domain/models/session/session_duration_defaults.h"

#include "crdt/clock/hlc_clock.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace zavro {

CreateSessionUseCase::CreateSessionUseCase(DocumentRepository &documents, HlcClock &clock,
                                           SignedInUserId signedInUserId)
    : m_documents(documents), m_clock(clock), m_signedInUserId(std::move(signedInUserId))
{}

QCoro::Task<Result<std::string>> CreateSessionUseCase::call(CreateSessionRequest request)
{
    const std::string id = newPrefixedDocumentId("session_");
    const std::string owner = m_signedInUserId ? m_signedInUserId().value_or("") : "";

    // Stamps are drawn in a fixed order so that every value of the creation carries its own,
    // strictly increasing stamp.
    const Hlc created = m_clock.next();
    CrdtDocument document(id, CrdtMeta{created, created, request.entityId, owner, {}, {}},
                          "session");
    const auto set = [&](const char *key, nlohmann::ordered_json value) {
        document.fields.set(key, LwwRegister{JsonValue(std::move(value)), m_clock.next()});
    };
    set("title", request.name);
    set("sessionType", request.type);
    set("homeEntityId", request.entityId);
    set("scheduledStartFormat", "utc");
    set("scheduledStart", formatIsoTimeUtc(request.startTime));
    set("expectedDurationMinutes",
        SessionDurationDefaults::expectedDurationMinutes(request.sportSlug, std::nullopt));
    const std::pair<const char *, const std::optional<std::string> *> optionalFields[] = {
        {"sportSlug", &request.sportSlug},
        {"sportModeId", &request.sportModeId},
        {"analyzedTeamName", &request.analyzedTeamName},
        {"opponentName", &request.opponentName},
    };
    for (const auto &[key, value] : optionalFields) {
        if (*value)
            set(key, **value);
    }
    const Hlc archived = m_clock.next();
    document.flags.set("isArchived", LwwFlag{false, archived});
    document.meta = document.meta.touch(archived);

    auto written = co_await m_documents.upsertDocument(std::move(document));
    if (!written)
        co_return written.failure();
    co_return id;
}

} // namespace zavro

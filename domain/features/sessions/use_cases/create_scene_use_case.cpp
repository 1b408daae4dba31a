#include "domain/features/sessions/use_cases/create_scene_use_case.h"

#include "core/time/iso_time.h"
#include "domain/crdt/document_repository.h"
#include "domain/ids/document_id_generator.h"

#include "crdt/clock/hlc_clock.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace zavro {

CreateSceneUseCase::CreateSceneUseCase(DocumentRepository &documents, HlcClock &clock,
                                       SignedInUserId signedInUserId)
    : m_documents(documents), m_clock(clock), m_signedInUserId(std::move(signedInUserId))
{}

QCoro::Task<Result<void>> CreateSceneUseCase::call(CreateSceneRequest request)
{
    const std::string id = newPrefixedDocumentId("scene_");
    const std::string owner = m_signedInUserId ? m_signedInUserId().value_or("") : "";
    const Hlc created = m_clock.next();
    CrdtDocument document(
        id, CrdtMeta{created, created, std::nullopt, owner, request.sessionId, "scenes"}, "scene");

    SimpleOrSet tags;
    for (const auto &tag : request.tags)
        tags.add(tag, m_clock.next());

    const auto set = [&](const char *key, nlohmann::ordered_json value) {
        document.fields.set(key, LwwRegister{JsonValue(std::move(value)), m_clock.next()});
    };
    set("timestamp", formatIsoTimeUtc(request.startTime));
    set("durationMs",
        std::chrono::duration_cast<std::chrono::milliseconds>(request.duration).count());
    set("visibility", "public");
    if (request.name)
        set("title", *request.name);
    document.sets.set("tags", std::move(tags));
    const Hlc deleted = m_clock.next();
    document.flags.set("deleted", LwwFlag{false, deleted});
    document.meta = document.meta.touch(deleted);
    co_return co_await m_documents.upsertDocument(std::move(document));
}

} // namespace zavro

/*
 * Reads the entity's document once and lets the materializer derive the enabled templates from it.
 * A failed read and a missing document both end in an empty list, so only the log tells them
 * apart.
 */
#include "domain/features/sessions/use_cases/get_entity_enabled_templates_use_case.h"

#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"

namespace zavro {

GetEntityEnabledTemplatesUseCase::GetEntityEnabledTemplatesUseCase(
    DocumentRepository &documents, const CrdtMaterializer &materializer)
    : m_documents(documents), m_materializer(materializer)
{}

QCoro::Task<std::vector<SportTemplateOption>>
GetEntityEnabledTemplatesUseCase::call(std::string entityId)
{
    auto stored = co_await m_documents.getDocument(entityId);
    if (!stored) {
        m_log.warning("reading entity " + entityId + " failed", stored.failure());
        co_return std::vector<SportTemplateOption>{};
    }
    // The read itself succeeded here; an empty optional just means that nothing is stored, which
    // is not logged.
    if (!stored.value())
        co_return std::vector<SportTemplateOption>{};
    co_return m_materializer.entityEnabledSportModesOf(*stored.value());
}

} // namespace zavro

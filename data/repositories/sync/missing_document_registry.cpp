#include "data/repositories/sync/missing_document_registry.h"

#include <algorithm>

namespace zavro {

void MissingDocumentRegistry::reportMissingDocument(const std::string &documentId)
{
    if (documentId.empty())
        return;
    // A held id keeps its place; at most `capacity` ids are held, so the list stays short enough
    // for a linear search.
    if (std::find(m_ids.begin(), m_ids.end(), documentId) != m_ids.end())
        return;
    if (m_ids.size() >= capacity)
        return;
    m_ids.push_back(documentId);
}

void MissingDocumentRegistry::forget(const std::vector<std::string> &documentIds)
{
    std::erase_if(m_ids, [&](const std::string &id) {
        return std::find(documentIds.begin(), documentIds.end(), id) != documentIds.end();
    });
}

} // namespace zavro

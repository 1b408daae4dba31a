#pragma once

#include "domain/features/sync/missing_document_reporter.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zavro {

/// The documents referenced here but absent, in the order they were first reported, which the
/// cloud clients ask for with their hello. Main thread only; one per process.
class MissingDocumentRegistry : public MissingDocumentReporter
{
public:
    /// More ids are not sent in one hello; a new id past it waits for a later report.
    static constexpr std::size_t capacity = 200;

    void reportMissingDocument(const std::string &documentId) override;
    /// Drops the ids (documents that have just arrived).
    void forget(const std::vector<std::string> &documentIds);
    void clear() { m_ids.clear(); }
    /// A copy of the ids in the order they were reported.
    std::vector<std::string> snapshot() const { return m_ids; }

private:
    std::vector<std::string> m_ids;
};

} // namespace zavro

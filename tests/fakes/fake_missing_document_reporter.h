#pragma once

#include "domain/features/sync/missing_document_reporter.h"

#include <string>
#include <vector>

namespace zavro {

/// Keeps every reported id, repeats included.
class FakeMissingDocumentReporter : public MissingDocumentReporter
{
public:
    void reportMissingDocument(const std::string &documentId) override
    {
        reported.push_back(documentId);
    }
    std::vector<std::string> reported;
};

} // namespace zavro

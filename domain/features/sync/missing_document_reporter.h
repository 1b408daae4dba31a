#pragma once

#include <string>

namespace zavro {

/// Asks peers for documents this device lacks, at the next exchange. Main thread only.
class MissingDocumentReporter
{
public:
    virtual ~MissingDocumentReporter() = default;
    /// The id joins the ids to request; an empty id is ignored, and once 200 ids wait a new one is
    /// dropped. Never fails.
    virtual void reportMissingDocument(const std::string &documentId) = 0;
};

/// Stands in when no sync engine is registered.
class NoopMissingDocumentReporter final : public MissingDocumentReporter
{
public:
    void reportMissingDocument(const std::string &) override {}
};

} // namespace zavro

#pragma once

#include "domain/crdt/document_repository.h"

#include "core/stream/stream.h"

#include <gtest/gtest.h>

namespace zavro::test {

/// Hands out one stream of session lists (deleted ones included) that the test drives; every
/// other read or write is refused, so a listener that reaches for more fails its test.
class FakeSessionListStore : public DocumentRepository
{
public:
    QCoro::Task<Result<void>> upsertDocument(CrdtDocument) override
    {
        co_return Failure::unsupportedOperation();
    }
    QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(std::string) override
    {
        co_return Failure::unsupportedOperation();
    }
    Stream<std::optional<CrdtDocument>> watchDocument(std::string) override { return {}; }
    Stream<std::vector<CrdtDocument>> watchDocumentsByType(std::string type,
                                                           std::optional<std::string> entityId,
                                                           bool includeDeleted) override
    {
        EXPECT_EQ(type, "session");
        EXPECT_EQ(entityId, std::nullopt);
        EXPECT_TRUE(includeDeleted);
        ++watchers;
        return lists.stream();
    }
    Stream<std::vector<CrdtDocument>> watchDocumentsByParent(std::string,
                                                             std::optional<std::string>) override
    {
        return {};
    }

    StreamController<std::vector<CrdtDocument>> lists;
    int watchers = 0;
};

} // namespace zavro::test

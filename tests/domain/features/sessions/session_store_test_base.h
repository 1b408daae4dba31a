#pragma once

#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"

#include "crdt/clock/hlc_clock.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace zavro::test {

/// Stamps of another device, older than anything this node's clock issues.
inline Hlc early(std::int64_t n)
{
    return Hlc{1'000 + n, 0, "node-b"};
}

/// The document store on a fresh database file, with this node's clock, recording each committed
/// local write as the sorted list of its changes ("field_set title", "flag_set deleted", "set_add
/// tags t1"), so that tests see exactly what a use case wrote. (The order of the changes is the
/// store's; the order of the stamps is checked on the stored document.)
class SessionStoreTest : public testing::Test
{
protected:
    SessionStoreTest()
    {
        m_documents.setLocalChangeHandlers(
            [this](const CommittedLocalWrite &,
                   std::vector<ChangeEntry> changes) -> QCoro::Task<Result<void>> {
                std::vector<std::string> described;
                for (const auto &change : changes)
                    described.push_back(describe(change.operation));
                std::sort(described.begin(), described.end());
                m_writes.push_back(std::move(described));
                co_return Result<void>{};
            },
            {});
    }

    static std::string describe(const CrdtOperation &operation)
    {
        const auto json = operation.toJson();
        std::string text = json.at("type").get<std::string>();
        for (const char *key : {"field", "flag", "set", "map"}) {
            if (json.contains(key))
                text += " " + json.at(key).get<std::string>();
        }
        if (json.contains("element") && json.at("element").is_string())
            text += " " + json.at("element").get<std::string>();
        return text;
    }

    static std::vector<std::string> sorted(std::vector<std::string> changes)
    {
        std::sort(changes.begin(), changes.end());
        return changes;
    }

    CrdtDocument stored(const std::string &id)
    {
        auto document = runTask(m_documents.getDocument(id));
        EXPECT_TRUE(document.ok());
        EXPECT_TRUE(document.ok() && document.value().has_value()) << id << " is missing";
        return document.ok() && document.value() ? *document.value() : CrdtDocument{};
    }
    nlohmann::ordered_json fieldValue(const CrdtDocument &document, const std::string &key)
    {
        const auto *reg = document.fields.find(key);
        return reg ? reg->value.get() : nlohmann::ordered_json("<absent>");
    }
    void put(const CrdtDocument &document)
    {
        ASSERT_TRUE(runTask(m_documents.upsertDocument(document)).ok());
        m_writes.clear();
    }

    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    CrdtDocumentRepositoryImpl m_documents{m_dao};
    HlcClock m_clock = HlcClock::create("node-a").value();
    std::vector<std::vector<std::string>> m_writes;
};

} // namespace zavro::test

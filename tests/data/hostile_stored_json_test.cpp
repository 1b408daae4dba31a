// Every reader of JSON that comes from a server or out of the database, given hostile text: each
// must answer a Decoding failure that names the breached limit, without crashing.
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/crdt/snapshot_baseline_decoder.h"
#include "data/services/zavro_db/account_local_state_store.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"
#include "data/services/zavro_db/db_value_codec.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

using namespace zavro;

namespace {

using Reader = std::function<Result<void>(const std::string &)>;

template <typename T> Result<void> outcome(const Result<T> &result)
{
    if (!result)
        return result.failure();
    return {};
}

struct NamedReader
{
    const char *name;
    Reader read;
};

std::vector<NamedReader> readers()
{
    return {
        {"change-log row",
         [](const std::string &text) {
             DbChangeLogEntry row;
             row.hlc = "1699999999500:000001:dev_a";
             row.documentId = "sc_1";
             row.documentType = "scene";
             row.operation = text;
             return outcome(CrdtDocumentRepositoryImpl::rowToChangeEntry(row, nullptr));
         }},
        {"snapshot baseline entry",
         [](const std::string &text) {
             return outcome(SnapshotBaselineDecoder::decode({{text, "sc_1", "scene"}}));
         }},
        {"stored document state",
         [](const std::string &text) {
             DbDocument row;
             row.id = "sc_1";
             row.type = "scene";
             row.crdtState = text;
             return outcome(CrdtDao::decodeDocument(row));
         }},
        {"JSON column", [](const std::string &text) { return outcome(readSqlJson(text, "c")); }},
        {"version vector",
         [](const std::string &text) { return outcome(decodeVersionVector(text)); }},
        {"parked-account marker",
         [](const std::string &text) { return outcome(decodeParkedAccount(text)); }},
    };
}

// An object as the readers expect one, holding `value` under "value".
std::string objectHolding(const std::string &value)
{
    return R"({"id":"sc_1","type":"field_set","field":"title","hlc":"1699999999500:000001:dev_a",)"
           R"("value":)" +
           value + "}";
}

} // namespace

TEST(HostileStoredJson, EveryReaderRefusesEachHostileInputByNamingTheLimit)
{
    struct Case
    {
        const char *name;
        std::string text;
        const char *limit;
    };
    const std::size_t million = 1'000'000;
    const Case cases[] = {
        {"a million nested arrays", std::string(million, '[') + std::string(million, ']'),
         "depth limit"},
        {"a million nested arrays as a member",
         objectHolding(std::string(million, '[') + std::string(million, ']')), "depth limit"},
        {"an integer past 64 bits as a member", objectHolding("123456789012345678901234567890"),
         "64 bits"},
        {"a 2 MB text as a member", objectHolding('"' + std::string(2u << 20, 'x') + '"'),
         "string-length limit"},
        {"a 70 MB text", '"' + std::string(70u << 20, 'x') + '"', "size limit"},
    };
    for (const auto &reader : readers()) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(reader.name) + ": " + c.name);
            const auto result = reader.read(c.text);
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.failure().kind(), FailureKind::Decoding);
            EXPECT_NE(result.failure().message().value_or("").find(c.limit), std::string::npos)
                << result.failure().toString();
        }
    }
}

TEST(HostileStoredJson, InvalidUtf8FromTheDatabaseIsWrittenOutReplacedInsteadOfThrowing)
{
    // A text column is not checked on the way in; the JSON it ends up in must still be written.
    const auto value = nlohmann::ordered_json{{"name", std::string("Zo\xeb")}};
    const auto written = toSqlValue(value);
    ASSERT_TRUE(std::holds_alternative<std::string>(written));
    EXPECT_EQ(std::get<std::string>(written), "{\"name\":\"Zo\xef\xbf\xbd\"}");
    const auto reread = readSqlJson(written, "c");
    ASSERT_TRUE(reread.ok()) << reread.failure().toString();
    // Invalid UTF-8 in the stored JSON text itself is refused on the way in.
    EXPECT_FALSE(readSqlJson(std::string("{\"name\":\"Zo\xeb\"}"), "c").ok());
}

// Every reader of JSON that comes from a server or out of the database, given hostile text: each
// must answer a Decoding failure that names the breached limit, without crashing. And rows that
// an older release stored past those limits, in a real store on disk: each is read past, and
// keeps the rest of the store from no reader and no peer.
#include "core/log/log_hub.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/crdt/snapshot_baseline_decoder.h"
#include "data/services/zavro_db/account_local_state_store.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/crdt_document_rebuild.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "tests/data/hostile_stored_rows.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

using namespace zavro;
using zavro::test::runTask;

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

namespace {

Hlc storedAt(std::int64_t millis, std::string node = "n1")
{
    return Hlc{millis, 0, std::move(node)};
}

CrdtDocument hostileSession(const std::string &id)
{
    return CrdtDocument(
        id, CrdtMeta{storedAt(1), storedAt(1), "e1", "u1", std::nullopt, std::nullopt}, "session");
}

CrdtDocument storedWith(CrdtDocument d, const std::string &field, nlohmann::ordered_json value,
                        Hlc hlc)
{
    d.fields.set(field, LwwRegister{JsonValue(std::move(value)), std::move(hlc)});
    return d;
}

std::string storedText(const std::optional<CrdtDocument> &d, const std::string &field)
{
    const auto *reg = d ? d->fields.find(field) : nullptr;
    return reg && reg->value.get().is_string() ? reg->value.get().get<std::string>() : "<none>";
}

/// A store on disk as an older release left it: sessions s1 and s2 written and logged as today,
/// then rows that release acknowledged past today's limits: s2's state and a change row holding
/// a 2 MiB title, and changes of both holding a value nested 300 deep.
class HostileStoredRows : public testing::Test
{
protected:
    void SetUp() override
    {
        m_repo.setLocalChangeHandlers({}, [] {
            return LocalPersist(
                [](LocalWriteTransaction &transaction, const std::vector<ChangeEntry> &changes) {
                    return transaction.appendLocalChanges(changes, "o1");
                });
        });
        write(storedWith(hostileSession("s1"), "title", "A", storedAt(2)));
        write(storedWith(storedWith(hostileSession("s2"), "title", "B", storedAt(2)), "note",
                         "kept", storedAt(3)));
        m_readable = loggedKeys("quarantined_at IS NULL");
        using namespace zavro::test;
        storeRawChange(m_db, storedAt(10), "s2",
                       fieldSetText("title", oversizedTitle(), storedAt(10)), "o1");
        storeRawChange(m_db, storedAt(11), "s2", fieldSetText("v", overdeepValue(), storedAt(11)),
                       "o1");
        storeRawChange(m_db, storedAt(12), "s1", fieldSetText("v", overdeepValue(), storedAt(12)),
                       "o1");
        poisonS2();
    }
    void write(const CrdtDocument &d)
    {
        const auto written = runTask(m_repo.upsertDocument(d));
        ASSERT_TRUE(written.ok()) << written.failure().toString();
    }
    /// s2's state as that release merged it, holding the 2 MiB title.
    void poisonS2()
    {
        zavro::test::storeRawState(
            m_db, storedWith(storedWith(hostileSession("s2"), "title",
                                        zavro::test::oversizedTitle(), storedAt(10)),
                             "note", "kept", storedAt(3)));
    }
    /// The keys ("hlc document") of the log rows `where` selects, in log order.
    std::vector<std::string> loggedKeys(const std::string &where)
    {
        const auto rows =
            runTask(m_db.customSelect("SELECT hlc || ' ' || document_id FROM change_log WHERE " +
                                      where + " ORDER BY id"))
                .value();
        std::vector<std::string> keys;
        for (const auto &row : rows)
            keys.push_back(std::get<std::string>(row.values()[0]));
        return keys;
    }
    static std::vector<std::string> keysOf(const std::vector<ChangeEntry> &changes)
    {
        std::vector<std::string> keys;
        for (const auto &change : changes)
            keys.push_back(change.hlc.toString() + " " + change.documentId);
        return keys;
    }
    std::optional<CrdtDocument> read(const std::string &id)
    {
        const auto stored = runTask(m_repo.getDocument(id));
        EXPECT_TRUE(stored.ok()) << stored.failure().toString();
        return stored.ok() ? stored.value() : std::nullopt;
    }

    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    CrdtDocumentRepositoryImpl m_repo{m_dao};
    /// The rows written as today, before those of the older release.
    std::vector<std::string> m_readable;
};

} // namespace

TEST_F(HostileStoredRows, AChangeRowPastTodaysLimitsIsQuarantinedAndTheRestOfTheLogIsServed)
{
    std::vector<std::string> logged;
    auto watching = LogHub::instance().records().listen(
        [&logged](const LogRecord &record) { logged.push_back(record.message); });
    const std::vector<std::string> bad = {storedAt(10).toString() + " s2",
                                          storedAt(11).toString() + " s2",
                                          storedAt(12).toString() + " s1"};
    struct Case
    {
        const char *name;
        std::map<std::string, Hlc> vector;
        std::optional<std::string> orgId;
    };
    const Case cases[] = {
        {"the whole log", {}, std::nullopt},
        {"past a peer's vector, of one organisation", {{"n9", storedAt(1, "n9")}}, "o1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case meets the rows as that release left them.
        ASSERT_TRUE(runTask(m_db.customStatement("UPDATE change_log SET quarantined_at = NULL, "
                                                 "quarantine_reason = NULL"))
                        .ok());
        for (int call = 0; call < 2; ++call) {
            SCOPED_TRACE(call == 0 ? "first read" : "second read");
            const auto changes = runTask(m_repo.getChangesSince(c.vector, c.orgId));
            ASSERT_TRUE(changes.ok()) << changes.failure().toString();
            EXPECT_EQ(keysOf(changes.value()), m_readable);
            EXPECT_EQ(loggedKeys("quarantine_reason = 'unreadable_change'"), bad);
        }
    }
    // Marked, and kept as stored.
    const auto kept =
        runTask(m_db.customSelect("SELECT length(operation) FROM change_log WHERE hlc = ?",
                                  {storedAt(10).toString()}))
            .value();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_GT(std::get<std::int64_t>(kept[0].values()[0]), std::int64_t{2} << 20);
    // The log says which rows and how large, and quotes none of them.
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string &line) {
        return line.find("of document s2") != std::string::npos &&
               line.find("bytes) does not read") != std::string::npos;
    }));
    for (const auto &line : logged) {
        EXPECT_EQ(line.find("xxxxxxxx"), std::string::npos) << line.substr(0, 200);
        EXPECT_EQ(line.find("[[[["), std::string::npos) << line.substr(0, 200);
    }

    // A rebuild of a document reads past its marked rows as well.
    const auto rebuilt = runTask(rematerializeCrdtDocumentFromChangeLog(m_dao, m_db, "s1"));
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.failure().toString();
    EXPECT_TRUE(rebuilt.value());
    EXPECT_EQ(storedText(read("s1"), "title"), "A");

    // The document rewritten: the write works from s2 rebuilt from its readable log, and the log
    // goes on being served with the new change.
    write(storedWith(hostileSession("s2"), "title", "C", storedAt(20)));
    const auto s2 = read("s2");
    EXPECT_EQ(storedText(s2, "title"), "C");
    EXPECT_EQ(storedText(s2, "note"), "kept");
    const auto after = runTask(m_repo.getChangesSince({}, std::nullopt));
    ASSERT_TRUE(after.ok()) << after.failure().toString();
    auto expected = m_readable;
    expected.push_back(storedAt(20).toString() + " s2");
    EXPECT_EQ(keysOf(after.value()), expected);
}

// A peer's change to a document whose stored state does not read is applied to the document the
// local write would work from: rebuilt from the readable rows of its log. In a chunk's buffer and
// in the change-by-change replay without one.
TEST_F(HostileStoredRows, APeersChangeToAnUnreadableStateIsAppliedToItsRebuiltDocument)
{
    int round = 0;
    for (const bool buffered : {true, false}) {
        SCOPED_TRACE(buffered ? "in a chunk's buffer" : "without a buffer");
        poisonS2();
        ASSERT_FALSE(runTask(m_repo.getDocument("s2")).ok()) << "a plain read still refuses it";
        const std::string title = "remote " + std::to_string(++round);
        const Hlc at = storedAt(30 + round, "peer");
        const ChangeEntry change{
            .hlc = at,
            .createdAt = storedAt(1),
            .ownerId = "u1",
            .documentId = "s2",
            .documentType = "session",
            .operation = FieldSetOperation{"title", JsonValue(nlohmann::ordered_json(title)), at},
            .entityId = "e1"};
        std::vector<std::string> seen;
        IngressBody body = [&](IngressContext &ctx) -> QCoro::Task<Result<void>> {
            auto applied = co_await m_repo.applyChangeToStored(
                ctx, change, "o1", [&seen](const DocumentIdentityView &stored) -> Result<void> {
                    seen.push_back(stored.type + "/" + stored.meta.entityId.value_or("-"));
                    return Result<void>{};
                });
            if (!applied)
                co_return applied.failure();
            EXPECT_TRUE(applied.value()) << "the document is there to apply the change to";
            co_return Result<void>{};
        };
        const auto ran = buffered ? runTask(m_repo.runIngressChunk(body, {"s2"}))
                                  : runTask(m_repo.runInTransaction(nullptr, body));
        ASSERT_TRUE(ran.ok()) << ran.failure().toString();
        EXPECT_EQ(seen, std::vector<std::string>{"session/e1"});
        const auto s2 = read("s2");
        EXPECT_EQ(storedText(s2, "title"), title);
        EXPECT_EQ(storedText(s2, "note"), "kept");
        EXPECT_EQ(loggedKeys("quarantined_at IS NULL").back(), at.toString() + " s2");
    }
}

/*
 * Tests the document store on a real SQLite file. Local writes go through upsertDocument or
 * editDocument, which merge with the stored state, let the persist hook log the changes inside the
 * same transaction, and call the dispatch hook after the commit. Remote changes come in through
 * runIngressChunk, which buffers documents and writes them out later, with groups inside a chunk
 * that can be rolled back alone. Live queries then hear of committed writes, and equal queries
 * share one run. Most tests compare row counts, stamps and counters before and after a step, so
 * the order of their steps matters.
 */
#include "data/repositories/crdt/crdt_document_repository_impl.h"

#include "data/services/zavro_db/schema/app_schema_migration.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <set>

using namespace zavro;
using zavro::test::runTask;
using zavro::test::runUntil;
using namespace std::chrono_literals;

namespace {

// Builds a stamp from milliseconds and node with the middle part fixed at 0. By convention here
// "n1" stamps local writes and "peer" stamps changes arriving from elsewhere.
Hlc h(std::int64_t millis, std::string node = "n1")
{
    return Hlc{millis, 0, std::move(node)};
}

// A session document of entity e1 and owner u1 without a parent and without any field, so a test
// knows exactly which elements it adds.
CrdtDocument doc(const std::string &id)
{
    return CrdtDocument(id, CrdtMeta{h(1), h(1), "e1", "u1", std::nullopt, std::nullopt},
                        "session");
}

// Takes the document by value and returns the changed copy. Calls can therefore be nested, and a
// document passed as an lvalue stays as it was.
CrdtDocument withField(CrdtDocument d, const std::string &name, const std::string &value, Hlc hlc)
{
    d.fields.set(name, LwwRegister{JsonValue(nlohmann::ordered_json(value)), std::move(hlc)});
    return d;
}

// The entry and its operation carry the same stamp. The entity, owner and type match doc(), so the
// change agrees with a document made there.
ChangeEntry fieldChange(const std::string &docId, const std::string &field,
                        const std::string &value, Hlc hlc)
{
    return ChangeEntry{.hlc = hlc,
                       .createdAt = h(1),
                       .ownerId = "u1",
                       .documentId = docId,
                       .documentType = "session",
                       .operation =
                           FieldSetOperation{field, JsonValue(nlohmann::ordered_json(value)), hlc},
                       .entityId = "e1"};
}

CrdtDocument withValue(CrdtDocument d, const std::string &name, nlohmann::ordered_json value,
                       Hlc hlc)
{
    d.fields.set(name, LwwRegister{JsonValue(std::move(value)), std::move(hlc)});
    return d;
}

/// Arrays nested `depth` deep, built without recursion and without copies.
nlohmann::ordered_json nestedArrays(std::size_t depth)
{
    // The start value already has depth 1 and the loop wraps it depth - 1 times: nestedArrays(3)
    // gives [[[]]].
    nlohmann::ordered_json value = nlohmann::ordered_json::array();
    for (std::size_t i = 1; i < depth; ++i) {
        nlohmann::ordered_json outer = nlohmann::ordered_json::array();
        outer.push_back(std::move(value));
        value = std::move(outer);
    }
    return value;
}

// The members build on each other in declaration order: directory, database, DAO, repository.
// Destruction runs backwards, so the file is closed before its directory goes.
class CrdtDocumentRepositoryTest : public testing::Test
{
protected:
    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    CrdtDocumentRepositoryImpl m_repo{m_dao};

    // Without these hooks a local write stores its document but logs no change, and several tests
    // rely on that to keep change_log free of their setup writes.
    void installLoggingHooks()
    {
        // The first handler is the dispatch after the commit. It records how many changes it was
        // given and reports success.
        m_repo.setLocalChangeHandlers(
            [this](const CommittedLocalWrite &,
                   std::vector<ChangeEntry> changes) -> QCoro::Task<Result<void>> {
                m_dispatched.push_back(changes.size());
                co_return Result<void>{};
            },
            [] {
                // The second handler is a factory: it returns the step that writes the changes to
                // the log inside the open transaction, under organisation o1.
                return LocalPersist([](LocalWriteTransaction &transaction,
                                       const std::vector<ChangeEntry> &changes) {
                    return transaction.appendLocalChanges(changes, "o1");
                });
            });
    }
    std::string field(const std::string &id, const std::string &name)
    {
        const auto d = runTask(m_repo.getDocument(id)).value();
        const auto *reg = d ? d->fields.find(name) : nullptr;
        return reg ? reg->value.get().get<std::string>() : "<none>";
    }
    std::int64_t count(const std::string &table)
    {
        // SQL cannot bind a table name as a parameter, so it is joined into the text.
        const auto rows = runTask(m_db.customSelect("SELECT count(*) FROM " + table)).value();
        return std::get<std::int64_t>(rows.front().values()[0]);
    }

    // One entry per dispatch, holding its number of changes. A write that changes nothing adds no
    // entry, so the length also counts the dispatches.
    std::vector<std::size_t> m_dispatched;
};

TEST_F(CrdtDocumentRepositoryTest, NewDocumentLogsEveryElementAndAnUnchangedOneNothing)
{
    installLoggingHooks();
    auto d = withField(withField(doc("s1"), "title", "A", h(2)), "sessionType", "game", h(3));
    SimpleOrSet tags;
    tags.add("x", h(4));
    tags.remove("x", h(5));
    d.sets.set("tags", tags);
    ASSERT_TRUE(runTask(m_repo.upsertDocument(d)).ok());
    // Two registers plus the add and the remove of tag "x" make four changes; the removed tag is
    // logged with both of its steps.
    EXPECT_EQ(count("change_log"), 4);
    // Writing the same document again finds no newer stamp, so nothing is logged and the dispatch
    // hook is not called.
    ASSERT_TRUE(runTask(m_repo.upsertDocument(d)).ok());
    EXPECT_EQ(m_dispatched, (std::vector<std::size_t>{4}));
    EXPECT_EQ(count("change_log"), 4);
    ASSERT_TRUE(runTask(m_repo.upsertDocument(withField(d, "title", "B", h(9)))).ok());
    // The document still carries all its old elements, but the title is the one with a new stamp,
    // so a single change goes out.
    EXPECT_EQ(m_dispatched, (std::vector<std::size_t>{4, 1}));
    EXPECT_EQ(field("s1", "title"), "B");
    const auto seed = runTask(m_dao.loadLocalClockSeed("n1")).value();
    // The clock seed of node n1 follows the newest stamp it wrote. A clock started from it
    // continues after h(9) and does not reuse older stamps.
    EXPECT_EQ(seed, h(9));
}

// Accepting a value that the reader later refuses would make the document unreadable. The limits
// are therefore checked before the write, and each refusal must leave the document table and the
// log as they were.
TEST_F(CrdtDocumentRepositoryTest, ALocalWriteTheReaderWouldRefuseIsRefusedAndStoresNothing)
{
    installLoggingHooks();
    struct Case
    {
        const char *name;
        // A function rather than a finished value, so each large value is built when its case runs
        // instead of all of them together.
        std::function<nlohmann::ordered_json()> value;
        // Empty when the write must be stored (and read back).
        const char *limit;
    };
    // A register's value sits three levels into the stored state, whose reader takes 256.
    const Case cases[] = {
        {"a value nested 100,000 deep", [] { return nestedArrays(100'000); }, "depth limit"},
        {"a value one level past the state's depth", [] { return nestedArrays(254); },
         "depth limit"},
        {"a value at the state's depth", [] { return nestedArrays(253); }, nullptr},
        {"a 2 MiB text", [] { return nlohmann::ordered_json(std::string(2u << 20, 'x')); },
         "string-length limit"},
        {"a 1 MiB text", [] { return nlohmann::ordered_json(std::string(1u << 20, 'x')); },
         nullptr},
        {"a 17 MiB value, past what one change may carry",
         [] {
             // Thirty-four texts of 524,288 characters add up to 17 MiB. Each is well below the
             // text limit, so it is the total size that trips.
             auto list = nlohmann::ordered_json::array();
             for (int i = 0; i < 34; ++i)
                 list.push_back(std::string(1u << 19, 'x'));
             return list;
         },
         "size limit"},
        {"an object of 100,001 keys",
         [] {
             auto wide = nlohmann::ordered_json::object();
             // The object type of ordered_json is a vector of pairs. Its own insertion searches
             // the existing keys for a duplicate, which grows quadratic with 100,001 keys.
             // emplace_back of the vector skips that search, and is correct here because the keys
             // k0 to k100000 are distinct.
             auto &members = wide.get_ref<nlohmann::ordered_json::object_t &>();
             for (int i = 0; i < 100'001; ++i)
                 members.emplace_back("k" + std::to_string(i), i);
             return wide;
         },
         "key-count limit"},
    };
    // A healthy neighbour that must stay readable after each refused write.
    ASSERT_TRUE(runTask(m_repo.upsertDocument(withField(doc("s1"), "title", "A", h(2)))).ok());
    std::int64_t at = 10;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t changes = count("change_log");
        // The cases share the id "bad", so the stamp rises each time: an accepted value must be
        // newer than the one an earlier case stored. The longer timeout leaves room for the large
        // values.
        const auto written =
            runTask(m_repo.upsertDocument(withValue(doc("bad"), "v", c.value(), h(++at))), 60s);
        if (!c.limit) {
            ASSERT_TRUE(written.ok()) << written.failure().toString();
            const auto read = runTask(m_repo.getDocument("bad"));
            ASSERT_TRUE(read.ok()) << read.failure().toString();
            EXPECT_TRUE(read.value() && read.value()->fields.find("v"));
            // The accepted value must also have passed into the log, which is held to limits of
            // its own.
            EXPECT_GT(count("change_log"), changes);
            continue;
        }
        ASSERT_FALSE(written.ok());
        const std::string message = written.failure().message().value_or("");
        // The message has to name both the document and the limit, so that a caller can tell what
        // was refused and why.
        EXPECT_NE(message.find("Document bad cannot be stored"), std::string::npos) << message;
        EXPECT_NE(message.find(c.limit), std::string::npos) << message;
        EXPECT_EQ(count("change_log"), changes);
        // What is stored still reads, alone and in the list.
        const auto all = runTask(m_repo.getAllDocuments());
        ASSERT_TRUE(all.ok()) << all.failure().toString();
        EXPECT_EQ(field("s1", "title"), "A");
        // An empty map of known stamps asks for the whole log, so this fails if an oversized
        // change got into it.
        const auto changesSince = runTask(m_repo.getChangesSince({}, std::nullopt));
        EXPECT_TRUE(changesSince.ok()) << changesSince.failure().toString();
    }
}

TEST_F(CrdtDocumentRepositoryTest, AStoredStateNoReaderTakesIsLeftOutOfListsAndAWriteReplacesIt)
{
    // Written before the store kept to its reader's limits: a state holding a 2 MiB text.
    ASSERT_TRUE(runTask(m_repo.upsertDocument(withField(doc("s1"), "title", "A", h(2)))).ok());
    ASSERT_TRUE(runTask(m_repo.upsertDocument(withField(doc("s2"), "title", "B", h(2)))).ok());
    const auto poisoned = withField(doc("s2"), "title", std::string(2u << 20, 'x'), h(3));
    // The UPDATE goes around the repository and its limit check, which is the way to get such a
    // state into the row.
    ASSERT_TRUE(runTask(m_db.customStatement("UPDATE documents SET crdt_state = ? WHERE id = 's2'",
                                             {SqlValue{poisoned.toJsonText(true)}}))
                    .ok());

    // Asked for by id, the document fails with its reason, so a caller does not mistake it for an
    // absent one. The list below succeeds without it.
    const auto one = runTask(m_repo.getDocument("s2"));
    ASSERT_FALSE(one.ok());
    EXPECT_NE(one.failure().message().value_or("").find("string-length limit"), std::string::npos);
    const auto all = runTask(m_repo.getAllDocuments());
    ASSERT_TRUE(all.ok()) << all.failure().toString();
    ASSERT_EQ(all.value().size(), 1u);
    EXPECT_EQ(all.value().front().id, "s1");

    // The stored state cannot be read and so cannot be merged. The write takes its place instead
    // of failing, and the document appears in lists again.
    ASSERT_TRUE(runTask(m_repo.upsertDocument(withField(doc("s2"), "title", "C", h(4)))).ok());
    EXPECT_EQ(field("s2", "title"), "C");
    EXPECT_EQ(runTask(m_repo.getAllDocuments()).value().size(), 2u);
}

TEST_F(CrdtDocumentRepositoryTest, IngressChangesThatWouldGrowADocumentPastTheReadersSizeAreRefused)
{
    // Seventy changes of a mebibyte each, every one of them valid on the wire, would grow one
    // document past the 64 MiB its reader takes.
    ASSERT_TRUE(runTask(m_repo.upsertDocument(withField(doc("s1"), "title", "A", h(2)))).ok());
    // Kept 64 bytes short of a mebibyte. Seventy of these are 73,395,840 bytes, above the
    // 67,108,864 of 64 MiB, even before names and stamps are added.
    const std::string mebibyte((1u << 20) - 64, 'x');
    auto ran = runTask(m_repo.runIngressChunk(
                           [&](IngressContext &ctx) -> QCoro::Task<Result<void>> {
                               for (int i = 0; i < 70; ++i) {
                                   // Distinct field names let the values pile up. With one name
                                   // the newest would replace the others and the document would
                                   // stay small.
                                   auto change = fieldChange("big", "f" + std::to_string(i),
                                                             mebibyte, h(10 + i, "peer"));
                                   auto applied =
                                       co_await m_repo.applyChangeAndAppend(ctx, change, "o1");
                                   if (!applied)
                                       co_return applied;
                               }
                               co_return Result<void>{};
                           },
                           {"big"}),
                       120s);
    // The test looks at the result of the whole chunk, so it does not depend on whether the
    // refusal comes while applying a change or while writing the buffer out.
    ASSERT_FALSE(ran.ok());
    EXPECT_NE(ran.failure().message().value_or("").find("size limit"), std::string::npos)
        << ran.failure().toString();
    // The refusal undoes the entire chunk, including the changes that still fitted. The setup
    // write of s1 logged nothing, as no hooks are installed.
    EXPECT_EQ(count("change_log"), 0);
    const auto all = runTask(m_repo.getAllDocuments());
    ASSERT_TRUE(all.ok()) << all.failure().toString();
    EXPECT_EQ(all.value().size(), 1u);
    EXPECT_TRUE(runTask(m_repo.getChangesSince({}, std::nullopt)).ok());
}

TEST_F(CrdtDocumentRepositoryTest, ThePersistHookSeesEachWriteOnceWithAllItsChanges)
{
    std::vector<std::vector<std::string>> calls;
    // No dispatch handler is given, so the persist hook works alone. It notes the keys of each
    // batch and then really appends it, which the clock and organisation checks below depend on.
    m_repo.setLocalChangeHandlers({}, [&calls] {
        return LocalPersist(
            [&calls](LocalWriteTransaction &transaction, const std::vector<ChangeEntry> &changes) {
                std::vector<std::string> keys;
                for (const auto &change : changes)
                    keys.push_back(changeKeyOf(change));
                calls.push_back(std::move(keys));
                return transaction.appendLocalChanges(changes, "o1");
            });
    });
    auto d = withField(withField(doc("s1"), "title", "A", h(2)), "sessionType", "game", h(3));
    d.flags.set("deleted", LwwFlag{false, h(4)});
    ASSERT_TRUE(runTask(m_repo.upsertDocument(d)).ok());
    ASSERT_EQ(calls.size(), 1u);
    // Two registers and the "deleted" flag arrive in one call; a call per change would make three
    // batches of one.
    EXPECT_EQ(calls.front().size(), 3u);
    EXPECT_EQ(count("change_log"), 3);
    // The batch advances the clock once, to the newest stamp, and gives the document its
    // organisation.
    EXPECT_EQ(runTask(m_dao.loadLocalClockSeed("n1")).value(), h(4));
    EXPECT_EQ(runTask(m_repo.getOrgIdsForDocuments({"s1"})).value().at("s1"),
              std::optional<std::string>{"o1"});
    // An unchanged write calls no hook.
    ASSERT_TRUE(runTask(m_repo.upsertDocument(d)).ok());
    EXPECT_EQ(calls.size(), 1u);
}

// The edit callback has three outcomes: a document to merge and store, an empty optional for no
// write, or a failure that is handed back to the caller. It receives the stored state, so it need
// not read the document first.
TEST_F(CrdtDocumentRepositoryTest, AnEditWorksFromTheStoredDocumentAndCanWriteNothingOrFail)
{
    installLoggingHooks();
    ASSERT_TRUE(runTask(m_repo.upsertDocument(withField(doc("s1"), "title", "A", h(2)))).ok());
    std::optional<std::string> seenTitle;
    const auto rename =
        [&](const std::optional<CrdtDocument> &stored) -> Result<std::optional<CrdtDocument>> {
        seenTitle =
            stored ? std::optional{stored->fields.find("title")->value.get().get<std::string>()}
                   : std::nullopt;
        // Dereferences `stored` unchecked, which holds because s1 was written above.
        return std::optional{withField(*stored, "title", "B", h(3))};
    };
    ASSERT_TRUE(runTask(m_repo.editDocument("s1", rename)).ok());
    EXPECT_EQ(seenTitle, std::optional<std::string>{"A"});
    EXPECT_EQ(field("s1", "title"), "B");
    EXPECT_EQ(count("change_log"), 2);

    // An empty optional is a success without a write. No s2 comes into being, as the document
    // count of 1 shows.
    const auto nothing =
        [](const std::optional<CrdtDocument> &) -> Result<std::optional<CrdtDocument>> {
        return std::optional<CrdtDocument>{};
    };
    ASSERT_TRUE(runTask(m_repo.editDocument("s2", nothing)).ok());
    const auto refuse =
        [](const std::optional<CrdtDocument> &) -> Result<std::optional<CrdtDocument>> {
        return Failure::notFound("no such tag");
    };
    EXPECT_FALSE(runTask(m_repo.editDocument("s1", refuse)).ok());
    EXPECT_EQ(count("documents"), 1);
    EXPECT_EQ(count("change_log"), 2);
    // The two entries are the first write and the rename; neither the empty edit nor the refused
    // one dispatched anything.
    EXPECT_EQ(m_dispatched, (std::vector<std::size_t>{1, 1}));
}

TEST_F(CrdtDocumentRepositoryTest, AnIdThatIsNotUtf8IsRefusedBeforeAnythingIsWritten)
{
    installLoggingHooks();
    // Sent as JSON, "sc_\xff" would arrive as "sc_\uFFFD": another document than the stored one.
    auto parentBroken = doc("sc_2");
    // 0xC3 opens a two-byte sequence whose second byte is absent here, and 0xFF in the other case
    // does not occur in UTF-8 at all. The expected messages show such bytes escaped, so the
    // message text is itself valid.
    parentBroken.meta.parentDocumentId = std::string("s\xc3");
    struct Case
    {
        const char *name;
        CrdtDocument document;
        const char *message;
    };
    const Case cases[] = {
        {"its id", doc("sc_\xff"), "The document's id is not valid UTF-8: sc_\\xFF"},
        {"its parent", parentBroken,
         "The document's parent_document_id is not valid UTF-8: s\\xC3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto written = runTask(m_repo.upsertDocument(c.document));
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.failure().kind(), FailureKind::Validation);
        EXPECT_EQ(written.failure().message(), std::optional<std::string>(c.message));
    }
    // Shows whether the callback ran. The id must be refused before that, so an edit with effects
    // of its own does not start.
    bool edited = false;
    const auto edit =
        [&](const std::optional<CrdtDocument> &) -> Result<std::optional<CrdtDocument>> {
        edited = true;
        return std::optional{doc("sc_\xff")};
    };
    EXPECT_FALSE(runTask(m_repo.editDocument("sc_\xff", edit)).ok());
    EXPECT_FALSE(edited);
    EXPECT_EQ(count("documents"), 0);
    EXPECT_EQ(count("change_log"), 0);
    EXPECT_TRUE(m_dispatched.empty());

    // Other UTF-8 is an id like any.
    ASSERT_TRUE(
        runTask(m_repo.upsertDocument(withField(doc("sc_\xc3\xbc"), "title", "A", h(2)))).ok());
    EXPECT_EQ(field("sc_\xc3\xbc", "title"), "A");
}

// The tasks of an id must run one after another, whether they are local writes or chunks. If two
// of them merged against the same old state, the later commit would drop the field of the earlier
// one.
TEST_F(CrdtDocumentRepositoryTest, OverlappingWritesAndAnIngressChunkAreAllKept)
{
    ASSERT_TRUE(runTask(m_repo.upsertDocument(withField(doc("s1"), "title", "T", h(2)))).ok());
    // Three writers of one document start before any of them finishes; each must merge against
    // what the previous one committed.
    auto first = m_repo.upsertDocument(withField(doc("s1"), "a", "1", h(3)));
    auto chunk = m_repo.runIngressChunk(
        [this](IngressContext &ctx) -> QCoro::Task<Result<void>> {
            auto change = fieldChange("s1", "remote", "r", h(4, "peer"));
            co_return co_await m_repo.applyChangeAndAppend(ctx, change, "o1");
        },
        {"s1"});
    auto second = m_repo.upsertDocument(withField(doc("s1"), "b", "2", h(5)));
    ASSERT_TRUE(runTask(std::move(first)).ok());
    ASSERT_TRUE(runTask(std::move(chunk)).ok());
    ASSERT_TRUE(runTask(std::move(second)).ok());
    EXPECT_EQ(field("s1", "title"), "T");
    EXPECT_EQ(field("s1", "a"), "1");
    EXPECT_EQ(field("s1", "remote"), "r");
    EXPECT_EQ(field("s1", "b"), "2");
}

// Document and log rows belong to one transaction, so a failure in the hook must take both back. A
// thrown exception has to end the same way as a returned failure.
TEST_F(CrdtDocumentRepositoryTest, AFailingOrThrowingPersistHookRollsTheWholeWriteBack)
{
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throws" : "fails");
        m_repo.setLocalChangeHandlers({}, [throws] {
            return LocalPersist([throws](LocalWriteTransaction &transaction,
                                         const std::vector<ChangeEntry> &changes) -> Result<void> {
                // The append comes before the failure, so there are log rows to roll back; failing
                // at once would show less.
                auto appended = transaction.appendLocalChanges(changes, "o1");
                if (!appended)
                    return appended;
                if (throws)
                    throw std::runtime_error("persist broke");
                return Failure::unknown("Cannot resolve tenant org for session s1");
            });
        });
        EXPECT_FALSE(runTask(m_repo.upsertDocument(withField(doc("s1"), "title", "A", h(2)))).ok());
        // Both rounds use the same id and stamp, which works because the first round left nothing
        // behind.
        EXPECT_EQ(count("documents"), 0);
        EXPECT_EQ(count("change_log"), 0);
    }
    // Nothing of the failed writes stays open: the next write commits.
    installLoggingHooks();
    ASSERT_TRUE(runTask(m_repo.upsertDocument(withField(doc("s1"), "title", "A", h(2)))).ok());
    EXPECT_EQ(count("documents"), 1);
    EXPECT_EQ(count("change_log"), 1);
}

TEST_F(CrdtDocumentRepositoryTest, ALocalSaveWaitsForTheDatabaseOnceAndItsQueriesHearOfIt)
{
    installLoggingHooks();
    std::vector<std::size_t> seen;
    auto listening =
        m_repo.watchDocumentsByType("session", std::nullopt, false)
            .listen([&](const std::vector<CrdtDocument> &d) { seen.push_back(d.size()); });
    ASSERT_TRUE(runUntil([&] { return !seen.empty(); }));
    // A new document, an edit of a stored one, and a write that changes nothing.
    const auto rename =
        [](const std::optional<CrdtDocument> &stored) -> Result<std::optional<CrdtDocument>> {
        // On its second run it sets the same title with the same stamp h(3) again, which makes
        // step 2 a write that changes nothing.
        return std::optional{withField(*stored, "title", "B", h(3))};
    };
    // Step 0 creates the document, step 1 changes A to B, and step 2 repeats the edit.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        const auto before = m_db.roundTrips();
        const auto written =
            step == 0 ? runTask(m_repo.upsertDocument(withField(doc("s1"), "title", "A", h(2))))
                      : runTask(m_repo.editDocument("s1", rename));
        ASSERT_TRUE(written.ok());
        // Reading the stored state, merging, logging and advancing the clock all fit into one
        // round trip. A separate read before the write would make it 2.
        EXPECT_EQ(m_db.roundTrips() - before, 1);
    }
    // Waits for at least two emissions ending in one document rather than an exact number, so the
    // test does not fix how many re-runs three quick writes cause.
    ASSERT_TRUE(runUntil([&] { return seen.size() >= 2 && seen.back() == 1; }));
    EXPECT_EQ(field("s1", "title"), "B");
    EXPECT_EQ(count("change_log"), 2);
    EXPECT_EQ(runTask(m_dao.loadLocalClockSeed("n1")).value(), h(3));
}

// By the time the dispatch runs, the data is committed. Reporting its failure would tell the
// caller that the save was lost, so the write succeeds and the logged change remains.
TEST_F(CrdtDocumentRepositoryTest, AFailingDispatchAfterTheCommitStillSucceeds)
{
    m_repo.setLocalChangeHandlers(
        [](const CommittedLocalWrite &, std::vector<ChangeEntry>) -> QCoro::Task<Result<void>> {
            co_return Failure::network("offline");
        },
        [] {
            return LocalPersist(
                [](LocalWriteTransaction &transaction, const std::vector<ChangeEntry> &changes) {
                    // A change may be logged without an organisation.
                    return transaction.appendLocalChanges(changes, std::nullopt);
                });
        });
    EXPECT_TRUE(runTask(m_repo.upsertDocument(withField(doc("s1"), "title", "A", h(2)))).ok());
    EXPECT_EQ(count("change_log"), 1);
}

TEST_F(CrdtDocumentRepositoryTest, ARolledBackSingleChangeGroupLeavesNothingBuffered)
{
    auto ran = runTask(m_repo.runIngressChunk(
        [this](IngressContext &ctx) -> QCoro::Task<Result<void>> {
            auto kept = co_await m_repo.runIngressGroup(
                ctx,
                [this](IngressContext &group) -> QCoro::Task<Result<void>> {
                    auto change = fieldChange("s1", "a", "1", h(2, "peer"));
                    co_return co_await m_repo.applyChangeAndAppend(group, change, "o1");
                },
                1);
            if (!kept)
                co_return kept;
            // This group applies its change and then returns a failure, which rolls back the group
            // alone. The chunk ignores that failure and returns success, so the first group is
            // still committed.
            auto undone = co_await m_repo.runIngressGroup(
                ctx,
                [this](IngressContext &group) -> QCoro::Task<Result<void>> {
                    auto change = fieldChange("s1", "b", "2", h(3, "peer"));
                    auto applied = co_await m_repo.applyChangeAndAppend(group, change, "o1");
                    if (!applied)
                        co_return applied;
                    co_return Failure::cancelled("rollback");
                },
                1);
            EXPECT_FALSE(undone.ok());
            co_return Result<void>{};
        },
        {"s1"}));
    ASSERT_TRUE(ran.ok());
    EXPECT_EQ(field("s1", "a"), "1");
    // The undone change must be gone from the buffered document as well as from the queued log
    // rows; otherwise the write-out at the end of the chunk would bring it back.
    EXPECT_EQ(field("s1", "b"), "<none>");
    EXPECT_EQ(count("change_log"), 1);
    const auto orgs = runTask(m_repo.getOrgIdsForDocuments({"s1"})).value();
    EXPECT_EQ(orgs.at("s1"), "o1");
}

TEST_F(CrdtDocumentRepositoryTest, TwoChangesOfOneDocumentInAChunkShareOneBufferedCopy)
{
    auto ran = runTask(m_repo.runIngressChunk(
        [this](IngressContext &ctx) -> QCoro::Task<Result<void>> {
            auto a = fieldChange("s1", "a", "1", h(2, "peer"));
            auto first = co_await m_repo.applyChangeAndAppend(ctx, a, std::nullopt);
            if (!first)
                co_return first;
            // Reading through the context returns the buffered document, which a plain read of the
            // table cannot see yet.
            auto seen = co_await m_repo.getDocument(ctx, "s1");
            EXPECT_TRUE(seen.ok() && seen.value() && seen.value()->fields.contains("a"));
            // Not yet in the database: the buffer holds it.
            EXPECT_FALSE(runTask(m_dao.getDocument(*ctx.executor, "s1")).value().has_value());
            auto b = fieldChange("s1", "b", "2", h(3, "peer"));
            // Applied on top of the buffered copy that already has "a". Starting from the empty
            // table row would lose that field.
            co_return co_await m_repo.applyChangeAndAppend(ctx, b, std::nullopt);
        },
        {"s1"}));
    ASSERT_TRUE(ran.ok());
    EXPECT_EQ(field("s1", "a"), "1");
    EXPECT_EQ(field("s1", "b"), "2");
    EXPECT_EQ(count("change_log"), 2);
    // Asks for changes of "peer" after h(2). The stamp itself is excluded, so of the two logged
    // changes the one at h(3) is returned.
    const auto changes =
        runTask(m_repo.getChangesSince({{"peer", h(2, "peer")}}, std::nullopt)).value();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].entityId, "e1");
    EXPECT_FALSE(changes[0].parentDocumentId.has_value());
}

TEST_F(CrdtDocumentRepositoryTest, WatchesEmitNoneThenTheDocumentAndDropDeletedOnes)
{
    std::vector<bool> single;
    std::vector<std::size_t> byType;
    auto a = m_repo.watchDocument("s1").listen(
        [&](const std::optional<CrdtDocument> &d) { single.push_back(d.has_value()); });
    auto b =
        m_repo.watchDocumentsByType("session", std::nullopt, false)
            .listen([&](const std::vector<CrdtDocument> &list) { byType.push_back(list.size()); });
    // Both first emissions must be in before the write, or they could already contain the document
    // and the expected "none" would be missed.
    ASSERT_TRUE(runUntil([&] { return !single.empty() && !byType.empty(); }));
    auto d = withField(doc("s1"), "title", "A", h(2));
    ASSERT_TRUE(runTask(m_repo.upsertDocument(d)).ok());
    ASSERT_TRUE(runUntil([&] { return single.size() >= 2 && byType.size() >= 2; }));
    // Deleting is a flag on a document that stays in the table. The query was opened without
    // deleted documents, so its list goes from one back to zero.
    d.flags.set("deleted", LwwFlag{true, h(3)});
    ASSERT_TRUE(runTask(m_repo.upsertDocument(d)).ok());
    ASSERT_TRUE(runUntil([&] { return byType.size() >= 3; }));
    EXPECT_EQ(single[0], false);
    EXPECT_EQ(single[1], true);
    EXPECT_EQ(byType[0], 0u);
    EXPECT_EQ(byType[1], 1u);
    EXPECT_EQ(byType[2], 0u);
}

} // namespace

namespace {

TEST_F(CrdtDocumentRepositoryTest, AWriteReRunsOnlyTheQueriesOfItsIdTypeAndParent)
{
    std::vector<std::size_t> sessions, scenes, underP1, underP2;
    // Returns a listener that appends each list's length. It hides the fixture's count() within
    // this test.
    const auto count = [](std::vector<std::size_t> &into) {
        return [&into](const std::vector<CrdtDocument> &list) { into.push_back(list.size()); };
    };
    auto a = m_repo.watchDocumentsByType("session", std::nullopt, false).listen(count(sessions));
    auto b = m_repo.watchDocumentsByType("scene", std::nullopt, false).listen(count(scenes));
    auto c = m_repo.watchDocumentsByParent("p1", std::nullopt).listen(count(underP1));
    auto d = m_repo.watchDocumentsByParent("p2", std::nullopt).listen(count(underP2));
    // Exactly one emission each, as the later expectations count from this starting point.
    ASSERT_TRUE(runUntil([&] {
        return sessions.size() == 1 && scenes.size() == 1 && underP1.size() == 1 &&
               underP2.size() == 1;
    }));

    auto scene = CrdtDocument("sc1", CrdtMeta{h(1), h(1), "e1", "u1", "p1", "scenes"}, "scene");
    ASSERT_TRUE(runTask(m_repo.upsertDocument(withField(scene, "title", "A", h(2)))).ok());
    // The scene concerns the scene list and the list of parent p1. The session and p2 queries are
    // checked at the end, once a later emission proves that nothing else is on its way.
    ASSERT_TRUE(runUntil([&] { return scenes.size() == 2 && underP1.size() == 2; }));
    // An unchanged list of the same type is emitted again.
    ASSERT_TRUE(runTask(m_repo.upsertDocument(withField(doc("s1"), "title", "S", h(3)))).ok());
    ASSERT_TRUE(runTask(m_repo.upsertDocument(withField(doc("s1"), "title", "T", h(4)))).ok());
    ASSERT_TRUE(runUntil([&] { return sessions.size() == 3; }));

    // Moving the scene to another parent tells both parents' queries.
    scene.meta.parentDocumentId = "p2";
    // Writes the row through the DAO, so the new parent goes straight into the table. The
    // notification must then cover the old parent as well as the new one: p1 loses its scene and
    // p2 gains it.
    ASSERT_TRUE(runTask(m_dao.upsertDocument(m_db, CrdtDao::documentRow(scene).value())).ok());
    ASSERT_TRUE(runUntil([&] { return underP1.size() == 3 && underP2.size() == 2; }));
    EXPECT_EQ(underP1.back(), 0u);
    EXPECT_EQ(underP2.back(), 1u);

    // Queries re-run in order, so once the last scene write is seen every earlier re-run has been
    // delivered: the session query ran only for its own two writes.
    EXPECT_EQ(sessions, (std::vector<std::size_t>{0, 1, 1}));
    // Three emissions are the empty start, the creation and the move. The p2 list has two, as the
    // creation under p1 was none of its business.
    EXPECT_EQ(scenes.size(), 3u);
    EXPECT_EQ(underP2.size(), 2u);
}

} // namespace

namespace {

// Resolving a hole inside a chunk is queued and carried out later. The three holes cover a
// resolution in a kept group, one in a rolled-back group, and one followed by a new record of the
// same hole.
TEST_F(CrdtDocumentRepositoryTest, HolesFilledInAChunkGoWithItsWriteOutAndItsRollbacks)
{
    const std::vector<SyncHole> holes{{"h1", "d1"}, {"h2", "d2"}, {"h3", "d3"}};
    ASSERT_TRUE(runTask(SyncHoleDao(m_db).recordSyncHoles(holes, "o1", "cloud")).ok());
    // Records h3 a second time, so its retry count has gone up. A count of 1 later then proves
    // that the row was removed and created anew.
    ASSERT_TRUE(runTask(SyncHoleDao(m_db).recordSyncHoles({holes[2]}, "o1", "cloud")).ok());
    // Group bodies are named: GCC 12 miscompiles lambda temporaries inside a co_await.
    IngressBody keep = [this, holes](IngressContext &group) -> QCoro::Task<Result<void>> {
        std::vector<SyncHole> first{holes[0]};
        co_return co_await m_repo.resolveSyncHoles(group, first, "o1", "cloud");
    };
    IngressBody undo = [this, holes](IngressContext &group) -> QCoro::Task<Result<void>> {
        std::vector<SyncHole> second{holes[1]};
        auto resolved = co_await m_repo.resolveSyncHoles(group, second, "o1", "cloud");
        if (!resolved)
            co_return resolved;
        co_return Failure::cancelled("rollback");
    };
    // Runs the kept group, the undone group and then the resolve and record of h3 directly in the
    // chunk. A record has to flush the queued resolution first; run the other way round, the
    // resolution would delete the fresh row.
    IngressBody chunk = [&](IngressContext &ctx) -> QCoro::Task<Result<void>> {
        auto kept = co_await m_repo.runIngressGroup(ctx, keep, 1);
        if (!kept)
            co_return kept;
        auto undone = co_await m_repo.runIngressGroup(ctx, undo, 1);
        EXPECT_FALSE(undone.ok());
        // Still in the database until the write-out.
        const auto stored =
            runTask(ctx.executor->customSelect("SELECT count(*) FROM sync_holes")).value();
        EXPECT_EQ(stored.front().values()[0], SqlValue{std::int64_t{3}});
        std::vector<SyncHole> third{holes[2]};
        auto resolved = co_await m_repo.resolveSyncHoles(ctx, third, "o1", "cloud");
        if (!resolved)
            co_return resolved;
        auto recorded = co_await m_repo.recordSyncHoles(ctx, third, "o1", "cloud");
        if (!recorded)
            co_return recorded.failure();
        // Recorded anew, not counted up: the queued resolution was carried out first.
        EXPECT_EQ(recorded.value().front().retryCount, 1);
        co_return Result<void>{};
    };
    // The chunk touches no documents, so its list of document ids is empty.
    const auto ran = runTask(m_repo.runIngressChunk(chunk, std::vector<std::string>{}));
    ASSERT_TRUE(ran.ok()) << ran.failure().toString();
    const auto left = runTask(m_db.customSelect("SELECT hlc FROM sync_holes ORDER BY hlc")).value();
    // h1 was resolved by the kept group. h2 is back because its group was undone, and h3 is there
    // because it was recorded again.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].values()[0], SqlValue{std::string{"h2"}});
    EXPECT_EQ(left[1].values()[0], SqlValue{std::string{"h3"}});
}

} // namespace

namespace {

/// A change of a session without a meta entity: its row's entity and parent follow its home
/// entity field.
ChangeEntry homeChange(const std::string &docId, const std::string &home, Hlc hlc)
{
    return ChangeEntry{.hlc = hlc,
                       .createdAt = h(1),
                       .ownerId = "u1",
                       .documentId = docId,
                       .documentType = "session",
                       .operation = FieldSetOperation{
                           "homeEntityId", JsonValue(nlohmann::ordered_json(home)), hlc}};
}

// A set, so comparisons do not depend on the order in which a query lists its documents.
std::set<std::string> idsOf(const std::vector<CrdtDocument> &documents)
{
    std::set<std::string> ids;
    for (const auto &d : documents)
        ids.insert(d.id);
    return ids;
}

TEST_F(CrdtDocumentRepositoryTest, ADocumentMovedWithinAChunkEndsWhereItsLastChangePutsIt)
{
    // A chunk writes its buffer out between the moves, once inside a group it then rolls back.
    // Each write-out must know where the row sits by then: a stale placement leaves a column as
    // it was and keeps the list the document leaves from hearing of it.
    struct Case
    {
        const char *id;
        bool undoneMoveFirst;
        std::vector<std::string> moves;
        std::string ends;
    };
    // For s1, a placement left over from the undone group would claim the row already sits in B,
    // and the real move to B would look like no move. For s2, a placement still at the first A
    // would hide the move back from B to A.
    const Case cases[] = {{"s1", true, {"B"}, "B"}, {"s2", false, {"B", "A"}, "A"}};
    // Keeps the latest list per entity, as the test cares about where the documents end and not
    // about the steps between.
    std::map<std::string, std::set<std::string>> lists;
    auto inA =
        m_repo.watchDocumentsByType("session", "A", false)
            .listen([&](const std::vector<CrdtDocument> &list) { lists["A"] = idsOf(list); });
    auto inB =
        m_repo.watchDocumentsByType("session", "B", false)
            .listen([&](const std::vector<CrdtDocument> &list) { lists["B"] = idsOf(list); });
    // Rises with each change and starts above the seed's h(1), so each move is the newest write of
    // its register and wins the merge.
    std::int64_t at = 10;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        auto seed = CrdtDocument(
            c.id, CrdtMeta{h(1), h(1), std::nullopt, "u1", std::nullopt, std::nullopt}, "session");
        ASSERT_TRUE(
            runTask(m_repo.upsertDocument(withField(seed, "homeEntityId", "A", h(1)))).ok());
        // Group and chunk bodies are named: GCC 12 miscompiles lambda temporaries in a co_await.
        IngressBody undone = [&](IngressContext &group) -> QCoro::Task<Result<void>> {
            const auto moved = homeChange(c.id, "B", h(at++, "peer"));
            auto applied = co_await m_repo.applyChangeAndAppend(group, moved, std::nullopt);
            if (!applied)
                co_return applied;
            // Listing documents inside a chunk writes the buffer out first, which puts the row
            // into B before the group is undone.
            auto all = co_await m_repo.getAllDocuments(group);
            if (!all)
                co_return all.failure();
            co_return Failure::cancelled("rollback");
        };
        IngressBody chunk = [&](IngressContext &ctx) -> QCoro::Task<Result<void>> {
            if (c.undoneMoveFirst) {
                // Read first, so that the group's checkpoint holds the document.
                auto read = co_await m_repo.getDocument(ctx, c.id);
                EXPECT_TRUE(read.ok() && read.value());
                auto rolledBack = co_await m_repo.runIngressGroup(ctx, undone, 1);
                EXPECT_FALSE(rolledBack.ok());
            }
            for (std::size_t i = 0; i < c.moves.size(); ++i) {
                const auto moved = homeChange(c.id, c.moves[i], h(at++, "peer"));
                auto applied = co_await m_repo.applyChangeAndAppend(ctx, moved, std::nullopt);
                if (!applied)
                    co_return applied;
                // After the last move the chunk's own end does the write-out, so no extra one is
                // forced.
                if (i + 1 == c.moves.size())
                    break;
                auto all = co_await m_repo.getAllDocuments(ctx);
                if (!all)
                    co_return all.failure();
            }
            co_return Result<void>{};
        };
        ASSERT_TRUE(runTask(m_repo.runIngressChunk(chunk, {c.id})).ok());
        const auto rows =
            runTask(m_db.customSelect("SELECT entity_id, parent_id FROM documents WHERE id = ?",
                                      {std::string{c.id}}))
                .value();
        ASSERT_EQ(rows.size(), 1u);
        // Both columns follow the home entity, although the document's meta names neither an
        // entity nor a parent.
        EXPECT_EQ(rows[0].values()[0], SqlValue{c.ends});
        EXPECT_EQ(rows[0].values()[1], SqlValue{c.ends});
    }
    const std::map<std::string, std::set<std::string>> expected{{"A", {"s2"}}, {"B", {"s1"}}};
    // Fails if a list was not told that a document left it: s1 would still stand in A's list.
    ASSERT_TRUE(runUntil([&] { return lists == expected; }));
}

// The ingress checks a stored document's identity and applies the change through one read of it:
// a refusal leaves the document and the change log as they were, an absent document is left to
// the caller, in a chunk's buffer and in the change-by-change replay without one.
TEST_F(CrdtDocumentRepositoryTest, AChangeToAStoredDocumentIsAppliedOnlyWhenItsIdentityAgrees)
{
    for (const bool buffered : {true, false}) {
        SCOPED_TRACE(buffered ? "in a chunk's buffer" : "without a buffer");
        // A new id for each round, so the second one starts from a document the first has not
        // touched.
        const std::string id = buffered ? "s1" : "s2";
        ASSERT_TRUE(runTask(m_repo.upsertDocument(withField(doc(id), "title", "A", h(2)))).ok());
        std::vector<std::string> seen;
        IngressBody body = [&](IngressContext &ctx) -> QCoro::Task<Result<void>> {
            // Builds the identity check with a fixed answer. It also notes type and entity of what
            // it was shown, which later tells how often it ran.
            const auto look = [&seen](bool agree) {
                return [&seen, agree](const DocumentIdentityView &stored) -> Result<void> {
                    seen.push_back(stored.type + "/" + stored.meta.entityId.value_or("-"));
                    if (!agree)
                        return Failure::decoding("document_identity_mismatch");
                    return Result<void>{};
                };
            };
            // Stamped h(3), newer than the stored h(2): if the change were merged in spite of the
            // refusal, the title would read "refused".
            auto refused = co_await m_repo.applyChangeToStored(
                ctx, fieldChange(id, "title", "refused", h(3, "peer")), "o1", look(false));
            EXPECT_FALSE(refused.ok());
            if (!refused.ok()) {
                EXPECT_EQ(refused.failure().message(), "document_identity_mismatch");
            }
            auto absent = co_await m_repo.applyChangeToStored(
                ctx, fieldChange("nowhere", "title", "x", h(4, "peer")), "o1", look(true));
            // An absent document is no failure: the call succeeds with false, and the caller
            // decides what to do with the change.
            EXPECT_TRUE(absent.ok() && !absent.value());
            auto agreed = co_await m_repo.applyChangeToStored(
                ctx, fieldChange(id, "title", "agreed", h(5, "peer")), "o1", look(true));
            if (!agreed)
                co_return agreed.failure();
            EXPECT_TRUE(agreed.value());
            co_return Result<void>{};
        };
        // The same body runs in a buffering chunk and in a plain transaction, so both paths must
        // behave alike.
        const auto ran = buffered ? runTask(m_repo.runIngressChunk(body, {id, "nowhere"}))
                                  : runTask(m_repo.runInTransaction(nullptr, body));
        ASSERT_TRUE(ran.ok()) << ran.failure().toString();
        // Two entries for three calls: the identity check is not run for the absent document.
        EXPECT_EQ(seen, (std::vector<std::string>{"session/e1", "session/e1"}));
        EXPECT_EQ(field(id, "title"), "agreed");
        EXPECT_FALSE(runTask(m_repo.getDocument("nowhere")).value());
        const auto logged =
            runTask(m_db.customSelect("SELECT hlc FROM change_log WHERE document_id = ?", {id}))
                .value();
        // The one logged row is the agreed change at h(5). The setup write logged nothing, as no
        // hooks are installed, and the refused change was not logged either.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].values()[0], SqlValue{h(5, "peer").toString()});
    }
}

// Queries and marks work on table rows while changes wait in a buffer. Anything in a chunk that
// reads lists or marks changes must therefore see the buffer's content as if it were already
// stored.
TEST_F(CrdtDocumentRepositoryTest, ReadsAndMarksInsideAChunkSeeWhatItBuffered)
{
    IngressBody chunk = [this](IngressContext &ctx) -> QCoro::Task<Result<void>> {
        auto a = fieldChange("s1", "a", "1", h(2, "peer"));
        auto b = fieldChange("s2", "b", "2", h(3, "peer"));
        std::vector<ChangeEntry> first{a, b};
        for (const auto &change : first) {
            auto applied = co_await m_repo.applyChangeAndAppend(ctx, change, "o1");
            if (!applied)
                co_return applied;
        }
        auto documents = co_await m_repo.getAllDocuments(ctx);
        EXPECT_TRUE(documents.ok() && documents.value().size() == 2);
        std::map<std::string, Hlc> none;
        auto changes = co_await m_repo.getChangesSince(ctx, none, std::string{"o1"});
        EXPECT_TRUE(changes.ok() && changes.value().size() == 2);
        // Applied after the reads above, so that it is new in the buffer when the mark follows.
        auto c = fieldChange("s1", "c", "3", h(4, "peer"));
        auto applied = co_await m_repo.applyChangeAndAppend(ctx, c, "o1");
        if (!applied)
            co_return applied;
        // The key of a change still in the buffer exists as a row when it is marked.
        std::vector<std::string> keys{changeKeyOf(c)};
        co_return co_await m_repo.markChangesQuarantined(ctx, keys);
    };
    ASSERT_TRUE(runTask(m_repo.runIngressChunk(chunk, {"s1", "s2"})).ok());
    const auto keys = runTask(m_repo.getQuarantinedKeys()).value();
    // The key is computed from a freshly built, equal change, so it depends on the change's
    // content and not on the object.
    EXPECT_EQ(keys,
              (std::vector<std::string>{changeKeyOf(fieldChange("s1", "c", "3", h(4, "peer")))}));
    // Quarantine marks the logged change but does not take its value out of the document.
    EXPECT_EQ(field("s1", "c"), "3");
}

} // namespace

namespace {

/// What one listener of a list query saw: per emission the title of each document by id.
struct Seen
{
    std::vector<std::map<std::string, std::string>> emissions;
    int failures = 0;
    Subscription subscription;
};

std::map<std::string, std::string> titles(const std::vector<CrdtDocument> &documents)
{
    std::map<std::string, std::string> byId;
    for (const auto &d : documents) {
        const auto *title = d.fields.find("title");
        byId[d.id] = title ? title->value.get().get<std::string>() : "<none>";
    }
    return byId;
}

// The callbacks hold a reference to `seen`, so it has to stay at its address for as long as the
// subscription delivers.
void listen(Seen &seen, const Stream<std::vector<CrdtDocument>> &stream)
{
    seen.subscription = stream.listen(
        [&seen](const std::vector<CrdtDocument> &list) { seen.emissions.push_back(titles(list)); },
        [&seen](std::exception_ptr) { ++seen.failures; });
}

// Starts each test with two stored sessions, s1 "A" and s2 "B". The tests watch three numbers:
// queries sent, runs open and rows decoded.
class SharedLiveQueryTest : public CrdtDocumentRepositoryTest
{
protected:
    void SetUp() override
    {
        write("s1", "A", 2);
        write("s2", "B", 2);
    }
    void write(const std::string &id, const std::string &title, std::int64_t at)
    {
        // ASSERT_TRUE in a helper leaves the helper alone; the test goes on and fails at its next
        // expectation.
        ASSERT_TRUE(runTask(m_repo.upsertDocument(withField(doc(id), "title", title, h(at)))).ok());
    }
    Stream<std::vector<CrdtDocument>> sessions()
    {
        return m_repo.watchDocumentsByType("session", "e1", false);
    }
    // A running total, so tests compare it with a value taken beforehand.
    std::int64_t decoded() const { return m_repo.liveQueries().decodedRows(); }
};

TEST_F(SharedLiveQueryTest, TwoEqualQueriesRunAndDecodeOncePerWrite)
{
    const auto runs = m_db.liveQueryRuns();
    Seen a, b;
    listen(a, sessions());
    ASSERT_TRUE(runUntil([&] { return a.emissions.size() == 1; }));
    // A stream that joins an open run gets its current result at once, without a query.
    listen(b, sessions());
    // Checked without waiting for the event loop, as the join must deliver during listen() itself.
    EXPECT_EQ(b.emissions.size(), 1u);
    EXPECT_EQ(m_db.liveQueryRuns(), runs + 1);
    EXPECT_EQ(m_repo.liveQueries().openRuns(), 1u);

    const auto before = decoded();
    write("s1", "C", 3);
    ASSERT_TRUE(runUntil([&] { return a.emissions.size() == 2 && b.emissions.size() == 2; }));
    // One run for the first result and one after the write, though two listeners were served;
    // separate queries would have made four.
    EXPECT_EQ(m_db.liveQueryRuns(), runs + 2);
    // Only the written row is decoded again; the other keeps its document.
    EXPECT_EQ(decoded(), before + 1);
    EXPECT_EQ(a.emissions, b.emissions);
    EXPECT_EQ(a.emissions.back(), (std::map<std::string, std::string>{{"s1", "C"}, {"s2", "B"}}));
}

TEST_F(SharedLiveQueryTest, TheRunLastsUntilItsLastListenerLeaves)
{
    Seen a, b;
    listen(a, sessions());
    listen(b, sessions());
    ASSERT_TRUE(runUntil([&] { return a.emissions.size() == 1 && b.emissions.size() == 1; }));

    // The shared run must go on for b when a leaves, and a must get nothing more.
    a.subscription.cancel();
    const auto runs = m_db.liveQueryRuns();
    write("s1", "C", 3);
    ASSERT_TRUE(runUntil([&] { return b.emissions.size() == 2; }));
    EXPECT_EQ(m_db.liveQueryRuns(), runs + 1);
    EXPECT_EQ(a.emissions.size(), 1u);

    b.subscription.cancel();
    // Cancelling the last listener closes the run at once, without waiting for a write to discover
    // that nobody listens.
    EXPECT_EQ(m_repo.liveQueries().openRuns(), 0u);
    // The write's notification goes out when it commits: no query is sent for it.
    write("s2", "D", 4);
    EXPECT_EQ(m_db.liveQueryRuns(), runs + 1);

    // A new listener starts a new run and reads what is stored now.
    Seen c;
    listen(c, sessions());
    ASSERT_TRUE(runUntil([&] { return c.emissions.size() == 1; }));
    EXPECT_EQ(m_db.liveQueryRuns(), runs + 2);
    // s2 shows "D", which was written while no run was open. A result kept from the closed run
    // would still say "B".
    EXPECT_EQ(c.emissions.back(), (std::map<std::string, std::string>{{"s1", "C"}, {"s2", "D"}}));
}

template <typename T> Subscription counting(const Stream<T> &stream, int &emissions)
{
    return stream.listen([&emissions](const T &) { ++emissions; });
}

// Each case opens two watches and counts the runs behind them: 1 means they shared, 2 means they
// did not. Too wide a key would hand a listener somebody else's list.
TEST_F(SharedLiveQueryTest, OnlyTheSameKindWithTheSameArgumentsIsShared)
{
    using Watch = std::function<Subscription(CrdtDocumentRepositoryImpl &, int &)>;
    // The arguments are captured by value, so the Watch can be called later, when its case comes
    // up.
    const auto byType = [](std::string type, std::optional<std::string> entity, bool deleted) {
        return Watch([=](CrdtDocumentRepositoryImpl &repo, int &n) {
            return counting(repo.watchDocumentsByType(type, entity, deleted), n);
        });
    };
    const auto byParent = [](std::string parent, std::optional<std::string> map) {
        return Watch([=](CrdtDocumentRepositoryImpl &repo, int &n) {
            return counting(repo.watchDocumentsByParent(parent, map), n);
        });
    };
    const auto byId = [](std::string id) {
        return Watch([=](CrdtDocumentRepositoryImpl &repo, int &n) {
            return counting(repo.watchDocument(id), n);
        });
    };
    struct Case
    {
        const char *name;
        Watch first;
        Watch second;
        std::size_t runs;
    };
    // The pairs differ in one respect each. Among them, no entity is not the same as an empty
    // entity, and type "e1" must not meet parent "e1" just because the texts match.
    const std::vector<Case> cases{
        {"same type and entity", byType("session", "e1", false), byType("session", "e1", false), 1},
        {"other entity", byType("session", "e1", false), byType("session", "e2", false), 2},
        {"no entity and an empty one", byType("session", std::nullopt, false),
         byType("session", "", false), 2},
        {"with deleted ones", byType("session", "e1", false), byType("session", "e1", true), 2},
        {"same parent and map", byParent("e1", "scenes"), byParent("e1", "scenes"), 1},
        {"parent with and without map", byParent("e1", std::nullopt), byParent("e1", "scenes"), 2},
        {"type and parent of one name", byType("e1", std::nullopt, false),
         byParent("e1", std::nullopt), 2},
        {"same document", byId("s1"), byId("s1"), 1},
        {"other document", byId("s1"), byId("s2"), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto runs = m_db.liveQueryRuns();
        int first = 0;
        int second = 0;
        auto a = c.first(m_repo, first);
        auto b = c.second(m_repo, second);
        // Each listener gets its own first emission, whether it opened the run or joined it.
        ASSERT_TRUE(runUntil([&] { return first == 1 && second == 1; }));
        EXPECT_EQ(m_repo.liveQueries().openRuns(), c.runs);
        EXPECT_EQ(m_db.liveQueryRuns() - runs, static_cast<std::int64_t>(c.runs));
        a.cancel();
        b.cancel();
        // Both watches are cancelled so that the next case counts from zero open runs.
        EXPECT_EQ(m_repo.liveQueries().openRuns(), 0u);
    }
}

TEST_F(SharedLiveQueryTest, ListenersMayLeaveAndJoinDuringAnEmission)
{
    Seen b, c;
    std::vector<std::size_t> a;
    // Subscribed before b and so served first. On the second emission it cancels b, whose turn is
    // still to come, and adds c, while the run is in the middle of going through its listeners.
    Subscription first = sessions().listen([&](const std::vector<CrdtDocument> &list) {
        a.push_back(list.size());
        if (a.size() == 2) {
            b.subscription.cancel();
            listen(c, sessions());
        }
    });
    listen(b, sessions());
    ASSERT_TRUE(runUntil([&] { return a.size() == 1 && b.emissions.size() == 1; }));

    write("s1", "C", 3);
    ASSERT_TRUE(runUntil([&] { return a.size() == 2; }));
    // Left before its turn: not handed the result. Joined meanwhile: handed it once.
    EXPECT_EQ(b.emissions.size(), 1u);
    // c must get the new result once: not twice, from both joining and the emission under way, and
    // not zero times.
    ASSERT_EQ(c.emissions.size(), 1u);
    EXPECT_EQ(c.emissions[0], (std::map<std::string, std::string>{{"s1", "C"}, {"s2", "B"}}));

    write("s2", "D", 4);
    ASSERT_TRUE(runUntil([&] { return a.size() == 3 && c.emissions.size() == 2; }));
    EXPECT_EQ(b.emissions.size(), 1u);
}

TEST_F(SharedLiveQueryTest, TheLastListenerLeavingDuringAnEmissionStopsTheRun)
{
    Seen b;
    int calls = 0;
    // Declared before it is assigned, because the callback cancels its own subscription through
    // this variable.
    Subscription first;
    first = sessions().listen([&](const std::vector<CrdtDocument> &) {
        if (++calls == 2) {
            // b leaves first and then the listener itself, so the run loses its last listener
            // while it is still delivering.
            b.subscription.cancel();
            first.cancel();
        }
    });
    listen(b, sessions());
    ASSERT_TRUE(runUntil([&] { return calls == 1 && b.emissions.size() == 1; }));

    write("s1", "C", 3);
    ASSERT_TRUE(runUntil([&] { return calls == 2; }));
    EXPECT_EQ(b.emissions.size(), 1u);
    EXPECT_EQ(m_repo.liveQueries().openRuns(), 0u);
    const auto runs = m_db.liveQueryRuns();
    write("s2", "D", 4);
    // With the run gone, the write sends no query.
    EXPECT_EQ(m_db.liveQueryRuns(), runs);
    EXPECT_EQ(calls, 2);
}

TEST_F(SharedLiveQueryTest, AnUndecodableRowIsLeftOutOfEveryListUntilItIsRepaired)
{
    Seen a;
    listen(a, sessions());
    ASSERT_TRUE(runUntil([&] { return a.emissions.size() == 1; }));
    const auto stored =
        runTask(m_db.customSelect("SELECT crdt_state FROM documents WHERE id = 's2'")).value();
    // The good state is kept so that the same bytes can be put back at the end.
    const SqlValue state = stored.front().values()[0];
    // Changes the row behind the repository's back and then marks the table as updated, on which
    // the open queries run again.
    const auto setState = [&](SqlValue value) {
        ASSERT_TRUE(runTask(m_db.customStatement(
                                "UPDATE documents SET crdt_state = ? WHERE id = 's2'", {value}))
                        .ok());
        m_db.markTablesUpdated(TableSet{"documents"});
    };

    // One bad row must not hide the others.
    setState(SqlValue{std::string{"not json"}});
    ASSERT_TRUE(runUntil([&] { return a.emissions.size() == 2; }));
    EXPECT_EQ(a.emissions.back(), (std::map<std::string, std::string>{{"s1", "A"}}));
    Seen b;
    listen(b, sessions());
    // The joining listener gets the shared result with the bad row already left out.
    ASSERT_EQ(b.emissions.size(), 1u);
    EXPECT_EQ(b.emissions.back(), a.emissions.back());

    // A re-run for another row does not decode the bad one again.
    const auto before = decoded();
    write("s1", "A2", 3);
    ASSERT_TRUE(runUntil([&] { return a.emissions.size() == 3 && b.emissions.size() == 2; }));
    EXPECT_EQ(a.emissions.back(), (std::map<std::string, std::string>{{"s1", "A2"}}));
    // One more decode, for s1. The failed attempt on s2 is remembered for as long as its stored
    // state stays the same.
    EXPECT_EQ(decoded(), before + 1);

    // The changed state makes the row worth decoding again, and s2 returns to both lists without a
    // new subscription.
    setState(state);
    ASSERT_TRUE(runUntil([&] { return a.emissions.size() == 4 && b.emissions.size() == 3; }));
    EXPECT_EQ(a.emissions.back(), (std::map<std::string, std::string>{{"s1", "A2"}, {"s2", "B"}}));
    EXPECT_EQ(b.emissions.back(), a.emissions.back());
    // The bad row is left out quietly; it does not reach the listeners as a stream error.
    EXPECT_EQ(a.failures + b.failures, 0);
}

} // namespace

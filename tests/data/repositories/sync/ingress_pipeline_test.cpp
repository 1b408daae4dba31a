/*
 * Runs batches of wire changes through IngressPipeline::applyBatchGrouped against a real SQLite
 * file in a temporary directory, then compares the batch result with the stored documents,
 * change_log and sync_holes. Changes are built as ChangeEntry values, turned into annotated wire
 * JSON and applied under a pinned time, so a change's clock decides its group, its chunk and
 * whether it lies too far ahead. The hooks in IngressBatchOptions serve as probes and as places to
 * act in mid-batch: onProgress fires at chunk boundaries, while drop and orgIdFor run as changes
 * are looked at. A second fixture keeps the repository, hole book and pipeline on the heap, so
 * that tests can end them while a batch is still waiting.
 */
#include "data/repositories/sync/ingress_pipeline.h"

#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/sync/incoming_change.h"
#include "data/repositories/sync/sync_hole_book.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "domain/features/sync/local_write_gate.h"
#include "tests/data/database_hold.h"
#include "tests/data/hostile_stored_rows.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QCoro/QCoroTimer>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <map>
#include <memory>
#include <stdexcept>

using namespace zavro;
using zavro::test::runTask;

namespace {

using Json = nlohmann::ordered_json;

// Milliseconds, and the time the fixtures' pipelines read as now. Clocks of received changes are
// written as offsets from it, so kPipelineNow + 61'000 is a change 61 seconds ahead whatever the
// machine's own time is.
constexpr std::int64_t kPipelineNow = 1'700'000'000'000;

// The counter is fixed at 0, so the same millis and node give an equal clock. Tests rely on this
// to put several changes into one clock group, and vary the millis to keep groups apart.
Hlc pipelineAt(std::int64_t millis, const char *node = "peer")
{
    return Hlc{millis, 0, node};
}

// The entry and its operation share one clock, while createdAt stays 10 seconds before now, so
// several changes to one document agree on when it was created. The type matters too: a change
// whose type differs from the stored document's fails its identity check.
ChangeEntry pipelineTitleChange(const std::string &documentId, std::int64_t millis,
                                const std::string &type = "session", const std::string &title = "t")
{
    const auto hlc = pipelineAt(millis);
    return ChangeEntry{.hlc = hlc,
                       .createdAt = pipelineAt(kPipelineNow - 10'000),
                       .ownerId = "u1",
                       .documentId = documentId,
                       .documentType = type,
                       .operation = FieldSetOperation{"title", JsonValue(Json(title)), hlc}};
}

Json wire(const ChangeEntry &entry, Json annotations = Json::object())
{
    // With false the operation keeps its own clock in the JSON; the envelope-only form, requested
    // with true, leaves it out.
    Json change = entry.toWireJson(false).value();
    change["_remote_peer_id"] = "box_1";
    change["_org_scope"] = "org_a";
    // Copied last, so an annotation given by a test replaces a default of the same key, such as
    // the peer id or the organisation set just above.
    for (auto it = annotations.begin(); it != annotations.end(); ++it)
        change[it.key()] = it.value();
    return change;
}

// Each test gets its own instance, and with it a new directory, an empty database and a pipeline
// without counted failures. Cases looped inside one test share all of that, which is why their
// document ids carry a round number, a tag or the case name.
class IngressPipelineTest : public testing::Test
{
protected:
    // Drives the batch to its end, with 60 seconds as the limit. The default organisation equals
    // the _org_scope that wire() writes, so changes match their batch unless an annotation says
    // otherwise.
    Result<IngressBatchResult> apply(std::vector<Json> changes, IngressBatchOptions options = {},
                                     std::optional<std::string> org = std::string{"org_a"})
    {
        return runTask(
            m_pipeline.applyBatchGrouped(std::move(changes), std::move(org), std::move(options)),
            std::chrono::seconds{60});
    }
    // Reads the first column of the first row as an integer, so the statement must return at least
    // one row, as count(*) does even over an empty table.
    std::int64_t count(const std::string &sql)
    {
        const auto rows = runTask(m_db.customSelect(sql)).value();
        return std::get<std::int64_t>(rows.front().values()[0]);
    }
    // Empty when there is no such document. A document whose state cannot be read gives a failed
    // Result, on which value() has nothing to return, so a test that expects such a state calls
    // getDocument itself.
    std::optional<CrdtDocument> stored(const std::string &id)
    {
        return runTask(m_repo.getDocument(id)).value();
    }
    std::int64_t holes() { return count("SELECT count(*) FROM sync_holes"); }

    // The order of these members matters: later ones are built from references to earlier ones and
    // are destroyed first. The pipeline thus ends before the hole book, gate and repository, and
    // the database before its directory is removed.
    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    LocalWriteGate m_gate;
    CrdtDocumentRepositoryImpl m_repo{m_dao, &m_gate};
    SyncHoleBook m_holes{m_repo};
    IngressPipeline m_pipeline{m_repo, m_gate, m_holes, {}, [] { return kPipelineNow; }};
};

} // namespace

// A chunk takes whole clock groups up to 200 changes, and a larger group is kept together as a
// chunk of its own. Splitting it would let part of one clock commit without the rest.
TEST_F(IngressPipelineTest, ChunksWholeClockGroupsOfAtMostTwoHundredAndReportsProgress)
{
    struct Case
    {
        const char *name;
        int changes;
        int clocks;
        std::vector<std::int64_t> progress;
    };
    // 450 separate clocks give chunks of 200, 200 and 50, hence progress at 200, 400 and 450. With
    // one clock, i % 1 is 0 for all 250 changes, so they form one group and progress goes from 0
    // straight to 250. An empty batch still reports its starting 0.
    const Case cases[] = {
        {"450 clocks", 450, 450, {0, 200, 400, 450}},
        {"one clock of 250", 250, 1, {0, 250}},
        {"nothing", 0, 1, {0}},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Json> changes;
        // Rounds start 1'000 ms apart and span at most 450 clocks, so the clocks of one case do
        // not meet those of another in the shared database: round 0 ends at now - 4'551, round 1
        // starts at now - 4'000.
        for (int i = 0; i < c.changes; ++i)
            changes.push_back(
                wire(pipelineTitleChange("r" + std::to_string(round) + "_" + std::to_string(i),
                                         kPipelineNow - 5'000 + round * 1'000 + i % c.clocks)));
        ++round;
        std::vector<std::int64_t> progress;
        bool afterRan = false;
        IngressBatchOptions options;
        options.onProgress = [&](std::int64_t n) { progress.push_back(n); };
        options.afterGroups = [&afterRan](IngressContext &,
                                          bool stopped) -> QCoro::Task<Result<void>> {
            // Turns true only if the hook runs and is told that the batch did not stop, so the one
            // flag checks both, for the empty batch as well.
            afterRan = !stopped;
            co_return Result<void>{};
        };
        const auto result = apply(changes, options);
        ASSERT_TRUE(result.ok()) << result.failure().toString();
        EXPECT_EQ(result.value().applied, c.changes);
        EXPECT_EQ(result.value().committed.size(), static_cast<std::size_t>(c.changes));
        EXPECT_FALSE(result.value().stopped);
        EXPECT_EQ(progress, c.progress);
        EXPECT_TRUE(afterRan);
    }
}

TEST_F(IngressPipelineTest, AReceivedChangeIsJudgedInItsWireFormAndHandedBackAsItCame)
{
    // The envelope-only wire (version 6) leaves the operation's clock out, and the normalisation
    // appends it; the wire of version 5 carries it. Either change is read in its wire form and
    // comes back in the batch's committed changes member for member as it went in.
    struct Case
    {
        const char *name;
        int wireVersion;
        bool envelopeOnly;
    };
    const Case cases[] = {
        {"envelope-only wire", 6, true},
        {"wire with the operation's clock", 5, false},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Json> changes;
        std::vector<std::string> sent;
        for (int i = 0; i < 3; ++i) {
            const auto entry = pipelineTitleChange(
                "w" + std::to_string(round) + "_" + std::to_string(i),
                kPipelineNow - 5'000 + round * 100 + i, "session", "title " + std::to_string(i));
            Json change =
                normalizeIncomingChange(entry.toWireJson(c.envelopeOnly).value(), c.wireVersion);
            change["_remote_peer_id"] = "box_1";
            change["_org_scope"] = "org_a";
            // Taken after the annotations are added and before the move empties the change. The
            // JSON type keeps insertion order, so equal dumps later mean the same members in the
            // same order, not merely the same values.
            sent.push_back(change.dump());
            changes.push_back(std::move(change));
        }
        ++round;
        const auto result = apply(changes);
        ASSERT_TRUE(result.ok()) << result.failure().toString();
        EXPECT_EQ(result.value().applied, 3);
        ASSERT_EQ(result.value().committed.size(), 3u);
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(result.value().committed[i].dump(), sent[i]) << i;
            const auto document = stored(result.value().committed[i].value("document_id", ""));
            ASSERT_TRUE(document) << i;
            const auto *title = document->fields.find("title");
            ASSERT_TRUE(title) << i;
            // Each change has a title of its own, so this shows that the operation was read
            // correctly from either wire form and landed in the right document.
            EXPECT_EQ(title->value.get(), Json("title " + std::to_string(i))) << i;
        }
    }
}

// Three clock groups are delivered: "before" alone, then d1, d2 and d3 together, then "after". The
// failure of d3 undoes d1 and d2 with it and stops the batch ahead of "after", while the group
// already applied stays.
TEST_F(IngressPipelineTest, AFailingThirdChangeRollsItsGroupBackAndTheFifthFailureQuarantines)
{
    // d3 is stored as a scene: a session change of it fails its identity check.
    ASSERT_TRUE(apply({wire(pipelineTitleChange("d3", kPipelineNow - 9'000, "scene"))}).ok());
    const std::vector<Json> delivery = {
        wire(pipelineTitleChange("before", kPipelineNow - 8'000)),
        wire(pipelineTitleChange("d1", kPipelineNow - 7'000)),
        wire(pipelineTitleChange("d2", kPipelineNow - 7'000)),
        wire(pipelineTitleChange("d3", kPipelineNow - 7'000)),
        wire(pipelineTitleChange("after", kPipelineNow - 6'000)),
    };
    // Derived from the wire change itself, so sending the same delivery again reaches the same
    // counter and failures add up across batches.
    const auto failureKey = IngressPipeline::failureKeyOf(delivery[3]);
    for (int attempt = 1; attempt < IngressPipeline::attemptLimit; ++attempt) {
        SCOPED_TRACE(attempt);
        const auto result = apply(delivery);
        ASSERT_TRUE(result.ok());
        EXPECT_TRUE(result.value().stopped);
        EXPECT_FALSE(result.value().quarantined);
        // Only "before" counts. The number stays 1 on each repeated delivery, although the
        // document has been stored since the first.
        EXPECT_EQ(result.value().applied, 1);
        EXPECT_FALSE(stored("d1"));
        EXPECT_FALSE(stored("d2"));
        EXPECT_FALSE(stored("after"));
        EXPECT_EQ(m_pipeline.attemptsOf(failureKey), attempt);
    }
    const auto fifth = apply(delivery);
    ASSERT_TRUE(fifth.ok());
    EXPECT_FALSE(fifth.value().stopped);
    EXPECT_TRUE(fifth.value().quarantined);
    // The change that kept failing is set aside and the rest of its group goes through: "before",
    // d1, d2 and "after" make 4. The stop is lifted as well, so later groups are no longer held
    // up.
    EXPECT_EQ(fifth.value().applied, 4);
    EXPECT_TRUE(stored("d1"));
    EXPECT_TRUE(stored("after"));
    EXPECT_EQ(stored("d3")->type, "scene");
    // Quarantine clears the counter. The change itself is kept as a change_log row with its reason
    // and organisation, and the stored scene is left as it was.
    EXPECT_EQ(m_pipeline.attemptsOf(failureKey), 0);
    EXPECT_EQ(count("SELECT count(*) FROM change_log WHERE document_id = 'd3' AND "
                    "quarantine_reason = 'ingress_apply_failed' AND org_id = 'org_a'"),
              1);
}

// The first two changes share a clock and the third is a second later. The deferred one leaves a
// hole in both cases and its group is finished; without exact holes the batch then stops, so
// "later" is stored only for a peer that supports them.
TEST_F(IngressPipelineTest, ADeferredChangeStopsAfterItsGroupUnlessThePeerHasExactHoles)
{
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact holes" : "no exact holes");
        const std::string tag = exact ? "x" : "n";
        Json annotations{{"_ingress_visibility", "deferred"}};
        if (exact)
            annotations["_supports_exact_holes"] = true;
        const auto result = apply({
            wire(pipelineTitleChange(tag + "_deferred", kPipelineNow - 3'000), annotations),
            wire(pipelineTitleChange(tag + "_same_group", kPipelineNow - 3'000)),
            wire(pipelineTitleChange(tag + "_later", kPipelineNow - 2'000)),
        });
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.value().stopped, !exact);
        EXPECT_FALSE(stored(tag + "_deferred"));
        EXPECT_TRUE(stored(tag + "_same_group"));
        EXPECT_EQ(stored(tag + "_later").has_value(), exact);
        EXPECT_EQ(
            count("SELECT count(*) FROM sync_holes WHERE document_id = '" + tag + "_deferred'"), 1);
    }
}

// Two kinds of outcome sit side by side here. The removal and the change 61 seconds ahead wait in
// holes, whereas the foreign and the hidden change are passed over with neither a document nor a
// hole, and none of them stops the batch.
TEST_F(IngressPipelineTest, DefersWhatCannotApplyYetAndAbsorbsACrossOrganisationChange)
{
    // Given to the changes that may be deferred; without it the first hole would stop the batch
    // after its group.
    const Json exact{{"_supports_exact_holes", true}};
    // No document m1 has been stored, so there is no map entry to remove yet and the change has to
    // wait.
    auto remove = pipelineTitleChange("m1", kPipelineNow - 3'000);
    remove.operation = MapRemoveOperation{"scenes", "c1", remove.hlc};
    const auto result = apply({wire(remove, exact),
                               wire(pipelineTitleChange("ahead61", kPipelineNow + 61'000), exact),
                               wire(pipelineTitleChange("ahead59", kPipelineNow + 59'000), exact),
                               wire(pipelineTitleChange("foreign", kPipelineNow - 1'000),
                                    {{"_existing_document_org_id", "org_b"}}),
                               wire(pipelineTitleChange("hidden", kPipelineNow - 1'000),
                                    {{"_ingress_visibility", "hidden"}})});
    ASSERT_TRUE(result.ok()) << result.failure().toString();
    EXPECT_FALSE(result.value().stopped);
    // Only "ahead59" is applied. The pair of 59 and 61 seconds brackets how far ahead of now a
    // change may be: the nearer is accepted, the farther deferred.
    EXPECT_EQ(result.value().applied, 1);
    EXPECT_FALSE(stored("m1"));
    EXPECT_FALSE(stored("ahead61"));
    EXPECT_TRUE(stored("ahead59"));
    EXPECT_FALSE(stored("foreign"));
    EXPECT_FALSE(stored("hidden"));
    EXPECT_EQ(count("SELECT count(*) FROM sync_holes WHERE document_id IN ('m1', 'ahead61')"), 2);
    // The query before found 2 holes by name, so a total of 2 shows that "foreign" and "hidden"
    // left none.
    EXPECT_EQ(holes(), 2);
    EXPECT_EQ(count("SELECT count(*) FROM change_log"), 1);
}

TEST_F(IngressPipelineTest, ChangesAreJudgedByTheClockWhenTheirTurnComes)
{
    // A chunk's changes are validated before it runs; a verdict that the clock can have changed
    // since is taken again when the change's turn comes.
    struct Case
    {
        const char *name;
        std::int64_t ahead;
        std::int64_t clockMovedBy;
        bool applied;
    };
    // The distance ahead is what counts at the change's turn: 61'000 with the clock moved on by
    // 2'000 leaves 59'000, in range; 59'000 with the clock set back by 2'000 becomes 61'000, too
    // far; 59'000 moved on becomes 57'000.
    const Case cases[] = {
        {"ahead when prepared, in range at its turn", 61'000, 2'000, true},
        {"in range when prepared, ahead after the clock stepped back", 59'000, -2'000, false},
        {"in range at both times", 59'000, 2'000, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own pipeline over the fixture's store, so the count of clock
        // readings starts at 0 and the first reading is again the preparation. It is captured by
        // reference and has to outlive that pipeline.
        int calls = 0;
        // The first reading is the chunk's preparation, every later one the apply.
        IngressPipeline pipeline{m_repo, m_gate, m_holes, {}, [&] {
                                     return calls++ == 0 ? kPipelineNow
                                                         : kPipelineNow + c.clockMovedBy;
                                 }};
        const std::string id = std::string("turn_") + c.name;
        auto changes = std::vector<Json>{wire(pipelineTitleChange(id, kPipelineNow + c.ahead),
                                              {{"_supports_exact_holes", true}})};
        const auto result = runTask(pipeline.applyBatchGrouped(std::move(changes), "org_a"));
        ASSERT_TRUE(result.ok()) << result.failure().toString();
        // Refused for its clock, it waits in a hole instead of failing its batch.
        EXPECT_FALSE(result.value().stopped);
        EXPECT_EQ(result.value().applied, c.applied ? 1 : 0);
        EXPECT_EQ(stored(id).has_value(), c.applied);
        EXPECT_EQ(count("SELECT count(*) FROM sync_holes WHERE document_id = '" + id + "'"),
                  c.applied ? 0 : 1);
    }
}

namespace {

// The task starts running when it is called, before anyone awaits it. The document is taken by
// value and lives in the coroutine, but the repository and the flag are reached through pointers
// and must stay alive until it ends.
QCoro::Task<> writeAndMark(CrdtDocumentRepositoryImpl *repo, CrdtDocument document, bool *done)
{
    auto written = co_await repo->upsertDocument(std::move(document));
    *done = written.ok();
}

} // namespace

TEST_F(IngressPipelineTest, ALocalWriteStartedMidIngressLandsBeforeTheNextChunk)
{
    std::vector<Json> changes;
    for (int i = 0; i < 450; ++i)
        changes.push_back(
            wire(pipelineTitleChange("c" + std::to_string(i), kPipelineNow - 5'000 + i)));
    // These live outside the callback because the write begins inside it and finishes later. The
    // optional flag tells "not finished by 400" (false) from "400 was never reported" (empty).
    bool localDone = false;
    std::optional<bool> doneAtSecondChunk;
    std::optional<QCoro::Task<>> local;
    IngressBatchOptions options;
    options.onProgress = [&](std::int64_t n) {
        // The first chunk has committed and the second has not, which is the gap in which the gate
        // should let a local write in.
        if (n == 200) {
            CrdtDocument d("local",
                           CrdtMeta{pipelineAt(1), pipelineAt(1), std::nullopt, "u1", {}, {}},
                           "session");
            local.emplace(writeAndMark(&m_repo, std::move(d), &localDone));
        }
        if (n == 400)
            doneAtSecondChunk = localDone;
    };
    ASSERT_TRUE(apply(changes, options).ok());
    ASSERT_TRUE(local);
    // Awaited before the test returns, since the task writes through a pointer to the local flag.
    runTask(std::move(*local));
    EXPECT_EQ(doneAtSecondChunk, std::optional<bool>{true});
}

TEST_F(IngressPipelineTest, ANextChunkTakesTheRowsReadAheadOnlyWhenNothingWroteToTheFileBetween)
{
    // A chunk reads the next chunk's rows before it commits; a write between the two chunks (a
    // local write let in through the gate, or another connection) must not be overwritten by
    // the next chunk from those rows.
    struct Case
    {
        const char *name;
        enum class Between { Nothing, LocalWrite, OtherConnection } between;
        std::int64_t documentReads;
    };
    // documentReads covers the whole batch of three chunks. A write in between costs one more read
    // statement, because the rows read ahead for the second chunk are given up and read again.
    const Case cases[] = {
        {"nothing between", Case::Between::Nothing, 1},
        {"a local write between", Case::Between::LocalWrite, 2},
        {"another connection between", Case::Between::OtherConnection, 2},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = "ahead" + std::to_string(round) + "_";
        // The cases' clock ranges lie 1'000 ms apart and hold 450 clocks, so they do not overlap.
        const std::int64_t base = kPipelineNow - 5'000 + round * 1'000;
        ++round;
        std::vector<Json> changes;
        for (int i = 0; i < 450; ++i)
            changes.push_back(wire(pipelineTitleChange(prefix + std::to_string(i), base + i)));
        // Changed by the second chunk.
        const std::string id = prefix + "300";
        CrdtDocument local(id,
                           CrdtMeta{pipelineAt(kPipelineNow - 10'000),
                                    pipelineAt(kPipelineNow - 10'000),
                                    std::nullopt,
                                    "u1",
                                    {},
                                    {}},
                           "session");
        // The note is a different field from the title the batch sets, so a correct merge keeps
        // both. Rows read ahead know nothing of this document; writing from them would lose the
        // note.
        local.fields.set(
            "note", LwwRegister{JsonValue(Json("kept")), pipelineAt(kPipelineNow - 6'000, "me")});
        bool localDone = false;
        std::optional<QCoro::Task<>> writing;
        IngressBatchOptions options;
        options.onProgress = [&](std::int64_t n) {
            if (n != 200)
                return;
            if (c.between == Case::Between::LocalWrite)
                writing.emplace(writeAndMark(&m_repo, local, &localDone));
            if (c.between == Case::Between::OtherConnection) {
                // This connection goes past both the gate and the repository, so the change can be
                // noticed only from the database file. It closes when the callback returns, before
                // the batch goes on.
                SQLite::Database other(m_dir.filePath("zavro_db.sqlite").toStdString(),
                                       SQLite::OPEN_READWRITE);
                SQLite::Statement insert(other,
                                         "INSERT INTO documents (id, type, owner_id, crdt_state, "
                                         "created_hlc, updated_hlc) VALUES (?, 'session', 'u1', "
                                         "?, ?, ?)");
                insert.bind(1, id);
                insert.bind(2, local.toJson().dump());
                insert.bind(3, pipelineAt(kPipelineNow - 10'000).toString());
                insert.bind(4, pipelineAt(kPipelineNow - 10'000).toString());
                insert.exec();
            }
        };
        // The counter keeps running across cases, so the difference is compared. That happens
        // before stored() is called, whose own reads would otherwise be mixed in.
        const auto readsBefore = m_dao.documentReadStatements();
        const auto result = apply(changes, options);
        ASSERT_TRUE(result.ok()) << result.failure().toString();
        EXPECT_EQ(result.value().applied, 450);
        if (writing)
            runTask(std::move(*writing));
        EXPECT_EQ(m_dao.documentReadStatements() - readsBefore, c.documentReads);
        const auto document = stored(id);
        ASSERT_TRUE(document);
        EXPECT_TRUE(document->fields.contains("title"));
        // In the two cases with a write, the note must have survived the second chunk's change to
        // the same document; without one there is no note to find.
        EXPECT_EQ(document->fields.contains("note"), c.between != Case::Between::Nothing);
        // The first and last change, and the two on either side of the first chunk boundary.
        for (const int i : {0, 199, 200, 449})
            EXPECT_TRUE(stored(prefix + std::to_string(i))) << i;
    }
}

TEST_F(IngressPipelineTest, TheNextChunkIsAppliedWhileTheChunkBeforeCommitsOverWhatThatChunkWrote)
{
    // Three chunks over 250 documents: change i sets field "f<chunk>" of document i % 250, so
    // the second chunk changes documents the first one wrote. The second and third chunks are
    // applied while the chunk before commits (their changes are looked at before that chunk's
    // progress), each change once, over the rows as the chunk before left them.
    std::vector<Json> changes;
    // For example, i = 10 sets f0 on seq10 and i = 260 sets f1 on the same document, so the second
    // chunk must build on a row that the first chunk wrote but may still be committing.
    for (int i = 0; i < 450; ++i) {
        const auto hlc = pipelineAt(kPipelineNow - 5'000 + i);
        const ChangeEntry entry{
            .hlc = hlc,
            .createdAt = pipelineAt(kPipelineNow - 10'000),
            .ownerId = "u1",
            .documentId = "seq" + std::to_string(i % 250),
            .documentType = "session",
            .operation = FieldSetOperation{"f" + std::to_string(i / 200), JsonValue(Json(i)), hlc}};
        changes.push_back(wire(entry));
    }
    std::vector<std::string> events;
    std::map<std::int64_t, int> looks;
    IngressBatchOptions options;
    // Used as a probe: the answer is the same for each change, but the call shows when a change is
    // looked at. The clock gives back its index, so a clock of now - 4'800 is change 200, the
    // first of the second chunk.
    options.orgIdFor = [&](const Json &change) -> std::optional<std::string> {
        const auto millis = Hlc::parse(change.value("hlc", "")).value().millis;
        const auto at = millis - (kPipelineNow - 5'000);
        ++looks[at];
        if (at == 200 || at == 400)
            events.push_back("apply " + std::to_string(at));
        return std::string{"org_a"};
    };
    options.onProgress = [&](std::int64_t n) { events.push_back("progress " + std::to_string(n)); };
    const auto result = apply(changes, options);
    ASSERT_TRUE(result.ok()) << result.failure().toString();
    EXPECT_EQ(result.value().applied, 450);
    // "apply 200" standing before "progress 200" shows that the second chunk was begun before the
    // first had reported, and "apply 400" shows the same for the third.
    EXPECT_EQ(events, (std::vector<std::string>{"progress 0", "apply 200", "progress 200",
                                                "apply 400", "progress 400", "progress 450"}));
    EXPECT_EQ(looks.size(), 450u);
    for (const auto &[at, n] : looks)
        EXPECT_EQ(n, 1) << at;
    // Row ids follow the order of insertion, so this checks that applying ahead does not let a
    // later chunk's log rows get in front of an earlier chunk's.
    const auto rows = runTask(m_db.customSelect("SELECT hlc FROM change_log ORDER BY id")).value();
    ASSERT_EQ(rows.size(), 450u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto hlc = pipelineAt(kPipelineNow - 5'000 + static_cast<std::int64_t>(i));
        EXPECT_EQ(std::get<std::string>(rows[i].values()[0]), hlc.toString()) << i;
        EXPECT_EQ(result.value().committed[i].value("hlc", ""), hlc.toString()) << i;
    }
    // Samples on both sides of each change of pattern. Document 149 is written by changes 149 and
    // 399 (f0, f1), 150 by 150 and 400 (f0, f2), 199 by 199 and 449 (f0, f2), and 200 by change
    // 200 alone (f1).
    for (const int k : {0, 149, 150, 199, 200, 249}) {
        SCOPED_TRACE(k);
        const auto document = stored("seq" + std::to_string(k));
        ASSERT_TRUE(document);
        // The first chunk writes 0..199, the second 200..249 and then 0..149 again, the third
        // 150..199 again.
        EXPECT_EQ(document->fields.contains("f0"), k < 200);
        EXPECT_EQ(document->fields.contains("f1"), k < 150 || k >= 200);
        EXPECT_EQ(document->fields.contains("f2"), k >= 150 && k < 200);
    }
}

// Each change has its own clock, so only the group of "bad" is rolled back. The 50 changes before
// it in the second chunk are kept, although the chunk was applied ahead as a whole.
TEST_F(IngressPipelineTest, ABadChangeInAChunkAppliedAheadIsCountedOnceAndKeepsWhatCameBefore)
{
    // "bad" is stored as a scene: the session change of it, the 251st of the delivery, fails its
    // identity check in the second chunk, which is first applied while the first one commits.
    ASSERT_TRUE(apply({wire(pipelineTitleChange("bad", kPipelineNow - 9'000, "scene"))}).ok());
    std::vector<Json> delivery;
    for (int i = 0; i < 450; ++i)
        delivery.push_back(wire(pipelineTitleChange(
            i == 250 ? std::string("bad") : "ok" + std::to_string(i), kPipelineNow - 5'000 + i)));
    const auto failureKey = IngressPipeline::failureKeyOf(delivery[250]);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const auto result = apply(delivery);
        ASSERT_TRUE(result.ok()) << result.failure().toString();
        EXPECT_TRUE(result.value().stopped);
        EXPECT_FALSE(result.value().quarantined);
        if (attempt == 1) {
            // The first chunk's 200 and the second's first 50. Checked for the first delivery; the
            // second sends changes that are already stored.
            EXPECT_EQ(result.value().applied, 250);
        }
        // Goes up by one per delivery: applying the chunk ahead and then again must not count the
        // same failure twice, or quarantine would come too early.
        EXPECT_EQ(m_pipeline.attemptsOf(failureKey), attempt);
        EXPECT_EQ(stored("bad")->type, "scene");
        for (const int i : {0, 199, 200, 249})
            EXPECT_TRUE(stored("ok" + std::to_string(i))) << i;
        // Everything after "bad" waits, both the rest of its own chunk and the third chunk.
        for (const int i : {251, 399, 400, 449})
            EXPECT_FALSE(stored("ok" + std::to_string(i))) << i;
    }
}

TEST_F(IngressPipelineTest, AChunkThatThrowsIsAppliedAgainChangeByChangeAndTheLaterChunksFollow)
{
    // The second of three chunks throws once (buffered, after it took the rows the first chunk
    // read ahead); it is applied again without the buffer, nothing the first committed is lost,
    // and the third reads its own rows and follows in clock order.
    std::vector<Json> changes;
    for (int i = 0; i < 450; ++i)
        changes.push_back(
            wire(pipelineTitleChange("thrown" + std::to_string(i), kPipelineNow - 5'000 + i)));
    int throws = 0;
    IngressBatchOptions options;
    options.drop = [&throws](const ChangeEntry &entry) -> QCoro::Task<bool> {
        // The counter moves only when thrown250 comes by: the first time it is 0 and the hook
        // throws, the second time it is 1 and the change passes. A final value of 2 therefore
        // shows that the change was offered exactly twice.
        if (entry.documentId == "thrown250" && throws++ == 0)
            throw std::runtime_error("the chunk breaks");
        co_return false;
    };
    const auto result = apply(changes, options);
    ASSERT_TRUE(result.ok()) << result.failure().toString();
    EXPECT_EQ(throws, 2);
    EXPECT_EQ(result.value().applied, 450);
    EXPECT_FALSE(result.value().stopped);
    ASSERT_EQ(result.value().committed.size(), 450u);
    const auto rows =
        runTask(m_db.customSelect("SELECT document_id FROM change_log ORDER BY id")).value();
    ASSERT_EQ(rows.size(), 450u);
    // Position i must hold change i in the log and in the committed list, so the repeated chunk
    // has neither left gaps or duplicates nor fallen behind the third.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto expected = "thrown" + std::to_string(i);
        EXPECT_EQ(std::get<std::string>(rows[i].values()[0]), expected);
        EXPECT_EQ(result.value().committed[i].value("document_id", ""), expected);
        EXPECT_TRUE(stored(expected)) << expected;
    }
}

namespace {

/// Waits, a millisecond at a time, until the test lets it go; true while it waits.
QCoro::Task<bool> ingressTeardownHold(std::shared_ptr<std::pair<bool, bool>> waitingAndReleased)
{
    // The first flag tells the test that the hook is waiting, the second is set by the test to let
    // it go. Both are shared, so they outlive whichever side ends first.
    waitingAndReleased->first = true;
    while (!waitingAndReleased->second)
        co_await QCoro::sleepFor(std::chrono::milliseconds{1});
    waitingAndReleased->first = false;
    // False lets the change through, so a test that finds nothing written afterwards has seen a
    // rollback and not a dropped change.
    co_return false;
}

/// The store and the pipeline on the heap, so that a test can end them while a batch waits, as
/// the App's end (or a sign-out's wipe) does during an ingress.
class IngressTeardownTest : public testing::Test
{
protected:
    // Each change has its own clock and document, so 450 of them make chunks of 200, 200 and 50.
    std::vector<Json> changes(int n)
    {
        std::vector<Json> out;
        for (int i = 0; i < n; ++i)
            out.push_back(
                wire(pipelineTitleChange("late" + std::to_string(i), kPipelineNow - 5'000 + i)));
        return out;
    }
    std::int64_t count(const std::string &sql)
    {
        const auto rows = runTask(m_db.customSelect(sql)).value();
        return std::get<std::int64_t>(rows.front().values()[0]);
    }
    void endPipeline()
    {
        // The pipeline goes first because it was built on references to the hole book and the
        // repository. The repository is left to the caller, as one test still writes through it.
        m_pipeline.reset();
        m_holes.reset();
    }

    // The database, DAO and gate are plain members and stay alive through a test, so tables can
    // still be counted after the repository and pipeline have ended.
    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    LocalWriteGate m_gate;
    std::unique_ptr<CrdtDocumentRepositoryImpl> m_repo =
        std::make_unique<CrdtDocumentRepositoryImpl>(m_dao, &m_gate);
    std::unique_ptr<SyncHoleBook> m_holes = std::make_unique<SyncHoleBook>(*m_repo);
    std::unique_ptr<IngressPipeline> m_pipeline = std::make_unique<IngressPipeline>(
        *m_repo, m_gate, *m_holes, std::function<std::shared_ptr<HlcClock>()>{},
        [] { return kPipelineNow; });
};

} // namespace

TEST_F(IngressTeardownTest,
       AChunkQueuedBehindTheDatabaseWhenTheStoreEndsWritesNothingAndEndsCleanly)
{
    ASSERT_EQ(count("SELECT count(*) FROM documents"), 0); // opens the file first
    // The database thread is busy, so the batch's first chunk waits for its transaction.
    test::DatabaseHold hold(m_db);
    // The batch starts at once and comes to a halt at the held database. Everything it was started
    // from then ends before the hold is released, so it resumes without a pipeline or a
    // repository.
    auto batch = m_pipeline->applyBatchGrouped(changes(450), std::string{"org_a"});
    endPipeline();
    m_repo.reset();
    ASSERT_TRUE(hold.release());
    const auto ended = runTask(std::move(batch));
    ASSERT_FALSE(ended.ok());
    // The task must still finish, and with a failure that says it was cancelled, so that whoever
    // awaits it is neither left hanging nor told that changes were applied.
    EXPECT_EQ(ended.failure().kind(), FailureKind::Cancelled);
    EXPECT_EQ(count("SELECT count(*) FROM documents"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM change_log"), 0);
}

TEST_F(IngressTeardownTest, APipelineThatEndsMidChunkRollsTheChunkBackAndLeavesTheStoreWritable)
{
    auto hold = std::make_shared<std::pair<bool, bool>>(false, false);
    IngressBatchOptions options;
    options.drop = [hold](const ChangeEntry &) { return ingressTeardownHold(hold); };
    auto batch = m_pipeline->applyBatchGrouped(changes(3), std::string{"org_a"}, options);
    // Ending the pipeline before the hook waits would test a chunk that had not begun. Once this
    // holds, the first change is being judged and the chunk is open.
    ASSERT_TRUE(zavro::test::runUntil([&] { return hold->first; }));
    endPipeline();
    // Released only after the pipeline has ended, so the chunk wakes up without it and has to roll
    // back.
    hold->second = true;
    const auto ended = runTask(std::move(batch));
    ASSERT_FALSE(ended.ok());
    EXPECT_EQ(ended.failure().kind(), FailureKind::Cancelled);
    EXPECT_EQ(count("SELECT count(*) FROM documents"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM change_log"), 0);
    // The chunk's transaction is over: the store takes the next write.
    CrdtDocument next("after", CrdtMeta{pipelineAt(1), pipelineAt(1), std::nullopt, "u1", {}, {}},
                      "session");
    ASSERT_TRUE(runTask(m_repo->upsertDocument(std::move(next))).ok());
    EXPECT_EQ(count("SELECT count(*) FROM documents"), 1);
}

TEST_F(IngressTeardownTest, APipelineThatEndsWithTheNextChunkAppliedAheadWritesOnlyWhatCommitted)
{
    // The second chunk is applied into its buffer while the first commits; a local write in
    // flight then holds the batch between the chunks, and the store and the pipeline end there.
    std::optional<LocalWriteGate::Entry> writing;
    IngressBatchOptions options;
    // Holding an entry of the gate stands for a local write that has not finished. The batch
    // cannot start the next chunk's commit until the entry is given back.
    options.onProgress = [&](std::int64_t n) {
        if (n == 200)
            writing.emplace(m_gate.track());
    };
    auto batch = m_pipeline->applyBatchGrouped(changes(450), std::string{"org_a"}, options);
    ASSERT_TRUE(zavro::test::runUntil([&] { return writing.has_value(); }));
    endPipeline();
    m_repo.reset();
    // Must come after the pipeline and repository have ended: giving the entry back lets the batch
    // run on, and the test wants it to find them gone.
    writing.reset();
    const auto ended = runTask(std::move(batch));
    ASSERT_FALSE(ended.ok());
    EXPECT_EQ(ended.failure().kind(), FailureKind::Cancelled);
    // The first chunk had committed and stays; the second, present only in its buffer, is
    // discarded, so documents and log agree at 200.
    EXPECT_EQ(count("SELECT count(*) FROM documents"), 200);
    EXPECT_EQ(count("SELECT count(*) FROM change_log"), 200);
}

// A peer's change to a document whose stored state an older release left past today's limits is
// applied and the document converges: it is worked on as a local write works on it, rebuilt from
// the readable rows of its log, or started from the change when none reads.
TEST_F(IngressPipelineTest, APeersChangeToADocumentWhoseStoredStateDoesNotReadConverges)
{
    struct Case
    {
        const char *name;
        const char *id;
        bool readableNote;
    };
    const Case cases[] = {
        {"rebuilt from its log", "old_1", true},
        {"nothing readable in its log", "old_2", false},
    };
    // Increased before each change, so within a case the title, the note and the peer's change
    // have rising clocks and the peer's title is the latest.
    std::int64_t at = kPipelineNow - 9'000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto title = pipelineTitleChange(c.id, ++at, "session", "first");
        auto note = pipelineTitleChange(c.id, ++at);
        // The helper builds a title change, so its operation is replaced here, with the entry's
        // own clock kept.
        note.operation = FieldSetOperation{"note", JsonValue(Json("kept")), note.hlc};
        ASSERT_TRUE(apply({wire(title), wire(note)}).ok());
        // As that release stored it: the title 2 MiB long in the state and in its log row, and
        // without a readable log the note's row nested 300 deep.
        auto state = stored(c.id);
        ASSERT_TRUE(state);
        // The state was read while it was still readable; it is altered in memory and written back
        // raw, since the document could not be loaded once the oversized title is stored.
        state->fields.set("title", LwwRegister{JsonValue(Json(test::oversizedTitle())), title.hlc});
        test::storeRawState(m_db, *state);
        test::storeRawOperation(m_db, title.hlc, c.id,
                                test::fieldSetText("title", test::oversizedTitle(), title.hlc));
        // With both log rows unreadable there is nothing left to rebuild from, and the peer's
        // change alone must give the document.
        if (!c.readableNote)
            test::storeRawOperation(m_db, note.hlc, c.id,
                                    test::fieldSetText("note", test::overdeepValue(), note.hlc));
        // Confirms the starting point: the document really fails to read before the peer's change
        // arrives, so the successful read later is that change's doing.
        ASSERT_FALSE(runTask(m_repo.getDocument(c.id)).ok());

        const auto result = apply({wire(pipelineTitleChange(c.id, ++at, "session", "remote"))});
        ASSERT_TRUE(result.ok()) << result.failure().toString();
        EXPECT_EQ(result.value().applied, 1);
        const auto converged = runTask(m_repo.getDocument(c.id));
        ASSERT_TRUE(converged.ok()) << converged.failure().toString();
        ASSERT_TRUE(converged.value());
        const auto text = [&](const char *field) {
            const auto *reg = converged.value()->fields.find(field);
            return reg ? reg->value.get().get<std::string>() : std::string{"<none>"};
        };
        EXPECT_EQ(text("title"), "remote");
        // The note's log row can be read in the first case, so the rebuild brings "kept" back. In
        // the second it cannot, and the document holds just what the peer sent.
        EXPECT_EQ(text("note"), c.readableNote ? "kept" : "<none>");
    }
}

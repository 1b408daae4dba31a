/*
 * Installs snapshot baselines into a replica kept in a temporary database file and reads the
 * outcome back through the repository and through plain SQL. The helpers build documents stamped
 * by one node, turn them into baseline entries and hash them, and the fixture's write and install
 * feed both into the same repository. Tests first write local changes, then install for
 * organisation "o1" as node "me", so the order of the two decides what counts as an earlier own
 * change. The frontier passed to the installation separates own changes the baseline already
 * covers from those put back on top of it.
 */
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/crdt/snapshot_baseline_decoder.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"

#include "tests/data/hostile_stored_rows.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

using namespace zavro;
using zavro::test::runTask;

namespace {

// The counter is fixed at zero, so stamps of one node are ordered by their milliseconds alone. The
// default node is the one install() names as the local node, so a stamp made without a node marks
// an own change.
Hlc installHlc(std::int64_t millis, std::string node = "me")
{
    return Hlc{millis, 0, std::move(node)};
}

CrdtDocument installedDoc(const std::string &id, const std::string &type = "session")
{
    return CrdtDocument(
        id, CrdtMeta{installHlc(1), installHlc(1), "e1", "u1", std::nullopt, std::nullopt}, type);
}

// The document is taken by value, so a caller can build a changed variant and go on using the one
// it passed in.
CrdtDocument installWithField(CrdtDocument d, const std::string &name, const std::string &value,
                              Hlc hlc)
{
    d.fields.set(name, LwwRegister{JsonValue(nlohmann::ordered_json(value)), std::move(hlc)});
    return d;
}

std::string field(const std::optional<CrdtDocument> &d, const std::string &name)
{
    const auto *reg = d ? d->fields.find(name) : nullptr;
    return reg ? reg->value.get().get<std::string>() : "<none>";
}

VersionVector vv(std::initializer_list<std::pair<std::string, Hlc>> entries)
{
    VersionVector vector;
    for (const auto &[node, hlc] : entries)
        vector.set(node, hlc);
    return vector;
}

// Entries keep the order of the documents passed in. The state text is the compact dump of the
// document, the same text the tests later expect to find in crdt_state.
nlohmann::ordered_json entries(const std::vector<CrdtDocument> &documents)
{
    auto list = nlohmann::ordered_json::array();
    for (const auto &d : documents)
        list.push_back(
            {{"id", d.id}, {"type", d.type}, {"crdt_state_canonical", d.toJson().dump()}});
    return list;
}

// The hash comes from the decoder itself, so an installation using it passes the checksum test by
// construction. The empty baseline test passes a literal digest instead.
std::string hashOf(const nlohmann::ordered_json &list)
{
    return SnapshotBaselineDecoder::decode(SnapshotBaselineDecoder::readEntries(list).value())
        .value()
        .hash;
}

class SnapshotInstallationTest : public testing::Test
{
protected:
    // Declared first so that it is destroyed last: the repository, the DAO and the database are
    // gone before the folder with the database file is removed.
    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    CrdtDocumentRepositoryImpl m_repo{m_dao};

    void SetUp() override
    {
        // Local writes are logged under the document's organisation, as the sync engine does.
        m_repo.setLocalChangeHandlers({}, [this] {
            // The map is copied when this factory runs, so a document's organisation has to be
            // entered before the write that asks for the handler.
            return LocalPersist([orgOf = m_orgOf](LocalWriteTransaction &transaction,
                                                  const std::vector<ChangeEntry> &changes) {
                // One organisation is used for the whole batch, taken from its first change, so
                // the list must not be empty. A document not in the map is logged with no
                // organisation.
                const auto it = orgOf.find(changes.front().documentId);
                std::optional<std::string> org =
                    it != orgOf.end() ? std::optional{it->second} : std::nullopt;
                return transaction.appendLocalChanges(changes, org);
            });
        });
    }
    // Enters the organisation first because the change handler looks it up during the upsert. A
    // failed assertion here ends this helper but not the test that called it.
    void write(const CrdtDocument &d, const std::string &org)
    {
        m_orgOf[d.id] = org;
        const auto written = runTask(m_repo.upsertDocument(d));
        ASSERT_TRUE(written.ok()) << written.failure().toString();
    }
    // Installs as node "me" for organisation "o1" with generation 7. On success the result holds
    // the number of own changes that were kept. Passing a hash replaces the computed one, which is
    // how a checksum mismatch is provoked.
    Result<std::int64_t> install(const VersionVector &frontier,
                                 const std::vector<CrdtDocument> &documents,
                                 std::optional<std::string> hash = std::nullopt)
    {
        const auto list = entries(documents);
        return runTask(m_repo.installSnapshotBaseline(hash.value_or(hashOf(list)), frontier, "me",
                                                      "o1", 7, list));
    }
    std::optional<CrdtDocument> get(const std::string &id)
    {
        return runTask(m_repo.getDocument(id)).value();
    }
    std::vector<SqlRow> rows(const std::string &sql)
    {
        return runTask(m_db.customSelect(sql)).value();
    }
    /// Every row of every table the installation may touch.
    std::vector<std::vector<SqlRow>> everything()
    {
        // Tables are compared by position and rows by rowid, so two calls give equal results when
        // nothing was written between them, and also reveal a row that was deleted and inserted
        // again under another rowid.
        std::vector<std::vector<SqlRow>> all;
        for (const char *table : {"documents", "document_tags", "document_players", "change_log",
                                  "sync_peers", "sync_holes", "crdt_snapshot_generations",
                                  "crdt_snapshot_documents", "crdt_snapshot_frontiers"})
            all.push_back(rows(std::string{"SELECT * FROM "} + table + " ORDER BY rowid"));
        return all;
    }

    // Document id to organisation, filled by write(). A later write of the same id under another
    // organisation replaces the entry.
    std::map<std::string, std::string> m_orgOf;
};

// The local frontier stands at 10: the own change at 5 counts as covered and goes, those at 20 and
// 25 stay, which makes the expected 2. Document "z" belongs to "o2" and must come through
// untouched.
TEST_F(SnapshotInstallationTest, TheBaselineReplacesTheReplicaAndOwnLaterChangesAreKept)
{
    write(installWithField(installedDoc("a"), "early", "own before", installHlc(5)), "o1");
    // This document no longer carries "early", but leaving a field out logs no removal. Each write
    // here adds exactly one change to the log.
    write(installWithField(installedDoc("a"), "late", "own after", installHlc(20)), "o1");
    write(installWithField(installedDoc("b"), "note", "only mine", installHlc(25)), "o1");
    write(installWithField(installedDoc("z"), "title", "theirs", installHlc(3)), "o2");
    const auto base = installWithField(installedDoc("a"), "title", "base", installHlc(8, "peer"));
    const auto fresh = installWithField(installedDoc("c"), "title", "new", installHlc(9, "peer"));

    const auto kept =
        install(vv({{"me", installHlc(10)}, {"peer", installHlc(50, "peer")}}), {fresh, base});
    ASSERT_TRUE(kept.ok()) << kept.failure().toString();
    EXPECT_EQ(kept.value(), 2);
    EXPECT_EQ(field(get("a"), "title"), "base");
    EXPECT_EQ(field(get("a"), "late"), "own after");
    EXPECT_EQ(field(get("a"), "early"), "<none>"); // covered by the snapshot
    EXPECT_EQ(field(get("b"), "note"), "only mine");
    // The baseline has no "b", so this document rests on the kept change at 25 alone, and its
    // entity id has to survive that as well.
    EXPECT_EQ(get("b")->meta.entityId, std::optional<std::string>{"e1"});
    EXPECT_EQ(field(get("z"), "title"), "theirs");
    // The baseline's text is stored exactly as received.
    EXPECT_EQ(rows("SELECT crdt_state FROM documents WHERE id = 'c'")[0].values()[0],
              SqlValue{fresh.toJson().dump()});
    const auto orgs = runTask(m_repo.getOrgIdsForDocuments({"a", "b", "c", "z"})).value();
    EXPECT_EQ(orgs.at("b"), std::optional<std::string>{"o1"});
    EXPECT_EQ(orgs.at("c"), std::optional<std::string>{"o1"});
    EXPECT_EQ(orgs.at("z"), std::optional<std::string>{"o2"});
    // The log holds the two kept changes at 20 and 25. The one at 5 is gone, and the baseline
    // documents add no rows of their own.
    EXPECT_EQ(rows("SELECT count(*) FROM change_log WHERE org_id = 'o1'")[0].values()[0],
              SqlValue{std::int64_t{2}});
    EXPECT_EQ(runTask(m_repo.snapshotGenerationForOrg("o1")).value(), 7);
    // One row for each frontier entry, "me" and "peer".
    EXPECT_EQ(rows("SELECT node_id, snapshot_generation FROM crdt_snapshot_frontiers ORDER BY "
                   "node_id")
                  .size(),
              2u);
    // The baseline documents "a" and "c" are recorded. "b" exists only through an own change and
    // "z" belongs to another organisation, so neither counts.
    EXPECT_EQ(rows("SELECT count(*) FROM crdt_snapshot_documents")[0].values()[0],
              SqlValue{std::int64_t{2}});
}

// Own changes at 5, 20 and 30 meet three frontiers. Without an entry for "me" nothing is covered
// and all 3 stay. At 20 the comparison is inclusive, so 5 and 20 go and 1 stays. At 99 none stays.
TEST_F(SnapshotInstallationTest, TheLocalFrontierDecidesWhichOwnChangesAreKept)
{
    struct Case
    {
        const char *name;
        VersionVector frontier;
        std::int64_t kept;
    };
    const Case cases[] = {
        {"no entry of this node", vv({{"peer", installHlc(50, "peer")}}), 3},
        {"a stamp equal to a change drops it", vv({{"me", installHlc(20)}}), 1},
        {"everything covered", vv({{"me", installHlc(99)}}), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(installWithField(installedDoc("a"), "x", "1", installHlc(5)), "o1");
        write(installWithField(installedDoc("a"), "y", "2", installHlc(20)), "o1");
        write(installWithField(installedDoc("a"), "z", "3", installHlc(30)), "o1");
        // The baseline is empty, so the result depends on the frontier and the log alone.
        const auto kept = install(c.frontier, {});
        ASSERT_TRUE(kept.ok()) << kept.failure().toString();
        EXPECT_EQ(kept.value(), c.kept);
        // The next case writes the same stamps again, so the changes kept by this one must be out
        // of the log first.
        ASSERT_TRUE(runTask(m_repo.wipeLocalState()).ok());
    }
}

// An own change an older release logged past today's limits never reached the cloud, so it sits
// past the frontier among the changes the installation keeps: it is left out, and the
// installation goes on with the readable ones.
TEST_F(SnapshotInstallationTest, AnUnreadableOwnChangePastTheFrontierIsLeftOutAndTheRestKept)
{
    write(installWithField(installedDoc("a"), "early", "own before", installHlc(5)), "o1");
    write(installWithField(installedDoc("a"), "late", "own after", installHlc(20)), "o1");
    write(installWithField(installedDoc("b"), "note", "only mine", installHlc(30)), "o1");
    using namespace zavro::test;
    // These two rows go into the log directly. Their stamps 22 and 25 lie past the frontier at 10
    // like those of the readable changes, so being unreadable is the one reason left for dropping
    // them.
    storeRawChange(m_db, installHlc(22), "a",
                   fieldSetText("title", oversizedTitle(), installHlc(22)), "o1");
    storeRawChange(m_db, installHlc(25), "c", fieldSetText("v", overdeepValue(), installHlc(25)),
                   "o1");
    const auto base = installWithField(installedDoc("a"), "title", "base", installHlc(8, "peer"));

    const auto kept =
        install(vv({{"me", installHlc(10)}, {"peer", installHlc(8, "peer")}}), {base});
    ASSERT_TRUE(kept.ok()) << kept.failure().toString();
    EXPECT_EQ(kept.value(), 2);
    EXPECT_EQ(field(get("a"), "title"), "base");
    EXPECT_EQ(field(get("a"), "late"), "own after");
    EXPECT_EQ(field(get("a"), "early"), "<none>");
    EXPECT_EQ(field(get("b"), "note"), "only mine");
    // The unreadable row was the only trace of "c", so no document may appear for it.
    EXPECT_FALSE(get("c").has_value());
    EXPECT_EQ(runTask(m_repo.snapshotGenerationForOrg("o1")).value(), 7);
    // The kept changes are logged again and go on being served, the rows that do not read not.
    const auto served = runTask(m_repo.getChangesSince({}, "o1"));
    ASSERT_TRUE(served.ok()) << served.failure().toString();
    std::vector<std::string> keys;
    for (const auto &change : served.value())
        keys.push_back(change.documentId + "@" + std::to_string(change.hlc.millis));
    // An empty version vector asks for everything the log holds for "o1". The covered change at 5
    // and the raw rows at 22 and 25 are absent, and the rest comes in stamp order.
    EXPECT_EQ(keys, (std::vector<std::string>{"a@20", "b@30"}));
}

TEST_F(SnapshotInstallationTest, AnEmptyBaselineClearsTheReplicaAndRecordsAReadyGeneration)
{
    // The stamp is the peer's and the frontier below covers it, so this is no own change to put
    // back on the empty baseline.
    write(installWithField(installedDoc("a"), "x", "1", installHlc(5, "peer")), "o1");
    // The SHA-256 of the empty input.
    const std::string emptyHash =
        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    ASSERT_TRUE(install(vv({{"peer", installHlc(5, "peer")}}), {}, emptyHash).ok());
    EXPECT_FALSE(get("a").has_value());
    const auto generation =
        rows("SELECT status, state_bytes, sha256 FROM crdt_snapshot_generations");
    ASSERT_EQ(generation.size(), 1u);
    // A baseline without documents still leaves a generation row, with zero state bytes and the
    // digest it was given.
    EXPECT_EQ(generation[0].values(),
              (std::vector<SqlValue>{std::string{"ready"}, std::int64_t{0}, emptyHash}));
}

TEST_F(SnapshotInstallationTest, AFailedInstallationWritesNothing)
{
    // The frontiers below have no entry for "me", so this change has to be applied again after a
    // baseline. The second half needs that to provoke the type clash.
    write(installWithField(installedDoc("a"), "x", "own", installHlc(20)), "o1");
    const auto before = everything();
    const auto base = installWithField(installedDoc("c"), "title", "base", installHlc(8, "peer"));
    auto list = entries({base});
    // The same digest in upper case. It must be refused, since the hash is compared as text, and
    // the message names the given hash before the computed one.
    const std::string upper = QString::fromStdString(hashOf(list)).toUpper().toStdString();

    const auto mismatch = install(vv({}), {base}, upper);
    ASSERT_FALSE(mismatch.ok());
    EXPECT_EQ(mismatch.failure().message(),
              std::optional<std::string>{snapshotChecksumMismatchText(upper, hashOf(list))});
    EXPECT_EQ(everything(), before);

    // The own change of "a" cannot be applied to a baseline "a" of another type: all rolls back.
    const auto clash = install(
        vv({}), {installWithField(installedDoc("a", "scene"), "t", "s", installHlc(8, "peer"))});
    EXPECT_FALSE(clash.ok());
    EXPECT_EQ(everything(), before);
}

TEST_F(SnapshotInstallationTest, ABaselineNeverOverwritesAnotherOrganisationsDocument)
{
    // The baseline's stamp 9 is newer than this 3, so by stamps alone "ours" would win. The owning
    // organisation decides instead, and the rest of the baseline is still installed.
    write(installWithField(installedDoc("shared"), "title", "theirs", installHlc(3, "peer")), "o2");
    const auto kept = install(
        vv({}), {installWithField(installedDoc("shared"), "title", "ours", installHlc(9, "peer")),
                 installWithField(installedDoc("mine"), "title", "ours", installHlc(9, "peer"))});
    ASSERT_TRUE(kept.ok()) << kept.failure().toString();
    EXPECT_EQ(field(get("shared"), "title"), "theirs");
    EXPECT_EQ(field(get("mine"), "title"), "ours");
    const auto orgs = runTask(m_repo.getOrgIdsForDocuments({"shared"})).value();
    EXPECT_EQ(orgs.at("shared"), std::optional<std::string>{"o2"});
}

TEST_F(SnapshotInstallationTest, DiscardingRejectedChangesOfABaselineDocumentRestoresTheBaseline)
{
    const auto base = installWithField(installedDoc("a"), "title", "base", installHlc(8, "peer"));
    ASSERT_TRUE(install(vv({{"peer", installHlc(8, "peer")}}), {base}).ok());
    // Built from the baseline document, so the title is the single field that differs and one
    // change is logged. The size check below also shows that installing the baseline logged
    // nothing itself.
    write(installWithField(base, "title", "mine", installHlc(30)), "o1");
    auto keys = runTask(m_repo.getChangesSince({}, "o1")).value();
    ASSERT_EQ(keys.size(), 1u);
    // Quarantining the change marks it as rejected, which has to happen before the discard further
    // down can drop it.
    CrdtQuarantineDao quarantine(m_dao);
    ASSERT_TRUE(
        runTask(quarantine.markChangesQuarantined(m_db, {changeKeyOf(keys[0])}, "forbidden_org"))
            .ok());

    // The log holds nothing else of "a": without the baseline the document would be removed.
    EXPECT_EQ(runTask(m_repo.discardRejectedOwnDocument("a", "me")).value(),
              RejectedDiscard::rebuild);
    EXPECT_EQ(field(get("a"), "title"), "base");
    // The rejected change has left the log too, so the restored title cannot have come from a
    // logged change.
    EXPECT_EQ(rows("SELECT count(*) FROM change_log")[0].values()[0], SqlValue{std::int64_t{0}});
}

TEST_F(SnapshotInstallationTest, ALargeBaselineIsDecodedOnTheWorkerAndInstalledTheSame)
{
    // The field value alone is as long as the threshold, so the state text with the JSON around it
    // is longer.
    const auto big = installWithField(installedDoc("big"), "notes",
                                      std::string(SnapshotBaselineDecoder::workerThreshold, 'x'),
                                      installHlc(8, "peer"));
    ASSERT_TRUE(install(vv({}), {big}).ok());
    EXPECT_EQ(rows("SELECT crdt_state FROM documents WHERE id = 'big'")[0].values()[0],
              SqlValue{big.toJson().dump()});
}

TEST_F(SnapshotInstallationTest, AWipeInsideAnIngressChunkTakesItsBufferedWritesWithIt)
{
    write(installWithField(installedDoc("a"), "x", "1", installHlc(5)), "o1");
    const auto ran = runTask(m_repo.runIngressChunk(
        [this](IngressContext &ctx) -> QCoro::Task<Result<void>> {
            // A peer's change to a document that does not exist yet. It is applied inside the
            // chunk, so its writes are still buffered when the wipe runs.
            ChangeEntry change{.hlc = installHlc(9, "peer"),
                               .createdAt = installHlc(1),
                               .ownerId = "u1",
                               .documentId = "b",
                               .documentType = "session",
                               .operation =
                                   FieldSetOperation{"t", JsonValue("r"), installHlc(9, "peer")}};
            auto applied = co_await m_repo.applyChangeAndAppend(ctx, change, "o1");
            // A failed apply ends the chunk with that failure, so the wipe is not reached and the
            // check on the result reports it.
            if (!applied)
                co_return applied;
            // The wipe gets the same context as the apply before it and so reaches the buffered
            // writes. If they outlived it, "b" would be stored when the chunk ends.
            co_return co_await m_repo.wipeLocalState(ctx);
        },
        {"b"}));
    ASSERT_TRUE(ran.ok()) << ran.failure().toString();
    EXPECT_TRUE(rows("SELECT id FROM documents").empty());
    EXPECT_TRUE(rows("SELECT id FROM change_log").empty());
    // Documents and changes of both "a" and "b" are gone, while hlc_state still holds one row.
    EXPECT_EQ(rows("SELECT count(*) FROM hlc_state")[0].values()[0], SqlValue{std::int64_t{1}});
}

} // namespace

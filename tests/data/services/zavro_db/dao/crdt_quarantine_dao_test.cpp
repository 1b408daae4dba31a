/*
 * Checks how logged changes are put into quarantine, released, listed and discarded. Tests append
 * live changes through CrdtDao, mark some through CrdtQuarantineDao, call the operation at hand
 * and read the outcome from the tables. A change is addressed by its stamp text, a separator and
 * its document id, and the operations on own changes also take the node, here "me". Two reasons,
 * forbidden_org and sync_write_forbidden, count as permission rejections; the others stay outside
 * lifting, listing and discarding.
 */
#include "data/services/zavro_db/dao/crdt_quarantine_dao.h"

#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"
#include "tests/data/services/zavro_db/dao/dao_test_db.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zavro;
using zavro::test::runTask;
using zavro::test::runUntil;

namespace {

// The default node "me" is the one the tests pass as their own; "other" and "peer" stand for
// foreign nodes.
Hlc quarantineHlc(std::int64_t millis, std::string node = "me")
{
    return Hlc{millis, 0, std::move(node)};
}

// One stamp serves as the entry's stamp, its creation time and the stamp of the operation, so a
// test can tell changes apart by milliseconds alone.
ChangeEntry quarantineChange(const std::string &docId, Hlc hlc)
{
    return ChangeEntry{.hlc = hlc,
                       .createdAt = hlc,
                       .ownerId = "u1",
                       .documentId = docId,
                       .documentType = "session",
                       .operation = FieldSetOperation{"title", JsonValue("t"), hlc}};
}

// The separator is added with push_back because a zero byte inside a plain C string would end it.
// For stamp S and document d1 the key is S, one zero byte, then d1.
std::string quarantineKey(const Hlc &hlc, const std::string &docId, char separator = '\0')
{
    std::string k = hlc.toString();
    k.push_back(separator);
    return k + docId;
}

class CrdtQuarantineDaoTest : public zavro::test::DaoTestDb
{
protected:
    CrdtDao m_crdt{*m_db};
    CrdtQuarantineDao m_dao{m_crdt};

    void log(const std::string &docId, const Hlc &hlc, std::optional<std::string> org = "o1")
    {
        ASSERT_TRUE(
            runTask(m_crdt.appendChange(*m_db, quarantineChange(docId, hlc), std::move(org))).ok());
    }
    // Marking goes by key alone and takes changes of foreign nodes too, which the lifting test
    // relies on. Log the change first, so that there is a row to mark.
    void quarantine(const Hlc &hlc, const std::string &docId, const std::string &reason)
    {
        ASSERT_TRUE(
            runTask(m_dao.markChangesQuarantined(*m_db, {quarantineKey(hlc, docId)}, reason)).ok());
    }
    /// quarantine_reason per HLC text ("live" for an unmarked row).
    std::map<std::string, std::string> marks()
    {
        // The map is keyed by stamp only: two rows with one stamp but different documents would
        // fall together, so tests that call this give each logged row its own stamp.
        std::map<std::string, std::string> out;
        for (const auto &row : rows("SELECT hlc, quarantined_at IS NOT NULL AS q, "
                                    "quarantine_reason FROM change_log")) {
            const auto &v = row.values();
            const bool quarantined = std::get<std::int64_t>(v[1]) != 0;
            out[std::get<std::string>(v[0])] =
                !quarantined ? "live" : (isSqlNull(v[2]) ? "<none>" : std::get<std::string>(v[2]));
        }
        return out;
    }
};

TEST_F(CrdtQuarantineDaoTest, QuarantiningOwnChangesMarksOnlyLiveRowsOfTheNode)
{
    log("d1", quarantineHlc(1, "other"));
    log("d1", quarantineHlc(2));
    quarantine(quarantineHlc(2), "d1", "sync_write_forbidden");
    log("d1", quarantineHlc(3));
    // Of the six keys just one is marked: stamp 1 belongs to another node, stamp 2 is already
    // quarantined, stamp 3 is given twice but reported once, one key has an empty stamp and the
    // last has no separator. The malformed keys are passed over and do not fail the call.
    const auto marked =
        runTask(m_dao.quarantineOwnChanges(*m_db,
                                           {quarantineKey(quarantineHlc(1, "other"), "d1"),
                                            quarantineKey(quarantineHlc(2), "d1"),
                                            quarantineKey(quarantineHlc(3), "d1"),
                                            quarantineKey(quarantineHlc(3), "d1"),
                                            std::string(1, '\0') + "d1", "no separator"},
                                           "me", "box refused"))
            .value();
    EXPECT_EQ(marked, (std::vector<std::string>{quarantineKey(quarantineHlc(3), "d1")}));
    // Stamp 2 keeps its first reason; "box refused" does not overwrite it.
    EXPECT_EQ(marks(), (std::map<std::string, std::string>{
                           {quarantineHlc(1, "other").toString(), "live"},
                           {quarantineHlc(2).toString(), "sync_write_forbidden"},
                           {quarantineHlc(3).toString(), "box refused"}}));
}

TEST_F(CrdtQuarantineDaoTest, MarkingAcceptsABlankSeparatorAndKeepsAStoredReasonWithoutOne)
{
    log("d1", quarantineHlc(1));
    log("d1", quarantineHlc(2));
    quarantine(quarantineHlc(1), "d1", "no_org");
    // Without a reason, the marked stamp 1 keeps "no_org", while stamp 2, found through the blank
    // separator, is marked with none. "nothing" holds no separator and is ignored.
    ASSERT_TRUE(runTask(m_dao.markChangesQuarantined(*m_db,
                                                     {quarantineKey(quarantineHlc(1), "d1"),
                                                      quarantineKey(quarantineHlc(2), "d1", ' '),
                                                      "nothing"},
                                                     std::nullopt))
                    .ok());
    EXPECT_EQ(marks(),
              (std::map<std::string, std::string>{{quarantineHlc(1).toString(), "no_org"},
                                                  {quarantineHlc(2).toString(), "<none>"}}));
    // Quarantined rows are not offered again, but the version vector still counts them.
    EXPECT_TRUE(runTask(m_crdt.getChangesSince(*m_db, {}, std::nullopt)).value().empty());
    // Both changes are quarantined, yet the vector must reach stamp 2, the newest one logged for
    // the node.
    const auto vector = runTask(SyncPeerDao(*m_db).computeLocalVersionVector()).value();
    ASSERT_NE(vector.find("me"), nullptr);
    EXPECT_EQ(*vector.find("me"), quarantineHlc(2));
    EXPECT_EQ(runTask(m_dao.getQuarantinedKeys(*m_db)).value().size(), 2u);
}

TEST_F(CrdtQuarantineDaoTest, AFailedReceptionIsStoredQuarantinedUnlessItsKeyIsLogged)
{
    log("d1", quarantineHlc(1, "peer"));
    // Stamp 1 for d1 is already logged as live. The second arrival reports success but must
    // neither replace nor quarantine that row.
    ASSERT_TRUE(runTask(m_dao.insertIngressQuarantinedChange(
                            *m_db, "d1", "session", quarantineHlc(1, "peer").toString(), "peer",
                            "{\"type\":\"unparseable\"}", "o1"))
                    .ok());
    // Neither the type nor the operation has to be understood: the text is stored as it came, and
    // the DAO itself sets the reason ingress_apply_failed.
    ASSERT_TRUE(runTask(m_dao.insertIngressQuarantinedChange(
                            *m_db, "d2", "unknown", quarantineHlc(2, "peer").toString(), "peer",
                            "{\"type\":\"unparseable\"}", "o1"))
                    .ok());
    EXPECT_EQ(marks(), (std::map<std::string, std::string>{
                           {quarantineHlc(1, "peer").toString(), "live"},
                           {quarantineHlc(2, "peer").toString(), "ingress_apply_failed"}}));
    // The empty version vector asks for everything in o1, and still only the live change of d1 is
    // offered, not the failed reception.
    const auto offered = runTask(m_crdt.getChangesSince(*m_db, {}, "o1")).value();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].documentId, "d1");
}

TEST_F(CrdtQuarantineDaoTest, LiftingClearsOnlyPermissionRejectionsOfTheNode)
{
    struct Row
    {
        // Each row gives the stamp to log, the reason to mark it with, and what marks() must show
        // for it after lifting.
        Hlc hlc;
        const char *reason;
        const char *after;
    };
    const Row table[] = {
        {quarantineHlc(1), "forbidden_org", "live"},
        {quarantineHlc(2), "sync_write_forbidden", "live"},
        {quarantineHlc(3), "ingress_apply_failed", "ingress_apply_failed"},
        {quarantineHlc(4), "no_org", "no_org"},
        {quarantineHlc(5, "other"), "forbidden_org", "forbidden_org"},
    };
    std::vector<std::string> keys;
    for (const auto &row : table) {
        log("d1", row.hlc);
        quarantine(row.hlc, "d1", row.reason);
        keys.push_back(quarantineKey(row.hlc, "d1"));
    }
    // Only stamps 1 and 2 count: 3 and 4 carry other reasons, and 5 is a permission rejection but
    // of another node.
    EXPECT_EQ(runTask(m_dao.countRejectedOwnChanges(*m_db, "me")).value(), 2);
    EXPECT_EQ(runTask(m_dao.rejectedOwnChangeKeys(*m_db, "me")).value(),
              (std::vector<std::string>{keys[0], keys[1]}));
    // All five keys are passed in, so it is the DAO and not the caller that must pick out the
    // liftable ones.
    ASSERT_TRUE(runTask(m_dao.liftRejectedOwnChanges(*m_db, keys, "me")).ok());
    std::map<std::string, std::string> expected;
    for (const auto &row : table)
        expected[row.hlc.toString()] = row.after;
    EXPECT_EQ(marks(), expected);
    EXPECT_EQ(runTask(m_dao.countRejectedOwnChanges(*m_db, "me")).value(), 0);
}

TEST_F(CrdtQuarantineDaoTest, TheRejectedListGroupsByDocumentNewestFirstAndFollowsTheLog)
{
    // Declared before the subscription, whose callback writes to it by reference, so that it
    // outlives the subscription.
    std::vector<std::vector<RejectedOwnDocument>> lists;
    auto subscription = m_dao.watchRejectedOwnDocuments("me").listen(
        [&](const std::vector<RejectedOwnDocument> &list) { lists.push_back(list); });
    // The first list comes without any change to the log and is empty. Lists arrive
    // asynchronously, so the test waits for them.
    ASSERT_TRUE(runUntil([&] { return lists.size() == 1; }));
    EXPECT_TRUE(lists.back().empty());

    log("d1", quarantineHlc(1));
    log("d1", quarantineHlc(2));
    log("d1", quarantineHlc(3));
    log("d1", quarantineHlc(4, "other"));
    log("d2", quarantineHlc(5));
    quarantine(quarantineHlc(1), "d1", "forbidden_org");
    quarantine(quarantineHlc(2), "d1", "forbidden_org");
    quarantine(quarantineHlc(3), "d1", "sync_write_forbidden");
    quarantine(quarantineHlc(5), "d2", "forbidden_org");
    // d2 leads because its newest rejection, stamp 5, is later than d1's stamp 3. d1 counts three
    // rejections, leaving out the live stamp 4 of the other node, and shows the reason of the
    // newest one, not the more frequent forbidden_org.
    const std::vector<RejectedOwnDocument> both{
        {"d2", "session", false, "forbidden_org", 1},
        {"d1", "session", true, "sync_write_forbidden", 3},
    };
    // Waits for the content of the last list, not for a number of lists, since the writes above
    // may produce intermediate ones.
    ASSERT_TRUE(runUntil([&] { return lists.back() == both; }));

    // Stamp 5 was the only rejection of d2, so lifting it takes d2 off the list and leaves d1 as
    // it was.
    ASSERT_TRUE(
        runTask(m_dao.liftRejectedOwnChanges(*m_db, {quarantineKey(quarantineHlc(5), "d2")}, "me"))
            .ok());
    const std::vector<RejectedOwnDocument> one{{"d1", "session", true, "sync_write_forbidden", 3}};
    ASSERT_TRUE(runUntil([&] { return lists.back() == one; }));
    ASSERT_TRUE(runTask(m_dao.discardRejectedOwnChanges(*m_db, "d1", "me")).ok());
    ASSERT_TRUE(runUntil([&] { return lists.back().empty(); }));
}

TEST_F(CrdtQuarantineDaoTest, DiscardingSaysWhetherTheDocumentIsRebuiltOrGone)
{
    for (const char *id : {"kept", "gone", "untouched"}) {
        auto d = CrdtDocument(id,
                              CrdtMeta{quarantineHlc(1), quarantineHlc(1), std::nullopt, "u1",
                                       std::nullopt, std::nullopt},
                              "session");
        // Each document gets a tag, so that document_tags shows whether a removal reaches the side
        // table as well.
        SimpleOrSet tags;
        tags.add("t", quarantineHlc(1));
        d.sets.set("tags", tags);
        ASSERT_TRUE(runTask(m_crdt.upsertDocument(*m_db, CrdtDao::documentRow(d).value())).ok());
    }
    // The three documents differ in what a discard finds: "kept" has a foreign live change besides
    // the rejected one, "gone" has nothing but its rejection, and "untouched" is quarantined for a
    // reason that is no permission rejection.
    log("kept", quarantineHlc(1, "other"));
    log("kept", quarantineHlc(2));
    quarantine(quarantineHlc(2), "kept", "forbidden_org");
    log("gone", quarantineHlc(3));
    quarantine(quarantineHlc(3), "gone", "sync_write_forbidden");
    log("untouched", quarantineHlc(4));
    quarantine(quarantineHlc(4), "untouched", "no_org");

    // no_org does not qualify, so nothing is discarded, and the checks below still find the
    // document, its tag and its log row.
    EXPECT_EQ(runTask(m_dao.discardRejectedOwnChanges(*m_db, "untouched", "me")).value(),
              RejectedDiscard::none);
    EXPECT_EQ(runTask(m_dao.discardRejectedOwnChanges(*m_db, "kept", "me")).value(),
              RejectedDiscard::rebuild);
    EXPECT_EQ(runTask(m_dao.discardRejectedOwnChanges(*m_db, "gone", "me")).value(),
              RejectedDiscard::removed);
    const auto ids = [&](const char *sql) {
        std::vector<std::string> out;
        for (const auto &row : rows(sql))
            out.push_back(std::get<std::string>(row.values()[0]));
        return out;
    };
    // Only "gone" loses its document, and with it the tag and the log row.
    EXPECT_EQ(ids("SELECT id FROM documents ORDER BY id"),
              (std::vector<std::string>{"kept", "untouched"}));
    EXPECT_EQ(ids("SELECT document_id FROM document_tags ORDER BY document_id"),
              (std::vector<std::string>{"kept", "untouched"}));
    // "kept" appears once: its rejected change is deleted and the foreign one remains for the
    // document to rest on.
    EXPECT_EQ(ids("SELECT document_id FROM change_log ORDER BY id"),
              (std::vector<std::string>{"kept", "untouched"}));
}

} // namespace

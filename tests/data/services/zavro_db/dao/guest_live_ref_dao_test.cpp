/*
 * Tests the storage of guest references, whose key is split from the rest of the row:
 * GuestLiveRefDao puts the key into the secure store, leaves the column empty and joins the two
 * again on reading. The tests therefore look at three places, the DAO's answers, the raw rows or
 * file bytes, and the in-memory store. They also cover rows that still hold a clear key, removal
 * by age and the live query. DAOs are created on demand over one database and one store, so what
 * they return must come from those two.
 */
#include "data/services/zavro_db/dao/guest_live_ref_dao.h"

#include "core/platform/in_memory_secure_store.h"
#include "tests/data/services/zavro_db/dao/dao_test_db.h"

using namespace zavro;
using zavro::test::runTask;

namespace {

DbDateTime guestLiveRefAt(std::int64_t seconds)
{
    return DbDateTime::utc(DbInstant{std::chrono::seconds{seconds}});
}

// The own session, the box and createdAt are fixed, so calls differ in the box session, the key
// and the last-seen time. Calling it again with the same arguments gives an equal record, which
// lets a test compare a whole row at once.
DbGuestLiveRef ref(std::string boxSession, std::string key, DbDateTime seen = guestLiveRefAt(1000))
{
    return {.ownSessionId = "session_own",
            .boxMdns = "box-a.local",
            .boxNodeId = std::string("rec_1"),
            .boxSessionId = std::move(boxSession),
            .guestKey = std::move(key),
            .wifiSsid = "Opponent WiFi",
            .shareToken = std::string("opp-share-token-123"),
            .title = std::string("Derby"),
            .createdAt = guestLiveRefAt(1000),
            .lastSeenAt = seen};
}

class GuestLiveRefDaoTest : public test::DaoTestDb
{
protected:
    InMemorySecureStore m_store;
    // Each call makes a new DAO over the same database and store, which lets a test show that
    // nothing depends on state inside an earlier one.
    GuestLiveRefDao dao() { return GuestLiveRefDao(*m_db, m_store); }
};

TEST_F(GuestLiveRefDaoTest, AWrittenRefReadsBackWithItsKeyWhileTheFileHoldsNone)
{
    auto refs = dao();
    ASSERT_TRUE(runTask(refs.upsert(ref("bs_1", "guest-key-SECRET-1"))).ok());
    const auto all = runTask(refs.getAll());
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ(all->front(), ref("bs_1", "guest-key-SECRET-1"));
    // The column holds an empty string, not NULL, and the search of the bytes looks beyond what a
    // SELECT would show.
    EXPECT_EQ(rows("SELECT guest_key FROM guest_live_refs_v1")[0].values()[0],
              SqlValue{std::string()});
    EXPECT_EQ(fileBytes().find("guest-key-SECRET-1"), std::string::npos);
}

TEST_F(GuestLiveRefDaoTest, TheTextFormMasksKeyAndShareToken)
{
    const auto text = ref("bs_1", "guest-key-SECRET-1").toString();
    EXPECT_EQ(text.find("guest-key-SECRET-1"), std::string::npos);
    EXPECT_EQ(text.find("opp-share-token-123"), std::string::npos);
    // The field name stays readable, so the text still shows that a key belongs there.
    EXPECT_NE(text.find("guestKey: <redacted>"), std::string::npos);
}

TEST_F(GuestLiveRefDaoTest, TwoBoxSessionsAreTwoRowsAndRejoiningUpdatesOne)
{
    auto refs = dao();
    ASSERT_TRUE(runTask(refs.upsert(ref("bs_1", "k1"))).ok());
    ASSERT_TRUE(runTask(refs.upsert(ref("bs_2", "k2"))).ok());
    // The same own session, box and box session identify the same row, so this write replaces key
    // and last-seen time while bs_2 stays untouched.
    ASSERT_TRUE(runTask(refs.upsert(ref("bs_1", "k1-new", guestLiveRefAt(5000)))).ok());
    const auto mine = runTask(refs.getForSession("session_own"));
    ASSERT_TRUE(mine.ok());
    ASSERT_EQ(mine->size(), 2u);
    EXPECT_EQ((*mine)[0].guestKey, "k1-new");
    EXPECT_EQ((*mine)[0].createdAt, guestLiveRefAt(1000));
    EXPECT_EQ((*mine)[0].lastSeenAt, guestLiveRefAt(5000));
    EXPECT_EQ((*mine)[1].guestKey, "k2");
}

TEST_F(GuestLiveRefDaoTest, AFailedKeyWriteWritesNoRow)
{
    auto refs = dao();
    // A row saved without its key would read back as a reference nobody can use, so a refused key
    // must stop the row as well.
    m_store.failWritesWith(Failure::unknown("keychain locked"));
    EXPECT_FALSE(runTask(refs.upsert(ref("bs_1", "k1"))).ok());
    EXPECT_TRUE(rows("SELECT * FROM guest_live_refs_v1").empty());
}

TEST_F(GuestLiveRefDaoTest, StaleRefsGoWithTheirKeysFreshOnesStay)
{
    auto refs = dao();
    // Now is hour 100 and the cutoff hour 76. The reference seen at hour 75 goes and the one at 77
    // stays; the local-time row lies exactly on hour 76 and stays too, so only times before the
    // cutoff count as stale.
    const auto now = guestLiveRefAt(100 * 3600);
    ASSERT_TRUE(runTask(refs.upsert(ref("old", "k-old", guestLiveRefAt(75 * 3600)))).ok());
    ASSERT_TRUE(runTask(refs.upsert(ref("new", "k-new", guestLiveRefAt(77 * 3600)))).ok());
    // A row an older version wrote in local time: 78:00 at +02:00 is 76:00 UTC, 24 h before now.
    ASSERT_TRUE(runTask(m_db->customStatement(
                            "INSERT INTO guest_live_refs_v1 VALUES ('session_own', 'box-b', NULL, "
                            "'local', '', 'w', NULL, NULL, '1970-01-01T00:00:00Z', "
                            "'1970-01-04T06:00:00.000 +02:00')"))
                    .ok());
    const auto removed =
        runTask(refs.removeStale(DbDateTime::utc(now.instant - std::chrono::hours{24})));
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(*removed, 1);
    const auto left = runTask(refs.getAll());
    ASSERT_TRUE(left.ok());
    ASSERT_EQ(left->size(), 2u);
    EXPECT_EQ((*left)[0].boxSessionId, "new");
    // Removing a row must take its store entry along, otherwise the key would remain with no row
    // leading to it.
    EXPECT_EQ(
        m_store.values().count(GuestLiveRefDao::secureKeyName("session_own", "box-a.local", "old")),
        0u);
}

TEST_F(GuestLiveRefDaoTest, LegacyClearKeysAreReadAndMovedToTheStoreAtOpen)
{
    ASSERT_TRUE(runTask(m_db->customStatement(
                            "INSERT INTO guest_live_refs_v1 VALUES ('s', 'box', NULL, 'bs', "
                            "'legacy-CLEAR-key', 'w', NULL, NULL, '2024-01-01T00:00:00.000Z', "
                            "'2024-01-01T00:00:00.000Z')"))
                    .ok());
    auto refs = dao();
    // A key still in its column is returned as it is, so such rows work before they are moved.
    const auto before = runTask(refs.getAll());
    ASSERT_TRUE(before.ok());
    EXPECT_EQ(before->front().guestKey, "legacy-CLEAR-key");

    const auto moved = runTask(refs.migrateLegacyKeys());
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(*moved, 1);
    EXPECT_EQ(m_store.values().at(GuestLiveRefDao::secureKeyName("s", "box", "bs")),
              "legacy-CLEAR-key");
    // Emptying the column is not enough for this check: SQLite can leave old content in freed
    // parts of a page, and the text must be gone from there as well.
    EXPECT_EQ(fileBytes().find("legacy-CLEAR-key"), std::string::npos);
    const auto after = runTask(dao().getAll());
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after->front().guestKey, "legacy-CLEAR-key");
}

TEST(GuestLiveRefKeyName, KeepsTheThreeKeyValuesApart)
{
    // Joining the parts with a plain slash would give a/b/c/d for both, and two references would
    // then share one stored key.
    EXPECT_NE(GuestLiveRefDao::secureKeyName("a/b", "c", "d"),
              GuestLiveRefDao::secureKeyName("a", "b/c", "d"));
}

} // namespace

namespace {

TEST_F(GuestLiveRefDaoTest, TheLiveRowsOfASessionCarryTheirKeys)
{
    auto refs = dao();
    std::vector<std::vector<std::string>> seen;
    auto subscription =
        refs.watchForSession("session_own").listen([&](const std::vector<DbGuestLiveRef> &rows) {
            std::vector<std::string> keys;
            for (const auto &row : rows)
                keys.push_back(row.guestKey);
            seen.push_back(keys);
        });
    // Waiting for a delivery before the next write ties one list to each change. The lists run
    // from empty to k1, then k1 and k2, then k2 alone.
    ASSERT_TRUE(zavro::test::runUntil([&] { return seen.size() == 1; }));
    ASSERT_TRUE(runTask(refs.upsert(ref("bs_1", "k1"))).ok());
    ASSERT_TRUE(zavro::test::runUntil([&] { return seen.size() == 2; }));
    ASSERT_TRUE(runTask(refs.upsert(ref("bs_2", "k2"))).ok());
    ASSERT_TRUE(zavro::test::runUntil([&] { return seen.size() == 3; }));
    // The order here is box, box session, own session, whereas secureKeyName takes the own session
    // first. All are strings, so the compiler would not notice a swap.
    ASSERT_TRUE(runTask(refs.remove("box-a.local", "bs_1", "session_own")).ok());
    ASSERT_TRUE(zavro::test::runUntil([&] { return seen.size() == 4; }));
    const std::vector<std::vector<std::string>> expected{{}, {"k1"}, {"k1", "k2"}, {"k2"}};
    EXPECT_EQ(seen, expected);
}

} // namespace

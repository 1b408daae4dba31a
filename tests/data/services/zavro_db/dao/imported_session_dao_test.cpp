/*
 * Covers the two ways a session import is written: a pointer-only write, which can create a
 * placeholder before any data is known, and a full write with the session's data. The tests show
 * which columns each write may change on an existing row, since share state and import time must
 * survive a later full write. They also fix which imports are polled and what the live list
 * delivers.
 */
#include "data/services/zavro_db/dao/imported_session_dao.h"

#include "tests/data/services/zavro_db/dao/dao_test_db.h"

using namespace zavro;
using zavro::test::runTask;

namespace {

DbDateTime importedSessionAt(std::int64_t seconds)
{
    return DbDateTime::utc(DbInstant{std::chrono::seconds{seconds}});
}

// The id doubles as the code. Import time and share state are not set here, so whatever a test
// reads for them comes from the DAO or from an earlier write.
ImportedSessionData fullData(std::string id, std::optional<std::string> token)
{
    ImportedSessionData data;
    data.sessionId = id;
    data.code = id;
    data.sourceCreator = std::string("FC Nord");
    data.sessionName = "Derby";
    data.sessionDate = importedSessionAt(5000);
    data.sport = "football";
    data.homeEntityName = std::string("FC Nord");
    data.videosJson = "[{\"id\":\"v1\"}]";
    data.lastMetadataRefreshAt = importedSessionAt(6000);
    data.metadataUpdatedAt = importedSessionAt(6000);
    data.shareToken = std::move(token);
    return data;
}

using ImportedSessionDaoTest = test::DaoTestDb;

TEST_F(ImportedSessionDaoTest, APlaceholderForATokenHasDefaultsAndAFullWriteKeepsItsShareState)
{
    ImportedSessionDao dao(*m_db);
    // The arguments are code, a text, session id, token and creator; code and session id happen to
    // be equal here.
    ASSERT_TRUE(runTask(dao.upsertPointerOnly("share_abc", "", "share_abc",
                                              std::string("tok-SECRET"), std::nullopt))
                    .ok());
    const auto placeholder = runTask(dao.findBySessionId("share_abc")).value().value();
    EXPECT_EQ(placeholder.code, "share_abc");
    EXPECT_EQ(placeholder.shareStatus, "active");
    EXPECT_EQ(placeholder.eventsJson, "[]");
    EXPECT_EQ(placeholder.videosJson, "[]");
    // Both metadata times start at second 0, which makes a placeholder older than a row with real
    // data, such as the 6000 used in fullData.
    EXPECT_EQ(placeholder.lastMetadataRefreshAt, importedSessionAt(0));
    EXPECT_EQ(placeholder.metadataUpdatedAt, importedSessionAt(0));

    // Setting a state other than the default active first is what makes the next write a real
    // test: had the full write reset it, the status would read active again.
    ASSERT_TRUE(runTask(dao.setShareStatus("share_abc", "claimed", std::string("available"))).ok());
    ASSERT_TRUE(runTask(dao.upsertWithData(fullData("share_abc", std::string("tok-SECRET")))).ok());
    const auto full = runTask(dao.findBySessionId("share_abc")).value().value();
    // The row keeps the moment it was first imported, while the full write fills in the name and a
    // last-success time that fullData does not supply.
    EXPECT_EQ(full.importedAt, placeholder.importedAt);
    EXPECT_EQ(full.shareStatus, "claimed");
    EXPECT_EQ(full.terminalReason, std::optional<std::string>("available"));
    EXPECT_EQ(full.sessionName, "Derby");
    EXPECT_TRUE(full.lastSuccessAt.has_value());
    EXPECT_EQ(full.toString().find("tok-SECRET"), std::string::npos);
}

TEST_F(ImportedSessionDaoTest, APointerOnlyWriteOverAKnownRowTouchesCodeCreatorAndGivenToken)
{
    ImportedSessionDao dao(*m_db);
    ASSERT_TRUE(runTask(dao.upsertWithData(fullData("session_1", std::string("t1")))).ok());
    // On a known row, a token of nullopt means leave it alone, so t1 stays. The text "Other" does
    // not replace the session name, but the code and the creator given last are taken over.
    ASSERT_TRUE(runTask(dao.upsertPointerOnly("code2", "Other", "session_1", std::nullopt,
                                              std::string("Someone")))
                    .ok());
    const auto row = runTask(dao.findBySessionId("session_1")).value().value();
    EXPECT_EQ(row.code, "code2");
    EXPECT_EQ(row.sourceCreator, std::optional<std::string>("Someone"));
    EXPECT_EQ(row.sessionName, "Derby");
    EXPECT_EQ(row.shareToken, std::optional<std::string>("t1"));
}

TEST_F(ImportedSessionDaoTest, OnlyActiveUnfinishedShareImportsArePolled)
{
    // Each of the other three rows misses one condition: one is not active, one is active but has
    // a terminal reason, and one has no share token. Only a row meeting all three is returned.
    ImportedSessionDao dao(*m_db);
    ASSERT_TRUE(runTask(dao.upsertWithData(fullData("polled", std::string("t1")))).ok());
    ASSERT_TRUE(runTask(dao.upsertWithData(fullData("revoked", std::string("t2")))).ok());
    ASSERT_TRUE(runTask(dao.upsertWithData(fullData("finished", std::string("t3")))).ok());
    ASSERT_TRUE(runTask(dao.upsertWithData(fullData("by_link", std::nullopt))).ok());
    ASSERT_TRUE(runTask(dao.setShareStatus("revoked", "revoked", std::nullopt)).ok());
    ASSERT_TRUE(runTask(dao.setShareStatus("finished", "active", std::string("purged"))).ok());
    const auto polled = runTask(dao.activeShareImports()).value();
    ASSERT_EQ(polled.size(), 1u);
    EXPECT_EQ(polled[0].sessionId, "polled");
}

TEST_F(ImportedSessionDaoTest, OverlappingPlaceholderWritesBothSucceed)
{
    ImportedSessionDao dao(*m_db);
    // Both writes are for the same session id and start without a row. The one that comes second
    // has to cope with the row the other made, not fail on a duplicate. Which code wins is left
    // open.
    auto first = dao.upsertPointerOnly("c1", "", "share_x", std::string("t"), std::nullopt);
    auto second = dao.upsertPointerOnly("c2", "", "share_x", std::string("t"), std::nullopt);
    EXPECT_TRUE(runTask(std::move(first)).ok());
    EXPECT_TRUE(runTask(std::move(second)).ok());
    EXPECT_EQ(rows("SELECT * FROM imported_sessions_v1").size(), 1u);
}

TEST_F(ImportedSessionDaoTest, WatchAllSeesWritesAndClearAll)
{
    ImportedSessionDao dao(*m_db);
    std::vector<std::size_t> sizes;
    const auto subscription = dao.watchAll().listen(
        [&](const std::vector<DbImportedSession> &rows) { sizes.push_back(rows.size()); });
    ASSERT_TRUE(test::runUntil([&] { return sizes.size() == 1; }));
    ASSERT_TRUE(runTask(dao.upsertPointerOnly("c", "", "s1", std::nullopt, std::nullopt)).ok());
    // From here on the test waits for the latest size rather than for a number of deliveries, so a
    // repeated delivery of the same list does no harm.
    ASSERT_TRUE(test::runUntil([&] { return !sizes.empty() && sizes.back() == 1; }));
    ASSERT_TRUE(runTask(dao.clearAll()).ok());
    ASSERT_TRUE(test::runUntil([&] { return sizes.back() == 0; }));
}

} // namespace

/*
 * Follows two queues of work through their states: session shares waiting to be registered, and
 * short links waiting to be sent. Each step is a DAO write keyed by token or code, after which the
 * row is read back to see which columns changed and which were kept. Attempts and the last error
 * must outlive later steps, as they record what has been tried.
 */
#include "data/services/zavro_db/dao/pending_session_share_dao.h"

#include "data/services/zavro_db/dao/pending_short_link_dao.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/data/services/zavro_db/dao/dao_test_db.h"

using namespace zavro;
using zavro::test::runTask;

namespace {

using PendingSessionShareDaoTest = test::DaoTestDb;

TEST_F(PendingSessionShareDaoTest, ANewShareIsPendingAndEachMarkSetsItsColumns)
{
    PendingSessionShareDao dao(*m_db);
    ASSERT_TRUE(
        runTask(dao.enqueue("tok-SECRET", "abc", "session_1", SessionShareAudience::Opponent,
                            SessionShareExpiresPreset::Unlimited))
            .ok());
    auto pending = runTask(dao.pending()).value();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].status, "pending");
    EXPECT_EQ(pending[0].attempts, 0);
    EXPECT_EQ(pending[0].audience, "opponent");
    EXPECT_EQ(pending[0].expiresPreset, "unlimited");
    EXPECT_EQ(pending[0].shareId, std::nullopt);
    EXPECT_EQ(pending[0].toString().find("tok-SECRET"), std::string::npos);

    // Each attempt adds one and stores its error. Two calls give attempts = 2, and neither
    // setShareId nor markRegistered resets the count or the error.
    ASSERT_TRUE(runTask(dao.markAttempt("tok-SECRET", "link_registration_pending")).ok());
    ASSERT_TRUE(runTask(dao.markAttempt("tok-SECRET", "link_registration_pending")).ok());
    ASSERT_TRUE(runTask(dao.setShareId("tok-SECRET", "share_9")).ok());
    ASSERT_TRUE(runTask(dao.markRegistered("tok-SECRET")).ok());
    // A registered share leaves the pending list but not the table: the live query by session
    // still delivers it.
    EXPECT_TRUE(runTask(dao.pending()).value().empty());

    std::vector<DbPendingSessionShare> seen;
    const auto subscription =
        dao.watchForSession("session_1")
            .listen([&](const std::vector<DbPendingSessionShare> &rows) { seen = rows; });
    // The watch begins after the changes above, so its first list already holds the registered
    // row. Waiting for one row also makes the later reads of seen[0] valid.
    ASSERT_TRUE(test::runUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen[0].status, "registered");
    EXPECT_EQ(seen[0].attempts, 2);
    EXPECT_EQ(seen[0].lastError, std::optional<std::string>("link_registration_pending"));
    EXPECT_EQ(seen[0].shareId, std::optional<std::string>("share_9"));

    ASSERT_TRUE(runTask(dao.markFailed("tok-SECRET")).ok());
    ASSERT_TRUE(test::runUntil([&] { return seen[0].status == "failed"; }));
    // The caller passes no reason; markFailed writes this error itself, over the one from the
    // attempts.
    EXPECT_EQ(seen[0].lastError, std::optional<std::string>("token_payload_mismatch"));
}

TEST_F(PendingSessionShareDaoTest, EnqueueingAPendingShortLinkAgainKeepsItsAttempts)
{
    PendingShortLinkDao dao(*m_db);
    ASSERT_TRUE(runTask(dao.enqueue("c1", "https://example.invalid/a")).ok());
    ASSERT_TRUE(runTask(dao.markAttempt("c1", "offline")).ok());
    // Enqueueing a known code swaps the address but goes on counting: attempts stays 1 and the
    // error stays offline. A reset would hide the earlier try.
    ASSERT_TRUE(runTask(dao.enqueue("c1", "https://example.invalid/b")).ok());
    auto all = runTask(dao.all()).value();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].longUrl, "https://example.invalid/b");
    EXPECT_EQ(all[0].attempts, 1);
    EXPECT_EQ(all[0].lastError, std::optional<std::string>("offline"));
    ASSERT_TRUE(runTask(dao.remove("c1")).ok());
    EXPECT_TRUE(runTask(dao.all()).value().empty());
}

TEST_F(PendingSessionShareDaoTest, AShortLinkWithoutItsUrlFailsTheIntegrityCheck)
{
    PendingShortLinkTableCompanion record;
    record.code = std::string("c1");
    record.createdAt = DbDateTime::utc(DbInstant{});
    // Building the columns succeeds without the address; it is the insert that refuses the record,
    // and its message names the field that is absent.
    const auto inserted =
        runTask(m_db->insert(pendingShortLinkDescription(), record.toColumns().value()));
    ASSERT_FALSE(inserted.ok());
    EXPECT_NE(inserted.failure().message().value_or("").find("longUrl"), std::string::npos);
}

} // namespace

/*
 * Runs the refresh loop against the inbox database, a fake cloud and a virtual clock, and checks
 * which requests a round sends and what it leaves in the rows. A test seeds rows by importing a
 * share or writing a pointer, sets the cloud's answers, then starts a round through tick(),
 * refreshAllNow() or the loop's own timer. Results are read from the fake's request counts and
 * from the stored row. The loop, its timer and the inbox share one time source, so advancing it
 * makes rounds due and also moves the times that are written.
 */
#include "domain/features/inbox/share_inbox_refresh_loop.h"

#include "data/services/inbox/http_session_metadata_fetcher.h"
#include "domain/features/inbox/hydrate_session_share_use_case.h"
#include "tests/data/repositories/inbox/inbox_test_world.h"

#include <gtest/gtest.h>

namespace zavro::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

class ShareInboxRefreshLoopTest : public InboxTestWorld
{
protected:
    // Stops the timer rounds first and then waits for a round in flight, so none is still running
    // when the members it uses are destroyed.
    ~ShareInboxRefreshLoopTest() override
    {
        m_loop->setForeground(false);
        settle();
    }

    /// A share import as the landing page writes it: the snapshot at `revision`.
    std::string imported(int n, std::int64_t revision)
    {
        // Fetches through the share repository like a real import, so the snapshot count for this
        // token is 1 before the loop has done anything. The return value is the session id that
        // row() takes.
        m_shares.snapshot(shareToken(n), 200, FakeCloudShares::snapshotAnswer("Derby", revision));
        const auto resolved = runTask(shareRepo()->snapshot(shareToken(n)));
        // Throws if the answer was not a resolved snapshot, which ends a test with a broken setup
        // early.
        const auto snapshot = std::get<SharedSessionResolved>(resolved.value()).snapshot;
        return runTask(m_inbox->upsertImportedSessionFromShare(snapshot, shareToken(n))).value();
    }
    // Gives nullopt for a failed lookup, a missing row and a row whose stored form can't be read.
    // The lookup result wraps an optional, hence the double dereference.
    std::optional<ImportedSession> row(const std::string &sessionId)
    {
        auto found = runTask(m_sessionDao->findBySessionId(sessionId));
        if (!found || !*found)
            return std::nullopt;
        return InboxStoredForms::fromRow(**found).valueOrNull();
    }
    // Runs one round to its end without the timer, so nothing has to settle afterwards.
    void tick() { ASSERT_TRUE(runTask(m_loop->tick())); }
    // Needed after start(), setForeground(true) and a timer advance, which may begin a round but
    // don't wait for it.
    void settle()
    {
        ASSERT_TRUE(runUntil([&] { return !m_loop->isInFlight(); }));
    }

    // This and m_metadata must stay declared above m_loop, whose initializer reads them; members
    // are initialized in order of declaration.
    std::shared_ptr<SessionShareRepoImpl> m_shareRepo = shareRepo();
    std::shared_ptr<HttpSessionMetadataFetcher> m_metadata =
        std::make_shared<HttpSessionMetadataFetcher>(m_cloud.baseUrl(),
                                                     [] { return std::string{"bearer-ann"}; });
    std::shared_ptr<ShareInboxRefreshLoop> m_loop = std::make_shared<ShareInboxRefreshLoop>(
        std::make_shared<HydrateSessionShareUseCase>(m_shareRepo, m_inbox), m_inbox, m_shareRepo,
        m_metadata, std::make_shared<InboxSessionMaterializer>(m_sessionDao, clock()), m_timers,
        clock());
};

TEST_F(ShareInboxRefreshLoopTest, PollsEveryThirtySecondsAndOnlyInTheForeground)
{
    const auto token = shareToken(1);
    imported(1, 4);
    m_shares.status(token, 200, FakeCloudShares::statusAnswer("live", 4));
    m_timers->advance(2min);
    EXPECT_EQ(m_shares.statusPolls(token), 0) << "nothing polls before start";

    m_loop->start();
    settle();
    EXPECT_EQ(m_shares.statusPolls(token), 1);
    // A second start polls at once again but doesn't add a second timer, which would double the
    // rate.
    m_loop->start();
    settle();
    EXPECT_EQ(m_shares.statusPolls(token), 2);
    EXPECT_EQ(m_timers->activeTimers(), 1u);

    // The rounds fall due at exactly 30 seconds: nothing happens at 29, and one second more brings
    // the poll.
    m_timers->advance(29s);
    settle();
    EXPECT_EQ(m_shares.statusPolls(token), 2);
    m_timers->advance(1s);
    settle();
    EXPECT_EQ(m_shares.statusPolls(token), 3);

    m_loop->setForeground(false);
    m_timers->advance(30s);
    settle();
    EXPECT_EQ(m_shares.statusPolls(token), 3);
    // Coming back polls at once, without waiting for the next 30 seconds to pass.
    m_loop->setForeground(true);
    settle();
    EXPECT_EQ(m_shares.statusPolls(token), 4);
    EXPECT_EQ(m_shares.snapshotFetches(token), 1) << "the revision never changed";
    // A poll that finds nothing new still records when it was made.
    EXPECT_EQ(row(shareSessionKey(token))->lastCheckedAt, now());
}

TEST_F(ShareInboxRefreshLoopTest, AChangedRevisionOrAPointerFetchesTheSnapshot)
{
    // The cloud reports revision 7 for both shares, so the first row is up to date and the second,
    // at 6, is behind.
    const auto same = imported(1, 7);
    const auto older = imported(2, 6);
    const auto pointer = runTask(m_inbox->upsertSharePointer(shareToken(3))).value();
    for (int n : {1, 2})
        m_shares.status(shareToken(n), 200, FakeCloudShares::statusAnswer("live", 7));
    // A pointer fills even when the answer names no revision.
    m_shares.status(shareToken(3), 200, Json{{"session", {{"state", "live"}}}});
    m_shares.snapshot(shareToken(2), 200, FakeCloudShares::snapshotAnswer("Derby II", 7));
    m_shares.snapshot(shareToken(3), 200, FakeCloudShares::snapshotAnswer("Cup", 1));
    tick();
    EXPECT_EQ(m_shares.snapshotFetches(shareToken(1)), 1);
    // One fetch from the import and one because 6 differs from 7. The first share stays at its
    // import's single fetch.
    EXPECT_EQ(m_shares.snapshotFetches(shareToken(2)), 2);
    EXPECT_EQ(row(older)->sessionName, "Derby II");
    EXPECT_EQ(row(older)->lastRevision, "7");
    EXPECT_EQ(row(pointer)->sessionName, "Cup");
    EXPECT_FALSE(row(pointer)->isPointerOnly());
    EXPECT_EQ(row(same)->shareStatus, ImportedShareStatus::Active);
}

TEST_F(ShareInboxRefreshLoopTest, ClaimedAndRevokedSharesLeavePollingAFailedPollOnlyNotesTheCheck)
{
    const auto claimed = imported(1, 1);
    const auto revoked = imported(2, 1);
    const auto flaky = imported(3, 1);
    // The state may be nested under "data" as "status" as well as under "session" as "state".
    m_shares.status(shareToken(1), 200, Json{{"data", {{"status", "claimed"}}}});
    // A 404 is a definite answer and revokes the share, whereas the 503 below says nothing about
    // it.
    m_shares.status(shareToken(2), 404, Json{{"message", "gone"}});
    m_shares.status(shareToken(3), 503, Json::object());
    const auto before = row(flaky).value();
    // Moves the clock away from the import time, so that a new lastCheckedAt can be told from the
    // old one.
    m_timers->advance(1min);
    tick();
    EXPECT_EQ(row(claimed)->shareStatus, ImportedShareStatus::Claimed);
    EXPECT_EQ(row(revoked)->shareStatus, ImportedShareStatus::Revoked);
    auto after = row(flaky).value();
    EXPECT_EQ(after.lastCheckedAt, now());
    // With the check time put back, comparing whole rows proves that the failed poll changed no
    // other field.
    after.lastCheckedAt = before.lastCheckedAt;
    EXPECT_EQ(after, before);
    EXPECT_TRUE(logged("share status poll failed transiently: "));

    m_timers->advance(30s);
    tick();
    // Claimed and revoked shares stay at their one poll, while the share that failed is asked
    // again in the next round.
    EXPECT_EQ(m_shares.statusPolls(shareToken(1)), 1);
    EXPECT_EQ(m_shares.statusPolls(shareToken(2)), 1);
    EXPECT_EQ(m_shares.statusPolls(shareToken(3)), 2);
}

TEST_F(ShareInboxRefreshLoopTest, AFinalStateEndsPollingOnlyAfterASuccessfulHydration)
{
    const auto ended = imported(1, 2);
    const auto failing = imported(2, 2);
    // Both rows already hold revision 2, so it is the final state "available", and not a new
    // revision, that causes the fetches below.
    for (int n : {1, 2})
        m_shares.status(shareToken(n), 200, FakeCloudShares::statusAnswer("available", 2));
    m_shares.snapshot(shareToken(1), 200, FakeCloudShares::snapshotAnswer("Derby", 2, "available"));
    m_shares.snapshot(shareToken(2), 502, Json::object());
    tick();
    // The share remains Active. What ends the polling is terminalReason, which is set once the
    // final snapshot is stored.
    EXPECT_EQ(row(ended)->shareStatus, ImportedShareStatus::Active);
    EXPECT_EQ(row(ended)->terminalReason, "available");
    // The 502 kept the last content from arriving, so the reason stays unset and the next round
    // tries again.
    EXPECT_EQ(row(failing)->terminalReason, std::nullopt);

    m_timers->advance(30s);
    tick();
    EXPECT_EQ(m_shares.statusPolls(shareToken(1)), 1);
    EXPECT_EQ(m_shares.statusPolls(shareToken(2)), 2);
    EXPECT_EQ(m_shares.snapshotFetches(shareToken(2)), 3) << "import, then each final answer";

    // A status without a state counts as "scheduled", which is not final.
    m_shares.status(shareToken(2), 200, Json{{"revision", 2}});
    m_timers->advance(30s);
    tick();
    // Revision 2 is already stored and the state isn't final, so there is nothing to fetch and the
    // count stays at 3.
    EXPECT_EQ(m_shares.snapshotFetches(shareToken(2)), 3);
}

TEST_F(ShareInboxRefreshLoopTest, ASettledShareIsPolledEveryFiveMinutesButAForcedRoundPollsIt)
{
    const auto token = shareToken(1);
    imported(1, 1);
    long long revision = 1;
    m_shares.status(token, 200, FakeCloudShares::statusAnswer("live", revision));
    tick();
    // The last check is 29 minutes old here, so this poll is due at the slow rate too.
    m_timers->advance(29min);
    tick();
    EXPECT_EQ(m_shares.statusPolls(token), 2);

    // 31 minutes in the same state, checked 2 minutes ago.
    m_timers->advance(2min);
    tick();
    EXPECT_EQ(m_shares.statusPolls(token), 2);
    // Ignores the five-minute spacing and also restarts it: the next regular poll is due at 36
    // minutes, five after this one at 31.
    ASSERT_TRUE(runTask(m_loop->refreshAllNow()));
    EXPECT_EQ(m_shares.statusPolls(token), 3);

    // The revision keeps changing: still every 5 minutes, each poll fetching the snapshot.
    m_shares.status(token, 200, FakeCloudShares::statusAnswer("live", ++revision));
    // Must follow the line that raises the revision, so that status and snapshot both say 2.
    m_shares.snapshot(token, 200, FakeCloudShares::snapshotAnswer("Derby", revision));
    m_timers->advance(4min + 30s);
    tick();
    // At 35:30 the last poll is four and a half minutes old, so the round skips the share. The
    // next round, at 36:00, polls it.
    EXPECT_EQ(m_shares.statusPolls(token), 3);
    m_timers->advance(30s);
    tick();
    EXPECT_EQ(m_shares.statusPolls(token), 4);
    EXPECT_EQ(row(shareSessionKey(token))->lastRevision, std::to_string(revision));

    // A new state polls at the full rate again.
    m_shares.status(token, 200, FakeCloudShares::statusAnswer("paused", revision));
    // The poll at 41:00 is still a slow one and is the first to see "paused". That makes the poll
    // 30 seconds later due, giving 5 and then 6.
    m_timers->advance(5min);
    tick();
    m_timers->advance(30s);
    tick();
    EXPECT_EQ(m_shares.statusPolls(token), 6);
}

TEST_F(ShareInboxRefreshLoopTest, ADeletedRowLosesItsPollState)
{
    const auto first = imported(1, 1);
    imported(2, 1);
    for (int n : {1, 2})
        m_shares.status(shareToken(n), 200, FakeCloudShares::statusAnswer("live", 1));
    tick();
    EXPECT_EQ(m_loop->followedShares(), 2u);
    ASSERT_TRUE(runTask(m_inbox->deleteImportedSession(first)));
    tick();
    // The loop keeps state per share, and a round drops the state of rows that no longer exist.
    // Otherwise it would grow with each deleted import.
    EXPECT_EQ(m_loop->followedShares(), 1u);
    EXPECT_EQ(m_shares.statusPolls(shareToken(1)), 1);
}

TEST_F(ShareInboxRefreshLoopTest, APointerFromASceneLinkFillsAtALaterRound)
{
    ASSERT_TRUE(runTask(m_inbox->upsertImportedSessionPointer("code_1", "Derby", "ses_1", "Kim")));
    ASSERT_TRUE(runTask(
        m_inbox->upsertImportedSessionPointer("code_2", std::nullopt, "ses_old", std::nullopt)));
    m_shares.metadata("ses_1", 503, "{}");
    // The answer names another session id than the one asked for. It is also written with
    // snake_case keys, while the later answers use camelCase; both are read.
    m_shares.metadata("ses_old", 200, R"({
        "version": 1, "session_id": "ses_new", "session_name": "Cup", "date": 0, "sport": "handball",
        "updated_at": 0, "recorder_id": "rec_1", "videos": []})");
    tick();
    EXPECT_TRUE(row("ses_1")->isPointerOnly());
    EXPECT_EQ(row("ses_old"), std::nullopt) << "its content went under the metadata's id";
    // The code from the pointer moves along to the row under the new id.
    EXPECT_EQ(row("ses_new")->code, "code_2");

    m_shares.metadata("ses_1", 200, R"({
        "version": 1, "sessionId": "ses_1", "sessionName": "Derby", "date": 0, "sport": "handball",
        "updatedAt": 0, "recorderId": "rec_1",
        "videos": [{"id": "v1", "cameraName": "Nord", "startedAt": 0, "duration": 60,
                    "status": "uploaded"}]})");
    // A plain tick at this moment would not ask, because the 503 has put the pointer on a waiting
    // time. The forced round passes over that.
    ASSERT_TRUE(runTask(m_loop->refreshAllNow()));
    const auto filled = row("ses_1").value();
    EXPECT_FALSE(filled.isPointerOnly());
    // The metadata names no creator, so this value comes from the pointer and must survive the
    // filling.
    EXPECT_EQ(filled.sourceCreator, "Kim");
    EXPECT_EQ(filled.videos.size(), 1u);
    // The row was filled in the first round, so even a forced round has no reason to ask for its
    // metadata.
    EXPECT_EQ(m_cloud.requestCount(FakeCloudShares::metadataPath("ses_new")), 0);
}

TEST_F(ShareInboxRefreshLoopTest, APointerTheCloudDoesNotAnswerIsAskedLessAndLessOften)
{
    ASSERT_TRUE(runTask(m_inbox->upsertImportedSessionPointer("code_1", "Derby", "ses_1", "Kim")));
    m_shares.metadata("ses_1", 503, "{}");
    const auto path = FakeCloudShares::metadataPath("ses_1");
    m_loop->start();
    settle();
    EXPECT_EQ(m_cloud.requestCount(path), 1);
    // The rounds come every 30 s; the retries after 1, 2, 4, 8, 16 minutes, then every 30.
    const auto rounds = [&](int count) {
        // Advances one round at a time and lets it finish, so that no timer falls due while a
        // request is still open.
        for (int i = 0; i < count; ++i) {
            m_timers->advance(30s);
            settle();
        }
    };
    struct Step
    {
        int rounds;
        int requests;
    };
    // Each pair is the number of further rounds and the total of requests after them. The waits
    // add up to tries at 1, 3 and 7 minutes, and the steps stop at 0:30, 1:00, 2:30, 3:00, 6:30
    // and 7:00, just before and right at each try.
    for (const auto &step :
         {Step{1, 1}, Step{1, 2}, Step{3, 2}, Step{1, 3}, Step{7, 3}, Step{1, 4}}) {
        rounds(step.rounds);
        EXPECT_EQ(m_cloud.requestCount(path), step.requests)
            << "after " << m_timers->elapsed().count();
    }
    // Two more hours (t = 7 min to 2 h 7 min): tries at 15, 31, 61, 91 and 121 minutes.
    rounds(240);
    // Four requests so far and the five tries listed above make 9.
    EXPECT_EQ(m_cloud.requestCount(path), 9);
    // The user's pull to refresh asks at once, and an answer ends the back-off.
    m_shares.metadata("ses_1", 200, R"({
        "version": 1, "sessionId": "ses_1", "sessionName": "Derby", "date": 0, "sport": "handball",
        "updatedAt": 0, "recorderId": "rec_1", "videos": []})");
    ASSERT_TRUE(runTask(m_loop->refreshAllNow()));
    EXPECT_EQ(m_cloud.requestCount(path), 10);
    EXPECT_FALSE(row("ses_1")->isPointerOnly());
}

} // namespace
} // namespace zavro::test

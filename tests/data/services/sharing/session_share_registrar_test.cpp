/*
 * Tests how shares waiting in a local outbox table are registered with the cloud. A drain sends
 * pending rows oldest first and writes each answer back to its row as registered, failed, revoked
 * or still pending with one more attempt. Further drains come from a retry timer, from a
 * connectivity event or from the test itself. Clock and timers both run on m_timers, so advancing
 * it moves the back-off and the timer together. After starting a drain, settle() has to finish
 * before rows, requests or timers are checked.
 */
#include "data/services/sharing/session_share_registrar.h"

#include "domain/features/sharing/create_session_share_use_case.h"
#include "tests/data/services/sharing/sharing_fixture.h"

#include <QRandomGenerator>

#include <nlohmann/json.hpp>

using namespace zavro;
using namespace std::chrono_literals;
using zavro::test::FakeReply;
using zavro::test::runTask;
using zavro::test::runUntil;

namespace {

const std::string createPath = "/api/v1/session-shares";

FakeReply json(int status, const std::string &body)
{
    FakeReply reply{status};
    reply.headers = {{"content-type", "application/json"}};
    reply.body = QByteArray::fromStdString(body);
    return reply;
}

class SessionShareRegistrarTest : public test::SharingFixture
{
protected:
    // The clock is the start time plus what m_timers has advanced, so no real waiting is needed.
    // Without connectivity, drains come only from the test and the retry timer. The registrar
    // points into the fixture and must be destroyed before it.
    std::unique_ptr<SessionShareRegistrar> makeRegistrar(bool withConnectivity = false)
    {
        SessionShareRegistrarSeams seams;
        seams.now = [this] { return m_start + m_timers->elapsed(); };
        seams.jitter = &m_jitter;
        return std::make_unique<SessionShareRegistrar>(
            m_outbox, shareRepo(), ShareCodeGenerator(&m_codes), m_timers,
            withConnectivity ? std::optional(m_connectivity.stream()) : std::nullopt, seams);
    }

    // The rowid breaks ties between rows created at the same time, so index 0 is the row enqueued
    // first. Tests rely on this when they pick rows by position.
    std::vector<DbPendingSessionShare> all()
    {
        std::function<Result<DbPendingSessionShare>(const SqlRow &)> read =
            DbPendingSessionShare::fromRow;
        return runTask(m_db->select<DbPendingSessionShare>(
                           "SELECT * FROM pending_session_shares_v1 ORDER BY created_at, rowid", {},
                           std::move(read)))
            .value();
    }

    // A failed ASSERT leaves only this helper, and the calling test goes on.
    void enqueueRow(const std::string &token, const std::string &code = "CODE1234")
    {
        ASSERT_TRUE(runTask(m_outbox->enqueue(token, code, "s1", SessionShareAudience::Viewer,
                                              SessionShareExpiresPreset::Default)));
    }

    void drainOnce(SessionShareRegistrar &registrar)
    {
        runTask(registrar.drain());
        settle(registrar);
    }

    // Also waits for drains that a timer or a connectivity event started, for which the test holds
    // no task. The two queries then make round trips through the database before the test reads
    // on.
    void settle(SessionShareRegistrar &registrar)
    {
        ASSERT_TRUE(runUntil([&] { return !registrar.isDraining(); }));
        (void)runTask(m_db->customSelect("SELECT 1"));
        (void)runTask(m_db->customSelect("SELECT 1"));
    }

    int creates() const { return m_cloud.requestCount(createPath); }

    /// Answers the create request by the token in its body.
    void answerByToken(std::map<std::string, FakeReply> replies)
    {
        // The map is captured by value because the parameter is gone by the time requests arrive.
        // Returning nullopt for other paths lets a test combine this with scripted answers, as it
        // does for the list of a session's shares.
        m_cloud.responder =
            [replies](const test::RecordedRequest &request) -> std::optional<FakeReply> {
            if (request.method != "POST" || request.path() != createPath)
                return std::nullopt;
            const auto body = nlohmann::json::parse(request.body.toStdString());
            const auto it = replies.find(body["token"].get<std::string>());
            return it == replies.end() ? std::nullopt : std::optional(it->second);
        };
    }

    std::shared_ptr<PendingSessionShareDao> m_outbox =
        std::make_shared<PendingSessionShareDao>(*m_db);
    // Taken once per test; from here on only m_timers moves time forward.
    std::chrono::system_clock::time_point m_start =
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    // Fixed seeds make the jitter and the rotated short codes the same on each run.
    QRandomGenerator m_jitter{11};
    QRandomGenerator m_codes{5};
};

// The wait is 120 s doubled for each attempt after the first: attempt 5 gives 120 * 16 = 1920 s.
// Attempt 6 would give 3840 s and is capped at 3600 s. Zero attempts wait as long as one, and 40
// shows that the cap holds far beyond it.
TEST(SessionShareBackoff, DoublesFrom120SecondsUpTo3600)
{
    const std::pair<std::int64_t, std::chrono::seconds> cases[] = {
        {0, 120s}, {1, 120s}, {2, 240s}, {3, 480s}, {4, 960s}, {5, 1920s}, {6, 3600s}, {40, 3600s},
    };
    for (const auto &[attempts, delay] : cases)
        EXPECT_EQ(SessionShareRegistrar::linkBackoff(attempts), delay) << attempts;
}

TEST_F(SessionShareRegistrarTest, AShareCreatedOfflineIsThereAtOnceAndRegisteredWhenOnline)
{
    auto registrar = makeRegistrar(true);
    // The empty deleter leaves ownership with the unique_ptr. The use case is declared later and
    // so is destroyed before the registrar it points to.
    auto outbox = std::shared_ptr<SessionShareOutbox>(registrar.get(), [](auto *) {});
    CreateSessionShareUseCase useCase(SessionShareTokenGenerator(), ShareCodeGenerator(), outbox);
    std::vector<PendingSessionShare> seen;
    const auto watch = registrar->watchForSession("s1").listen(
        [&](const std::vector<PendingSessionShare> &shares) { seen = shares; });

    // The first answer meets the attempt that creating the share sets off by itself; the test does
    // not call drain().
    m_cloud.scriptSequence(createPath,
                           {FakeReply{503}, json(201, R"({"id":"S1","link_registered":true})")});
    const auto share = runTask(
        useCase.call("s1", SessionShareAudience::Viewer, SessionShareExpiresPreset::Default));
    ASSERT_TRUE(share);
    EXPECT_EQ(share->status, SessionShareOutboxStatus::Pending);
    // The use case can return before its first attempt is answered, so the failure is awaited
    // through the watched rows.
    ASSERT_TRUE(runUntil([&] { return seen.size() == 1 && seen[0].attempts == 1; }));
    EXPECT_EQ(seen[0].token, share->token);
    EXPECT_EQ(seen[0].status, SessionShareOutboxStatus::Pending);
    settle(*registrar);

    // No time has been advanced, so it is this event and not the retry timer that sends the share
    // again.
    m_connectivity.add(Result<ConnectivityStatus>(ConnectivityStatus::Wifi));
    ASSERT_TRUE(runUntil(
        [&] { return !seen.empty() && seen[0].status == SessionShareOutboxStatus::Registered; }));
    EXPECT_EQ(seen[0].shareId, std::optional<std::string>("S1"));
    const auto body = nlohmann::json::parse(m_cloud.requests().back().body.toStdString());
    EXPECT_EQ(body["token"], share->token);
    EXPECT_EQ(body["short_code"], share->shortCode);
    EXPECT_EQ(body["session_id"], "s1");
    EXPECT_EQ(body["audience"], "viewer");
    EXPECT_EQ(body["expires_preset"], "default");
    settle(*registrar);
    // The failed attempt had planned a retry. Once the share is registered, no timer may be left.
    EXPECT_EQ(m_timers->activeTimers(), 0u);
}

TEST_F(SessionShareRegistrarTest, ALinkNotYetRegisteredBacksOffHalfItsWaitPlusJitter)
{
    enqueueRow("tok1");
    // A 201 alone does not finish a row. While link_registered is false it stays pending, and the
    // same create request is repeated.
    m_cloud.scriptSequence(createPath, {json(201, R"({"id":"S1","link_registered":false})"),
                                        json(201, R"({"id":"S1","link_registered":true})")});
    auto registrar = makeRegistrar();
    drainOnce(*registrar);
    auto rows = all();
    EXPECT_EQ(rows[0].status, "pending");
    EXPECT_EQ(rows[0].attempts, 1);
    EXPECT_EQ(rows[0].lastError, std::optional<std::string>("link_registration_pending"));
    EXPECT_EQ(creates(), 1);
    ASSERT_EQ(m_timers->activeTimers(), 1u);

    // A drain 30 s later passes the row over: half of its 120 s has not gone by.
    m_timers->advance(30s);
    drainOnce(*registrar);
    EXPECT_EQ(creates(), 1);
    EXPECT_EQ(all()[0].attempts, 1);

    // The retry falls due between 60 s and 120 s after the attempt.
    m_timers->advance(29s);
    // 59 s have gone by, one second short of the earliest retry: half of 120 s plus a jitter of
    // nothing.
    EXPECT_EQ(m_timers->activeTimers(), 1u);
    // Steps through the window second by second, up to 120 s, because the jitter decides when the
    // timer fires. Events are processed after each step so that the request can leave, and the
    // loop ends once it has arrived.
    for (int second = 60; second <= 120 && creates() == 1; ++second) {
        m_timers->advance(1s);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(runUntil([&] { return creates() == 2; }));
    settle(*registrar);
    EXPECT_LE(m_timers->elapsed(), 121s);
    EXPECT_EQ(all()[0].status, "registered");
    // The repeat carries the same token and code.
    std::vector<QByteArray> bodies;
    // Compares raw bytes, so a retry must build exactly the same body. A new token or code would
    // show up here.
    for (const auto &request : m_cloud.requests()) {
        if (request.path() == createPath)
            bodies.push_back(request.body);
    }
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], bodies[1]);
}

TEST_F(SessionShareRegistrarTest, AfterEightLinkAttemptsOnlyOtherTriggersRegisterTheShare)
{
    enqueueRow("tok1");
    // Brings the row to eight attempts without sending anything, all stamped with the start time.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(runTask(m_outbox->markAttempt(
            "tok1", "link_registration_pending",
            DbDateTime::utc(std::chrono::time_point_cast<std::chrono::microseconds>(m_start)))));
    }
    m_cloud.script(createPath, json(201, R"({"id":"S1","link_registered":true})"));
    auto registrar = makeRegistrar(true);
    drainOnce(*registrar);
    EXPECT_EQ(creates(), 0);
    // With eight attempts used up, the registrar plans no retry of its own.
    EXPECT_EQ(m_timers->activeTimers(), 0u);

    // Eight attempts give the capped wait of 3600 s, and half of that is 30 minutes. From then on
    // a drain started by something else may send the row again.
    m_timers->advance(30min);
    m_connectivity.add(Result<ConnectivityStatus>(ConnectivityStatus::Wifi));
    ASSERT_TRUE(runUntil([&] { return creates() == 1; }));
    settle(*registrar);
    EXPECT_EQ(all()[0].status, "registered");
}

TEST_F(SessionShareRegistrarTest, ATakenShortCodeIsRotatedAtMostThreeTimes)
{
    enqueueRow("tok1", "OLDCODE1");
    // The conflict names the share as S9, so the share itself exists and only its short code has
    // to change. That is done through the share's own short-code path.
    m_cloud.script(createPath, json(409, R"({"error":"short_code_collision","id":"S9"})"));
    // The first three answers use up one drain's rotations. The fourth is kept for the second
    // drain.
    m_cloud.scriptSequence("/api/v1/session-shares/S9/short-code",
                           {FakeReply{409}, FakeReply{409}, FakeReply{409}, FakeReply{200}});
    auto registrar = makeRegistrar();
    std::vector<PendingSessionShare> seen;
    const auto watch = registrar->watchForSession("s1").listen(
        [&](const std::vector<PendingSessionShare> &shares) { seen = shares; });

    // Three refused codes end the drain for this row and count as one attempt. The old code stays
    // because a new one is stored only after the server has accepted it, while the share id is
    // kept.
    drainOnce(*registrar);
    auto row = all()[0];
    EXPECT_EQ(row.status, "pending");
    EXPECT_EQ(row.lastError, std::optional<std::string>("short_code_collision"));
    EXPECT_EQ(row.attempts, 1);
    EXPECT_EQ(row.shortCode, "OLDCODE1");
    EXPECT_EQ(row.shareId, std::optional<std::string>("S9"));
    EXPECT_EQ(m_cloud.requestCount("/api/v1/session-shares/S9/short-code"), 3);

    // No time has passed since the first drain, so a short code collision is tried again without
    // waiting for a back-off.
    drainOnce(*registrar);
    row = all()[0];
    EXPECT_EQ(row.status, "registered");
    EXPECT_NE(row.shortCode, "OLDCODE1");
    // The accepted rotation is the last request sent, and the code it carried must be the one now
    // stored in the row.
    const auto patch = m_cloud.requests().back();
    EXPECT_EQ(patch.method, "PATCH");
    EXPECT_EQ(nlohmann::json::parse(patch.body.toStdString())["short_code"], row.shortCode);
    ASSERT_TRUE(runUntil([&] { return !seen.empty() && seen[0].shortCode == row.shortCode; }));
}

TEST_F(SessionShareRegistrarTest, FinalAnswersEndARowAndTheDrainGoesOn)
{
    enqueueRow("mismatch");
    enqueueRow("refused");
    enqueueRow("ended");
    enqueueRow("fine");
    // A row that already has a share id is first looked up in the session's list. S3 is expired
    // there, so the row becomes revoked with that status as its error.
    ASSERT_TRUE(runTask(m_outbox->setShareId("ended", "S3")));
    m_cloud.scriptJson("/api/v1/sessions/s1/shares", 200,
                       R"({"data":[{"id":"S3","status":"expired"},{"id":"S4"}]})");
    // Three different endings in one drain: a payload mismatch and a 422 both fail their row for
    // good, and the row behind them is still registered.
    answerByToken({{"mismatch", json(409, R"({"error":"token_payload_mismatch"})")},
                   {"refused", json(422, R"({"message":"session unknown"})")},
                   {"fine", json(201, R"({"id":"S4","link_registered":true})")}});
    auto registrar = makeRegistrar();
    drainOnce(*registrar);
    const auto rows = all();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].status, "failed");
    EXPECT_EQ(rows[0].lastError, std::optional<std::string>("token_payload_mismatch"));
    EXPECT_EQ(rows[1].status, "failed");
    EXPECT_NE(rows[1].lastError.value_or("").find("WrongCredentials"), std::string::npos);
    EXPECT_EQ(rows[2].status, "revoked");
    EXPECT_EQ(rows[2].lastError, std::optional<std::string>("expired"));
    EXPECT_EQ(rows[3].status, "registered");
    // The ended share was never sent again.
    EXPECT_EQ(creates(), 3);

    // No row is pending any more, so a second drain sends nothing.
    drainOnce(*registrar);
    EXPECT_EQ(creates(), 3);
    EXPECT_EQ(m_timers->activeTimers(), 0u);
}

TEST_F(SessionShareRegistrarTest, APassingFailureLeavesTheNewerRowsUnsentAndIsRetriedIn120s)
{
    enqueueRow("older");
    enqueueRow("newer", "CODE5678");
    // A 500 ends the whole drain, unlike the final answers above. The newer row would be accepted
    // but is not tried, so its attempts stay at 0.
    answerByToken(
        {{"older", FakeReply{500}}, {"newer", json(201, R"({"id":"S2","link_registered":true})")}});
    auto registrar = makeRegistrar();
    drainOnce(*registrar);
    auto rows = all();
    EXPECT_EQ(rows[0].attempts, 1);
    EXPECT_NE(rows[0].lastError.value_or("").find("ServerFailure"), std::string::npos);
    EXPECT_EQ(rows[1].attempts, 0);
    EXPECT_EQ(creates(), 1);
    ASSERT_EQ(m_timers->activeTimers(), 1u);

    // 429 and 401 are passing too.
    answerByToken(
        {{"older", FakeReply{429}}, {"newer", json(201, R"({"id":"S2","link_registered":true})")}});
    // 120 s is the longest wait after a first attempt, so the timer has fired by now. The older
    // row goes first again, and its 429 stops this drain too.
    m_timers->advance(120s);
    ASSERT_TRUE(runUntil([&] { return creates() == 2; }));
    settle(*registrar);
    rows = all();
    EXPECT_EQ(rows[0].attempts, 2);
    EXPECT_EQ(rows[1].status, "pending");
}

TEST_F(SessionShareRegistrarTest, ADrainRequestedWhileOneRunsIsDropped)
{
    enqueueRow("tok1");
    auto reply = json(201, R"({"id":"S1","link_registered":true})");
    // The held reply keeps the first drain in the middle of its request.
    reply.hold = true;
    m_cloud.script(createPath, reply);
    auto registrar = makeRegistrar();
    auto first = registrar->drain();
    ASSERT_TRUE(runUntil([&] { return creates() == 1; }));
    // Has to return while the reply is still held. If it waited for the first drain, the test
    // would hang, because the reply is released only afterwards.
    runTask(registrar->drain());
    m_cloud.releaseHeld();
    runTask(std::move(first));
    settle(*registrar);
    EXPECT_EQ(creates(), 1);
    EXPECT_EQ(all()[0].status, "registered");
}

} // namespace

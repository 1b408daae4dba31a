/*
 * Tests the two ways of creating a share: a short link registered with a link service, and a
 * session share put into an outbox. Scripted fakes stand in for the service and the outbox,
 * recording what they receive and returning chosen answers. The link tests tie the service's
 * answer to the number of registrations, the queue and the returned URL; the session test checks
 * the stored share and the failure kind.
 */
#include "domain/features/sharing/create_session_share_use_case.h"
#include "domain/features/sharing/create_share_link_use_case_impl.h"
#include "domain/features/sharing/link_service_repo.h"
#include "domain/features/sharing/session_share_outbox.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <deque>

using namespace zavro;
using zavro::test::runTask;

namespace {

// Plays both roles the link use case needs, registering and queueing, so one object sees the whole
// exchange.
class ScriptedLinks final : public LinkServiceRepo, public ShareLinkEnqueuer
{
public:
    // Answers are used up from the front, one for each registerLink call; when none are left,
    // registration succeeds.
    std::deque<Result<void>> answers;
    std::vector<std::string> registered;
    std::vector<std::pair<std::string, std::string>> queued;

    QCoro::Task<Result<void>> registerLink(std::string code, std::string) override
    {
        // The code is recorded before the answer is chosen, so refused attempts count too.
        registered.push_back(code);
        auto answer = answers.empty() ? Result<void>{} : answers.front();
        if (!answers.empty())
            answers.pop_front();
        co_return answer;
    }
    QCoro::Task<Result<std::optional<std::string>>> lookupLink(std::string) override
    {
        co_return std::optional<std::string>{};
    }
    QCoro::Task<Result<void>> enqueue(std::string code, std::string longUrl) override
    {
        queued.emplace_back(code, longUrl);
        co_return Result<void>{};
    }
};

class RecordingOutbox final : public SessionShareOutbox
{
public:
    std::vector<PendingSessionShare> stored;
    bool fail = false;

    QCoro::Task<Result<void>> enqueue(PendingSessionShare share) override
    {
        // A failing call stores nothing, which leaves earlier shares untouched.
        if (fail)
            co_return Failure::databaseUnavailable(DatabaseUnavailableReason::Busy);
        stored.push_back(share);
        co_return Result<void>{};
    }
    QCoro::Task<> drain() override { co_return; }
    Stream<std::vector<PendingSessionShare>> watchForSession(std::string) override { return {}; }
};

ShareScenePayload createSharePayload()
{
    ShareScenePayload p;
    p.sessionId = "s1";
    p.videoId = "v1";
    p.startSeconds = 1;
    p.durationSeconds = 2;
    return p;
}

} // namespace

TEST(CreateShareLinkUseCase, RegistersQueuesOrRefusesByTheServicesAnswer)
{
    struct Case
    {
        const char *name;
        std::vector<Result<void>> answers;
        bool ok;
        std::size_t registrations;
        std::size_t queued;
    };
    // A conflict leads to another registration, up to three in total. Network and server failures
    // still succeed because the link is queued, whereas an unauthorized answer ends the attempt
    // without queueing.
    const Case cases[] = {
        {"registered at once", {Result<void>{}}, true, 1, 0},
        {"unreachable: queued", {Failure::network("offline")}, true, 1, 1},
        {"server error: queued", {Failure::server(500, "Internal", {})}, true, 1, 1},
        {"taken, then accepted", {Failure::conflict(), Result<void>{}}, true, 2, 0},
        {"taken three times",
         {Failure::conflict(), Failure::conflict(), Failure::conflict()},
         false,
         3,
         0},
        {"unauthorized: refused", {Failure::unauthorized()}, false, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto links = std::make_shared<ScriptedLinks>();
        links->answers.assign(c.answers.begin(), c.answers.end());
        // The code generator receives a pointer to this object, which is declared before useCase
        // and so outlives it. The fixed seed makes the codes repeatable.
        QRandomGenerator seeded(7);
        CreateShareLinkUseCaseImpl useCase(
            ShareCodeGenerator(&seeded), LongUrlBuilder("https://share.example.test"),
            ShortUrlBuilder("https://go.example.test/"), links, links);
        const auto link = runTask(useCase.call(createSharePayload()));
        EXPECT_EQ(link.ok(), c.ok);
        EXPECT_EQ(links->registered.size(), c.registrations);
        EXPECT_EQ(links->queued.size(), c.queued);
        if (link.ok()) {
            // After a conflict the returned URL has to carry the last code tried, not the refused
            // first one.
            EXPECT_EQ(*link, "https://go.example.test/" + links->registered.back());
        }
        if (!links->queued.empty()) {
            // The queued entry must reuse the code already handed to the caller, or the short URL
            // would point at nothing once the queue is worked off.
            EXPECT_EQ(links->queued[0].first, links->registered.back());
            EXPECT_EQ(links->queued[0].second,
                      LongUrlBuilder("https://share.example.test").build(createSharePayload()));
        }
    }
}

TEST(CreateSessionShareUseCase, StoresAPendingShareOrReportsAnUnknownFailure)
{
    auto outbox = std::make_shared<RecordingOutbox>();
    const auto at = std::chrono::system_clock::time_point(std::chrono::milliseconds{1700000000123});
    // The clock is injected as a lambda returning a fixed time, so createdAt can be compared
    // exactly.
    CreateSessionShareUseCase useCase(SessionShareTokenGenerator(), ShareCodeGenerator(), outbox,
                                      [at] { return at; });
    const auto share = runTask(
        useCase.call("s1", SessionShareAudience::Opponent, SessionShareExpiresPreset::Unlimited));
    ASSERT_TRUE(share);
    ASSERT_EQ(outbox->stored.size(), 1u);
    // The caller gets the same share that was stored, token and short code included.
    EXPECT_EQ(outbox->stored[0], *share);
    EXPECT_EQ(share->token.size(), 43u);
    EXPECT_EQ(share->shortCode.size(), 8u);
    EXPECT_EQ(share->status, SessionShareOutboxStatus::Pending);
    EXPECT_EQ(share->createdAt, at);
    // The text form must not contain the token.
    EXPECT_EQ(share->toString().find(share->token), std::string::npos);

    outbox->fail = true;
    const auto failed = runTask(
        useCase.call("s1", SessionShareAudience::Viewer, SessionShareExpiresPreset::Default));
    ASSERT_FALSE(failed);
    // The outbox reports an unavailable database, but the use case hands on the Unknown kind
    // instead.
    EXPECT_EQ(failed.failure().kind(), FailureKind::Unknown);
}

/*
 * Drives the registrar against a fake link service and a temporary database, with virtual time for
 * its retries. Rows in the pending table are posted by a drain, and the reply decides whether a
 * row goes, stays for a retry, or goes with a report to the user. A drain starts from an enqueue,
 * a direct call, the retry timer or an online report. The tests let it come to rest with settle()
 * before they read rows, timers, counters and log lines, because requests and database work finish
 * asynchronously.
 */
#include "data/services/sharing/short_link_registrar.h"

#include "domain/features/sharing/create_share_link_use_case_impl.h"
#include "tests/data/services/sharing/sharing_fixture.h"

#include <QRandomGenerator>

#include <nlohmann/json.hpp>

using namespace zavro;
using namespace std::chrono_literals;
using zavro::test::runTask;
using zavro::test::runUntil;

namespace {

class ShortLinkRegistrarTest : public test::SharingFixture
{
protected:
    // Hands the registrar the fixture's outbox and timers, so it finds rows enqueued before it was
    // made and advancing m_timers fires its retry. Without the flag it gets no connectivity
    // stream, and network reports cannot start a drain behind the test's back.
    std::unique_ptr<ShortLinkRegistrar> makeRegistrar(bool withConnectivity = false)
    {
        auto registrar = std::make_unique<ShortLinkRegistrar>(
            m_outbox, linkService(), m_timers,
            withConnectivity ? std::optional(m_connectivity.stream()) : std::nullopt);
        // The callback captures the fixture, so the registrar must not outlive it; the tests hold
        // it in a local.
        registrar->setOnLinkDropped([this] { ++m_dropped; });
        return registrar;
    }

    std::vector<DbPendingShortLink> rows() { return runTask(m_outbox->all()).value(); }

    /// The drain has ended and armed (or not armed) its retry.
    void settle(ShortLinkRegistrar &registrar)
    {
        // The flag alone is not enough: the two SELECT round trips after it let database work
        // queued by the drain finish before the test looks at rows or timers.
        ASSERT_TRUE(runUntil([&] { return !registrar.isDraining(); }));
        (void)runTask(m_db->customSelect("SELECT 1"));
        (void)runTask(m_db->customSelect("SELECT 1"));
    }

    /// Answers POST /api/links by the code in the body.
    void answerByCode(std::map<std::string, int> statuses)
    {
        // Only POSTs are answered here. Returning nullopt for other methods leaves a GET on
        // /api/links/<code> to the replies scripted by path, and a code missing from the map
        // registers with 201.
        m_links.responder =
            [statuses](const test::RecordedRequest &request) -> std::optional<test::FakeReply> {
            if (request.method != "POST")
                return std::nullopt;
            const auto body = nlohmann::json::parse(request.body.toStdString());
            const auto it = statuses.find(body["code"].get<std::string>());
            return test::FakeReply{it == statuses.end() ? 201 : it->second};
        };
    }

    int posts() const
    {
        // Counts POSTs on their own, since looking up a taken code adds GET requests.
        int count = 0;
        for (const auto &request : m_links.requests())
            count += request.method == "POST" ? 1 : 0;
        return count;
    }

    std::shared_ptr<PendingShortLinkDao> m_outbox = std::make_shared<PendingShortLinkDao>(*m_db);
    int m_dropped = 0;
};

TEST_F(ShortLinkRegistrarTest, AnUnreachableServiceStillHandsOutTheLinkAndTheRetryRegistersIt)
{
    auto registrar = makeRegistrar();
    // The empty deleter makes this a non-owning handle: the unique_ptr above stays the sole owner
    // and, being declared first, outlives the use case.
    auto registrarShared = std::shared_ptr<ShortLinkRegistrar>(registrar.get(), [](auto *) {});
    QRandomGenerator seeded(3);
    CreateShareLinkUseCaseImpl useCase(
        ShareCodeGenerator(&seeded), LongUrlBuilder("https://share.example.test"),
        ShortUrlBuilder("https://go.example.test"), linkService(), registrarShared);
    // The replies are used up in order: the first 500 meets the use case's own attempt, the second
    // the drain its enqueue starts, and the 201 the timed retry.
    m_links.scriptSequence("/api/links",
                           {test::FakeReply{500}, test::FakeReply{500}, test::FakeReply{201}});
    ShareScenePayload payload;
    payload.sessionId = "s1";
    payload.videoId = "v1";
    const auto link = runTask(useCase.call(payload));
    ASSERT_TRUE(link);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(*link, "https://go.example.test/" + rows()[0].code);

    // The drain the enqueue started meets the outage: one attempt, and a retry in 120 s.
    ASSERT_TRUE(runUntil([&] { return m_links.requestCount("/api/links") == 2; }));
    settle(*registrar);
    ASSERT_EQ(rows().size(), 1u);
    // Two requests have failed by now but the row counts one attempt, because the use case's
    // direct try came before the row existed.
    EXPECT_EQ(rows()[0].attempts, 1);
    EXPECT_NE(rows()[0].lastError.value_or("").find("ServerFailure"), std::string::npos);
    ASSERT_EQ(m_timers->activeTimers(), 1u);

    // 119 s must send nothing and one second more completes the 120 s, which pins the delay from
    // both sides.
    m_timers->advance(119s);
    EXPECT_EQ(m_links.requestCount("/api/links"), 2);
    m_timers->advance(1s);
    ASSERT_TRUE(runUntil([&] { return m_links.requestCount("/api/links") == 3; }));
    settle(*registrar);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(m_timers->activeTimers(), 0u);
}

TEST_F(ShortLinkRegistrarTest, APassingFailureStopsTheDrainAndARefusalForGoodDoesNot)
{
    ASSERT_TRUE(runTask(m_outbox->enqueue("AAAA1111", "https://l/1")));
    ASSERT_TRUE(runTask(m_outbox->enqueue("BBBB2222", "https://l/2")));
    ASSERT_TRUE(runTask(m_outbox->enqueue("CCCC3333", "https://l/3")));
    auto registrar = makeRegistrar();

    // A 404 on the first row drops it and tells the user once; the 500 on the second stops the
    // drain and keeps the row for the retry.
    answerByCode({{"AAAA1111", 404}, {"BBBB2222", 500}});
    // Rows go out in the order they were enqueued, so CCCC3333 is never posted here: two POSTs,
    // and its attempts stay at 0.
    runTask(registrar->drain());
    settle(*registrar);
    auto left = rows();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].code, "BBBB2222");
    EXPECT_EQ(left[0].attempts, 1);
    EXPECT_EQ(left[1].attempts, 0);
    EXPECT_EQ(left[1].lastError, std::nullopt);
    EXPECT_EQ(posts(), 2);
    EXPECT_EQ(m_dropped, 1);
    EXPECT_EQ(m_timers->activeTimers(), 1u) << "the passing failure is tried again";
    // The log carries two characters of the code and an ellipsis; the loop below checks that the
    // full code appears in no line.
    EXPECT_TRUE(logged("Short-link registration refused for AA\u2026"));
    for (const auto &line : m_logLines)
        EXPECT_EQ(line.find("AAAA1111"), std::string::npos) << line;

    // The retry: a 422 is a refusal for good as well; the last row registers.
    answerByCode({{"BBBB2222", 422}});
    // This drain posts BBBB2222 (422, dropped) and CCCC3333 (not in the map, so 201). That brings
    // the POSTs from 2 to 4 and the drops from 1 to 2.
    m_timers->advance(ShortLinkRegistrar::retryDelay);
    settle(*registrar);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(posts(), 4);
    EXPECT_EQ(m_dropped, 2);
    EXPECT_EQ(m_timers->activeTimers(), 0u) << "nothing is left that could still succeed";
}

TEST_F(ShortLinkRegistrarTest, ATakenCodeCountsAsRegisteredOnlyWhenItLeadsToTheRowsLink)
{
    ASSERT_TRUE(runTask(m_outbox->enqueue("MINE1234", "https://l/mine")));
    ASSERT_TRUE(runTask(m_outbox->enqueue("THEIR123", "https://l/ours")));
    answerByCode({{"MINE1234", 409}, {"THEIR123", 409}});
    // After a 409 the registrar asks where the code leads. The same long URL as in the row means
    // the link is already registered; a different one means the code belongs to someone else, and
    // the user is told.
    m_links.scriptJson("/api/links/MINE1234", 200, R"({"long_url":"https://l/mine"})");
    m_links.scriptJson("/api/links/THEIR123", 200, R"({"long_url":"https://l/other"})");
    auto registrar = makeRegistrar();
    runTask(registrar->drain());
    settle(*registrar);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(m_links.requestCount("/api/links/MINE1234"), 1);
    EXPECT_EQ(m_links.requestCount("/api/links/THEIR123"), 1);
    EXPECT_EQ(m_dropped, 1);
    EXPECT_TRUE(logged("Short-link code TH\u2026 already registered \u2014 dropping."));
    EXPECT_FALSE(logged("Short-link code MI\u2026 already registered \u2014 dropping."));
    for (const auto &line : m_logLines) {
        EXPECT_EQ(line.find("THEIR123"), std::string::npos) << line;
        EXPECT_EQ(line.find("MINE1234"), std::string::npos) << line;
    }
}

TEST_F(ShortLinkRegistrarTest, DrainsAreSingleFlightAndAnOnlineReportStartsOne)
{
    ASSERT_TRUE(runTask(m_outbox->enqueue("HELD1234", "https://l/1")));
    test::FakeReply held{201};
    held.hold = true;
    // The held reply keeps the first drain in flight until releaseHeld(), so the later triggers
    // surely overlap with it.
    m_links.script("/api/links", held);
    // Created while offline: the repeated offline report starts nothing.
    auto registrar = makeRegistrar(true);
    EXPECT_FALSE(registrar->isDraining());

    m_connectivity.add(Result<ConnectivityStatus>(ConnectivityStatus::Wifi));
    ASSERT_TRUE(runUntil([&] { return m_links.requestCount("/api/links") == 1; }));
    m_connectivity.add(Result<ConnectivityStatus>(ConnectivityStatus::MobileData));
    // This call returns although the reply is still held, so a second drain() does not wait for
    // the running one; if it did, the release below would never be reached.
    runTask(registrar->drain());
    m_links.releaseHeld();
    settle(*registrar);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(m_links.requestCount("/api/links"), 1);
}

} // namespace

/*
 * Tests how DeepLinkService turns an app link into an invitation token, a landing link or nothing.
 * FakeAppLinkSource delivers links at start or later, and results come back through the two
 * callbacks given to start. Short links are looked up through an HttpClient at a local fake peer,
 * with manual timers behind its timeout. The last two tests need no service object: they cover the
 * redaction of links and the reading of links from program arguments.
 */
#include "app/shared/services/deep_link_service.h"

#include "tests/fakes/fake_app_link_source.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/support/hostile_json.h"
#include "tests/support/run_task.h"

#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "data/services/remote/http_client.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace zavro::test {
namespace {

using namespace std::chrono_literals;

// Eight characters long, the length at which a path counts as a short code; the table below shows
// 7 and 9 being turned away.
constexpr const char *code = "AbCd1234";

/// The service with the short-link hosts "go.test" and "go.staging.test" resolved at the fake on
/// 127.0.0.1, and the landing hosts "share.test" and "share.staging.test".
class DeepLinkServiceTest : public ::testing::Test
{
protected:
    DeepLinkServiceTest()
    {
        // The log history is shared by the whole process, so records of an earlier test would
        // otherwise turn up in logLines().
        LogHub::instance().clearHistory();
        m_http = HttpClient::create(HttpClientOptions{}, m_timers).value();
        m_service = std::make_unique<DeepLinkService>(
            m_source,
            DeepLinkHosts{{"go.test", "go.staging.test"}, {"share.test", "share.staging.test"}},
            m_http, [this](const QUrl &link, const std::string &c) {
                // Notes the short-link host here, because the request that reaches the fake no
                // longer carries it.
                m_resolvedAt.push_back(link.host().toStdString());
                return QUrl(QString::fromStdString(m_links.baseUrl() + "/api/links/" + c));
            });
    }
    // Waits until start has finished; the table test relies on the initial link having been dealt
    // with by then.
    void start()
    {
        runTask(m_service->start(
            [this](std::string token) { invitations.push_back(token); },
            [this](QUrl link) { landings.push_back(link.toString().toStdString()); }));
    }
    // The URL goes into the JSON unescaped, so it must contain no quotes or backslashes.
    void answer(const std::string &longUrl)
    {
        m_links.scriptJson(std::string("/api/links/") + code, 200,
                           R"({"long_url":")" + longUrl + R"("})");
    }
    // Picks records by the service's key, so lines logged by other components are left out.
    static std::vector<std::string> logLines()
    {
        std::vector<std::string> lines;
        for (const auto &record : LogHub::instance().history()) {
            if (record.key == "DeepLinkService")
                lines.push_back(record.message);
        }
        return lines;
    }

    FakeHttpPeer m_links;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<HttpClient> m_http;
    std::shared_ptr<FakeAppLinkSource> m_source = std::make_shared<FakeAppLinkSource>();
    std::unique_ptr<DeepLinkService> m_service;
    std::vector<std::string> m_resolvedAt;
    std::vector<std::string> invitations;
    std::vector<std::string> landings;
};

TEST_F(DeepLinkServiceTest, SortsEachLinkByItsHostAndPath)
{
    struct Case
    {
        const char *link;
        std::vector<std::string> invitations;
        std::vector<std::string> landings;
    };
    // Sits on the boundary for claim tokens: 32 characters open the landing link, while the case
    // with 31 opens nothing.
    const std::string claim32(32, 'c');
    const Case cases[] = {
        {"https://go.test/inv/abcdef", {"abcdef"}, {}},
        {"https://go.test/inv/abc", {}, {}},
        {"https://go.test/AbCd123", {}, {}},   // 7 characters: no short code
        {"https://go.test/AbCd12345", {}, {}}, // 9 characters
        {"https://share.test/share/scene?share=s3cret",
         {},
         {"https://share.test/share/scene?share=s3cret"}},
        {"https://share.staging.test/share/clip", {}, {"https://share.staging.test/share/clip"}},
        {"https://share.test/claim/cccccccccccccccccccccccccccccccc",
         {},
         {"https://share.test/claim/" + claim32}},
        {"https://share.test/claim/ccccccccccccccccccccccccccccccc", {}, {}}, // 31
        {"https://share.test/inv/abcdef", {}, {}}, // invitations live on the short-link host
        {"https://elsewhere.test/share/scene", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        invitations.clear();
        landings.clear();
        m_source->initial = QUrl(QString::fromUtf8(c.link));
        start();
        EXPECT_EQ(invitations, c.invitations);
        EXPECT_EQ(landings, c.landings);
        // Ends this round, so the same service can be started again with the next link.
        m_service->dispose();
    }
    // No link in the table counts as a short link, so the resolver must not have been asked for a
    // URL.
    EXPECT_TRUE(m_resolvedAt.empty());
}

TEST_F(DeepLinkServiceTest, AShortLinkOpensTheLandingLinkItStandsForWithItsCodeAttached)
{
    answer("https://share.test/share/scene?a=1&_inboxCode=old");
    start();
    m_source->arrive(QStringLiteral("https://go.staging.test/") + code);
    ASSERT_TRUE(runUntil([&] { return !landings.empty(); }));
    const QUrl landing(QString::fromStdString(landings[0]));
    EXPECT_EQ(landing.host(), "share.test");
    EXPECT_EQ(landing.path(), "/share/scene");
    const QUrlQuery query(landing);
    EXPECT_EQ(query.queryItemValue("a"), "1");
    // The long URL already had _inboxCode=old. Reading all values of the key proves that the old
    // one was replaced and not joined by a second.
    EXPECT_EQ(query.allQueryItemValues("_inboxCode"), QStringList{code});
    // A staging short link is resolved at the staging service.
    EXPECT_EQ(m_resolvedAt, std::vector<std::string>{"go.staging.test"});
    // Searches for the bare code, so a line fails whether it holds the whole link or just the
    // code.
    for (const auto &line : logLines())
        EXPECT_EQ(line.find(code), std::string::npos) << line;
}

TEST_F(DeepLinkServiceTest, AShortLinkThatDoesNotResolveToALandingLinkOpensNothing)
{
    struct Case
    {
        const char *name;
        FakeReply reply;
    };
    const auto json = [](const std::string &body) {
        FakeReply reply;
        reply.headers = {{"content-type", "application/json"}};
        reply.body = QByteArray::fromStdString(body);
        return reply;
    };
    // The first five replies yield no usable long_url. The other four yield a readable one that
    // fails on host, scheme or path, so being resolved by the service does not exempt a link from
    // the landing rules.
    const Case cases[] = {
        {"empty long_url", json(R"({"long_url":""})")},
        {"no long_url", json(R"({"code":"x"})")},
        {"not JSON", json("<html>")},
        {"nested past the reader's depth", json(deepThenKey())},
        {"not found", FakeReply{404}},
        {"another site", json(R"({"long_url":"https://evil.test/share/scene"})")},
        {"plain http", json(R"({"long_url":"http://share.test/share/scene"})")},
        {"another scheme", json(R"({"long_url":"javascript://share.test/share/x"})")},
        {"a landing page that is no share", json(R"({"long_url":"https://share.test/admin"})")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_links.script(std::string("/api/links/") + code, c.reply);
        const auto resolved =
            runTask(m_service->resolveShareLink(QUrl(QStringLiteral("https://go.test/") + code)));
        // The message is evaluated only if the expectation fails, which is when resolved has a
        // value to dereference.
        EXPECT_FALSE(resolved) << resolved->toString().toStdString();
    }
}

TEST_F(DeepLinkServiceTest, AShortLinkResolutionGivesUpAfterFiveSeconds)
{
    FakeReply held;
    // The peer accepts the request but keeps back its reply, so the timeout alone can end the
    // wait.
    held.hold = true;
    m_links.script(std::string("/api/links/") + code, held);
    QObject context;
    bool done = false;
    // Starts with a value, so the final check proves that the callback replaced it with an empty
    // result.
    std::optional<QUrl> resolved = QUrl("https://unset.test");
    QCoro::connect(m_service->resolveShareLink(QUrl(QStringLiteral("https://go.test/") + code)),
                   &context, [&](std::optional<QUrl> r) {
                       resolved = std::move(r);
                       done = true;
                   });
    // Waits for the request to reach the peer, so the time advanced next passes while it is under
    // way.
    ASSERT_TRUE(
        runUntil([&] { return m_links.requestCount(std::string("/api/links/") + code) == 1; }));
    m_timers->advance(4900ms);
    // Runs events that are already due, so an early completion would be noticed by the next check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    // Brings the total to 5100 ms, just past the five-second limit that 4900 ms had not reached.
    m_timers->advance(200ms);
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_FALSE(resolved);
    m_links.releaseHeld();
}

TEST(DeepLinkRedaction, KeepsTheShapeOfALinkAndDropsItsSecrets)
{
    struct Case
    {
        const char *link;
        const char *redacted;
    };
    // Tokens, short codes and secret query values are replaced, while the host, the shape of the
    // path and harmless values such as a=1 stay. The last case loses its user info, port and
    // fragment altogether, and its query value a%20b comes out decoded.
    const Case cases[] = {
        {"https://share.test/share/scene?share=s3cret&a=1",
         "https://share.test/share/scene?share=[REDACTED]&a=1"},
        {"https://share.test/claim/abcdefghij", "https://share.test/claim/[REDACTED]"},
        {"https://go.test/inv/abcdef", "https://go.test/inv/[REDACTED]"},
        {"https://go.test/AbCd1234", "https://go.test/[REDACTED]"},
        {"https://share.test/share/x?_inboxCode=AbCd1234&token=t",
         "https://share.test/share/x?_inboxCode=[REDACTED]&token=[REDACTED]"},
        {"https://user:pw@share.test:8443/share/x?q=a%20b#frag",
         "https://share.test/share/x?q=a b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeepLinkService::redactUri(QUrl(QString::fromUtf8(c.link))), c.redacted);
}

TEST(DeepLinkArguments, TheAppSchemeStandsForTheHttpsLinkOfTheSameHostAndPath)
{
    struct Case
    {
        const char *argument;
        std::optional<std::string> link;
    };
    // The app scheme becomes https with host, path and query unchanged, and an https link passes
    // through as it is. Plain http, a missing host and a command-line option give no link.
    const Case cases[] = {
        {"zavro://go.test/AbCd1234", "https://go.test/AbCd1234"},
        {"zavro://share.test/share/scene?share=x", "https://share.test/share/scene?share=x"},
        {"https://share.test/share/scene", "https://share.test/share/scene"},
        {"http://share.test/share/scene", std::nullopt},
        {"zavro:///no-host", std::nullopt},
        {"--entry=main", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument);
        const auto link = appLinkFromArgument(QString::fromUtf8(c.argument));
        EXPECT_EQ(link ? std::optional(link->toString().toStdString()) : std::nullopt, c.link);
    }
}

} // namespace
} // namespace zavro::test

/*
 * Runs password sign-in, sign-up and password reset against two local HTTP fakes, one standing for
 * the identity server and one for the cloud API, and checks the requests sent, the FailureKind
 * that comes back and the text that reaches the log. A test scripts the answers it needs before
 * the call, gets a service configured with the addresses of the fakes, and drives the returned
 * task to its end with runTask. The fixture gathers log text for the whole test, so secrets can be
 * searched for afterwards. The deadline test builds its own service, because it has to move the
 * timers by hand.
 */
#include "data/services/identity/keycloak_auth_service_impl.h"

#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_identity_server.h"
#include "tests/support/hostile_json.h"
#include "tests/support/run_task.h"

#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "core/result/failure.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>

namespace zavro::test {
namespace {

constexpr const char *signUpPath = "/api/v1/auth/sign-up";
constexpr const char *resetPath = "/api/v1/auth/forgot-password";
// Characters a careless form encoding breaks: '+' read as a blank, '&' and '=' splitting fields.
constexpr const char *password = "pa+ss&w=rd %42";

// Gives an address where nothing listens any more: the URL is taken while the peer exists, and the
// peer is destroyed on return. A call to it fails to connect, which the tests expect to see as
// KeycloakUnreachable.
std::string closedBaseUrl()
{
    FakeHttpPeer gone;
    return gone.baseUrl();
}

class KeycloakAuthServiceTest : public ::testing::Test
{
protected:
    KeycloakAuthServiceTest()
    {
        // The account is registered under the mixed-case spelling the tests type, while its stored
        // address is in lower case.
        m_identity.addUser("Ann@Example.test", {password, "user_a", "ann@example.test"});
        // The listener sits on the process-wide hub, so it sees records from any component that
        // logs during the test, not only from the service.
        m_logs = LogHub::instance().records().listen([this](const LogRecord &record) {
            m_logText += record.message + '\n';
            // Exception text is gathered too, so the searches for secrets also cover what an error
            // carries into the log.
            if (record.exception)
                m_logText += record.exception->text + '\n';
        });
    }

    // An argument left out falls back to the matching fake, so a test can make one server
    // unreachable and keep the other working. Timers are left at the service's default here.
    std::unique_ptr<KeycloakAuthServiceImpl> service(std::optional<std::string> identityBase = {},
                                                     std::optional<std::string> apiBase = {})
    {
        AppConfig config;
        config.identityBaseUrl = identityBase.value_or(m_identity.baseUrl());
        config.apiBaseUrl = apiBase.value_or(m_cloud.baseUrl());
        return std::make_unique<KeycloakAuthServiceImpl>(config);
    }
    // Searches from the newest request backwards, so an earlier request to the same path does not
    // hide the last one. Gives JSON null if the path was never requested; a body that is not JSON
    // makes parse throw.
    nlohmann::json lastBody(const std::string &path) const
    {
        for (auto it = m_cloud.requests().rbegin(); it != m_cloud.requests().rend(); ++it)
            if (it->path() == path)
                return nlohmann::json::parse(it->body.toStdString());
        return nullptr;
    }

    FakeIdentityServer m_identity;
    FakeHttpPeer m_cloud;
    std::string m_logText;
    // Declared after m_logText and therefore destroyed before it, since the listener writes to
    // that string through the captured fixture.
    Subscription m_logs;
};

TEST_F(KeycloakAuthServiceTest, SignInSendsThePasswordGrantAndGivesTheIssuedToken)
{
    auto auth = service();
    const auto token = runTask(auth->loginWithPassword("Ann@Example.test", password));
    // The streamed message is evaluated only if the assertion fails, so failure() is not asked of
    // a successful result.
    ASSERT_TRUE(token) << token.failure().toString();
    ASSERT_EQ(m_identity.issued().size(), 1u);
    EXPECT_EQ(token.value(), m_identity.issued().front());
    ASSERT_EQ(m_identity.forms().size(), 1u);
    // The whole map is compared, so an extra field fails the test as surely as a missing one. The
    // password has to come back unchanged after form decoding, and the user name keeps the case in
    // which it was typed.
    const std::map<std::string, std::string> expected{{"grant_type", "password"},
                                                      {"client_id", "zavro-app"},
                                                      {"username", "Ann@Example.test"},
                                                      {"password", password},
                                                      {"scope", "openid profile email"}};
    EXPECT_EQ(m_identity.forms().front(), expected);
    // The logs carry lengths only.
    EXPECT_NE(m_logText.find("emailLen=16 passwordLen=14"), std::string::npos) << m_logText;
    // The raw password, the address and the issued token are each searched for, as any of them in
    // a log line would expose the user.
    EXPECT_EQ(m_logText.find(password), std::string::npos) << m_logText;
    EXPECT_EQ(m_logText.find("Ann@Example.test"), std::string::npos) << m_logText;
    EXPECT_EQ(m_logText.find(token.value()), std::string::npos) << m_logText;
}

TEST_F(KeycloakAuthServiceTest, SignInMapsEveryAnswerOfTheTokenEndpoint)
{
    struct Case
    {
        const char *name;
        int status;
        const char *body;
        FailureKind kind;
        // Expected support data as JSON text; nullptr means the failure must carry none.
        const char *support;
    };
    // A 401 means wrong credentials whatever its body says, even when it is not JSON. A 400 means
    // that only with the error invalid_grant; with invalid_request it stays Unknown and reports
    // status and error. An empty 503 body still gives support data, with a null error, whereas a
    // 200 without a usable token gives none.
    const Case cases[] = {
        {"invalid_grant 400", 400, R"({"error":"invalid_grant"})", FailureKind::InvalidCredentials,
         nullptr},
        {"invalid_grant 401", 401, R"({"error":"invalid_grant"})", FailureKind::InvalidCredentials,
         nullptr},
        {"401 any body", 401, "not json", FailureKind::InvalidCredentials, nullptr},
        {"429", 429, R"({"error":"slow_down"})", FailureKind::Unknown,
         R"({"status":429,"error":"slow_down"})"},
        {"503", 503, "", FailureKind::Unknown, R"({"status":503,"error":null})"},
        {"400 other", 400, R"({"error":"invalid_request"})", FailureKind::Unknown,
         R"({"status":400,"error":"invalid_request"})"},
        {"200 without token", 200, R"({"token_type":"Bearer"})", FailureKind::Unknown, nullptr},
        {"200 not json", 200, "<html>", FailureKind::Unknown, nullptr},
    };
    auto auth = service();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One answer is scripted for the one sign-in of this round, so no case sees the answer of
        // another.
        m_identity.scriptAnswers({{c.status, c.body}});
        const auto token = runTask(auth->loginWithPassword("Ann@Example.test", password));
        ASSERT_FALSE(token);
        EXPECT_EQ(token.failure().kind(), c.kind);
        const auto *support = token.failure().supportData();
        if (c.support) {
            ASSERT_NE(support, nullptr);
            // Both sides are dumped from ordered JSON, so the order of the keys counts while the
            // spacing of the expected text does not.
            EXPECT_EQ(support->dump(), nlohmann::ordered_json::parse(c.support).dump());
        } else {
            EXPECT_EQ(support, nullptr);
        }
    }

    // The temporary service lives until the end of the full expression, so it outlasts the task
    // that runTask waits for.
    const auto unreachable =
        runTask(service(closedBaseUrl())->loginWithPassword("Ann@Example.test", password));
    ASSERT_FALSE(unreachable);
    EXPECT_EQ(unreachable.failure().kind(), FailureKind::KeycloakUnreachable);
}

TEST_F(KeycloakAuthServiceTest, ADeepAnswerOfTheIdentityServerFailsTheSignInNamingTheLimit)
{
    // Both the token answer and an error answer are read; neither may take the App down.
    auto auth = service();
    for (const int status : {200, 400}) {
        SCOPED_TRACE(status);
        // Cleared in each round, so the messages found below belong to this status and not to the
        // one before.
        m_logText.clear();
        m_identity.scriptAnswers({{status, deepThenKey()}});
        const auto token = runTask(auth->loginWithPassword("Ann@Example.test", password));
        ASSERT_FALSE(token);
        EXPECT_EQ(token.failure().kind(), FailureKind::Unknown);
        EXPECT_NE(m_logText.find("identity server answer refused"), std::string::npos)
            << m_logText.substr(0, 2000);
        EXPECT_NE(m_logText.find("depth limit"), std::string::npos) << m_logText.substr(0, 2000);
    }
    // The same service object must still be able to sign in after both refusals.
    const auto signedIn = runTask(auth->loginWithPassword("Ann@Example.test", password));
    EXPECT_TRUE(signedIn) << signedIn.failure().toString();
}

TEST_F(KeycloakAuthServiceTest, SignUpCreatesTheAccountThenSignsInWithTheSameCredentials)
{
    m_cloud.scriptJson(signUpPath, 201, R"({"id":"user_a"})");
    auto auth = service();
    const auto token = runTask(auth->signUpAndLogin("Ann", "Ann@Example.test", "de", password));
    ASSERT_TRUE(token) << token.failure().toString();
    ASSERT_EQ(m_identity.issued().size(), 1u);
    EXPECT_EQ(token.value(), m_identity.issued().front());
    // The account request is the first one the cloud receives; the token request goes to the
    // identity fake and is not in this list.
    const auto request = m_cloud.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.at("content-type"), "application/json");
    // Compared as text, which also fixes the order of the fields and the absence of spaces. The
    // password appears as typed, because none of its characters needs escaping in JSON.
    EXPECT_EQ(request.body.toStdString(),
              std::string(R"({"email":"Ann@Example.test","password":")") +
                  R"(pa+ss&w=rd %42","displayName":"Ann","locale":"de","tcAccepted":true})");
    // The account is created before any token exists, so the request must carry no authorization
    // header.
    EXPECT_FALSE(request.headers.count("authorization"));
    EXPECT_EQ(m_identity.forms().front().at("username"), "Ann@Example.test");
    EXPECT_EQ(m_logText.find(password), std::string::npos) << m_logText;
}

TEST_F(KeycloakAuthServiceTest, ASignUpWhoseSignInCannotReachTheIdentityServerFailsAsUnreachable)
{
    m_cloud.scriptJson(signUpPath, 200, "{}");
    const auto token = runTask(
        service(closedBaseUrl())->signUpAndLogin("Ann", "ann@example.test", "en", password));
    ASSERT_FALSE(token);
    EXPECT_EQ(token.failure().kind(), FailureKind::KeycloakUnreachable);
    // The account was created once and the failed sign-in must not send the sign-up again.
    EXPECT_EQ(m_cloud.requestCount(signUpPath), 1);
}

TEST_F(KeycloakAuthServiceTest, AnIdentityServerThatTricklesItsAnswerFailsTheSignInAtTheDeadline)
{
    using namespace std::chrono_literals;
    FakeHttpPeer trickling;
    AppConfig config;
    config.identityBaseUrl = trickling.baseUrl();
    config.apiBaseUrl = m_cloud.baseUrl();
    FakeReply reply;
    reply.headers = {{"content-type", "application/json"}};
    reply.body = QByteArray(100000, ' ');
    reply.trickle = 10ms; // bytes keep coming: the wait for a silent answer never ends it
    // The path comes from the configuration itself, so the scripted reply sits exactly where the
    // service will ask for its token.
    const auto tokenPath = QUrl(QString::fromStdString(config.keycloakTokenUrl())).path();
    trickling.script(tokenPath.toStdString(), reply);
    // Time for the service passes only through advance(), so the test can stop one millisecond
    // short of the deadline without waiting for it.
    const auto timers = std::make_shared<ManualTimerSource>();
    KeycloakAuthServiceImpl service(config, timers);

    auto signingIn = service.loginWithPassword("ann@example.test", password);
    // Waits for the request to arrive before moving the clock, so the time that passes below falls
    // on a request under way.
    ASSERT_TRUE(runUntil([&] { return trickling.totalRequests() == 1; }));
    // Pumps the event loop for 100 ms of real time so that trickled bytes can arrive. The manual
    // clock stands still meanwhile.
    const auto trickle = [] {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    // Some of the answer arrives in every stretch, each shorter than the receive wait.
    std::chrono::milliseconds passed{0};
    // Stops with more than zero and at most 5 s left. With a deadline of 12 s, for example, passed
    // would end at 10 s, the next advance would be 1.999 s and the last one 1 ms.
    for (; passed + 5s < KeycloakAuthServiceImpl::answerDeadline; passed += 5s) {
        trickle();
        timers->advance(5s);
    }
    trickle();
    timers->advance(KeycloakAuthServiceImpl::answerDeadline - passed - 1ms);
    trickle();
    // One millisecond is left here, so a task that is already finished was ended by something
    // other than the deadline.
    EXPECT_FALSE(signingIn.isReady()) << "ended before the deadline";
    timers->advance(1ms);
    const auto token = runTask(std::move(signingIn));
    ASSERT_FALSE(token);
    EXPECT_EQ(token.failure().kind(), FailureKind::KeycloakUnreachable);
}

TEST_F(KeycloakAuthServiceTest, SignUpAndResetMapTheCloudsAnswers)
{
    // One answer is played to both calls, with the failure expected from each.
    struct Case
    {
        const char *name;
        int status;
        const char *body;
        FailureKind signUp;
        FailureKind reset;
    };
    // Only sign-up turns a 409 into EmailTaken. A 422 counts as Validation if its body is a JSON
    // object, so the array [1] gives Unknown. Here a 503 means the identity server is unreachable,
    // and a 401 with invalid_grant stays Unknown, unlike at the token endpoint.
    const Case cases[] = {
        {"409", 409, R"({"error":"email_taken"})", FailureKind::EmailTaken, FailureKind::Unknown},
        {"422 object", 422, R"({"errors":{}})", FailureKind::Validation, FailureKind::Validation},
        {"422 not an object", 422, "[1]", FailureKind::Unknown, FailureKind::Unknown},
        {"503", 503, "{}", FailureKind::KeycloakUnreachable, FailureKind::KeycloakUnreachable},
        {"429", 429, "{}", FailureKind::RateLimited, FailureKind::RateLimited},
        {"401", 401, R"({"error":"invalid_grant"})", FailureKind::Unknown, FailureKind::Unknown},
        {"500", 500, R"({"message":"boom"})", FailureKind::Unknown, FailureKind::Unknown},
    };
    auto auth = service();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_cloud.scriptJson(signUpPath, c.status, c.body);
        m_cloud.scriptJson(resetPath, c.status, c.body);
        const auto signedUp = runTask(auth->signUpAndLogin("Ann", "a@b.test", "de", password));
        ASSERT_FALSE(signedUp);
        EXPECT_EQ(signedUp.failure().kind(), c.signUp);
        const auto reset = runTask(auth->requestPasswordReset("a@b.test"));
        ASSERT_FALSE(reset);
        EXPECT_EQ(reset.failure().kind(), c.reset);
    }
    // No sign-in follows a failed sign-up.
    EXPECT_TRUE(m_identity.forms().empty());

    m_cloud.scriptJson(signUpPath, 500, R"({"message":"boom"})");
    const auto unknown = runTask(auth->signUpAndLogin("Ann", "a@b.test", "de", password));
    // An unmapped answer keeps its status and its parsed body under "data", so the cause can still
    // be traced.
    ASSERT_NE(unknown.failure().supportData(), nullptr);
    EXPECT_EQ(unknown.failure().supportData()->dump(),
              R"({"status":500,"data":{"message":"boom"}})");

    // Only the cloud address is closed; the identity fake stays reachable, so the failure comes
    // from the sign-up call itself.
    const auto closed = service(std::nullopt, closedBaseUrl());
    const auto unreachableSignUp = runTask(closed->signUpAndLogin("Ann", "a@b.test", "de", "x"));
    EXPECT_EQ(unreachableSignUp.failure().kind(), FailureKind::KeycloakUnreachable);
    const auto unreachableReset = runTask(closed->requestPasswordReset("a@b.test"));
    EXPECT_EQ(unreachableReset.failure().kind(), FailureKind::KeycloakUnreachable);
}

TEST_F(KeycloakAuthServiceTest, FieldErrorsKeepOnlyListsAndTheirTexts)
{
    // Of the email list the number 7 is dropped and both texts stay. The password entry is a plain
    // string, not a list, and disappears entirely, while the empty displayName list is kept as an
    // empty entry.
    m_cloud.scriptJson(signUpPath, 422,
                       R"({"errors":{"email":["has already been taken",7,"is invalid"],)"
                       R"("password":"too short","displayName":[]}})");
    const auto signedUp = runTask(service()->signUpAndLogin("Ann", "a@b.test", "de", password));
    ASSERT_FALSE(signedUp);
    const auto *details = signedUp.failure().detailsAs<ValidationDetails>();
    ASSERT_NE(details, nullptr);
    const std::map<std::string, std::vector<std::string>> expected{
        {"email", {"has already been taken", "is invalid"}}, {"displayName", {}}};
    EXPECT_EQ(details->fieldErrors, expected);
    // The support data keeps the answer's order of the fields, which the map cannot.
    const auto *support = signedUp.failure().supportData();
    ASSERT_NE(support, nullptr);
    ASSERT_TRUE(support->contains("fieldErrors"));
    std::vector<std::string> order;
    for (const auto &[field, messages] : support->at("fieldErrors").items())
        order.push_back(field);
    EXPECT_EQ(order, (std::vector<std::string>{"email", "displayName"}));
    EXPECT_EQ(support->at("fieldErrors").at("email"),
              nlohmann::ordered_json::parse(R"(["has already been taken","is invalid"])"));

    // Here "errors" is an array instead of an object. The failure is still a validation failure
    // with details, only without any field entries.
    m_cloud.scriptJson(resetPath, 422, R"({"message":"invalid","errors":["email"]})");
    const auto reset = runTask(service()->requestPasswordReset("a@b.test"));
    ASSERT_FALSE(reset);
    ASSERT_NE(reset.failure().detailsAs<ValidationDetails>(), nullptr);
    EXPECT_TRUE(reset.failure().detailsAs<ValidationDetails>()->fieldErrors.empty());
}

TEST_F(KeycloakAuthServiceTest, AResetSendsTheAddressTrimmedAndLowerCased)
{
    m_cloud.scriptJson(resetPath, 202, "");
    // Blanks and the tab around the address go, and the upper-case letters are lowered, before the
    // request is built. Sign-in, by contrast, sends the address as typed.
    const auto reset = runTask(service()->requestPasswordReset("  Ann.Smith@Example.TEST \t"));
    ASSERT_TRUE(reset) << reset.failure().toString();
    EXPECT_EQ(lastBody(resetPath), nlohmann::json::parse(R"({"email":"ann.smith@example.test"})"));
    EXPECT_EQ(m_logText.find("ann.smith"), std::string::npos) << m_logText;
}

} // namespace
} // namespace zavro::test

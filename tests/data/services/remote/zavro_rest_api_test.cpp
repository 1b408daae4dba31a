/*
 * Runs ZavroRestApi and the HttpClient beneath it against a scripted server, then checks base URL
 * validation and the log and time headers without any server. A test scripts a reply for a path,
 * sends a request through runTask, and inspects the result, the log lines or what the server
 * received. The scripted replies stay in m_cloud and the log lines in the LogHub singleton, so
 * tests that compare log output depend on what was logged before.
 */
#include "data/services/remote/zavro_rest_api.h"

#include "data/services/remote/app_time_header_interceptor.h"
#include "data/services/remote/curl_log_interceptor.h"
#include "data/services/remote/transport_failure.h"
#include "tests/data/services/remote/cloud_api_fixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

namespace zavro::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// Offers two routes to the same scripted path: getText goes through ZavroRestApi, directError
// through the bare client. Comparing them shows where the helper's error mapping departs from
// failureFromTransportError.
class ZavroRestApiTest : public CloudApiTest
{
protected:
    // Each call connects anew with the bearer "t", so two requests in one test may use different
    // clients.
    std::shared_ptr<HttpClient> client() { return connect("t")->client(); }

    // The mapper ignores the body and returns a constant, so a failed result must come from
    // request itself and not from the mapping.
    Result<std::string> getText(const std::string &path)
    {
        ZavroRestApi::Call<std::string> call;
        call.path = path;
        return runTask(ZavroRestApi::request<std::string>(
            client(), [](const Json &) -> Result<std::string> { return std::string{"ok"}; }, call));
    }

    // The URL is only a path; the client completes it with its base URL. If the request succeeds,
    // the EXPECT records it and std::get then throws, which also ends the test.
    HttpError directError(const std::string &path)
    {
        HttpRequest request;
        request.url = path;
        auto outcome = runTask(client()->send(request));
        EXPECT_TRUE(std::holds_alternative<HttpError>(outcome));
        return std::get<HttpError>(outcome);
    }
};

TEST_F(ZavroRestApiTest, ErrorAnswersMapByTheHelpersTableAndDifferFromTheDirectMapping)
{
    // The field helper is the kind expected through ZavroRestApi and direct the one from
    // failureFromTransportError. An empty message means the failure carries none.
    struct Case
    {
        int status;
        const char *body;
        FailureKind helper;
        std::optional<std::string> message;
        FailureKind direct;
    };
    // The two mappings differ for 409, 403, 429 and 422: a 403, for example, is Server through the
    // helper and PermissionDenied directly. The message is taken from "error", then from "message"
    // when "error" is empty or absent, and otherwise from the body text as it stands, as with
    // [1,2]. An empty body and an empty JSON string give no message. The byte 0xFF is not valid
    // UTF-8 and comes back as the replacement character, EF BF BD.
    const Case cases[] = {
        {409, R"({"error":"x","code":"dup"})", FailureKind::Conflict, "x", FailureKind::Server},
        {401, R"({"message":"expired"})", FailureKind::Unauthorized, "expired",
         FailureKind::Unauthorized},
        {500, "", FailureKind::Server, std::nullopt, FailureKind::Server},
        {500, R"("")", FailureKind::Server, std::nullopt, FailureKind::Server},
        {403, R"({"error":"no"})", FailureKind::Server, "no", FailureKind::PermissionDenied},
        {429, R"({"other":1})", FailureKind::Server, R"({"other":1})", FailureKind::RateLimited},
        {404, "plain words", FailureKind::NotFound, "plain words", FailureKind::NotFound},
        {422, R"({"error":"","message":"bad"})", FailureKind::WrongCredentials, "bad",
         FailureKind::Server},
        {502, "[1,2]", FailureKind::Server, "[1,2]", FailureKind::Server},
        {302, "", FailureKind::Server, std::nullopt, FailureKind::Server},
        {500, "\xff!", FailureKind::Server, "\xEF\xBF\xBD!", FailureKind::Server},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        // One script serves both requests of the round, since a scripted reply is not used up by
        // the first.
        m_cloud.scriptJson("/x", c.status, c.body);
        const auto result = getText("/x");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.failure().kind(), c.helper);
        EXPECT_EQ(result.failure().message(), c.message);
        EXPECT_EQ(failureFromTransportError(directError("/x")).kind(), c.direct);
    }
    m_cloud.scriptJson("/x", 409, R"({"error":"x","code":"dup"})");
    EXPECT_EQ(getText("/x").failure().detailsAs<ConflictDetails>()->code, "dup");
    m_cloud.scriptJson("/x", 503, "");
    // The body is empty, so this status message can't have been read from it.
    EXPECT_EQ(getText("/x").failure().detailsAs<ServerDetails>()->statusMessage, "Scripted");
}

TEST_F(ZavroRestApiTest, AConflictHandlerThatAnswersEndsInSuccessWithoutAWarning)
{
    m_cloud.scriptJson("/x", 409, R"({"error":"x","code":"dup"})");
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        // The history is shared by the whole process; without clearing it, the exact comparison
        // below would also see lines from earlier requests.
        LogHub::instance().clearHistory();
        ZavroRestApi::Call<std::string> call;
        call.path = "/x";
        // A returned value ends the call as a success, while nullopt declines and lets the 409
        // become a Conflict failure. The handler reads "dup" from the body and the mapper would
        // return an empty string, so the value checked below can only come from the handler.
        call.onConflict = [accept](const Json &body) -> std::optional<std::string> {
            if (!accept)
                return std::nullopt;
            return body.at("code").get<std::string>();
        };
        const auto result = runTask(ZavroRestApi::request<std::string>(
            client(), [](const Json &) -> Result<std::string> { return std::string{}; }, call));
        if (accept) {
            EXPECT_EQ(result.valueOrNull(), "dup");
            EXPECT_TRUE(logLines("ZavroRestApi").empty());
        } else {
            EXPECT_EQ(result.failure().kind(), FailureKind::Conflict);
            EXPECT_EQ(logLines("ZavroRestApi"),
                      std::vector<std::string>{
                          "RequestMethod.GET /x failed (status=409, type=badResponse)"});
        }
    }
}

TEST_F(ZavroRestApiTest, ASuccessWithoutBodyFailsEveryCallThatReadsOne)
{
    // A 200 without a body is a valid HTTP answer, so the failure has to come from the helper
    // noticing that there is nothing to decode.
    m_cloud.script("/empty", FakeReply{200});
    const auto object = getText("/empty");
    ASSERT_FALSE(object);
    EXPECT_EQ(object.failure().kind(), FailureKind::Decoding);
    EXPECT_EQ(object.failure().message(), "Missing expected data in response.");

    const auto list = runTask(ZavroRestApi::requestList<std::string>(
        client(), [](const Json &) -> Result<std::string> { return std::string{}; }, "/empty"));
    ASSERT_FALSE(list);
    EXPECT_EQ(list.failure().message(), "Missing expected data in response.");

    // The same empty answer is a success for a call that expects no body. It also logs nothing:
    // the comparison below allows just the two GET lines.
    EXPECT_TRUE(runTask(ZavroRestApi::requestWithoutResponse(client(), RequestMethod::POST,
                                                             "/empty", Json::object())));
    EXPECT_EQ(logLines("ZavroRestApi"),
              (std::vector<std::string>{"RequestMethod.GET /empty returned empty body",
                                        "RequestMethod.GET /empty returned empty list body"}));
}

TEST_F(ZavroRestApiTest, AListMustBeAnArrayOfObjects)
{
    // Both at and get throw on a missing key or a wrong type. The row with the numeric id 4 relies
    // on requestList turning that exception into a Decoding failure instead of letting it escape.
    const auto mapper = [](const Json &element) -> Result<std::string> {
        return element.at("id").get<std::string>();
    };
    struct Case
    {
        const char *body;
        std::optional<std::vector<std::string>> expected;
    };
    // One bad element fails the whole list: an object followed by 3 gives no list at all, not a
    // list with the single id "a".
    const Case cases[] = {
        {R"([{"id":"a"},{"id":"b"}])", std::vector<std::string>{"a", "b"}},
        {R"([{"id":"a"},3])", std::nullopt},
        {R"({"id":"a"})", std::nullopt},
        {R"([{"id":4}])", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        m_cloud.scriptJson("/list", 200, c.body);
        const auto list =
            runTask(ZavroRestApi::requestList<std::string>(client(), mapper, "/list"));
        EXPECT_EQ(list.valueOrNull(), c.expected);
        if (!list) {
            EXPECT_EQ(list.failure().kind(), FailureKind::Decoding);
        }
    }
}

TEST_F(ZavroRestApiTest, AStalledAnswerEndsInTheReceiveTimeout)
{
    // A held reply is not sent until releaseHeld, so the 300 ms limit set below is what ends the
    // call.
    FakeReply held;
    held.hold = true;
    m_cloud.script("/slow", held);
    ZavroRestApi::Call<std::string> call;
    call.path = "/slow";
    call.timeout = 300ms;
    const auto result = runTask(ZavroRestApi::request<std::string>(
        client(), [](const Json &) -> Result<std::string> { return std::string{}; }, call));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.failure().kind(), FailureKind::Network);
    // Network covers several kinds of transport error, so the message has to name the one that
    // occurred.
    EXPECT_NE(result.failure().message()->find("receiveTimeout"), std::string::npos);
    const auto curl = logLines("CURL Interceptor");
    ASSERT_EQ(curl.size(), 1u);
    // No status line ever arrived, and the log writes the missing status as null.
    EXPECT_NE(curl.front().find("status=null"), std::string::npos);
    EXPECT_NE(curl.front().find("error=receiveTimeout"), std::string::npos);
    m_cloud.releaseHeld();
}

TEST_F(ZavroRestApiTest, AnAnswerTrickledWithoutEndFailsAtTheWholeAnswerDeadline)
{
    // Every cloud client is bounded, not only the calls that ask for it.
    EXPECT_EQ(client()->timeouts().total, HttpClient::defaultAnswerDeadline);
    FakeReply trickled;
    trickled.body = QByteArray(4000, 'x');
    // Bytes keep arriving, so a limit on silence alone would never end this request; only the
    // limit on the total time can.
    trickled.trickle = 20ms; // far inside the receive time-out: the answer never stalls
    m_cloud.script("/api/v1/auth/exchange", trickled);
    HttpRequest request;
    request.url = "/api/v1/auth/exchange";
    // A limit set on the request takes precedence over the client's default checked above.
    request.timeouts.total = 400ms; // the default is two minutes
    QElapsedTimer clock;
    clock.start();
    const auto outcome = runTask(client()->send(request));
    ASSERT_TRUE(std::holds_alternative<HttpError>(outcome));
    const auto &error = std::get<HttpError>(outcome);
    // Running over the total shares its kind with a stalled answer, so only the message tells the
    // two apart.
    EXPECT_EQ(error.kind, TransportErrorKind::receiveTimeout);
    EXPECT_EQ(error.message, "The answer took longer than 400 ms in all");
    EXPECT_EQ(failureFromTransportError(error).kind(), FailureKind::Network);
    // Ten times the limit leaves room for a slow machine and still proves that the short limit was
    // applied.
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST_F(ZavroRestApiTest, ACancelledRequestEndsAsCancelled)
{
    FakeReply held;
    held.hold = true;
    m_cloud.script("/slow", held);
    HttpRequest request;
    request.url = "/slow";
    request.cancelToken = std::make_shared<HttpCancelToken>();
    // Request and timer share one token. The lambda copies the shared pointer, so the token stays
    // alive until the timer fires.
    auto token = request.cancelToken;
    // The timer needs a running event loop, so the cancellation can arrive only while runTask is
    // waiting for the held reply.
    QTimer::singleShot(50, [token] { token->cancel(); });
    const auto outcome = runTask(client()->send(request));
    ASSERT_TRUE(std::holds_alternative<HttpError>(outcome));
    EXPECT_EQ(std::get<HttpError>(outcome).kind, TransportErrorKind::cancel);
    EXPECT_EQ(failureFromTransportError(std::get<HttpError>(outcome)).kind(),
              FailureKind::Cancelled);
    m_cloud.releaseHeld();
}

TEST_F(ZavroRestApiTest, ARedirectIsNotFollowedAndTheBearerStaysAtItsOrigin)
{
    // A second server on its own port counts as another origin, and its request count shows
    // whether the redirect was followed.
    FakeHttpPeer elsewhere;
    elsewhere.scriptJson("/landing", 200, R"({"url":"x"})");
    FakeReply redirect;
    redirect.status = 302;
    redirect.headers = {{"location", elsewhere.baseUrl() + "/landing"}};
    m_cloud.script("/moved", redirect);
    const auto result = getText("/moved");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.failure().detailsAs<ServerDetails>()->statusCode, 302);
    // This has to be checked before the direct request below, which does reach that server.
    EXPECT_EQ(elsewhere.totalRequests(), 0);

    HttpRequest request;
    // An absolute URL bypasses the base URL. The client sends it with its ordinary headers, such
    // as accept, but without the bearer, which belongs to the origin it was connected to.
    request.url = elsewhere.baseUrl() + "/landing";
    const auto outcome = runTask(client()->send(request));
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(outcome));
    EXPECT_FALSE(elsewhere.requests().back().headers.contains("authorization"));
    EXPECT_EQ(elsewhere.requests().back().headers.at("accept"), "application/json");
}

TEST(HttpClientBaseUrl, TakesHttpsAndLoopbackHttpOnly)
{
    struct Case
    {
        const char *url;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"https://api.example.test/", "https://api.example.test"},
        {"https://api.example.test:8443/base", "https://api.example.test:8443/base"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://api.example.test", std::nullopt},
        {"http://localhost:80", std::nullopt},
        {"https://user:pw@api.example.test", std::nullopt},
        {"https://api.example.test?x=1", std::nullopt},
        {"ftp://api.example.test", std::nullopt},
        {"/relative", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(HttpClient::validateBaseUrl(c.url).valueOrNull(), c.expected);
    }
}

TEST(HttpClientBaseUrl, TheLocalNetworkAdmitsPlainHttpOnlyToPrivateNumericHosts)
{
    struct Case
    {
        const char *url;
        bool admitted;
    };
    const Case cases[] = {
        {"http://192.168.8.20:8080", true},  {"http://10.1.2.3", true},
        {"http://172.16.0.9", true},         {"http://172.31.255.1", true},
        {"http://[fd00::5]:8080", true},     {"http://[fe80::1]", true},
        {"http://172.32.0.1", false},        {"http://8.8.8.8", false},
        {"http://zavro-box.local", false},   {"http://192.168.8.20.example.test", false},
        {"http://user@192.168.8.20", false}, {"http://[2001:db8::1]", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(HttpClient::validateBaseUrl(c.url, true).ok(), c.admitted);
        // Without the option only loopback keeps plain http.
        EXPECT_FALSE(HttpClient::validateBaseUrl(c.url).ok());
    }
}

TEST(HttpLogLines, TheSummaryLineAndTheAppTimeHeaderKeepTheirFormats)
{
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = "https://api.example.test/api/v1/session-shares/abcdefghijklmnopqrstuvwxyz?"
                  "token=secret";
    const auto line = CurlLogInterceptor::summaryLine(request, 201, 12, std::nullopt);
    // The pattern leaves open what stands in place of the share id; the two checks below only
    // require that neither the id nor the query's token survives.
    EXPECT_TRUE(QRegularExpression("^POST https://api\\.example\\.test/api/v1/session-shares/\\S+ "
                                   "status=201 durationMs=12 error=none$")
                    .match(QString::fromStdString(line))
                    .hasMatch())
        << line;
    EXPECT_EQ(line.find("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
    EXPECT_EQ(line.find("secret"), std::string::npos);
    // The offset is found in the first line but applied to the second. That works because both
    // begin with the same method and URL text, so " status=" starts at the same position.
    EXPECT_EQ(CurlLogInterceptor::summaryLine(request, std::nullopt, std::nullopt,
                                              TransportErrorKind::connectionTimeout)
                  .substr(line.find(" status=")),
              " status=null durationMs=null error=connectionTimeout");

    using namespace std::chrono;
    const auto time = sys_days{year{2024} / 5 / 1} + 12h + 3min + 4s + 5ms;
    EXPECT_EQ(AppTimeHeaderInterceptor::headerValue(time), "2024-05-01T12:03:04.005Z");
    AppTimeHeaderInterceptor interceptor([time] { return time; });
    HttpRequest stamped;
    interceptor.onRequest(stamped);
    // This is the free function that looks up a header, not the interceptor's static member of the
    // same name, which formats a time.
    EXPECT_EQ(headerValue(stamped.headers, "x-app-time"), "2024-05-01T12:03:04.005Z");
}

TEST(HttpLogLines, TheStopwatchTravelsInTheRequestExtras)
{
    auto now = std::chrono::steady_clock::time_point{};
    // The clock reads now by reference, so moving the variable by 42 ms below is what the
    // interceptor measures.
    CurlLogInterceptor interceptor([&now] { return now; });
    HttpRequest request;
    request.url = "https://api.example.test/a";
    interceptor.onRequest(request);
    EXPECT_TRUE(request.extras.contains(CurlLogInterceptor::timerExtra));
    now += 42ms;
    LogHub::instance().clearHistory();
    interceptor.onResponse(request, HttpResponse{200, "OK", {}, {}});
    // The response step takes the timer out again, so it isn't left behind in the request.
    EXPECT_FALSE(request.extras.contains(CurlLogInterceptor::timerExtra));
    ASSERT_FALSE(LogHub::instance().history().empty());
    EXPECT_EQ(LogHub::instance().history().back().message,
              "GET https://api.example.test/a status=200 durationMs=42 error=none");
}

} // namespace
} // namespace zavro::test

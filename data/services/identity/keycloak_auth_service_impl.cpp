/*
 * Signs users in with a password grant, creates accounts and asks for password resets, turning
 * each answer into a `Result`. Sign-up and reset share `postAccountJson`, while sign-in posts a
 * form itself and reads the token from the answer. Sign-up runs the sign-in once its own post has
 * succeeded. HTTP errors from these paths go through `failureOf`, which picks the failure by
 * operation and status, and exceptions caught around a send go through `unexpected`.
 */
#include "data/services/identity/keycloak_auth_service_impl.h"

#include "core/json/bounded_json.h"
#include "core/json/json_members.h"
#include "core/log/zavro_logger.h"
#include "core/result/failure.h"
#include "data/services/remote/http_client.h"

#include <nlohmann/json.hpp>

#include <QUrl>

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// Selects the rules in `failureOf`. `reset` has no branch of its own there, so a 409 to a reset
// ends as an unknown failure, while a 409 to a sign-up means the address is taken.
enum class Operation { signIn, signUp, reset };

const ZavroLogger &serviceLog()
{
    // Built on the first call and shared by the functions here; the language makes that first
    // initialisation happen once even with several threads.
    static const ZavroLogger logger("KeycloakAuthService");
    return logger;
}

/// Connection, send and receive time-outs, connection errors and bad certificates: the server
/// could not be reached. Cancellation, error answers and unknown errors are not.
bool isNetworkFailure(TransportErrorKind kind)
{
    // There is no `default`, so a compiler can warn when a new kind is not sorted into one of the
    // two groups.
    switch (kind) {
    case TransportErrorKind::connectionTimeout:
    case TransportErrorKind::sendTimeout:
    case TransportErrorKind::receiveTimeout:
    case TransportErrorKind::connectionError:
    case TransportErrorKind::badCertificate: return true;
    case TransportErrorKind::badResponse:
    case TransportErrorKind::cancel:
    case TransportErrorKind::unknown: return false;
    }
    // Reached only by a value not listed above, which then counts as no network failure.
    return false;
}

/// The answer's JSON; a discarded value when it is none or breaks the reader's limits (logged, with
/// the limit, unless the body is empty).
Json parseBody(const QByteArray &body)
{
    auto parsed = BoundedJson::parseAs("identity server answer",
                                       std::string_view(body.constData(), body.size()));
    if (parsed)
        return std::move(parsed).value();
    if (!body.isEmpty())
        serviceLog().warning(parsed.failure().messageOrKind());
    // Discarded differs from JSON null: `failureOf` uses null for "no response at all" and tests
    // for discarded to fall back to the raw text.
    return Json(Json::value_t::discarded);
}

/// The body's "errors" object in the answer's own order: each field whose value is a list keeps
/// the list's texts in their order; other values and elements are dropped.
Json orderedFieldErrorsOf(const Json &body)
{
    Json fields = Json::object();
    const auto errors = body.find("errors");
    // A missing or non-object "errors" gives an empty object, so callers can iterate over the
    // result without a check.
    if (errors == body.end() || !errors->is_object())
        return fields;
    for (const auto &[field, messages] : errors->items()) {
        if (!messages.is_array())
            continue;
        // The entry is made before its texts are filtered, so a field whose list holds no text
        // stays with an empty list. For example {"email": ["taken", 5], "name": "x"} becomes
        // {"email": ["taken"]}.
        auto &texts = fields[field];
        texts = Json::array();
        for (const auto &message : messages)
            if (message.is_string())
                texts.push_back(message);
    }
    return fields;
}

/// The failure of a 422 answer: the field errors by name, and in the answer's order under the
/// support data's "fieldErrors", which the sign-up form shows them in.
Failure validationFailureOf(const Json &body)
{
    const Json ordered = orderedFieldErrorsOf(body);
    // This map sorts by field name and so loses the answer's order, which is why `ordered` is also
    // put in the support data.
    std::map<std::string, std::vector<std::string>> fields;
    for (const auto &[field, messages] : ordered.items())
        fields[field] = messages.get<std::vector<std::string>>();
    Json support = Json::object();
    support["status"] = 422;
    support["fieldErrors"] = ordered;
    return Failure::validation(std::move(fields)).withSupportData(support);
}

/// The failure of an error answer or transport error, by the table of each operation.
Failure failureOf(Operation operation, const HttpError &error)
{
    // Decided before the operation is looked at, so an unreachable server gives the same failure
    // for sign-in, sign-up and reset.
    if (isNetworkFailure(error.kind))
        return Failure::keycloakUnreachable();
    const HttpResponse *response = error.response ? &*error.response : nullptr;
    const Json body = response ? parseBody(response->body) : Json(nullptr);
    // Zero stands for "no response" and matches none of the status tests below.
    const int status = response ? response->status : 0;
    if (operation == Operation::signIn) {
        // Either sign is enough: a 400 whose "error" is "invalid_grant" counts as wrong
        // credentials just as a plain 401 does.
        if (status == 401 || jsonText(body, "error") == std::optional<std::string>("invalid_grant"))
            return Failure::invalidCredentials();
        Json support = Json::object();
        support["status"] = response ? Json(status) : Json(nullptr);
        const auto code = jsonText(body, "error");
        support["error"] = code ? Json(*code) : Json(nullptr);
        // Sign-in always returns within this block, so the status rules below apply to sign-up and
        // reset only.
        return Failure::make(FailureKind::Unknown, std::nullopt, {}, support);
    }
    if (operation == Operation::signUp && status == 409)
        return Failure::emailTaken();
    // A 422 whose body is not a JSON object has no fields to show and falls through to the unknown
    // failure, which carries the body.
    if (status == 422 && body.is_object())
        return validationFailureOf(body);
    if (status == 503)
        return Failure::keycloakUnreachable();
    if (status == 429)
        return Failure::rateLimited();
    Json support = Json::object();
    support["status"] = response ? Json(status) : Json(nullptr);
    // The order matters: without a response `body` is null rather than discarded, and the last
    // branch dereferences `response`.
    if (!response)
        support["data"] = nullptr;
    else if (!body.is_discarded())
        support["data"] = body;
    else
        support["data"] = response->body.toStdString();
    return Failure::make(FailureKind::Unknown, std::nullopt, {}, support);
}

void logTransportError(const char *operation, const HttpError &error, const Failure &failure,
                       bool namesKind)
{
    // A transport error without an answer is logged as status=none. With `namesKind`, which
    // sign-in sets, the kind follows inside the same brackets.
    const std::string status =
        error.response ? std::to_string(error.response->status) : std::string("none");
    std::string message = std::string(operation) + " failed (status=" + status;
    if (namesKind)
        message += ", kind=" + std::string(transportErrorKindName(error.kind));
    message += ") → " + std::string(failure.kindName());
    serviceLog().warning(message, ErrorInfo("HttpError", error.toString()));
}

/// `QUrlQuery` would keep a literal "+", which the form-decoding server reads as a blank (a
/// password with "+" then fails): every value is percent-encoded here.
QByteArray formField(const char *name, const std::string &value)
{
    // Only the value is encoded, so `name` must need no encoding itself. A value "a+b&c" becomes
    // "a%2Bb%26c" and cannot split the form.
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(QString::fromStdString(value));
}

std::string trimmedLowerCase(const std::string &text)
{
    // The lambdas take `unsigned char` because `isspace` is undefined for negative values, which
    // bytes of non-ASCII letters can be.
    const auto first =
        std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    const auto last = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) {
                          return std::isspace(c);
                      }).base();
    // For text that is all blanks `first` is the end and `last` the beginning, so the test fails
    // and the result is empty instead of an inverted range.
    std::string result = first < last ? std::string(first, last) : std::string();
    // Lower-casing through Qt keeps non-ASCII letters of an address intact.
    return QString::fromStdString(result).toLower().toStdString();
}

/// Anything thrown that is not a transport error: logged and handed back with its type.
Failure unexpected(const char *operation, const std::exception &error)
{
    serviceLog().error(std::string(operation) + " unexpected error", ErrorInfo(error));
    Json support = Json::object();
    // `typeid` on the reference gives the thrown object's own type, not `std::exception`; how the
    // name is spelled depends on the compiler.
    support["error"] = typeid(error).name();
    return Failure::make(FailureKind::Unknown, std::nullopt, {}, support);
}

/// Posts `body` as JSON to the cloud's `url`: a transport or HTTP error becomes the operation's
/// failure (logged without the body), an exception an unexpected one; any answer else is success.
QCoro::Task<Result<void>> postAccountJson(std::shared_ptr<HttpClient> http, std::string url,
                                          Json body, Operation operation, const char *name)
{
    // The arguments are taken by value, so the coroutine keeps its own copies, and a share of the
    // client, while it is suspended. `name` is a bare pointer and must outlive the call; the
    // callers pass literals.
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = std::move(url);
    request.headers.emplace_back("Content-Type", "application/json");
    request.headers.emplace_back("Accept", "application/json");
    request.body = QByteArray::fromStdString(body.dump());
    try {
        auto sending = http->send(std::move(request));
        HttpOutcome outcome = co_await std::move(sending);
        if (const auto *error = std::get_if<HttpError>(&outcome)) {
            const Failure failure = failureOf(operation, *error);
            logTransportError(name, *error, failure, false);
            co_return failure;
        }
    } catch (const std::exception &error) {
        const Failure failure = unexpected(name, error);
        co_return failure;
    }
    co_return Result<void>{};
}

} // namespace

KeycloakAuthServiceImpl::KeycloakAuthServiceImpl(AppConfig config,
                                                 std::shared_ptr<TimerSource> timers)
    : m_config(std::move(config))
{
    // No base URL is set, so each request must carry a full URL, built from the configuration.
    HttpClientOptions options;
    options.timeouts.connect = connectTimeout;
    options.timeouts.send = sendTimeout;
    options.timeouts.receive = receiveTimeout;
    options.timeouts.total = answerDeadline;
    auto client = HttpClient::create(std::move(options), std::move(timers));
    // Without a base URL there is nothing to validate: the creation cannot fail.
    if (client)
        m_http = std::move(client).value();
}

KeycloakAuthServiceImpl::~KeycloakAuthServiceImpl() = default;

QCoro::Task<Result<std::string>> KeycloakAuthServiceImpl::loginWithPassword(std::string email,
                                                                            std::string password)
{
    const std::string tokenUrl = m_config.keycloakTokenUrl();
    // Only the byte lengths of the address and password are logged, not their text.
    serviceLog().debug("loginWithPassword url=" + tokenUrl + " clientId=" + m_config.clientId +
                       " emailLen=" + std::to_string(email.size()) +
                       " passwordLen=" + std::to_string(password.size()));
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = tokenUrl;
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.headers.emplace_back("Accept", "application/json");
    request.body = formField("grant_type", "password") + '&' +
                   formField("client_id", m_config.clientId) + '&' + formField("username", email) +
                   '&' + formField("password", password) + '&' +
                   formField("scope", "openid profile email");
    try {
        // This copy shares ownership of the client, so it stays alive during the wait even if the
        // member goes away.
        auto http = m_http;
        auto sending = http->send(std::move(request));
        HttpOutcome outcome = co_await std::move(sending);
        if (const auto *error = std::get_if<HttpError>(&outcome)) {
            const Failure failure = failureOf(Operation::signIn, *error);
            logTransportError("loginWithPassword", *error, failure, true);
            co_return failure;
        }
        const auto &response = std::get<HttpResponse>(outcome);
        const auto token = jsonText(parseBody(response.body), "access_token");
        // A successful answer without a non-empty text token still fails, so a caller that gets a
        // value never gets an empty token.
        if (!token || token->empty()) {
            serviceLog().warning("loginWithPassword response had no access_token (status=" +
                                 std::to_string(response.status) + ")");
            co_return Failure::unknown();
        }
        serviceLog().debug("loginWithPassword success (tokenLen=" + std::to_string(token->size()) +
                           ")");
        co_return std::string(*token);
    } catch (const std::exception &error) {
        const Failure failure = unexpected("loginWithPassword", error);
        co_return failure;
    }
}

QCoro::Task<Result<std::string>> KeycloakAuthServiceImpl::signUpAndLogin(std::string displayName,
                                                                         std::string email,
                                                                         std::string language,
                                                                         std::string password)
{
    Json body = Json::object();
    body["email"] = email;
    body["password"] = password;
    body["displayName"] = displayName;
    body["locale"] = language;
    body["tcAccepted"] = true;
    auto posting = postAccountJson(m_http, m_config.apiBaseUrl + "/api/v1/auth/sign-up",
                                   std::move(body), Operation::signUp, "signUpAndLogin");
    const auto posted = co_await std::move(posting);
    // A failed sign-up ends here and no sign-in is tried.
    if (!posted)
        co_return posted.failure();
    // Moving is fine only now: `body` took its own copies of both texts earlier. A failure from
    // here on is the sign-in's, although the sign-up post has already succeeded.
    auto signingIn = loginWithPassword(std::move(email), std::move(password));
    auto signedIn = co_await std::move(signingIn);
    co_return signedIn;
}

QCoro::Task<Result<void>> KeycloakAuthServiceImpl::requestPasswordReset(std::string email)
{
    Json body = Json::object();
    // " User@X " is sent as "user@x"; sign-up and sign-in send the address as given.
    body["email"] = trimmedLowerCase(email);
    auto posting = postAccountJson(m_http, m_config.apiBaseUrl + "/api/v1/auth/forgot-password",
                                   std::move(body), Operation::reset, "requestPasswordReset");
    co_return co_await std::move(posting);
}

} // namespace zavro

#include "data/services/remote/zavro_rest_api.h"

#include "core/json/bounded_json.h"
#include "core/json/json_members.h"
#include "core/log/log_sanitizer.h"
#include "core/log/secret_redactor.h"

#include <QString>

namespace zavro {

namespace {

std::string loggedPath(const std::string &path)
{
    return LogSanitizer::text(redactSensitiveUrl(path));
}

HttpMethod httpMethodOf(RequestMethod method)
{
    switch (method) {
    case RequestMethod::GET: return HttpMethod::Get;
    case RequestMethod::POST: return HttpMethod::Post;
    case RequestMethod::PATCH: return HttpMethod::Patch;
    case RequestMethod::DELETE: return HttpMethod::Delete;
    }
    return HttpMethod::Get;
}

} // namespace

const char *requestMethodName(RequestMethod method)
{
    return httpMethodName(httpMethodOf(method));
}

std::string requestMethodText(RequestMethod method)
{
    return std::string{"RequestMethod."} + requestMethodName(method);
}

const ZavroLogger &ZavroRestApi::logger()
{
    static const ZavroLogger instance{"ZavroRestApi"};
    return instance;
}

int RestAnswer::status() const
{
    if (response)
        return response->status;
    if (error && error->response)
        return error->response->status;
    return 0;
}

std::optional<std::string> RestAnswer::errorCode() const
{
    if (!bodyIsJson || !body || !body->is_object())
        return std::nullopt;
    const auto found = body->find("error");
    if (found == body->end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

QCoro::Task<RestAnswer> ZavroRestApi::send(std::shared_ptr<HttpClient> client, RequestMethod method,
                                           std::string path,
                                           std::optional<nlohmann::ordered_json> data,
                                           HttpHeaders headers,
                                           std::optional<std::chrono::milliseconds> timeout,
                                           std::shared_ptr<HttpCancelToken> cancelToken)
{
    HttpRequest request;
    request.cancelToken = std::move(cancelToken);
    request.method = httpMethodOf(method);
    request.url = std::move(path);
    request.headers = std::move(headers);
    if (data)
        request.body = QByteArray::fromStdString(BoundedJson::dump(*data));
    if (timeout) {
        request.timeouts.send = timeout;
        request.timeouts.receive = timeout;
    }
    auto sending = client->send(std::move(request));
    HttpOutcome outcome = co_await std::move(sending);

    RestAnswer answer;
    const QByteArray *body = nullptr;
    if (auto *response = std::get_if<HttpResponse>(&outcome)) {
        answer.response = std::move(*response);
        body = &answer.response->body;
    } else {
        answer.error = std::move(std::get<HttpError>(outcome));
        if (answer.error->response)
            body = &answer.error->response->body;
    }
    if (body && !body->isEmpty()) {
        auto parsed = BoundedJson::parse(
            std::string_view{body->constData(), static_cast<std::size_t>(body->size())});
        if (parsed) {
            answer.body = std::move(parsed).value();
            answer.bodyIsJson = true;
        } else {
            // Kept as text for the server message, with invalid UTF-8 replaced.
            answer.body = nlohmann::ordered_json(QString::fromUtf8(*body).toStdString());
        }
    }
    co_return answer;
}

QCoro::Task<Result<void>>
ZavroRestApi::requestWithoutResponse(std::shared_ptr<HttpClient> client, RequestMethod method,
                                     std::string path, std::optional<nlohmann::ordered_json> data,
                                     HttpHeaders headers)
{
    try {
        auto sending =
            send(std::move(client), method, path, std::move(data), std::move(headers), {});
        RestAnswer answer = co_await std::move(sending);
        if (answer.error) {
            logFailedCall(method, path, *answer.error);
            co_return failureFromErrorAnswer(*answer.error, answer.body);
        }
        co_return Result<void>{};
    } catch (const std::exception &e) {
        logUnexpected(method, path, "unexpected void-call failure", e.what());
        co_return Failure::unknown(e.what());
    }
}

std::optional<std::string>
ZavroRestApi::serverMessage(const std::optional<nlohmann::ordered_json> &body)
{
    if (!body)
        return std::nullopt;
    if (body->is_string())
        return jsonNonEmptyText(&*body);
    if (body->is_object()) {
        for (const char *key : {"error", "message"}) {
            const auto it = body->find(key);
            if (it != body->end()) {
                if (auto text = jsonNonEmptyText(&*it))
                    return text;
            }
        }
    }
    return BoundedJson::dump(*body);
}

Failure ZavroRestApi::failureFromErrorAnswer(const HttpError &error,
                                             const std::optional<nlohmann::ordered_json> &body)
{
    if (!error.response || error.response->status == 0)
        return Failure::network(error.toString());
    const auto message = serverMessage(body);
    switch (error.response->status) {
    case 401: return Failure::unauthorized(message);
    case 404: return Failure::notFound(message);
    case 409: {
        std::optional<std::string> code;
        if (body && body->is_object()) {
            if (const auto it = body->find("code"); it != body->end())
                code = jsonNonEmptyText(&*it);
        }
        return Failure::conflict(code, message);
    }
    case 422: return Failure::wrongCredentials(message);
    default: return Failure::server(error.response->status, error.response->statusText, message);
    }
}

void ZavroRestApi::logFailedCall(RequestMethod method, const std::string &path,
                                 const HttpError &error)
{
    const auto status = error.response ? std::to_string(error.response->status) : "null";
    logger().warning(requestMethodText(method) + " " + loggedPath(path) + " failed (status=" +
                     status + ", type=" + transportErrorKindName(error.kind) + ")");
}

void ZavroRestApi::logEmptyBody(RequestMethod method, const std::string &path, const char *what)
{
    logger().warning(requestMethodText(method) + " " + loggedPath(path) + " " + what);
}

void ZavroRestApi::logDecodingFailure(RequestMethod method, const std::string &path,
                                      const char *what, const std::string &reason)
{
    logger().error(requestMethodText(method) + " " + loggedPath(path) + " " + what,
                   ErrorInfo{"DecodingFailure", LogSanitizer::text(reason)});
}

void ZavroRestApi::logUnexpected(RequestMethod method, const std::string &path, const char *what,
                                 const std::string &reason)
{
    logger().error(requestMethodText(method) + " " + loggedPath(path) + " " + what,
                   ErrorInfo{"UnknownFailure", LogSanitizer::text(reason)});
}

} // namespace zavro

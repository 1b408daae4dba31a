#pragma once

#include "data/services/remote/http_client.h"

#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The methods of the REST calls; the name is what is sent.
enum class RequestMethod { GET, POST, PATCH, DELETE };
const char *requestMethodName(RequestMethod method);
/// "RequestMethod.POST", as the helper's log lines write it.
std::string requestMethodText(RequestMethod method);

/// What one REST exchange brought back, before a mapper reads it.
struct RestAnswer
{
    /// Set for a success status.
    std::optional<HttpResponse> response;
    /// Set for everything else (error answers included).
    std::optional<HttpError> error;
    /// The decoded answer body; none when the body was empty. A body that is not JSON is kept as
    /// a JSON text holding it, with `bodyIsJson` false.
    std::optional<nlohmann::ordered_json> body;
    bool bodyIsJson = false;

    /// The status of the answer, success or error; 0 when no answer came (a transport failure).
    int status() const;
    /// The text under "error" of a JSON object body; none for any other body or a non-text value.
    std::optional<std::string> errorCode() const;
};

/// The request helper of every cloud, short-link and box REST call: sends one request relative
/// to the client's base URL and turns the outcome into a `Result` with a typed failure, logging
/// each failure once with its URL redacted. Holds no state; any number of calls may run at once.
class ZavroRestApi
{
public:
    template <typename T> using Mapper = std::function<Result<T>(const nlohmann::ordered_json &)>;
    /// May turn a 409 answer's object into a value, or decline with none.
    template <typename T>
    using OnConflict = std::function<std::optional<T>(const nlohmann::ordered_json &)>;
    /// Turns any error answer with an object body into a value.
    template <typename T> using OnError = std::function<T(int, const nlohmann::ordered_json &)>;

    template <typename T> struct Call
    {
        RequestMethod method = RequestMethod::GET;
        std::string path;
        std::optional<nlohmann::ordered_json> data;
        HttpHeaders headers;
        OnConflict<T> onConflict;
        OnError<T> onError;
        /// Both the send and the receive timeout of this call.
        std::optional<std::chrono::milliseconds> timeout;
        /// Stops the call; it then ends as a Cancelled failure.
        std::shared_ptr<HttpCancelToken> cancelToken;
    };

    /// The answer must be a JSON object, read by `mapper`. An empty body is a Decoding failure
    /// "Missing expected data in response."; a mapper's failure or a JSON type error inside it is
    /// a Decoding failure; any other exception an Unknown one. Nothing is thrown.
    template <typename T>
    static QCoro::Task<Result<T>> request(std::shared_ptr<HttpClient> client, Mapper<T> mapper,
                                          Call<T> call);
    /// Always GET; the answer must be a JSON array whose every element is an object, each read by
    /// `mapper` in order.
    template <typename T>
    static QCoro::Task<Result<std::vector<T>>> requestList(std::shared_ptr<HttpClient> client,
                                                           Mapper<T> mapper, std::string path);
    /// Any success status is Success; the body is not read.
    static QCoro::Task<Result<void>> requestWithoutResponse(
        std::shared_ptr<HttpClient> client, RequestMethod method, std::string path,
        std::optional<nlohmann::ordered_json> data = std::nullopt, HttpHeaders headers = {});

    /// Sends and decodes the body; never fails by itself.
    static QCoro::Task<RestAnswer> send(std::shared_ptr<HttpClient> client, RequestMethod method,
                                        std::string path,
                                        std::optional<nlohmann::ordered_json> data,
                                        HttpHeaders headers,
                                        std::optional<std::chrono::milliseconds> timeout,
                                        std::shared_ptr<HttpCancelToken> cancelToken = nullptr);

    /// The error-answer table: no answer -> Network; 401 Unauthorized, 404 NotFound, 409
    /// Conflict (with the body's "code"), 422 WrongCredentials, any other status Server.
    static Failure failureFromErrorAnswer(const HttpError &error,
                                          const std::optional<nlohmann::ordered_json> &body);
    /// The body itself when it is a non-empty text; "error" or "message" of an object when one is
    /// a non-empty text; else the body's text form; none without body.
    static std::optional<std::string>
    serverMessage(const std::optional<nlohmann::ordered_json> &body);

    /// "RequestMethod.GET /path failed (status=404, type=badResponse)", the path redacted.
    static void logFailedCall(RequestMethod method, const std::string &path,
                              const HttpError &error);
    static void logEmptyBody(RequestMethod method, const std::string &path, const char *what);
    static void logDecodingFailure(RequestMethod method, const std::string &path, const char *what,
                                   const std::string &reason);
    static void logUnexpected(RequestMethod method, const std::string &path, const char *what,
                              const std::string &reason);
    static const ZavroLogger &logger();
};

template <typename T>
QCoro::Task<Result<T>> ZavroRestApi::request(std::shared_ptr<HttpClient> client, Mapper<T> mapper,
                                             Call<T> call)
{
    auto sending = send(std::move(client), call.method, call.path, std::move(call.data),
                        std::move(call.headers), call.timeout, std::move(call.cancelToken));
    RestAnswer answer = co_await std::move(sending);
    try {
        if (answer.error) {
            const auto &error = *answer.error;
            const bool objectBody = answer.body && answer.body->is_object();
            if (error.response && objectBody) {
                if (error.response->status == 409 && call.onConflict) {
                    if (auto value = call.onConflict(*answer.body))
                        co_return std::move(*value);
                }
                if (call.onError)
                    co_return call.onError(error.response->status, *answer.body);
            }
            logFailedCall(call.method, call.path, error);
            co_return failureFromErrorAnswer(error, answer.body);
        }
        if (!answer.body) {
            logEmptyBody(call.method, call.path, "returned empty body");
            co_return Failure::decoding("Missing expected data in response.");
        }
        if (!answer.bodyIsJson || !answer.body->is_object()) {
            const std::string reason = "the answer is not a JSON object";
            logDecodingFailure(call.method, call.path, "decoding failed", reason);
            co_return Failure::decoding(reason);
        }
        auto mapped = mapper(*answer.body);
        if (!mapped) {
            const auto reason = mapped.failure().message().value_or("unreadable answer");
            logDecodingFailure(call.method, call.path, "decoding failed", reason);
            co_return Failure::decoding(reason);
        }
        co_return std::move(mapped);
    } catch (const nlohmann::ordered_json::exception &e) {
        logDecodingFailure(call.method, call.path, "decoding failed", e.what());
        co_return Failure::decoding(e.what());
    } catch (const std::exception &e) {
        logUnexpected(call.method, call.path, "unexpected failure", e.what());
        co_return Failure::unknown(e.what());
    }
}

template <typename T>
QCoro::Task<Result<std::vector<T>>> ZavroRestApi::requestList(std::shared_ptr<HttpClient> client,
                                                              Mapper<T> mapper, std::string path)
{
    constexpr auto method = RequestMethod::GET;
    auto sending = send(std::move(client), method, path, std::nullopt, {}, std::nullopt);
    RestAnswer answer = co_await std::move(sending);
    try {
        if (answer.error) {
            logFailedCall(method, path, *answer.error);
            co_return failureFromErrorAnswer(*answer.error, answer.body);
        }
        if (!answer.body) {
            logEmptyBody(method, path, "returned empty list body");
            co_return Failure::decoding("Missing expected data in response.");
        }
        if (!answer.bodyIsJson || !answer.body->is_array()) {
            const std::string reason = "the answer is not a JSON array";
            logDecodingFailure(method, path, "list decoding failed", reason);
            co_return Failure::decoding(reason);
        }
        std::vector<T> items;
        for (const auto &element : *answer.body) {
            if (!element.is_object()) {
                const std::string reason = "a list element is not a JSON object";
                logDecodingFailure(method, path, "list decoding failed", reason);
                co_return Failure::decoding(reason);
            }
            auto item = mapper(element);
            if (!item) {
                const auto reason = item.failure().message().value_or("unreadable element");
                logDecodingFailure(method, path, "list decoding failed", reason);
                co_return Failure::decoding(reason);
            }
            items.push_back(std::move(item).value());
        }
        co_return items;
    } catch (const nlohmann::ordered_json::exception &e) {
        logDecodingFailure(method, path, "list decoding failed", e.what());
        co_return Failure::decoding(e.what());
    } catch (const std::exception &e) {
        logUnexpected(method, path, "unexpected list failure", e.what());
        co_return Failure::unknown(e.what());
    }
}

} // namespace zavro

#pragma once

#include "core/result/result.h"
#include "data/services/http_headers.h"

#include <nlohmann/json_fwd.hpp>

#include <QByteArray>
#include <QIODevice>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zavro {

/// The player's "x-remote-urls" header read through the bounded reader: a Decoding failure for
/// text that is not JSON or that nests, grows or widens past what a source list needs.
Result<nlohmann::ordered_json> decodeSourceHeader(std::string_view text);

/// One request of the player as the loopback server parsed it.
struct MediaRequest
{
    std::string method;
    /// The request target as received, for logs.
    std::string target;
    /// The path's segments, each percent-decoded exactly once; empty segments dropped.
    std::vector<std::string> pathSegments;
    /// The raw query, without "?"; empty when there is none.
    std::string query;
    /// "1.1" or "1.0".
    std::string httpVersion = "1.1";
    /// Names in lower case, in the order received.
    HttpHeaders headers;

    std::optional<std::string> header(std::string_view name) const
    {
        return headerValue(headers, name);
    }
};

/// A body that the server copies to the player as the socket drains, in large chunks, without
/// holding it whole: a file, or an upstream reply still arriving.
struct MediaBodyStream
{
    std::unique_ptr<QIODevice> device;
    /// The exact length when known; else the body is sent chunked.
    std::optional<qint64> length;
    /// Asked before each part of the body goes out; once it fails the transfer breaks off short
    /// of its length, so the player sees a broken transfer, never a short body. None: always.
    std::function<bool()> keepSending;
};

struct MediaResponse
{
    int status = 200;
    HttpHeaders headers;
    /// The whole body of a small response; ignored when `stream` is set.
    QByteArray body;
    std::unique_ptr<MediaBodyStream> stream;

    static MediaResponse text(int status, std::string_view body, HttpHeaders headers = {})
    {
        MediaResponse response;
        response.status = status;
        response.headers = std::move(headers);
        response.body = QByteArray(body.data(), static_cast<qsizetype>(body.size()));
        return response;
    }
    std::optional<std::string> header(std::string_view name) const
    {
        return headerValue(headers, name);
    }
};

/// The headers of a playlist sent to the player: its HLS type, and never cached, since a growing
/// recording's playlist changes between two requests.
inline HttpHeaders playlistResponseHeaders()
{
    return {{"content-type", "application/vnd.apple.mpegurl"}, {"cache-control", "no-cache"}};
}

/// One handler of the server's chain. A 404 passes the request on to the next handler.
class MediaRequestHandler
{
public:
    virtual ~MediaRequestHandler() = default;
    virtual QCoro::Task<MediaResponse> handle(std::shared_ptr<const MediaRequest> request) = 0;
};

} // namespace zavro

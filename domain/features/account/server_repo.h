#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

/// The signed-in account's side of the cloud API, as far as the session domain calls it.
class ServerRepo
{
public:
    virtual ~ServerRepo() = default;

    /// The signed playback URL of a video's cloud copy (GET "/api/v1/videos/<id>/url", answer key
    /// "url"); the id is validated and percent-encoded as one path segment before it goes into
    /// the path. A network failure "Not connected to server" without an active server session;
    /// transport and HTTP errors as the API client's failures.
    virtual QCoro::Task<Result<std::string>> getVideoPlaybackUrl(std::string videoId) = 0;
};

} // namespace zavro

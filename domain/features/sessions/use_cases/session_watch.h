#pragma once

#include "domain/models/session/session.h"
#include "domain/models/session/session_playback_resolution.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <optional>
#include <string>

namespace zavro {

struct WatchSessionRequest
{
    /// The team whose tag vocabulary the session shows; empty for the private vocabulary alone.
    std::string entityId;
    std::string sessionId;
};

/// One session followed as it changes, with the playback decisions made for its videos. The App's
/// is `WatchSessionUseCase`; a test hands in its own. Main thread only.
class SessionWatch
{
public:
    virtual ~SessionWatch() = default;

    /// The session's values as they change; a failure is a value and the stream goes on.
    virtual Stream<Result<Session>> call(WatchSessionRequest request) = 0;
    /// Asks again at once for the cloud playback addresses that are still missing.
    virtual void retryCloudPlayback() = 0;
    /// The last playback decision for the media id; none before the first.
    virtual std::optional<SessionPlaybackResolution>
    lastResolutionFor(const std::string &mediaId) const = 0;
};

} // namespace zavro

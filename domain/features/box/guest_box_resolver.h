#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <string>

namespace zavro {

/// A live stream of an opposing team's box that the user was given for an own session.
struct GuestLiveRef
{
    /// The own session the stream was borrowed for.
    std::string ownSessionId;
    std::string boxHost;
    std::string boxSessionId;
    std::string guestKey;
    bool operator==(const GuestLiveRef &) const = default;
};

/// What the guest box says of the borrowed stream.
struct GuestLiveStream
{
    std::string recordingId;
    std::string name;
    bool isLive = false;
    std::chrono::system_clock::time_point startTime;
    std::optional<std::chrono::milliseconds> duration;
    double width = 0;
    double height = 0;
    std::chrono::milliseconds latency{0};
    /// The box's live playlist and, when it has one, its archive playlist.
    std::string playlistUrl;
    std::optional<std::string> vodPlaylistUrl;
    bool operator==(const GuestLiveStream &) const = default;
};

/// Finds a borrowed stream on its box with the guest key. Registered by the box link once it
/// exists; the session page does without guest playback until then.
class GuestBoxResolver
{
public:
    virtual ~GuestBoxResolver() = default;
    virtual QCoro::Task<Result<GuestLiveStream>>
    resolve(std::string boxHost, std::string boxSessionId, std::string guestKey) = 0;
};

} // namespace zavro

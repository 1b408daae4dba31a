#pragma once

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <string>

namespace zavro {

/// A live stream of an opposing team's box that the user was given for an own session. Own
/// session, box host and box session form its key. The guest key and the share token are
/// secrets: the text form masks both.
struct GuestLiveRef
{
    /// The own session the stream was borrowed for.
    std::string ownSessionId;
    /// The box's host name or address, with ":" and the port when it has one.
    std::string boxHost;
    std::string boxSessionId;
    /// Also the pass phrase of the box's guest Wi-Fi.
    std::string guestKey;
    /// The box's recorder id, once it has answered.
    std::optional<std::string> boxNodeId;
    std::string ssid;
    /// The opponent share token of the scanned code.
    std::optional<std::string> share;
    std::optional<std::string> title;
    std::chrono::system_clock::time_point createdAt;
    std::chrono::system_clock::time_point lastSeenAt;
    bool operator==(const GuestLiveRef &) const = default;

    std::string toString() const
    {
        return "GuestLiveRef(session: " + ownSessionId + ", box: " + boxHost +
               ", boxSession: " + boxSessionId + ", key: <redacted>, share: <redacted>)";
    }
};

/// What the guest box says of the borrowed stream.
struct GuestLiveStream
{
    /// The recorder id of the box that answered.
    std::string recorderId;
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

/// What a not-found failure of the resolver carries: the guest box answered, but records no
/// usable recording of that session yet.
struct GuestBoxNotRecording
{
    /// The guest box's node id, from its own answer.
    std::string recorder;
    bool operator==(const GuestBoxNotRecording &) const = default;
    std::string toString() const { return "GuestBoxNotRecording(" + recorder + ")"; }
};

/// The details a not-found failure of the resolver carries for `GuestBoxNotRecording`.
nlohmann::ordered_json guestBoxNotRecordingDetails(const GuestBoxNotRecording &notRecording);
/// The `GuestBoxNotRecording` a resolver failure carries, or none.
std::optional<GuestBoxNotRecording> guestBoxNotRecordingOf(const Failure &failure);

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

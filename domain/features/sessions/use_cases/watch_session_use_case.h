#pragma once

#include "domain/features/sessions/use_cases/session_watch.h"
#include "domain/models/session/session.h"
#include "domain/models/session/session_playback_resolution.h"
#include "domain/models/tag/scene_tag_definition.h"

#include "crdt/document/crdt_document.h"

#include "core/async/timer_source.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QRandomGenerator;

namespace zavro {

class MediaCacheRepository;
class MediaServer;
class MissingDocumentReporter;
class OnlineStateRepository;
class ServerRepo;
class VideoThumbnailResolver;

/// The live inputs of a watch, each a stream that gives its current value to a new listener.
struct WatchSessionInputs
{
    /// The session document; none while it does not exist.
    std::function<Stream<std::optional<CrdtDocument>>(const std::string &sessionId)> watchDocument;
    /// The documents whose parent is the session (scenes, session actions).
    std::function<Stream<std::vector<CrdtDocument>>(const std::string &sessionId)> watchChildren;
    /// The categories visible in a team: the team's followed by the private ones.
    std::function<Stream<std::vector<SceneTagCategory>>(const std::string &entityId)>
        watchTagCategories;
    /// The definitions visible in a team, deleted ones included.
    std::function<Stream<std::vector<SceneTagDefinition>>(const std::string &entityId)>
        watchTagDefinitions;
    /// The signed-in account's access token; none when signed out.
    std::function<Stream<std::optional<std::string>>()> watchToken;
};

/// The services a watch calls. The media server and the online state are required; the others
/// may be absent (null), and the watch then does without them.
struct WatchSessionServices
{
    MediaServer *mediaServer = nullptr;
    OnlineStateRepository *onlineState = nullptr;
    MissingDocumentReporter *missingDocuments = nullptr;
    ServerRepo *serverRepo = nullptr;
    VideoThumbnailResolver *thumbnails = nullptr;
    MediaCacheRepository *mediaCache = nullptr;
    /// Retry and refresh timers; tests hand in a ManualTimerSource.
    std::shared_ptr<TimerSource> timers;
    /// The wall clock of decisions and recording ages; the system clock when empty.
    std::function<std::chrono::system_clock::time_point()> clock;
    /// The jitter of the back-off; the global generator when null.
    QRandomGenerator *random = nullptr;
};

/// Turns one session into a live stream of playable `Session` values, and keeps for every video a
/// signed cloud playback URL: fetched with an endless jittered back-off, renewed before it expires
/// and dropped when the access token changes. One instance serves the whole process; every watch
/// shares the URLs, timers and resolutions. Main thread only.
class WatchSessionUseCase final : public SessionWatch
{
public:
    static constexpr auto retryBase = std::chrono::milliseconds{100};
    static constexpr auto retryCap = std::chrono::seconds{30};
    /// A signed URL is renewed well before the cloud lets it expire.
    static constexpr auto cloudUrlLifetime = std::chrono::seconds{13800};
    static constexpr auto streamFormat = "HlsHevc";

    WatchSessionUseCase(WatchSessionInputs inputs, WatchSessionServices services);
    ~WatchSessionUseCase() override;
    WatchSessionUseCase(const WatchSessionUseCase &) = delete;
    WatchSessionUseCase &operator=(const WatchSessionUseCase &) = delete;

    /// Deferred: nothing happens until the stream is listened to; each first listen restarts the
    /// back-off and starts a fresh watch. A missing session is an `Error` value ("Session not
    /// found") and the stream goes on. While a video whose cloud copy is complete still lacks its
    /// cloud URL and has no other way to play (no local copy, online, not served by the box), the
    /// watch emits nothing for the session.
    Stream<Result<Session>> call(WatchSessionRequest request) override;
    /// Restarts the back-off and re-evaluates every watch, so missing URLs are requested at once.
    void retryCloudPlayback() override;
    /// The last playback decision of any watch for the media id.
    std::optional<SessionPlaybackResolution>
    lastResolutionFor(const std::string &mediaId) const override;

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

/// A category colour text: "#" optional; six hexadecimal digits are opaque RGB, any other count is
/// read as ARGB from the high byte down (three digits give alpha 0). Grey 0xFF9E9E9E when the text
/// is not hexadecimal.
std::uint32_t parseTagColor(const std::string &colorHex);

} // namespace zavro

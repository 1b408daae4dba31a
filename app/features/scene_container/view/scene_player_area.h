#pragma once

#include "app/shared/settings/playback_architecture_selector.h"
#include "domain/models/scene_container/container_scene.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

class ControllerPlaybackV2Player;
class MediaServer;
class MediaServerPlaybackGateway;
class PlaybackV2Driver;
class ZavroVideoPlayerController;
class ZavroVideoPlayerControllerImpl;

/// The part of a scene's video the plain surface plays: 10 s before the scene (not before 0) to
/// 10 s after it, or, for a scene without length, its exact start with no length.
struct SceneClipWindow
{
    std::chrono::milliseconds start{0};
    std::chrono::milliseconds length{0};
    bool operator==(const SceneClipWindow &) const = default;
};
/// Start and duration are seconds rounded to whole milliseconds; a negative or non-finite value
/// from a document counts as 0.
SceneClipWindow sceneClipWindow(const ContainerScene &scene);

/// The track a scene's video plays as: the video id of a session video, "external-" and the
/// lower-case SHA-256 of the address for an outside playlist; none for a session video without
/// an id.
std::optional<std::string> sceneTrackId(const ContainerSceneVideoSource &source);

/// The address when it parses, its scheme is exactly http or https and it names a host.
std::optional<QUrl> httpSceneUrl(std::string_view text);

/// The cloud address of a session video (`ServerRepo::getVideoPlaybackUrl`).
using SceneUrlResolver = std::function<QCoro::Task<Result<std::string>>(std::string videoId)>;

/// What the player shows, in the system's own words, when a scene could not be set up in the
/// registry-backed playback.
inline constexpr const char *scenePlaybackNotPreparedMessage =
    "Scene playback could not be prepared";

/// What the plain surface drives: the page's player, the media server that proxies outside
/// playlists, and how a session video's address is found. With the registry architecture and a
/// gateway, scenes play through registered tracks instead of the proxy.
struct ScenePlayerAreaInputs
{
    ZavroVideoPlayerController *player = nullptr;
    MediaServer *mediaServer = nullptr;
    /// Empty when no server repository is registered: session videos then have no address.
    SceneUrlResolver resolveUrl;
    bool multipleSources = false;
    PlaybackArchitectureDecision architecture;
    MediaServerPlaybackGateway *gateway = nullptr;
    /// Called when `preparationFailed` changes; optional.
    std::function<void()> changed;
};

/// The plain player surface of a container that is not an editable session. With one video
/// source, selecting a scene moves the playhead to the scene's start. With several, it loads the
/// scene's video, 10 s before the scene, plays the padded scene once and pauses at its end, and
/// offers a replay. Every scene change starts a new generation: work of an older scene (a slow
/// address lookup) never reaches the player. The stop follows the player's position, so pauses,
/// buffering and other speeds neither cut nor overrun a scene, and it holds for every run of the
/// playhead through the window, not only the first. Owned by the page; main thread.
class ScenePlayerArea
{
public:
    explicit ScenePlayerArea(ScenePlayerAreaInputs inputs);
    ~ScenePlayerArea();

    /// The selected scene, again at every state; the same id as before changes nothing.
    void showScene(const ContainerScene *scene);
    /// Whether the replay action is offered (several sources and a selected scene).
    bool canReplay() const;
    /// Plays the selected scene's window again from its start.
    void replay();
    /// Stops all pending work; nothing reaches the player afterwards.
    void dispose();

    /// Whether the selected scene could not be set up in the registry-backed playback.
    bool preparationFailed() const { return m_preparationFailed; }

    /// The window the stop is armed for; none when disarmed. For tests.
    std::optional<SceneClipWindow> armedWindow() const { return m_armed; }

private:
    QCoro::Task<> applyScene(ContainerScene scene, int generation);
    QCoro::Task<> replayScene(ContainerScene scene, int generation);
    QCoro::Task<std::optional<std::string>> resolveAddress(ContainerSceneVideoSource source);
    /// True when the scene is ready in the registry-backed playback.
    QCoro::Task<bool> applySceneV2(ContainerScene scene, std::string address,
                                   std::chrono::milliseconds start, int generation);
    void failPreparation(const std::string &details, int generation);
    void setPreparationFailed(bool failed);
    void releaseHandle(std::optional<std::string> &handleId);
    void armStop(const SceneClipWindow &window);
    void disarmStop();
    void onPosition(std::chrono::milliseconds position);
    bool isCurrent(int generation) const { return !m_disposed && generation == m_generation; }

    ScenePlayerAreaInputs m_inputs;
    std::optional<std::string> m_sceneId;
    std::optional<ContainerScene> m_scene;
    int m_generation = 0;
    bool m_disposed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::optional<SceneClipWindow> m_armed;
    /// The selected scene's window, kept after the stop fired so that it arms again.
    std::optional<SceneClipWindow> m_stopWindow;
    Subscription m_positions;
    /// The registry-backed playback of this area: made on its first scene, kept for its life.
    ZavroVideoPlayerControllerImpl *m_v2Controller = nullptr;
    std::unique_ptr<ControllerPlaybackV2Player> m_v2Player;
    std::unique_ptr<PlaybackV2Driver> m_driver;
    /// The handle of the scene the driver plays; the one before it goes once the next is open.
    std::optional<std::string> m_handleId;
    bool m_preparationFailed = false;
    TaskSet m_tasks;
    ZavroLogger m_log{"ScenePlayerArea"};
};

} // namespace zavro

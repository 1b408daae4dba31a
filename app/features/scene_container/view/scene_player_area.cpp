/*
 * Opens a selected scene on the player it is given and, with several sources, pauses when the
 * playhead reaches the end of the scene's window. showScene starts a coroutine that resolves an
 * address, loads it through either a registered playback handle or the media server's proxy, and
 * then arms the stop; onPosition does the pausing from the player's position stream. The
 * coroutines share the area's state, so each carries the generation it was started with and a copy
 * of the alive flag. After a wait they check the flag before touching members, then give up if a
 * newer scene has taken over.
 */
#include "app/features/scene_container/view/scene_player_area.h"

#include "app/features/session/session_v2_playback_driver.h"
#include "core/time/whole_milliseconds.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "domain/features/media/media_server.h"
#include "domain/features/media/media_server_playback_gateway.h"
#include "domain/models/playback/video_track.h"
#include "domain/models/session/video_timeline_mapping.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/zavro_video_player_controller.h"

#include <QCryptographicHash>
#include <nlohmann/json.hpp>

using namespace std::chrono;

namespace zavro {

namespace {

// A scene longer than a year of video is bad data; this keeps the clip arithmetic in range.
constexpr double sceneSecondsLimit = 24.0 * 3600.0 * 365.0;

// One nominal size stands in for each scene, both in the VideoInfo handed to the player and in the
// registered track's dimensions.
constexpr VideoSize sceneVideoSize{1920, 1080};

} // namespace

// The page's clamped controls are built from this same function, so the window the seek bar shows
// and the point where playback stops agree. Change the padding here and both move together.
SceneClipWindow sceneClipWindow(const ContainerScene &scene)
{
    const auto start = secondsAsWholeMs(scene.startSeconds, sceneSecondsLimit);
    const auto duration = secondsAsWholeMs(scene.durationSeconds, sceneSecondsLimit);
    // Without a positive duration there is nothing to pad; the result goes back as it is, and
    // armStop reads such a length as no stop at all.
    if (duration <= milliseconds{0})
        return {start, duration};
    const auto padded = ClipWindow::padded(duration_cast<microseconds>(start),
                                           duration_cast<microseconds>(duration));
    // The cast back drops fractions of a millisecond: 1,500,999 microseconds become 1,500 ms.
    return {duration_cast<milliseconds>(padded.start),
            duration_cast<milliseconds>(padded.duration)};
}

// Gives the id a scene's track is registered under. An external stream has no id of its own, so
// its address is hashed: the same address gives the same id, and the address itself stays out of
// it. An empty session video id yields none, which ends applySceneV2 before it registers anything.
std::optional<std::string> sceneTrackId(const ContainerSceneVideoSource &source)
{
    if (const auto *inSession = std::get_if<InSessionVideoSource>(&source)) {
        if (inSession->videoId.empty())
            return std::nullopt;
        return inSession->videoId;
    }
    const auto &address = std::get<ExternalHlsVideoSource>(source).hlsUrl;
    // fromRawData does not copy the bytes; that holds here because the source outlives the hash
    // call.
    const auto digest =
        QCryptographicHash::hash(QByteArray::fromRawData(address.data(), qsizetype(address.size())),
                                 QCryptographicHash::Sha256);
    return "external-" + digest.toHex().toStdString();
}

std::optional<QUrl> httpSceneUrl(std::string_view text)
{
    const QUrl url(QString::fromUtf8(text.data(), qsizetype(text.size())), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return url;
}

ScenePlayerArea::ScenePlayerArea(ScenePlayerAreaInputs inputs) : m_inputs(std::move(inputs))
{
    if (m_inputs.architecture.mode == PlaybackArchitectureMode::RegistryV2 && m_inputs.gateway) {
        // The driver needs the App's own player; a stand-in fails each scene's preparation
        // instead of taking the proxy road behind the user's back.
        m_v2Controller = dynamic_cast<ZavroVideoPlayerControllerImpl *>(m_inputs.player);
    }
    // The stop is armed only for containers with several sources, so a single-source area needs no
    // position updates.
    if (m_inputs.multipleSources && m_inputs.player) {
        m_positions = m_inputs.player->positionStream().listen(
            [this](const milliseconds &position) { onPosition(position); });
    }
}

// The page normally disposes the area first; the second call then returns at once.
ScenePlayerArea::~ScenePlayerArea()
{
    dispose();
}

void ScenePlayerArea::showScene(const ContainerScene *scene)
{
    if (m_disposed || !m_inputs.player)
        return;
    const auto id = scene ? std::optional<std::string>(scene->id) : std::nullopt;
    // Refreshing m_scene means a later replay uses the new times, while a stop window already
    // armed keeps the old ones.
    if (id == m_sceneId) {
        // The same scene in a newer state (a renamed title, a moved start) stays playing as it is.
        if (scene)
            m_scene = *scene;
        return;
    }
    m_sceneId = id;
    m_scene = scene ? std::optional<ContainerScene>(*scene) : std::nullopt;
    // Makes coroutines still waiting for the previous scene stale. If A started with generation 1
    // and B raises it to 2, A's late result is dropped instead of replacing B.
    ++m_generation;
    // The old window must go before the new scene loads, or its end could pause the new video.
    disarmStop();
    setPreparationFailed(false);
    if (!scene)
        return;
    if (!m_inputs.multipleSources) {
        // One source plays already: only the playhead moves, without padding or clamping.
        m_tasks.start(
            m_inputs.player->seekTo(secondsAsWholeMs(scene->startSeconds, sceneSecondsLimit)));
        return;
    }
    // The scene is passed by value because the coroutine can outlive the caller's pointer.
    m_tasks.start(applyScene(*scene, m_generation));
}

bool ScenePlayerArea::canReplay() const
{
    return m_inputs.multipleSources && m_scene.has_value() && !m_disposed;
}

void ScenePlayerArea::replay()
{
    if (!canReplay())
        return;
    // The generation is not raised here: a replay leaves a load in progress valid, and selecting
    // another scene cancels both.
    m_tasks.start(replayScene(*m_scene, m_generation));
}

void ScenePlayerArea::dispose()
{
    if (m_disposed)
        return;
    // The flag and the generation change first, so a coroutine resumed from here on stops before
    // using members. The handle's close is started while the task set is still open, and the
    // driver goes before m_v2Player, which it refers to.
    m_disposed = true;
    *m_alive = false;
    ++m_generation;
    disarmStop();
    m_positions.cancel();
    releaseHandle(m_handleId);
    // Destroying the driver detaches it from the player, which the page disposes right after.
    m_driver.reset();
    m_v2Player.reset();
    m_tasks.close();
}

QCoro::Task<std::optional<std::string>>
ScenePlayerArea::resolveAddress(ContainerSceneVideoSource source)
{
    if (const auto *external = std::get_if<ExternalHlsVideoSource>(&source))
        co_return std::optional<std::string>(external->hlsUrl);
    const auto videoId = std::get<InSessionVideoSource>(source).videoId;
    if (!m_inputs.resolveUrl || videoId.empty())
        co_return std::optional<std::string>{};
    auto alive = m_alive;
    auto resolved = co_await m_inputs.resolveUrl(videoId);
    // Checked before the result is looked at, since logging a failure already uses a member.
    if (!*alive)
        co_return std::optional<std::string>{};
    if (!resolved.ok()) {
        m_log.info("no playback address for video " + videoId + ": " +
                   resolved.failure().toString());
        co_return std::optional<std::string>{};
    }
    co_return std::optional<std::string>(resolved.value());
}

// Loads the scene from its address to an armed stop. The stop is armed last, so position updates
// that arrive while the video is still opening cannot pause it.
QCoro::Task<> ScenePlayerArea::applyScene(ContainerScene scene, int generation)
{
    // The area may go while a step waits; its flag outlives it.
    auto alive = m_alive;
    auto address = co_await resolveAddress(scene.videoSource);
    // The alive flag has to come first: isCurrent reads the area, which may be gone.
    if (!*alive || !address || !isCurrent(generation))
        co_return;
    const auto window = sceneClipWindow(scene);
    if (m_inputs.architecture.mode == PlaybackArchitectureMode::RegistryV2 && m_inputs.gateway) {
        const bool ready = co_await applySceneV2(scene, *address, window.start, generation);
        if (!*alive || !ready || !isCurrent(generation))
            co_return;
        armStop(window);
        co_return;
    }
    const auto url = httpSceneUrl(*address);
    if (!url || !m_inputs.mediaServer)
        co_return;
    ProxyHlsRequest request;
    request.mediaId = scene.id;
    request.type = "HlsHevc";
    request.vodSource = url->toString(QUrl::FullyEncoded).toStdString();
    request.primarySource = MediaSource::Server;
    const auto format = m_inputs.mediaServer->proxyHlsMediaFormat(request);
    if (!format)
        co_return;
    VideoInfo video{scene.id, sceneVideoSize};
    video.vodUrl = format->url;
    if (format->httpHeaders)
        video.requestHeaders = *format->httpHeaders;
    const auto loaded = co_await m_inputs.player->load(video, window.start, true);
    if (!*alive || !isCurrent(generation))
        co_return;
    if (!loaded.ok()) {
        m_log.info("scene " + scene.id + " did not open: " + loaded.failure().toString());
        co_return;
    }
    armStop(window);
}

// True means the track is open and its scene is still the selected one, so the caller may arm the
// stop. False covers a failure, a newer scene and a disposed area alike; failures that the user
// should see are reported through failPreparation before returning.
QCoro::Task<bool> ScenePlayerArea::applySceneV2(ContainerScene scene, std::string address,
                                                milliseconds start, int generation)
{
    const auto url = httpSceneUrl(address);
    const auto trackId = sceneTrackId(scene.videoSource);
    if (!url || !trackId)
        co_return false;
    if (!m_v2Controller || !m_inputs.gateway || !m_inputs.mediaServer) {
        failPreparation("no player, playback gateway or media server for registered tracks",
                        generation);
        co_return false;
    }
    VideoTrack track;
    track.trackId = *trackId;
    track.label = scene.title;
    track.startTime = SessionInstant{};
    track.dimensions = {double(sceneVideoSize.width), double(sceneVideoSize.height)};
    track.lifecycle = TrackLifecycle::Finalized;
    PlaybackSourceDescriptor source;
    source.kind = SourceKind::Cloud;
    source.manifestUri = url->toString(QUrl::FullyEncoded).toStdString();
    // A session video's signed address expires; the server renews it through the cloud grants.
    source.usesGrant = std::holds_alternative<InSessionVideoSource>(scene.videoSource);
    track.sources = {source};

    auto alive = m_alive;
    auto *gateway = m_inputs.gateway;
    auto registering = gateway->registerTracks({track});
    const auto registered = co_await std::move(registering);
    if (!*alive)
        co_return false;
    if (!registered.ok()) {
        failPreparation("registering the track failed: " + registered.failure().toString(),
                        generation);
        co_return false;
    }
    std::optional<std::string> handleId = registered.value().handleId;
    // This handle has not reached m_handleId yet, so dispose could not find it; it is closed here.
    if (!isCurrent(generation)) {
        releaseHandle(handleId);
        co_return false;
    }
    // The new handle is stored before loading starts, so a dispose during the load closes it.
    auto previous = std::exchange(m_handleId, handleId);
    std::string failed;
    try {
        // The driver is made with the first registered scene and reused for later ones.
        if (!m_driver) {
            m_v2Player = std::make_unique<ControllerPlaybackV2Player>(*m_v2Controller);
            m_driver = std::make_unique<PlaybackV2Driver>(*m_v2Player, *gateway);
        }
        // The id must be the one registered above, because the manifest address names the track
        // within the handle.
        VideoInfo video{track.trackId, sceneVideoSize};
        video.vodUrl =
            playbackManifestUri(mediaServerBaseUrl(m_inputs.mediaServer->port()), *handleId,
                                track.trackId, PlaybackManifestPurpose::Archive);
        video.startTime = std::chrono::system_clock::time_point(track.startTime);
        auto loading = m_driver->load(true, std::move(video), std::nullopt,
                                      duration_cast<microseconds>(start));
        co_await std::move(loading);
    } catch (const std::exception &error) {
        failed = error.what();
    }
    // The error is only noted in the catch block, so this check comes before any member is used on
    // both the success and the failure path.
    if (!*alive)
        co_return false;
    // The scene before this one keeps its handle until the new one is open.
    releaseHandle(previous);
    if (!failed.empty()) {
        failPreparation("opening the track failed: " + failed, generation);
        co_return false;
    }
    // If a newer scene came in meanwhile, the handle stays in m_handleId until the next
    // registration swaps it out or dispose closes it.
    co_return isCurrent(generation);
}

void ScenePlayerArea::failPreparation(const std::string &details, int generation)
{
    // A late failure of an earlier scene must not mark the current one as failed.
    if (!isCurrent(generation))
        return;
    m_log.warning(std::string(scenePlaybackNotPreparedMessage) + ": " + details);
    if (m_v2Controller) {
        m_v2Controller->setSourceError(Failure::unknown(scenePlaybackNotPreparedMessage)
                                           .withSupportData(nlohmann::ordered_json{
                                               {"details", details + "\n" + "applySceneV2"}}));
    }
    setPreparationFailed(true);
}

void ScenePlayerArea::setPreparationFailed(bool failed)
{
    if (m_preparationFailed == failed)
        return;
    // Set before the callback, so a listener that asks for the state sees the new value; unchanged
    // values notify nobody.
    m_preparationFailed = failed;
    if (m_inputs.changed)
        m_inputs.changed();
}

// Empties the caller's optional as it starts the close, so a second call with the same variable
// does nothing.
void ScenePlayerArea::releaseHandle(std::optional<std::string> &handleId)
{
    if (!handleId || !m_inputs.gateway)
        return;
    m_tasks.start(m_inputs.gateway->close(*std::exchange(handleId, std::nullopt)));
}

QCoro::Task<> ScenePlayerArea::replayScene(ContainerScene scene, int generation)
{
    const auto window = sceneClipWindow(scene);
    // Without this, a position reported from the window's end before the seek lands would pause
    // the replay.
    disarmStop();
    auto alive = m_alive;
    auto *player = m_inputs.player;
    co_await player->seekTo(window.start);
    if (!*alive || !isCurrent(generation))
        co_return;
    co_await player->play();
    if (!*alive || !isCurrent(generation))
        co_return;
    armStop(window);
}

void ScenePlayerArea::armStop(const SceneClipWindow &window)
{
    if (window.length <= milliseconds{0}) {
        disarmStop();
        return;
    }
    // m_armed is the live watch and is cleared when it fires; m_stopWindow remembers the window so
    // that onPosition can arm it again.
    m_armed = window;
    m_stopWindow = window;
}

void ScenePlayerArea::disarmStop()
{
    m_armed.reset();
    m_stopWindow.reset();
}

// For a window from 10,000 ms with length 5,000 ms, a reading of 15,010 pauses and disarms.
// Further readings past the end do nothing; one at 12,000 arms the stop again, and the next at or
// beyond 15,000 pauses once more.
void ScenePlayerArea::onPosition(milliseconds position)
{
    if (m_disposed)
        return;
    if (!m_armed) {
        // The controls show only the window: once the playhead is back inside it (their play at
        // the end starts the window over, a seek), it stops at the window's end again instead of
        // running on into the rest of the video behind a bar that stands at its end.
        if (m_stopWindow && position >= m_stopWindow->start &&
            position < m_stopWindow->start + m_stopWindow->length)
            m_armed = m_stopWindow;
        return;
    }
    if (position < m_armed->start + m_armed->length)
        return;
    // Disarming before the pause keeps readings that arrive while it takes effect from starting
    // another one.
    m_armed.reset();
    m_tasks.start(m_inputs.player->pause());
}

} // namespace zavro

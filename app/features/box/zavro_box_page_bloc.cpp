/*
 * Derives the box page from each delivery of the box state, holds the selected camera or
 * recording, and loads it into the player and viewport. follow and select set the state first and
 * then call load, which reads the selection back and leads to an RTSP preview, a proxied playlist
 * or a registered playback handle. Loads that wait check two things on resuming: the shared alive
 * flag, because the page may be gone, and then m_generation, because a newer load may have taken
 * over. close and replaceVideoController both drop the driver, which belongs to one player.
 */
#include "app/features/box/zavro_box_page_bloc.h"

#include "app/shared/settings/rtsp_preview_url.h"
#include "core/format/non_empty.h"
#include "domain/features/media/media_server.h"
#include "domain/models/playback/video_track.h"
#include "panzoomer/controller/zavro_view_port_controller.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroTimer>
#include <QPointer>

#include <map>
#include <numbers>

namespace zavro {

namespace {

const BoxCamera *firstReady(const std::vector<BoxCamera> &cameras)
{
    for (const auto &camera : cameras)
        if (camera.status == BoxCameraStatus::Ready)
            return &camera;
    return nullptr;
}

bool hasPlaylist(const BoxRecording &recording)
{
    return !recording.url.empty() || !recording.urlVod.empty();
}

QCoro::Task<> disposeDriver(std::shared_ptr<PlaybackIntentDriver> driver)
{
    driver->dispose();
    // The driver lets go of the player on a later turn of the loop; what loads next waits.
    co_await QCoro::sleepFor(std::chrono::milliseconds{0});
}

// Both arguments are copies held by the coroutine, so the closing goes on without touching the
// page. The result of a close is not looked at, and the loop moves on to the next handle.
QCoro::Task<> releaseHandles(std::shared_ptr<MediaServerPlaybackGateway> gateway,
                             std::vector<PlaybackHandleRef> registrations)
{
    for (const auto &registration : registrations) {
        auto closing = gateway->close(registration.handleId);
        co_await std::move(closing);
    }
}

} // namespace

// Prefers the VOD playlist as the manifest and falls back to url. A Live recording with both gets
// urlVod as its manifest and url as its live manifest; a finished one with only url gets url as
// its manifest and no live one.
VideoTrack boxRecordingTrack(const BoxRecording &recording)
{
    const bool live = recording.type == BoxRecordingType::Live;
    PlaybackSourceDescriptor source;
    source.kind = SourceKind::Recorder;
    source.manifestUri = recording.urlVod.empty() ? recording.url : recording.urlVod;
    if (live && !recording.url.empty())
        source.liveManifestUri = recording.url;
    source.usesGrant = true;
    VideoTrack track;
    track.trackId = recording.uuid;
    track.label = recording.cameraName;
    track.cameraId = std::to_string(recording.cameraId);
    track.startTime = std::chrono::time_point_cast<std::chrono::microseconds>(recording.startTime);
    if (recording.duration)
        track.duration = std::chrono::duration_cast<std::chrono::microseconds>(*recording.duration);
    track.dimensions = {recording.width, recording.height};
    track.lifecycle = live ? TrackLifecycle::Growing : TrackLifecycle::Finalized;
    track.sources = {std::move(source)};
    return track;
}

// Null when no camera is selected and also when the selected id has left the list, so callers must
// test it. The pointer goes into this state's cameras and is valid only as long as they are
// unchanged.
const BoxCamera *ZavroBoxPageState::selectedCamera() const
{
    const auto *selected = std::get_if<BoxCameraSelected>(&selection);
    if (!selected)
        return nullptr;
    for (const auto &camera : cameras)
        if (camera.id == selected->id)
            return &camera;
    return nullptr;
}

const BoxRecording *ZavroBoxPageState::selectedRecording() const
{
    const auto *selected = std::get_if<BoxRecordingSelected>(&selection);
    if (!selected)
        return nullptr;
    for (const auto &recording : recordings)
        if (recording.uuid == selected->uuid)
            return &recording;
    return nullptr;
}

// The prefix keeps the two kinds apart: camera 7 gives cam:7 and a recording with uuid 7 gives
// rec:7. No selection gives an empty key.
std::string ZavroBoxPageState::selectionKey() const
{
    if (const auto *camera = std::get_if<BoxCameraSelected>(&selection))
        return "cam:" + std::to_string(camera->id);
    if (const auto *recording = std::get_if<BoxRecordingSelected>(&selection))
        return "rec:" + recording->uuid;
    return {};
}

ZavroBoxPageBloc::ZavroBoxPageBloc(ZavroBoxPageServices services, QObject *parent)
    : Bloc(ZavroBoxPageState{}, parent), m_services(std::move(services))
{
    on(&ZavroBoxPageBloc::onStarted);
    on(&ZavroBoxPageBloc::onCameraSelected);
    on(&ZavroBoxPageBloc::onRecordingSelected);
    followPlayer();
    add(ZavroBoxPageStarted{});
}

ZavroBoxPageBloc::~ZavroBoxPageBloc()
{
    ZavroBoxPageBloc::close();
}

void ZavroBoxPageBloc::close()
{
    if (isClosed())
        return;
    *m_alive = false;
    m_playerSubscription.cancel();
    ++m_generation;
    dropDriver();
    // The gateway outlives the page; the handles go one after the other once the driver let go.
    if (m_services.playbackGateway && !m_registrations.empty())
        tasks().start(
            releaseHandles(m_services.playbackGateway, std::exchange(m_registrations, {})));
    Bloc::close();
}

// Turns degrees into radians, so 90 gives about 1.571. Infinities become 0 just as NaN does.
double ZavroBoxPageBloc::maxRotationOf(double rotationDegrees)
{
    // A box may send anything: a rotation that is no number turns nothing.
    if (!std::isfinite(rotationDegrees))
        return 0;
    return rotationDegrees * std::numbers::pi / 180.0;
}

void ZavroBoxPageBloc::onStarted(ZavroBoxPageStarted)
{
    if (!m_services.box)
        return;
    // The source replays: the first call derives the page from the current box state.
    bag(m_services.box->watch().listen([this](const ZavroBoxState &box) { follow(box); }));
}

// While connected, a camera is chosen only if nothing is selected, so later deliveries leave the
// user's choice alone. With camera 3 not ready and camera 5 ready, the first connected delivery
// selects 5 and loads it; when 3 becomes ready, the next one keeps 5 and does not load again.
// Losing the connection clears the selection without touching the player, and the next connection
// chooses anew.
void ZavroBoxPageBloc::follow(const ZavroBoxState &box)
{
    if (isClosed())
        return;
    auto next = state();
    next.discoveryStatus = box.discoveryStatus;
    next.cameras = box.cameras;
    next.recordings = box.recordings;
    bool fresh = false;
    if (std::holds_alternative<BoxDiscoveryConnected>(box.discoveryStatus)) {
        if (std::holds_alternative<BoxNoSelection>(next.selection)) {
            if (const auto *ready = firstReady(box.cameras)) {
                next.selection = BoxCameraSelected{ready->id};
                next.selectionSerial = ++m_serial;
                fresh = true;
            }
        }
    } else if (!std::holds_alternative<BoxNoSelection>(next.selection)) {
        next.selection = BoxNoSelection{};
        next.selectionSerial = ++m_serial;
    }
    setState(std::move(next));
    if (fresh)
        load();
}

void ZavroBoxPageBloc::onCameraSelected(ZavroBoxPageCameraSelected event)
{
    select(BoxCameraSelected{event.cameraId});
}

void ZavroBoxPageBloc::onRecordingSelected(ZavroBoxPageRecordingSelected event)
{
    select(BoxRecordingSelected{std::move(event.uuid)});
}

// Choosing the same item again is not filtered out: it gets a new selectionSerial and is loaded
// once more, while its selectionKey stays the same.
void ZavroBoxPageBloc::select(BoxSelection selection)
{
    auto next = state();
    next.selection = std::move(selection);
    next.selectionSerial = ++m_serial;
    setState(std::move(next));
    load();
}

void ZavroBoxPageBloc::load()
{
    if (isClosed() || !m_services.player)
        return;
    if (m_previewRefused) {
        m_previewRefused.reset();
        Q_EMIT stateChanged();
    }
    const auto &current = state();
    if (std::holds_alternative<BoxCameraSelected>(current.selection)) {
        if (const auto *camera = current.selectedCamera())
            loadCamera(*camera);
    } else if (const auto *recording = current.selectedRecording()) {
        loadRecording(*recording, false);
    }
    // Nothing selected: the page shows its message and the player keeps what it had.
}

// Plays the camera's live recording if the list has one, and otherwise falls back to an RTSP
// preview of the camera's first stream.
void ZavroBoxPageBloc::loadCamera(const BoxCamera &camera)
{
    if (camera.streams.empty())
        return;
    for (const auto &recording : state().recordings) {
        if (recording.cameraId == camera.id && recording.type == BoxRecordingType::Live) {
            const auto copy = recording;
            loadRecording(copy, true);
            return;
        }
    }
    const auto playerId = "box_camera_" + std::to_string(camera.id);
    // Counted before the url is checked, so a refused preview also makes older loads stale, and
    // one still waiting does not reach the player under the failure message.
    ++m_generation;
    const auto url = validatedRtspCameraPreviewUrl(camera.streams.front().url);
    if (!url) {
        // The player is left as it was; the page shows this failure over it.
        const nlohmann::ordered_json details = {{"details", std::to_string(camera.id)}};
        m_previewRefused = Failure::notAvailable("RTSP camera preview").withSupportData(details);
        Q_EMIT stateChanged();
        return;
    }
    const VideoSize size{double(camera.width), double(camera.height)};
    if (m_services.viewport) {
        m_services.viewport->updateContent(ViewSize{size.width, size.height},
                                           maxRotationOf(camera.rotation),
                                           ContentScaling::FitHorizontally);
        m_services.viewport->setMode(ViewMode::Autozoom);
    }
    VideoInfo video;
    video.id = playerId;
    video.size = size;
    video.liveUrl = *url;
    tasks().start(previewCamera(m_generation, std::move(video)));
}

QCoro::Task<> ZavroBoxPageBloc::previewCamera(std::uint64_t generation, VideoInfo video)
{
    // A copy taken before the first wait, because m_alive cannot be read through a page that no
    // longer exists.
    const auto alive = m_alive;
    if (m_driver) {
        auto disposing = disposeDriver(std::exchange(m_driver, nullptr));
        co_await std::move(disposing);
        if (!*alive)
            co_return;
    }
    // A newer load took over while the driver went.
    if (generation != m_generation || isClosed() || !m_services.player)
        co_return;
    auto loading = m_services.player->load(std::move(video), std::nullopt, true);
    co_await std::move(loading);
}

void ZavroBoxPageBloc::loadRecording(const BoxRecording &recording, bool asCamera)
{
    if (m_services.viewport) {
        m_services.viewport->updateContent(
            ViewSize{recording.width, recording.height}, maxRotationOf(recording.rotation),
            asCamera ? ContentScaling::FitHorizontally : ContentScaling::Fit);
        m_services.viewport->setMode(ViewMode::Autozoom);
    }
    // Handles need both the RegistryV2 mode and a gateway; if either is missing, the recording
    // goes through the media server's proxy.
    if (m_services.architecture.mode == PlaybackArchitectureMode::RegistryV2 &&
        m_services.playbackGateway) {
        tasks().start(loadThroughHandle(recording));
        return;
    }
    loadThroughProxy(recording, asCamera);
}

void ZavroBoxPageBloc::loadThroughProxy(const BoxRecording &recording, bool asCamera)
{
    if (!m_services.mediaServer)
        return;
    ProxyHlsRequest request;
    request.mediaId = recording.uuid;
    request.type = "HlsHevc";
    request.vodSource = nonEmpty(recording.urlVod);
    // A chosen recording plays live only while it runs; a camera's live recording always does.
    if (asCamera || recording.type == BoxRecordingType::Live)
        request.liveSource = nonEmpty(recording.url);
    const auto format = m_services.mediaServer->proxyHlsMediaFormat(request);
    if (!format)
        return;
    VideoInfo video;
    // Camera 7 gets box_camera_7, the same id its RTSP preview has in loadCamera, while a chosen
    // recording goes by its uuid.
    video.id = asCamera ? "box_camera_" + std::to_string(recording.cameraId) : recording.uuid;
    video.size = VideoSize{recording.width, recording.height};
    video.vodUrl = format->url;
    video.liveUrl = format->liveUrl;
    if (format->httpHeaders)
        video.requestHeaders = *format->httpHeaders;
    video.startTime = recording.startTime;
    video.latency = recording.latency;
    video.growing = recording.type == BoxRecordingType::Live;
    tasks().start(m_services.player->load(std::move(video), std::nullopt, true));
}

// Registers the tracks, opens the archive, opens the live playlist too for a running recording,
// and only then turns to the player. A failure at any of these steps is logged and ends the load
// with the player untouched. The recording is taken by value because the list it came from can be
// replaced during the waits.
QCoro::Task<> ZavroBoxPageBloc::loadThroughHandle(BoxRecording recording)
{
    const auto alive = m_alive;
    // If recording A takes number 5 and recording B then takes 6, a late answer for A finds 5
    // against 6 below and stops before the player.
    const auto generation = ++m_generation;
    const auto gateway = m_services.playbackGateway;
    const auto track = boxRecordingTrack(recording);
    auto registering = registrationFor(track);
    const auto registration = co_await std::move(registering);
    if (!*alive)
        co_return;
    if (!registration) {
        logger().error("Could not register the playback handle of box recording " + recording.uuid,
                       registration.failure());
        co_return;
    }
    const std::string handleId = registration.value().handleId;
    auto openingArchive =
        gateway->open(std::int64_t(generation), handleId, PlaybackManifestPurpose::Archive, track);
    const auto archive = co_await std::move(openingArchive);
    if (!*alive)
        co_return;
    if (!archive) {
        logger().error("Could not open box recording " + recording.uuid, archive.failure());
        co_return;
    }
    std::optional<std::string> liveUrl;
    if (recording.type == BoxRecordingType::Live) {
        auto openingLive =
            gateway->open(std::int64_t(generation), handleId, PlaybackManifestPurpose::Live, track);
        const auto live = co_await std::move(openingLive);
        if (!*alive)
            co_return;
        if (!live) {
            logger().error("Could not open the live view of box recording " + recording.uuid,
                           live.failure());
            co_return;
        }
        liveUrl = live.value().uri;
    }
    // Only the latest load reaches the player; an older one is dropped without a word.
    if (generation != m_generation || isClosed() || !m_services.player)
        co_return;
    // Made on first need and kept for later recordings, until a camera preview, another player or
    // close drops it.
    if (!m_driver && m_services.drivers)
        m_driver = m_services.drivers(*m_services.player, *gateway, PlaybackIntentDriverHooks{});
    VideoInfo video;
    video.id = recording.uuid;
    video.size = VideoSize{recording.width, recording.height};
    video.vodUrl = archive.value().uri;
    video.liveUrl = liveUrl;
    video.startTime = recording.startTime;
    video.latency = recording.latency;
    if (m_driver) {
        const auto driver = m_driver;
        auto loading = driver->load(true, std::move(video), std::nullopt, false);
        co_await std::move(loading);
        co_return;
    }
    // No driver for this player: it opens the handle's loopback playlists itself.
    auto loading = m_services.player->load(std::move(video), std::nullopt, true);
    co_await std::move(loading);
}

// Gives back a handle that covers the track, reusing one where it can. Handles the gateway no
// longer counts as active are removed first, or the search below could return one of them.
QCoro::Task<Result<PlaybackHandleRef>> ZavroBoxPageBloc::registrationFor(VideoTrack track)
{
    const auto gateway = m_services.playbackGateway;
    std::erase_if(m_registrations, [&gateway](const PlaybackHandleRef &registration) {
        return !gateway->isPrimaryRegistrationActive(registration);
    });
    for (const auto &registration : m_registrations)
        if (registration.containsTrack(track.trackId))
            co_return PlaybackHandleRef(registration);
    // One handle for every listed recording, so choosing another one needs no new handle.
    std::map<std::string, VideoTrack> byId;
    for (const auto &recording : state().recordings)
        if (hasPlaylist(recording))
            byId.insert_or_assign(recording.uuid, boxRecordingTrack(recording));
    // Inserted last and without a playlist test, so the wanted track is in the handle even if its
    // recording has meanwhile left the list; on an equal uuid it replaces the listed one.
    byId.insert_or_assign(track.trackId, track);
    std::vector<VideoTrack> tracks;
    for (auto &[id, each] : byId)
        tracks.push_back(std::move(each));
    const auto alive = m_alive;
    auto registering = gateway->registerTracks(std::move(tracks));
    auto registered = co_await std::move(registering);
    // When alive is false only the locals may be used, since m_registrations may be gone with the
    // page. A failed registration is not stored and goes back to the caller, which logs it.
    if (*alive && registered) {
        m_registrations.push_back(registered.value());
    } else if (registered) {
        // The page closed meanwhile: the handle it will never use goes at once.
        auto closing = gateway->close(registered.value().handleId);
        co_await std::move(closing);
    }
    co_return registered;
}

void ZavroBoxPageBloc::dropDriver()
{
    // The member is emptied before dispose runs, so a call back into the page finds no driver.
    // Unlike disposeDriver, this does not wait for a later turn of the loop.
    if (m_driver)
        std::exchange(m_driver, nullptr)->dispose();
}

void ZavroBoxPageBloc::replaceVideoController(ZavroVideoPlayerControllerImpl *player)
{
    // The old subscription goes first, because onPlayerValue reads m_services.player and not the
    // value it was sent. A null player is accepted: followPlayer and load then return at once.
    m_playerSubscription.cancel();
    m_services.player = player;
    // Forgetting the size lets the new player's first value reach the viewport even if it equals
    // the old player's.
    m_lastSize = VideoSize{};
    // The driver belongs to the old player.
    dropDriver();
    followPlayer();
    load();
}

void ZavroBoxPageBloc::followPlayer()
{
    if (!m_services.player)
        return;
    m_playerSubscription = m_services.player->valueStream().listen(
        [this](const ZavroVideoPlayerValue &) { onPlayerValue(); });
}

// Fits the viewport to the size the player reports. A first value of 1920x1080 updates it, a
// second one with the same size stops early, and a change to 1280x720 updates it again. The
// rotation is read back from the viewport, so the one set at load is passed on.
void ZavroBoxPageBloc::onPlayerValue()
{
    if (isClosed() || !m_services.player || !m_services.viewport)
        return;
    const auto &value = m_services.player->value();
    const VideoSize size = value.video ? value.video->size : VideoSize{};
    // A zero size tells nothing yet; a repeat changes nothing.
    if (!size.isPositive() || size == m_lastSize)
        return;
    m_lastSize = size;
    m_services.viewport->updateContent(ViewSize{size.width, size.height},
                                       m_services.viewport->value().viewSetup().maxRotation(),
                                       std::nullopt);
}

box_kinds::Selection ZavroBoxPageBloc::selection() const
{
    if (std::holds_alternative<BoxCameraSelected>(state().selection))
        return box_kinds::Selection::CameraSelection;
    if (std::holds_alternative<BoxRecordingSelected>(state().selection))
        return box_kinds::Selection::RecordingSelection;
    return box_kinds::Selection::NoSelection;
}

QString ZavroBoxPageBloc::selectionKind() const
{
    switch (selection()) {
    case box_kinds::Selection::CameraSelection: return QStringLiteral("camera");
    case box_kinds::Selection::RecordingSelection: return QStringLiteral("recording");
    case box_kinds::Selection::NoSelection: return {};
    }
    return {};
}

QString ZavroBoxPageBloc::selectedRecordingUuid() const
{
    // The uuid is given even when the recording is no longer listed, unlike shownCameraName, which
    // is empty then.
    const auto *selected = std::get_if<BoxRecordingSelected>(&state().selection);
    return selected ? QString::fromStdString(selected->uuid) : QString();
}

qint64 ZavroBoxPageBloc::selectedCameraId() const
{
    const auto *selected = std::get_if<BoxCameraSelected>(&state().selection);
    return selected ? selected->id : -1;
}

bool ZavroBoxPageBloc::showsLive() const
{
    // A camera counts as live by its selection alone; a recording must still be listed and be of
    // type Live, so a finished or vanished one gives false.
    if (std::holds_alternative<BoxCameraSelected>(state().selection))
        return true;
    const auto *recording = state().selectedRecording();
    return recording && recording->type == BoxRecordingType::Live;
}

QString ZavroBoxPageBloc::shownCameraName() const
{
    if (const auto *camera = state().selectedCamera())
        return QString::fromStdString(camera->name);
    if (const auto *recording = state().selectedRecording())
        return QString::fromStdString(recording->cameraName);
    return {};
}

} // namespace zavro

#include "moc_zavro_box_page_bloc.cpp"

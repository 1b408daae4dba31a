#include "app/features/box/zavro_box_page_bloc.h"

#include "app/shared/settings/rtsp_preview_url.h"
#include "domain/features/media/media_server.h"
#include "panzoomer/controller/zavro_view_port_controller.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"

#include <nlohmann/json.hpp>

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

std::optional<std::string> nonEmpty(const std::string &text)
{
    return text.empty() ? std::nullopt : std::optional(text);
}

} // namespace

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
    m_playerSubscription.cancel();
    Bloc::close();
}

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
    tasks().start(m_services.player->load(std::move(video), std::nullopt, true));
}

void ZavroBoxPageBloc::loadRecording(const BoxRecording &recording, bool asCamera)
{
    if (m_services.viewport) {
        m_services.viewport->updateContent(
            ViewSize{recording.width, recording.height}, maxRotationOf(recording.rotation),
            asCamera ? ContentScaling::FitHorizontally : ContentScaling::Fit);
        m_services.viewport->setMode(ViewMode::Autozoom);
    }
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

void ZavroBoxPageBloc::replaceVideoController(ZavroVideoPlayerControllerImpl *player)
{
    m_playerSubscription.cancel();
    m_services.player = player;
    m_lastSize = VideoSize{};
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

QString ZavroBoxPageBloc::selectionKind() const
{
    if (std::holds_alternative<BoxCameraSelected>(state().selection))
        return QStringLiteral("camera");
    if (std::holds_alternative<BoxRecordingSelected>(state().selection))
        return QStringLiteral("recording");
    return {};
}

QString ZavroBoxPageBloc::selectedRecordingUuid() const
{
    const auto *selected = std::get_if<BoxRecordingSelected>(&state().selection);
    return selected ? QString::fromStdString(selected->uuid) : QString();
}

qint64 ZavroBoxPageBloc::selectedCameraId() const
{
    const auto *selected = std::get_if<BoxCameraSelected>(&state().selection);
    return selected ? selected->id : -1;
}

} // namespace zavro

#include "moc_zavro_box_page_bloc.cpp"

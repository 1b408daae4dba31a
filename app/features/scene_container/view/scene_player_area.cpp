#include "app/features/scene_container/view/scene_player_area.h"

#include "domain/features/media/media_server.h"
#include "domain/models/session/video_timeline_mapping.h"
#include "video_player/zavro_video_player_controller.h"

#include <QCryptographicHash>

#include <cmath>

using namespace std::chrono;

namespace zavro {

namespace {

/// Seconds from a document as whole milliseconds; bad values count as 0.
milliseconds secondsToMs(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return milliseconds{0};
    // A scene longer than a day of video is bad data; keep the arithmetic in range.
    constexpr double limit = 24.0 * 3600.0 * 365.0;
    return milliseconds{std::llround(std::min(seconds, limit) * 1000.0)};
}

constexpr VideoSize sceneVideoSize{1920, 1080};

} // namespace

SceneClipWindow sceneClipWindow(const ContainerScene &scene)
{
    const auto start = secondsToMs(scene.startSeconds);
    const auto duration = secondsToMs(scene.durationSeconds);
    if (duration <= milliseconds{0})
        return {start, duration};
    const auto padded = ClipWindow::padded(duration_cast<microseconds>(start),
                                           duration_cast<microseconds>(duration));
    return {duration_cast<milliseconds>(padded.start),
            duration_cast<milliseconds>(padded.duration)};
}

std::optional<std::string> sceneTrackId(const ContainerSceneVideoSource &source)
{
    if (const auto *inSession = std::get_if<InSessionVideoSource>(&source)) {
        if (inSession->videoId.empty())
            return std::nullopt;
        return inSession->videoId;
    }
    const auto &address = std::get<ExternalHlsVideoSource>(source).hlsUrl;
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
    if (m_inputs.multipleSources && m_inputs.player) {
        m_positions = m_inputs.player->positionStream().listen(
            [this](const milliseconds &position) { onPosition(position); });
    }
}

ScenePlayerArea::~ScenePlayerArea()
{
    dispose();
}

void ScenePlayerArea::showScene(const ContainerScene *scene)
{
    if (m_disposed || !m_inputs.player)
        return;
    const auto id = scene ? std::optional<std::string>(scene->id) : std::nullopt;
    if (id == m_sceneId) {
        // The same scene in a newer state (a renamed title, a moved start) stays playing as it is.
        if (scene)
            m_scene = *scene;
        return;
    }
    m_sceneId = id;
    m_scene = scene ? std::optional<ContainerScene>(*scene) : std::nullopt;
    ++m_generation;
    disarmStop();
    if (!scene)
        return;
    if (!m_inputs.multipleSources) {
        // One source plays already: only the playhead moves, without padding or clamping.
        m_tasks.start(m_inputs.player->seekTo(secondsToMs(scene->startSeconds)));
        return;
    }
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
    m_tasks.start(replayScene(*m_scene, m_generation));
}

void ScenePlayerArea::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    *m_alive = false;
    ++m_generation;
    disarmStop();
    m_positions.cancel();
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
    if (!*alive)
        co_return std::optional<std::string>{};
    if (!resolved.ok()) {
        m_log.info("no playback address for video " + videoId + ": " +
                   resolved.failure().toString());
        co_return std::optional<std::string>{};
    }
    co_return std::optional<std::string>(resolved.value());
}

QCoro::Task<> ScenePlayerArea::applyScene(ContainerScene scene, int generation)
{
    // The area may go while a step waits; its flag outlives it.
    auto alive = m_alive;
    auto address = co_await resolveAddress(scene.videoSource);
    if (!*alive || !address || !isCurrent(generation))
        co_return;
    const auto window = sceneClipWindow(scene);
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

QCoro::Task<> ScenePlayerArea::replayScene(ContainerScene scene, int generation)
{
    const auto window = sceneClipWindow(scene);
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
        m_armed.reset();
        return;
    }
    m_armed = window;
}

void ScenePlayerArea::disarmStop()
{
    m_armed.reset();
}

void ScenePlayerArea::onPosition(milliseconds position)
{
    if (!m_armed || m_disposed)
        return;
    if (position < m_armed->start + m_armed->length)
        return;
    m_armed.reset();
    m_tasks.start(m_inputs.player->pause());
}

} // namespace zavro

#include "app/features/scene_container/view/scene_page_playback.h"

#include "app/features/scene_container/scene_container_state.h"
#include "app/features/scene_container/view/imported_session_event_strip.h"
#include "app/features/scene_container/view/scene_player_area.h"
#include "app/features/scene_container/view/workspace_page_builder.h"
#include "app/features/session/intent_bridges.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/session_seek_bar_overlays.h"
#include "app/features/session/workspace_time_info.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/media/media_server.h"
#include "domain/features/media/media_server_playback_gateway.h"
#include "panzoomer/controller/view_controller.h"
#include "video_player/controller/clamped_zavro_video_player_controller.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/video_player_library.h"
#include "video_player/view/player_control_model.h"

#include "core/async/task_set.h"

#include <QTimer>

#include <cmath>

using namespace std::chrono;

namespace zavro {

ScenePagePlayback::ScenePagePlayback(const WorkspacePageBuilder &builder,
                                     ImportedSessionEventStrip *strip, TaskSet &tasks,
                                     std::function<void()> changed, QObject *parent)
    : QObject(parent), m_builder(builder), m_tasks(tasks), m_strip(strip),
      m_changed(std::move(changed))
{
    const auto &services = builder.services();
    // The architecture holds for the page's life; switching the feature applies to pages opened
    // afterwards. Only a playback gateway serves the registry's handles.
    m_gateway = services.gateway.get();
    if (m_gateway)
        m_architecture = services.architecture
                             ? services.architecture->selectForNewHandle()
                             : PlaybackArchitectureSelector(services.features).selectForNewHandle();
    if (const auto &library = services.players)
        m_player = library->createPlayer("scene_container_" + builder.ref().toLocation());
    m_viewport = std::make_unique<ViewController>();
    if (m_player)
        m_videoSize = std::make_unique<VideoSizeBridge>(*m_player, *m_viewport);
    // The external display follows the page opened last.
    m_registry = services.mirror;
    if (m_registry)
        m_registry->registerPlayback(activePlayback());
}

ScenePagePlayback::~ScenePagePlayback() = default;

ActivePlayback ScenePagePlayback::activePlayback() const
{
    return ActivePlayback{m_player.get(), m_viewport.get()};
}

void ScenePagePlayback::show(const SceneContainerReady &ready, bool sessionPlayer)
{
    if (!m_area && m_player) {
        const auto &services = m_builder.services();
        ScenePlayerAreaInputs inputs;
        inputs.player = m_player.get();
        inputs.mediaServer = services.mediaServer.get();
        if (const auto &repo = services.server) {
            inputs.resolveUrl = [repo](std::string videoId) {
                return repo->getVideoPlaybackUrl(std::move(videoId));
            };
        }
        inputs.multipleSources = ready.capabilities.hasMultipleVideoSources;
        inputs.architecture = m_architecture;
        inputs.gateway = m_gateway;
        inputs.changed = m_changed;
        m_area = std::make_unique<ScenePlayerArea>(std::move(inputs));
    }
    const auto *scene = ready.selectedScene();
    if (m_strip)
        m_strip->setSelectedScene(scene ? std::optional(*scene) : std::nullopt);
    // The plain surface has no viewport intents of a session page: its picture is fitted into
    // the player area, aspect kept, whatever size its video has.
    if (m_videoSize)
        m_videoSize->setScaling(sessionPlayer ? std::nullopt : std::optional(ContentScaling::Fit));
    if (!sessionPlayer) {
        ensureClampedFor(ready.capabilities.hasMultipleVideoSources ? scene : nullptr);
        if (m_area)
            m_area->showScene(scene);
    } else {
        // The session page moves the player between the session's videos; the controls follow
        // the whole player.
        ensureClampedFor(nullptr);
    }
}

void ScenePagePlayback::setAudioEnabled(bool enabled)
{
    if (enabled == m_audioEnabled && m_player)
        return;
    m_audioEnabled = enabled;
    if (m_player)
        m_tasks.start(m_player->setAudioEnabled(enabled));
}

SessionSeekBarOverlays &ScenePagePlayback::seekBarOverlays()
{
    if (!m_seekBarOverlays) {
        m_seekBarOverlays = std::make_unique<SessionSeekBarOverlays>();
        // The controls made before the session page get the marks too; a new model would lose
        // the width the seek bar gave the one it was made with.
        if (m_controls) {
            m_controls->setOverlayItems(m_seekBarOverlays->items());
            m_controls->setDownloadedRanges(m_seekBarOverlays->ranges());
        }
    }
    return *m_seekBarOverlays;
}

void ScenePagePlayback::unbindSeekBarOverlays()
{
    if (m_seekBarOverlays)
        m_seekBarOverlays->unbind();
}

void ScenePagePlayback::refreshTimeInfo()
{
    if (m_controls)
        m_controls->refreshTimeInfo();
}

void ScenePagePlayback::pause()
{
    if (m_player)
        m_tasks.start(m_player->pause());
}

bool ScenePagePlayback::canReplay() const
{
    return m_area && m_area->canReplay();
}

void ScenePagePlayback::replay()
{
    if (m_area)
        m_area->replay();
}

bool ScenePagePlayback::preparationFailed() const
{
    return m_area && m_area->preparationFailed();
}

void ScenePagePlayback::releaseMirror()
{
    m_videoSize.reset();
    if (m_registry)
        m_registry->clear(activePlayback());
}

void ScenePagePlayback::disposeViewport()
{
    m_viewport->dispose();
}

void ScenePagePlayback::close()
{
    if (m_strip)
        m_strip->setPlayer(nullptr);
    m_controls.reset();
    if (m_area)
        m_area->dispose();
    m_area.reset();
    m_clamped.reset();
    m_retired.clear();
    if (m_player) {
        // Audio goes back on for whoever uses the player next; then both native players stop.
        m_tasks.start(m_player->setAudioEnabled(true));
        m_player->dispose();
    }
}

void ScenePagePlayback::ensureClampedFor(const ContainerScene *scene)
{
    const auto id = scene ? std::optional<std::string>(scene->id) : std::nullopt;
    if (m_controls && id == m_clampedSceneId)
        return;
    m_clampedSceneId = id;
    retireControls();
    if (m_player && scene && std::isfinite(scene->durationSeconds) && scene->durationSeconds > 0) {
        const auto window = sceneClipWindow(*scene);
        m_clamped = std::make_unique<ClampedZavroVideoPlayerController>(
            PlayerSceneClamp{window.start, window.length}, *m_player);
    }
    rebuildControls();
}

void ScenePagePlayback::retireControls()
{
    if (!m_controls && !m_clamped)
        return;
    // The views still hold the old controls until they see the change; both go on the next turn
    // of the loop, the controls before the clamped player they follow.
    RetiredControls retired;
    retired.clamped = std::move(m_clamped);
    retired.controls = std::move(m_controls);
    m_retired.push_back(std::move(retired));
    QTimer::singleShot(0, this, [this] { m_retired.clear(); });
}

void ScenePagePlayback::rebuildControls()
{
    if (!m_player)
        return;
    ZavroVideoPlayerController &driven =
        m_clamped ? static_cast<ZavroVideoPlayerController &>(*m_clamped) : *m_player;
    m_controls = std::make_unique<ZavroVideoPlayerControlModel>(driven, PlayerClock::system());
    if (m_strip)
        m_strip->setPlayer(&driven);
    // The session player counts the time from the period it falls in; the plain surface (no
    // session page) keeps the plain position.
    auto periodTime = [this](milliseconds position,
                             std::optional<system_clock::time_point> startTime) {
        const auto *bloc = m_sessionPage;
        const SessionPageState none = SessionPageInitial{};
        return QString::fromStdString(
            seekBarTimeMarkup(seekBarTimeInfo(position, startTime, bloc ? bloc->state() : none)));
    };
    m_controls->setTimeInfoBuilders(periodTime, periodTime);
    if (m_seekBarOverlays) {
        m_controls->setOverlayItems(m_seekBarOverlays->items());
        m_controls->setDownloadedRanges(m_seekBarOverlays->ranges());
    }
}

} // namespace zavro

#include "moc_scene_page_playback.cpp"

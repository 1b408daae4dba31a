#pragma once

#include "app/shared/presentation/active_playback_registry.h"
#include "app/shared/settings/playback_architecture_selector.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class ClampedZavroVideoPlayerController;
class ImportedSessionEventStrip;
class MediaServerPlaybackGateway;
class ScenePlayerArea;
class SessionPageBloc;
class SessionSeekBarOverlays;
class TaskSet;
class VideoSizeBridge;
class ViewController;
class WorkspacePageBuilder;
class ZavroVideoPlayerControlModel;
class ZavroVideoPlayerControllerImpl;
struct ContainerScene;
struct SceneContainerReady;

/// The picture of a workspace page. It chooses the playback architecture once, owns the player
/// (none without a player library) and its pan/zoom viewport for the page's life, and registers
/// them as the pair the external display follows. Without a session page the plain surface plays
/// the selected scene; the controls drive the selected scene's clamped player when the container
/// has several videos and the whole player otherwise. Controls that a new scene replaces stay
/// until the next turn of the loop, for the views that still hold them. The seek bar counts the
/// time from the period of the session page it is given and shows the session's marks once asked
/// for them. The close steps run once each, in the page's order. Main thread only.
class ScenePagePlayback : public QObject
{
    Q_OBJECT
public:
    /// `strip` (may be null, outlives this) follows the player the controls drive; `changed`
    /// hears when the plain surface's preparation fails or recovers.
    ScenePagePlayback(const WorkspacePageBuilder &builder, ImportedSessionEventStrip *strip,
                      TaskSet &tasks, std::function<void()> changed, QObject *parent = nullptr);
    ~ScenePagePlayback() override;

    PlaybackArchitectureDecision architecture() const { return m_architecture; }
    ZavroVideoPlayerControllerImpl *player() const { return m_player.get(); }
    ViewController *viewport() const { return m_viewport.get(); }
    ActivePlayback activePlayback() const;
    ZavroVideoPlayerControlModel *controls() const { return m_controls.get(); }
    ClampedZavroVideoPlayerController *clamped() const { return m_clamped.get(); }
    bool audioEnabled() const { return m_audioEnabled; }

    /// The session page whose periods the seek bar's time counts from; none: the plain position.
    void setSessionPage(const SessionPageBloc *page) { m_sessionPage = page; }
    /// The ready state's picture: the plain surface shows its selected scene unless
    /// `sessionPlayer`, where the session page moves the player between the session's videos.
    void show(const SceneContainerReady &ready, bool sessionPlayer);
    /// Turns the player's sound on or off; the same answer again changes nothing.
    void setAudioEnabled(bool enabled);
    /// The session's marks on the seek bar, made on first use and handed to the controls.
    SessionSeekBarOverlays &seekBarOverlays();
    /// The marks stop following the session page that is going.
    void unbindSeekBarOverlays();
    /// New period starts move the seek bar's period time while the position stands still.
    void refreshTimeInfo();
    void pause();
    /// Whether the plain surface offers a replay of the selected scene.
    bool canReplay() const;
    void replay();
    /// Whether the plain surface could not set the selected scene up for playback.
    bool preparationFailed() const;

    /// The first close step: the picture no longer follows the video's size, and the mirror
    /// lets go of this page while it still follows it.
    void releaseMirror();
    void disposeViewport();
    /// The last close step: the controls and the plain surface go, the player's sound goes back
    /// on for whoever uses it next, and the player stops.
    void close();

private:
    void ensureClampedFor(const ContainerScene *scene);
    void rebuildControls();
    void retireControls();

    /// The plain surface's media services, for the surface made with the first ready state.
    const WorkspacePageBuilder &m_builder;
    TaskSet &m_tasks;
    ImportedSessionEventStrip *m_strip = nullptr;
    std::function<void()> m_changed;
    MediaServerPlaybackGateway *m_gateway = nullptr;
    PlaybackArchitectureDecision m_architecture;
    std::unique_ptr<ZavroVideoPlayerControllerImpl> m_player;
    std::unique_ptr<ViewController> m_viewport;
    std::shared_ptr<ActivePlaybackRegistry> m_registry;
    std::unique_ptr<ScenePlayerArea> m_area;
    std::unique_ptr<VideoSizeBridge> m_videoSize;
    const SessionPageBloc *m_sessionPage = nullptr;
    /// Declared before the controls, which listen to it.
    std::unique_ptr<SessionSeekBarOverlays> m_seekBarOverlays;
    std::optional<std::string> m_clampedSceneId;
    std::unique_ptr<ClampedZavroVideoPlayerController> m_clamped;
    std::unique_ptr<ZavroVideoPlayerControlModel> m_controls;
    /// Controls a new scene replaced, kept until the views have let go of them.
    struct RetiredControls
    {
        std::unique_ptr<ClampedZavroVideoPlayerController> clamped;
        std::unique_ptr<ZavroVideoPlayerControlModel> controls;
    };
    std::vector<RetiredControls> m_retired;
    bool m_audioEnabled = true;
};

} // namespace zavro

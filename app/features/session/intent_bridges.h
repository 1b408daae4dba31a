#pragma once

#include "app/features/session/session_page_state.h"
#include "app/features/session/session_player_commands.h"

#include "playback/recording_chains.h"
#include "video_player/models/video_info.h"

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/stream/stream.h"

#include <QMetaObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AppNoticeCenter;
class MediaServerPlaybackGateway;
class SessionPageBloc;
class SideBarMenuController;
class ZavroVideoPlayerController;
class ZavroViewPortController;
struct VideoTrack;

// The bridges carry what the session page writes into its state to the objects that act on it:
// the player, the registry playback driver, the viewport, the side menus and the notice centre.
// Each compares one field of the previous state with the new one and acts once on a change, so
// the session page holds no view object and the views hold no session page. The scene container
// page creates them around its ready view, outermost first: playback intents, live source,
// viewport, menu, archive notice, video size. Main thread.

/// Whether a bridge applies what its session page holds when the bridge is built. The page's own
/// bridges apply it: their session page may have published its first commands before them, when
/// its watches answered at once from what another page of the session already holds. A bridge
/// built later over a target that has had those commands starts with the next change.
enum class BridgeStart {
    FromNextChange,
    ApplyCurrent,
};

/// The registry playback path's driver as the intent bridge steers it: it owns the opening,
/// seeking and continuation of the selected video once the bridge handed it a command.
class PlaybackIntentDriver
{
public:
    virtual ~PlaybackIntentDriver() = default;
    virtual void reportFailure(const Failure &failure) = 0;
    virtual QCoro::Task<> showLiveEdge() = 0;
    virtual QCoro::Task<> updateTrack(VideoTrack track) = 0;
    virtual QCoro::Task<> load(bool autoplay, VideoInfo video,
                               std::optional<std::chrono::microseconds> seekDuration,
                               bool seekToEnd) = 0;
    virtual QCoro::Task<> seekForReview(std::chrono::microseconds target) = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    /// Starts the disposal and returns; the bridge does not wait for it.
    virtual void dispose() = 0;
};

/// What the driver calls back into the session page.
struct PlaybackIntentDriverHooks
{
    /// What follows a track when it ends.
    std::function<ChainContinuation(const std::string &trackId)> continuationResolver;
    /// The gap being bridged now, or none.
    std::function<void(std::optional<ChainContinuation>)> onGapChanged;
    /// (ended track, next track, play): the next track is ready to open.
    std::function<void(const std::string &, const std::string &, bool)> onContinuationReady;
};

using PlaybackIntentDriverFactory = std::function<std::shared_ptr<PlaybackIntentDriver>(
    ZavroVideoPlayerController &, MediaServerPlaybackGateway &, PlaybackIntentDriverHooks)>;

/// Applies each new `lastIntent` to the player: directly on the legacy path, through the driver
/// when the page plays through the registry (its architecture says so and it has a gateway).
class PlaybackIntentBridge
{
public:
    static constexpr auto seekToEndWait = std::chrono::seconds{5};
    static constexpr auto seekToEndMargin = std::chrono::milliseconds{500};
    static constexpr auto seekSettleWait = std::chrono::seconds{10};

    /// `timers` bound the waits (Qt timers when empty); `drivers` makes the registry driver.
    PlaybackIntentBridge(SessionPageBloc &bloc, SessionPlayerCommands *player,
                         PlaybackIntentDriverFactory drivers = {},
                         std::shared_ptr<TimerSource> timers = {},
                         BridgeStart start = BridgeStart::FromNextChange);
    ~PlaybackIntentBridge();
    PlaybackIntentBridge(const PlaybackIntentBridge &) = delete;
    PlaybackIntentBridge &operator=(const PlaybackIntentBridge &) = delete;

    /// The page hands over another player: pending work of the old one is dropped, and a new
    /// driver is made for the new one when the registry path is in use.
    void setPlayer(SessionPlayerCommands *player);
    bool hasDriver() const;

    struct Shared;

private:
    void attachDriver();
    void onState(const SessionPageState &next);
    void apply(const SessionPlaybackIntent &intent);
    void dropDriver();

    QPointer<SessionPageBloc> m_bloc;
    PlaybackIntentDriverFactory m_drivers;
    std::shared_ptr<Shared> m_shared;
    std::optional<SessionPlaybackIntent> m_last;
    Subscription m_states;
    TaskSet m_tasks;
};

/// Tells the player whether the selected live video still has a reachable source: once at the
/// start when it has none, then at each change.
class LiveSourceAvailabilityBridge
{
public:
    LiveSourceAvailabilityBridge(SessionPageBloc &bloc, SessionPlayerCommands *player);
    void setPlayer(SessionPlayerCommands *player);

private:
    void tellCurrent();

    QPointer<SessionPageBloc> m_bloc;
    SessionPlayerCommands *m_player = nullptr;
    bool m_last = false;
    Subscription m_states;
};

/// Applies each new `viewportIntent` to the pan/zoom viewport: the content, then the mode.
class ViewportIntentBridge
{
public:
    ViewportIntentBridge(SessionPageBloc &bloc, ZavroViewPortController &view,
                         BridgeStart start = BridgeStart::FromNextChange);

private:
    void onIntent(const std::optional<ViewportApply> &intent);

    ZavroViewPortController &m_view;
    std::optional<ViewportApply> m_last;
    Subscription m_states;
};

/// Opens the side menu the page asks for, and ends the editing of an event once the user hides
/// the side bar or picks another menu.
class MenuStateBridge
{
public:
    static constexpr auto editingMenu = "event_editing";

    MenuStateBridge(SessionPageBloc &bloc, SideBarMenuController *menu,
                    BridgeStart start = BridgeStart::FromNextChange);
    ~MenuStateBridge();
    MenuStateBridge(const MenuStateBridge &) = delete;
    MenuStateBridge &operator=(const MenuStateBridge &) = delete;
    void setMenu(SideBarMenuController *menu);

private:
    void onMenuChanged();

    QPointer<SessionPageBloc> m_bloc;
    QPointer<SideBarMenuController> m_menu;
    std::optional<std::string> m_last;
    QMetaObject::Connection m_connection;
    Subscription m_states;
};

/// Shows the archive-updating notice while the page has one, replacing it in place for another
/// video, and takes it away when the page drops it or goes.
class ArchiveUpdatingNoticeBridge
{
public:
    static constexpr auto noticeId = "scene-playback-archive-updating";

    /// `centre` is looked up when a notice is first shown; `message` is its text in the user's
    /// language.
    ArchiveUpdatingNoticeBridge(SessionPageBloc &bloc,
                                std::function<std::shared_ptr<AppNoticeCenter>()> centre,
                                std::function<std::string()> message,
                                BridgeStart start = BridgeStart::FromNextChange);
    ~ArchiveUpdatingNoticeBridge();
    ArchiveUpdatingNoticeBridge(const ArchiveUpdatingNoticeBridge &) = delete;
    ArchiveUpdatingNoticeBridge &operator=(const ArchiveUpdatingNoticeBridge &) = delete;

private:
    void onNotice(const std::optional<ArchiveUpdatingNotice> &notice);

    std::function<std::shared_ptr<AppNoticeCenter>()> m_lookup;
    std::function<std::string()> m_message;
    std::shared_ptr<AppNoticeCenter> m_centre;
    std::optional<ArchiveUpdatingNotice> m_last;
    Subscription m_states;
};

/// Hands the picture size of the player's video to the viewport when it changes; also built for
/// containers without a session page. Without a scaling the viewport keeps its scale (a session
/// page scales through its viewport intents); with one, every new size is scaled by it, and so
/// is the size already handed on when the scaling is set.
class VideoSizeBridge
{
public:
    VideoSizeBridge(ZavroVideoPlayerController &player, ZavroViewPortController &view);

    void setScaling(std::optional<ContentScaling> scaling);

private:
    void apply();

    ZavroViewPortController &m_view;
    VideoSize m_last;
    std::optional<ContentScaling> m_scaling;
    Subscription m_values;
};

} // namespace zavro

#pragma once

#include "core/state/bloc.h"
#include "video_player/async/player_clock.h"
#include "video_player/controls/scrub_controller.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace zavro {

class ZavroVideoPlayerController;

/// What a player's overlay controls, seek bar and scrub bar show.
struct PlayerControlsState
{
    /// A source is loaded; while false the overlay shows nothing.
    bool isActive = false;
    bool controlsVisible = true;
    /// The user drags the seek bar.
    bool isSeeking = false;
    bool isScrubbing = false;
    /// The seek bar stays while the controls are hidden.
    bool seekbarPinned = true;
    /// The seek position's time shows all the time, not only while seeking or scrubbing.
    bool alwaysShowSeekInfo = false;
    bool showPaintingControl = false;
    bool showBookmarks = true;
    /// The overlay offers its double-tap seek regions only then.
    bool isSeekable = true;
    bool isLive = false;
    /// The last playing flag the auto-fade was given.
    bool isPlaying = false;

    bool operator==(const PlayerControlsState &) const = default;
    std::string toString() const;
};

struct PlayerControlsVisibilityToggled
{
    /// Absent: the opposite of now.
    std::optional<bool> visible;
};
struct PlayerControlsTimingRefreshed
{
};
struct PlayerControlsSeekingStarted
{
};
struct PlayerControlsSeekingStopped
{
};
struct PlayerControlsScrubbingStarted
{
};
struct PlayerControlsScrubbingUpdated
{
    double speed = 0;
};
struct PlayerControlsScrubbingStopped
{
};
struct PlayerControlsSeekbarPinToggled
{
};
struct PlayerControlsSeekTimeInfoVisibilityChanged
{
    bool alwaysShow = false;
};
struct PlayerControlsPaintingControlVisibilityToggled
{
    bool visible = true;
};
struct PlayerControlsAutoFadeToggled
{
    bool enabled = false;
};
struct PlayerControlsBookmarksToggled
{
};
struct PlayerControlsPlayerStateChanged
{
};
struct PlayerControlsPlayPauseToggled
{
};

using PlayerControlsEvent = std::variant<
    PlayerControlsVisibilityToggled, PlayerControlsTimingRefreshed, PlayerControlsSeekingStarted,
    PlayerControlsSeekingStopped, PlayerControlsScrubbingStarted, PlayerControlsScrubbingUpdated,
    PlayerControlsScrubbingStopped, PlayerControlsSeekbarPinToggled,
    PlayerControlsSeekTimeInfoVisibilityChanged, PlayerControlsPaintingControlVisibilityToggled,
    PlayerControlsAutoFadeToggled, PlayerControlsBookmarksToggled, PlayerControlsPlayerStateChanged,
    PlayerControlsPlayPauseToggled>;

/// The state behind one player's overlay controls: hides them 2 s after the last refresh while
/// the video plays (never while it is paused), mirrors the player's loaded, seekable and live
/// flags, and drives variable-speed scrubbing. One per overlay, which closes it when it goes; the
/// controller (plain or clamped) is the overlay's. Main thread.
class PlayerControlsBloc : public Bloc<PlayerControlsEvent, PlayerControlsState>
{
    Q_OBJECT
public:
    static constexpr auto fadeDelay = std::chrono::seconds{2};

    PlayerControlsBloc(ZavroVideoPlayerController &controller, PlayerClock clock,
                       QObject *parent = nullptr);
    ~PlayerControlsBloc() override;

    /// Restarts the fade countdown while auto-fade is on, else holds it.
    void refresh();
    void close() override;

private:
    void onVisibilityToggled(PlayerControlsVisibilityToggled event);
    void onTimingRefreshed(PlayerControlsTimingRefreshed event);
    void onSeekingStarted(PlayerControlsSeekingStarted event);
    void onSeekingStopped(PlayerControlsSeekingStopped event);
    QCoro::Task<> onScrubbingStarted(PlayerControlsScrubbingStarted event);
    QCoro::Task<> onScrubbingUpdated(PlayerControlsScrubbingUpdated event);
    QCoro::Task<> onScrubbingStopped(PlayerControlsScrubbingStopped event);
    void onSeekbarPinToggled(PlayerControlsSeekbarPinToggled event);
    void onSeekTimeInfoVisibilityChanged(PlayerControlsSeekTimeInfoVisibilityChanged event);
    void onPaintingControlVisibilityToggled(PlayerControlsPaintingControlVisibilityToggled event);
    void onAutoFadeToggled(PlayerControlsAutoFadeToggled event);
    void onBookmarksToggled(PlayerControlsBookmarksToggled event);
    void onPlayerStateChanged(PlayerControlsPlayerStateChanged event);
    QCoro::Task<> onPlayPauseToggled(PlayerControlsPlayPauseToggled event);
    template <typename Change> void change(Change apply)
    {
        auto next = state();
        apply(next);
        setState(next);
    }

    ZavroVideoPlayerController &m_controller;
    bool m_autoFade = true;
    std::unique_ptr<ScrubController> m_scrub;
    std::unique_ptr<OneShotTimer> m_visibilityTimer;
};

} // namespace zavro

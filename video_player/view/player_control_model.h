#pragma once

#include "core/async/task_set.h"
#include "core/stream/subscription_bag.h"
#include "video_player/async/player_clock.h"
#include "video_player/controls/player_controls_bloc.h"
#include "video_player/controls/seek_bar_geometry.h"
#include "video_player/controls/seek_bar_overlay.h"
#include "video_player/view/seek_bar_ranges.h"
#include "video_player/view/speed_menu_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zavro {

class FastRewindGesture;
class SeekBarOverlayModel;
class ZavroVideoPlayerController;

/// What the control overlay over one player shows and does: it owns the overlay's
/// `PlayerControlsBloc`, follows the controller's streams, and turns the views' gestures into
/// controller calls and controls events (seeking with the track, scrubbing, the speed menu, the
/// double-tap seek regions). The views only render it and forward input. The session player
/// creates one per controller and hands it to `ZavroVideoPlayerControl`; the controller must
/// outlive it. Main thread.
class ZavroVideoPlayerControlModel : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PlayerControlModel)
    QML_UNCREATABLE("made in C++ over a player controller")
    // The controls state.
    Q_PROPERTY(bool active READ active NOTIFY controlsStateChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsStateChanged)
    Q_PROPERTY(bool seekbarPinned READ seekbarPinned NOTIFY controlsStateChanged)
    Q_PROPERTY(bool seeking READ seeking NOTIFY controlsStateChanged)
    Q_PROPERTY(bool scrubbing READ scrubbing NOTIFY controlsStateChanged)
    Q_PROPERTY(bool showBookmarks READ showBookmarks NOTIFY controlsStateChanged)
    Q_PROPERTY(bool seekable READ seekable NOTIFY controlsStateChanged)
    Q_PROPERTY(bool live READ live NOTIFY controlsStateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY controlsStateChanged)
    Q_PROPERTY(bool seekBarShown READ seekBarShown NOTIFY controlsStateChanged)
    Q_PROPERTY(bool alwaysShowSeekInfo READ alwaysShowSeekInfo WRITE setAlwaysShowSeekInfo NOTIFY
                   controlsStateChanged)
    // The parts of the seek bar shown for the state and the bar's width.
    Q_PROPERTY(double barWidth READ barWidth WRITE setBarWidth NOTIFY controlsStateChanged)
    Q_PROPERTY(bool timeInfoShown READ timeInfoShown NOTIFY controlsStateChanged)
    Q_PROPERTY(bool scrubBarShown READ scrubBarShown NOTIFY controlsStateChanged)
    Q_PROPERTY(bool iconSectionShown READ iconSectionShown NOTIFY controlsStateChanged)
    Q_PROPERTY(bool nativeControlsShown READ nativeControlsShown NOTIFY controlsStateChanged)
    Q_PROPERTY(bool seekInfoShown READ seekInfoShown NOTIFY controlsStateChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY controlsStateChanged)
    Q_PROPERTY(bool veryNarrow READ veryNarrow NOTIFY controlsStateChanged)
    // The player.
    Q_PROPERTY(bool loading READ loading NOTIFY playerChanged)
    Q_PROPERTY(bool hasBookmarks READ hasBookmarks NOTIFY playerChanged)
    Q_PROPERTY(bool bookmarksEnabled READ bookmarksEnabled NOTIFY playerChanged)
    Q_PROPERTY(bool audioEnabled READ audioEnabled NOTIFY playerChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY playerChanged)
    Q_PROPERTY(bool muteEnabled READ muteEnabled NOTIFY playerChanged)
    Q_PROPERTY(double playbackSpeed READ playbackSpeed NOTIFY playerChanged)
    Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY playerChanged)
    Q_PROPERTY(zavro::SpeedMenuModel *speedMenu READ speedMenu CONSTANT)
    Q_PROPERTY(bool speedMenuOpen READ speedMenuOpen NOTIFY playerChanged)
    Q_PROPERTY(bool streamPlaying READ streamPlaying NOTIFY playerChanged)
    // Playback position, at frame rate; times in milliseconds.
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY positionChanged)
    Q_PROPERTY(double recordingDuration READ recordingDuration NOTIFY positionChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY positionChanged)
    Q_PROPERTY(QString seekInfoText READ seekInfoText NOTIFY positionChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY positionChanged)
    Q_PROPERTY(zavro::SeekBarRanges downloadedRanges READ downloadedRanges NOTIFY playerChanged)
    /// The host's markers and icons; null when it gives none.
    Q_PROPERTY(zavro::SeekBarOverlayModel *overlay READ overlay NOTIFY playerChanged)
    Q_PROPERTY(double scrubOffset READ scrubOffset NOTIFY positionChanged)
    // The double-tap seek regions: steps of the running sequence, 0 while idle.
    Q_PROPERTY(int forwardSteps READ forwardSteps NOTIFY fastRewindChanged)
    Q_PROPERTY(int backwardSteps READ backwardSteps NOTIFY fastRewindChanged)

public:
    static constexpr auto fastRewindStep = std::chrono::seconds{5};

    /// A host's text for a position of the video, given the video's wall-clock start when it is
    /// known; it may be rich text.
    using TimeInfoBuilder =
        std::function<QString(std::chrono::milliseconds position,
                              std::optional<std::chrono::system_clock::time_point> startTime)>;

    ZavroVideoPlayerControlModel(ZavroVideoPlayerController &controller, PlayerClock clock,
                                 QObject *parent = nullptr);
    ~ZavroVideoPlayerControlModel() override;

    PlayerControlsBloc &bloc() { return *m_bloc; }
    const PlayerControlsState &state() const;
    /// The host's markers and icons, a stream that has a current value; the bar then offers the
    /// bookmarks toggle, enabled while the latest list has any.
    void setOverlayItems(Stream<std::vector<SeekBarOverlayItem>> items);
    /// The parts of the video held locally, marked on the track.
    void setDownloadedRanges(Stream<std::vector<DownloadedRange>> ranges);
    /// The play time's and the seek bubble's texts; without a builder both are plain minutes
    /// and seconds of the position.
    void setTimeInfoBuilders(TimeInfoBuilder playtime, TimeInfoBuilder seekPosition);
    /// The host's texts changed for the same position (the builders read more than it).
    void refreshTimeInfo();
    /// Stops following the controller and closes the controls' container.
    void close();

    bool active() const { return state().isActive; }
    bool controlsVisible() const { return state().controlsVisible; }
    bool seekbarPinned() const { return state().seekbarPinned; }
    bool seeking() const { return state().isSeeking; }
    bool scrubbing() const { return state().isScrubbing; }
    bool showBookmarks() const { return state().showBookmarks; }
    bool seekable() const { return state().isSeekable; }
    bool live() const { return state().isLive; }
    bool playing() const { return state().isPlaying; }
    bool seekBarShown() const;
    bool alwaysShowSeekInfo() const { return state().alwaysShowSeekInfo; }
    void setAlwaysShowSeekInfo(bool always);
    double barWidth() const { return m_barWidth; }
    void setBarWidth(double width);
    bool timeInfoShown() const;
    bool scrubBarShown() const;
    bool iconSectionShown() const;
    bool nativeControlsShown() const;
    bool seekInfoShown() const;
    bool compact() const;
    bool veryNarrow() const;

    bool loading() const;
    bool hasBookmarks() const { return m_overlay != nullptr; }
    bool bookmarksEnabled() const;
    SeekBarOverlayModel *overlay() const { return m_overlay; }
    SeekBarRanges downloadedRanges() const { return {m_ranges}; }
    bool audioEnabled() const { return m_audioEnabled; }
    bool muted() const { return m_muted; }
    /// Sound follows the speed: the player is silent at any speed but 1.0.
    bool muteEnabled() const { return m_speed == 1.0; }
    double playbackSpeed() const { return m_speed; }
    QString speedLabel() const;
    /// The speeds offered, fastest first.
    SpeedMenuModel *speedMenu() const { return m_speedMenu.get(); }
    bool speedMenuOpen() const { return m_speedMenuOpen; }
    bool streamPlaying() const { return m_streamPlaying; }

    double position() const;
    double duration() const;
    double recordingDuration() const;
    QString positionText() const;
    QString durationText() const;
    QString seekInfoText() const;
    bool dragging() const { return m_dragging; }
    double scrubOffset() const { return m_scrubOffset; }
    int forwardSteps() const;
    int backwardSteps() const;

    /// A tap no control took: shows or hides the controls.
    Q_INVOKABLE void toggleControls();
    Q_INVOKABLE void togglePin();
    Q_INVOKABLE void toggleBookmarks();
    Q_INVOKABLE void toggleMute();

    /// The track: a pointer went down (before it is known to be a drag or a tap).
    Q_INVOKABLE void seekPress();
    /// A horizontal drag moved `dx` on a track `trackWidth` wide: relative to where playback
    /// stood, limited to the video.
    Q_INVOKABLE void seekDrag(double dx, double trackWidth);
    Q_INVOKABLE void seekRelease();
    Q_INVOKABLE void seekCancel();
    /// A tap at `x`: a seek to that share of the track, or to the live edge near a live track's
    /// right end.
    Q_INVOKABLE void seekTap(double x, double trackWidth);

    /// The scrub handle: held (a long press) starts a scrub, moves set its speed from the
    /// pointer's x in the scrub area, release ends it; a plain tap plays or pauses.
    Q_INVOKABLE void scrubStart();
    Q_INVOKABLE void scrubMove(double x, double areaWidth);
    Q_INVOKABLE void scrubEnd();
    Q_INVOKABLE void scrubHandleTapped();

    Q_INVOKABLE void openSpeedMenu();
    /// A tap outside the menu's items.
    Q_INVOKABLE void dismissSpeedMenu();
    Q_INVOKABLE void chooseSpeed(double speed);

    /// A tap on a double-tap seek region.
    Q_INVOKABLE void fastRewindTap(bool forward);

    /// The desktop's keys for the same actions: Space plays or pauses as the scrub handle's tap
    /// does, an arrow key skips one step of the double-tap seek from where playback stands.
    Q_INVOKABLE void togglePlaying();
    Q_INVOKABLE void skip(bool forward);

Q_SIGNALS:
    void controlsStateChanged();
    void playerChanged();
    void positionChanged();
    void fastRewindChanged();

private:
    void onSeekStart(std::chrono::microseconds position);
    void onSeekUpdate(std::chrono::microseconds position);
    void onSeekEnd(std::chrono::microseconds position);
    void restoreEnv();
    void startSequence(bool forward);
    void stepSequence(bool forward, int count);
    std::chrono::microseconds durationUs() const;
    QString timeInfo(const TimeInfoBuilder &builder, std::chrono::milliseconds position) const;

    ZavroVideoPlayerController &m_controller;
    PlayerClock m_clock;
    std::unique_ptr<PlayerControlsBloc> m_bloc;
    SubscriptionBag m_subscriptions;
    TaskSet m_tasks;
    double m_barWidth = 0;
    SeekBarOverlayModel *m_overlay = nullptr;
    std::vector<DownloadedRange> m_ranges;
    TimeInfoBuilder m_playtimeInfo;
    TimeInfoBuilder m_seekInfo;
    bool m_audioEnabled = true;
    bool m_muted = false;
    double m_speed = 1.0;
    bool m_speedMenuOpen = false;
    bool m_streamPlaying = true;
    std::optional<std::chrono::milliseconds> m_position;
    std::chrono::milliseconds m_duration{0};
    std::chrono::milliseconds m_recordingDuration{0};
    std::unique_ptr<SpeedMenuModel> m_speedMenu;
    // Whether the video played when the seek in progress began.
    std::optional<bool> m_wasPlaying;
    std::chrono::microseconds m_dragPosition{0};
    bool m_dragging = false;
    double m_scrubOffset = 0;
    std::unique_ptr<FastRewindGesture> m_forward;
    std::unique_ptr<FastRewindGesture> m_backward;
    std::optional<std::chrono::milliseconds> m_forwardStart;
    std::optional<std::chrono::milliseconds> m_backwardStart;
    bool m_closed = false;
};

} // namespace zavro

/*
 * Sits between one player controller and the views of its control overlay. Values from the
 * controller's streams are kept in members and announced through the change signals, while input
 * from the views becomes events for the bloc or calls on the controller. A track gesture runs from
 * a press through drags to a release, cancel or tap, sharing m_dragPosition, m_dragging and
 * m_wasPlaying. Calls started in m_tasks are not awaited, so the order in which they are started
 * matters.
 */
#include "video_player/view/player_control_model.h"

#include "core/format/time_text.h"
#include "video_player/controls/fast_rewind_gesture.h"
#include "video_player/controls/seek_bar_geometry.h"
#include "video_player/controls/speed_and_colour_band.h"
#include "video_player/view/player_view_keys.h"
#include "video_player/view/seek_bar_overlay_model.h"
#include "video_player/zavro_video_player_controller.h"

#include <QCoreApplication>

#include <algorithm>

namespace zavro {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

QString timeText(milliseconds time)
{
    return QString::fromStdString(toMMSS(time));
}

// mid(2) drops the first two characters of the formatted speed, since the translated pattern
// brings its own x and thin space; a change to that formatter's prefix has to be matched here.
QString speedText(double speed)
{
    // The number keeps its point in both languages, as players write their speeds.
    const auto number = QString::fromStdString(formatPlaybackSpeed(speed)).mid(2);
    return QCoreApplication::translate("zavro::ZavroVideoPlayerControlModel", "x\u2009%1")
        .arg(number);
}

} // namespace

// m_speed is declared before m_speedMenu, so it is set before the menu reads it. Mute, audio and
// recording duration keep their defaults until their streams report.
ZavroVideoPlayerControlModel::ZavroVideoPlayerControlModel(ZavroVideoPlayerController &controller,
                                                           PlayerClock clock, QObject *parent)
    : QObject(parent), m_controller(controller), m_clock(clock),
      m_bloc(std::make_unique<PlayerControlsBloc>(controller, clock)),
      m_speed(controller.playbackSpeed()), m_position(controller.position()),
      m_duration(controller.duration()),
      m_speedMenu(std::make_unique<SpeedMenuModel>(
          std::vector<double>(playbackSpeeds.rbegin(), playbackSpeeds.rend()), speedText, m_speed))
{
    connect(m_bloc.get(), &PlayerControlsBloc::stateChanged, this, [this] {
        // Other views of the page (the parallel-video switcher) follow the overlay's controls.
        auto &visible = m_controller.controlsVisible();
        // The stream may hold nothing yet, so hasValue() has to come first; a value that already
        // matches is not added again.
        if (!visible.hasValue() || visible.value() != state().controlsVisible)
            visible.add(state().controlsVisible);
        Q_EMIT controlsStateChanged();
    });
    m_bloc->add(PlayerControlsPaintingControlVisibilityToggled{true});

    m_subscriptions.bag(controller.valueStream().listen(
        [this](const ZavroVideoPlayerValue &) { Q_EMIT playerChanged(); }));
    m_subscriptions.bag(controller.positionStream().listen([this](const milliseconds &position) {
        m_position = position;
        Q_EMIT positionChanged();
    }));
    m_subscriptions.bag(controller.durationStream().listen([this](const milliseconds &duration) {
        m_duration = duration;
        Q_EMIT positionChanged();
    }));
    m_subscriptions.bag(
        controller.recordingDurationStream().listen([this](const milliseconds &duration) {
            m_recordingDuration = duration;
            Q_EMIT positionChanged();
        }));
    m_subscriptions.bag(controller.playbackSpeedStream().listen([this](const double &speed) {
        m_speed = speed;
        m_speedMenu->setCurrent(speed);
        Q_EMIT playerChanged();
    }));
    m_subscriptions.bag(controller.mutedStream().listen([this](const bool &muted) {
        m_muted = muted;
        Q_EMIT playerChanged();
    }));
    m_subscriptions.bag(controller.audioEnabledStream().listen([this](const bool &enabled) {
        m_audioEnabled = enabled;
        Q_EMIT playerChanged();
    }));
    m_streamPlaying = controller.isVisiblePlayerPlaying();
    m_subscriptions.bag(controller.playingStream().listen([this](const bool &playing) {
        m_streamPlaying = playing;
        Q_EMIT playerChanged();
    }));

    // Builds the recogniser of one side. Its callbacks, in order, toggle the controls, note where
    // playback stands, seek by the running count, and forget that start again.
    const auto gesture = [this](bool forward) {
        return std::make_unique<FastRewindGesture>(
            m_clock, FastRewindGesture::Callbacks{
                         [this] { toggleControls(); },
                         [this, forward] { startSequence(forward); },
                         [this, forward](int count) { stepSequence(forward, count); },
                         [this, forward] {
                             (forward ? m_forwardStart : m_backwardStart).reset();
                             Q_EMIT fastRewindChanged();
                         },
                     });
    };
    m_forward = gesture(true);
    m_backward = gesture(false);
}

ZavroVideoPlayerControlModel::~ZavroVideoPlayerControlModel()
{
    close();
}

// The body runs once, so the destructor may follow an explicit close. The bloc closes last, since
// the gestures' tap callback adds events to it.
void ZavroVideoPlayerControlModel::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_forward->reset();
    m_backward->reset();
    m_subscriptions.close();
    m_tasks.close();
    m_bloc->close();
}

const PlayerControlsState &ZavroVideoPlayerControlModel::state() const
{
    return m_bloc->state();
}

// A second call replaces the model: deleting the old one also removes it from this object's
// children and drops its signal connections. The new one is a child, so it is deleted with this
// object.
void ZavroVideoPlayerControlModel::setOverlayItems(Stream<std::vector<SeekBarOverlayItem>> items)
{
    delete m_overlay;
    m_overlay = new SeekBarOverlayModel(m_controller, std::move(items), this);
    connect(m_overlay, &SeekBarOverlayModel::itemsChanged, this,
            &ZavroVideoPlayerControlModel::playerChanged);
    Q_EMIT playerChanged();
}

void ZavroVideoPlayerControlModel::setDownloadedRanges(Stream<std::vector<DownloadedRange>> ranges)
{
    m_subscriptions.bag(ranges.listen([this](const std::vector<DownloadedRange> &next) {
        m_ranges = next;
        Q_EMIT playerChanged();
    }));
}

bool ZavroVideoPlayerControlModel::bookmarksEnabled() const
{
    return m_overlay && m_overlay->hasItems();
}

bool ZavroVideoPlayerControlModel::seekBarShown() const
{
    const auto &s = state();
    return s.controlsVisible || s.seekbarPinned || s.isSeeking || s.isScrubbing;
}

void ZavroVideoPlayerControlModel::setAlwaysShowSeekInfo(bool always)
{
    if (always != state().alwaysShowSeekInfo)
        m_bloc->add(PlayerControlsSeekTimeInfoVisibilityChanged{always});
}

// The parts shown are worked out from the state and this width at each read, so a new width has to
// raise the state's signal for the views to read them again.
void ZavroVideoPlayerControlModel::setBarWidth(double width)
{
    if (width == m_barWidth)
        return;
    m_barWidth = width;
    Q_EMIT controlsStateChanged();
}

bool ZavroVideoPlayerControlModel::timeInfoShown() const
{
    return seekBarVisibility(state(), m_barWidth).timeInfo;
}

bool ZavroVideoPlayerControlModel::scrubBarShown() const
{
    return seekBarVisibility(state(), m_barWidth).scrubBar;
}

bool ZavroVideoPlayerControlModel::iconSectionShown() const
{
    return seekBarVisibility(state(), m_barWidth).controls;
}

bool ZavroVideoPlayerControlModel::nativeControlsShown() const
{
    return seekBarVisibility(state(), m_barWidth).nativeControls;
}

bool ZavroVideoPlayerControlModel::seekInfoShown() const
{
    return seekBarVisibility(state(), m_barWidth).seekPositionInfo;
}

bool ZavroVideoPlayerControlModel::compact() const
{
    return m_barWidth < seekBarNarrowWidth;
}

bool ZavroVideoPlayerControlModel::veryNarrow() const
{
    return m_barWidth < seekBarVeryNarrowWidth;
}

bool ZavroVideoPlayerControlModel::loading() const
{
    return m_controller.value().status == ZavroVideoPlayerStatus::kLoading;
}

QString ZavroVideoPlayerControlModel::speedLabel() const
{
    return speedText(m_speed);
}

// During a drag this is the dragged position, cut to whole milliseconds (12,345,678 µs gives
// 12345), so the player's own reports do not pull the thumb away. Before a position is known it is
// 0.
double ZavroVideoPlayerControlModel::position() const
{
    if (m_dragging)
        return double(duration_cast<milliseconds>(m_dragPosition).count());
    return double(m_position.value_or(milliseconds{0}).count());
}

double ZavroVideoPlayerControlModel::duration() const
{
    return double(m_duration.count());
}

double ZavroVideoPlayerControlModel::recordingDuration() const
{
    return double(m_recordingDuration.count());
}

// The builder gets an empty start time when the controller has no video or the video carries none.
QString ZavroVideoPlayerControlModel::timeInfo(const TimeInfoBuilder &builder,
                                               milliseconds position) const
{
    if (!builder)
        return timeText(position);
    const auto &video = m_controller.value().video;
    return builder(position, video ? video->startTime : std::nullopt);
}

void ZavroVideoPlayerControlModel::setTimeInfoBuilders(TimeInfoBuilder playtime,
                                                       TimeInfoBuilder seekPosition)
{
    m_playtimeInfo = std::move(playtime);
    m_seekInfo = std::move(seekPosition);
    Q_EMIT positionChanged();
}

void ZavroVideoPlayerControlModel::refreshTimeInfo()
{
    if (!m_closed)
        Q_EMIT positionChanged();
}

QString ZavroVideoPlayerControlModel::positionText() const
{
    return timeInfo(m_playtimeInfo, m_position.value_or(milliseconds{0}));
}

QString ZavroVideoPlayerControlModel::durationText() const
{
    return timeText(m_duration);
}

QString ZavroVideoPlayerControlModel::seekInfoText() const
{
    // The bubble stays empty until the player has told a position.
    if (!m_position)
        return {};
    return timeInfo(m_seekInfo, *m_position);
}

int ZavroVideoPlayerControlModel::forwardSteps() const
{
    return m_forward->count();
}

int ZavroVideoPlayerControlModel::backwardSteps() const
{
    return m_backward->count();
}

void ZavroVideoPlayerControlModel::toggleControls()
{
    m_bloc->add(PlayerControlsVisibilityToggled{});
}

void ZavroVideoPlayerControlModel::togglePin()
{
    m_bloc->add(PlayerControlsSeekbarPinToggled{});
}

void ZavroVideoPlayerControlModel::toggleBookmarks()
{
    if (bookmarksEnabled())
        m_bloc->add(PlayerControlsBookmarksToggled{});
}

// Does nothing at a speed other than 1.0. m_muted is left alone here; it changes when the muted
// stream reports.
void ZavroVideoPlayerControlModel::toggleMute()
{
    if (!muteEnabled())
        return;
    m_bloc->add(PlayerControlsTimingRefreshed{});
    m_controller.toggleMuting(!m_muted);
}

microseconds ZavroVideoPlayerControlModel::durationUs() const
{
    return duration_cast<microseconds>(m_duration);
}

// The drag starts from the controller's current position, not from where the pointer touched the
// track. Playback is paused already here, so a release, cancel or tap has to follow to resume it.
void ZavroVideoPlayerControlModel::seekPress()
{
    m_dragPosition = duration_cast<microseconds>(m_controller.position());
    m_dragging = true;
    onSeekStart(m_dragPosition);
    Q_EMIT positionChanged();
}

// Each dx is applied to the result of the previous drag, so callers pass the movement since the
// last call, not since the press.
void ZavroVideoPlayerControlModel::seekDrag(double dx, double trackWidth)
{
    if (!m_dragging)
        return;
    m_dragPosition = seekBarDragPosition(m_dragPosition, durationUs(), dx, trackWidth, live());
    onSeekUpdate(m_dragPosition);
    Q_EMIT positionChanged();
}

// The guard makes a release after a cancel or a tap do nothing, so no second seek is sent.
void ZavroVideoPlayerControlModel::seekRelease()
{
    if (!m_dragging)
        return;
    onSeekEnd(m_dragPosition);
    m_dragging = false;
    Q_EMIT positionChanged();
}

// Resumes playback without a final seek; seeks already started by the drag are not taken back.
void ZavroVideoPlayerControlModel::seekCancel()
{
    if (!m_dragging)
        return;
    restoreEnv();
    m_dragging = false;
    Q_EMIT positionChanged();
}

// After a press, restoreEnv() runs twice: first here, resuming playback and clearing m_wasPlaying,
// then inside onSeekEnd(), where the cleared value prevents a second play() and just the stopped
// event is added again.
void ZavroVideoPlayerControlModel::seekTap(double x, double trackWidth)
{
    // The press paused; the touch turned out to be a tap: cancel the drag, then seek.
    if (m_dragging)
        restoreEnv();
    onSeekEnd(seekBarTapTarget(x, durationUs(), trackWidth, live()));
    m_dragging = false;
    Q_EMIT positionChanged();
}

void ZavroVideoPlayerControlModel::onSeekStart(microseconds)
{
    m_bloc->add(PlayerControlsSeekingStarted{});
    // Has to be read before pause() starts; afterwards the player could report that it is not
    // playing, and the end of the seek would not resume it.
    m_wasPlaying = m_controller.isVisiblePlayerPlaying();
    m_tasks.start(m_controller.pause());
}

void ZavroVideoPlayerControlModel::onSeekUpdate(microseconds position)
{
    // Not awaited: the controller coalesces the seeks of a drag.
    if (m_controller.value().isSeekable())
        m_tasks.start(m_controller.userSeekTo(duration_cast<milliseconds>(position)));
}

void ZavroVideoPlayerControlModel::onSeekEnd(microseconds position)
{
    // The seek starts before playback resumes, so the player resumes at the new point.
    if (m_controller.value().isSeekable())
        m_tasks.start(m_controller.userSeekTo(duration_cast<milliseconds>(position)));
    restoreEnv();
}

// Shared end of release, cancel and tap. Clearing m_wasPlaying keeps a repeated call from resuming
// twice, and a video that was paused at the press stays paused. The stopped event is added in
// either case.
void ZavroVideoPlayerControlModel::restoreEnv()
{
    const bool wasPlaying = m_wasPlaying.value_or(false);
    m_wasPlaying.reset();
    if (wasPlaying)
        m_tasks.start(m_controller.play());
    m_bloc->add(PlayerControlsSeekingStopped{});
}

void ZavroVideoPlayerControlModel::scrubStart()
{
    if (state().isScrubbing)
        return;
    m_bloc->add(PlayerControlsScrubbingStarted{});
}

// Offset and speed are tested for presence, not for value, so a 0 still counts; when either is
// missing, the last ones stay in force.
void ZavroVideoPlayerControlModel::scrubMove(double x, double areaWidth)
{
    const auto offset = scrubOffsetAt(x, areaWidth);
    const auto speed = scrubSpeedAt(x, areaWidth);
    if (!offset || !speed)
        return;
    m_scrubOffset = *offset;
    m_bloc->add(PlayerControlsScrubbingUpdated{*speed});
    Q_EMIT positionChanged();
}

void ZavroVideoPlayerControlModel::scrubEnd()
{
    m_scrubOffset = 0;
    m_bloc->add(PlayerControlsScrubbingStopped{});
    Q_EMIT positionChanged();
}

void ZavroVideoPlayerControlModel::scrubHandleTapped()
{
    if (!state().isScrubbing)
        m_bloc->add(PlayerControlsPlayPauseToggled{});
}

// Auto-fade is off while the menu is open. The guards here and in dismissSpeedMenu() keep the off
// and on events in pairs.
void ZavroVideoPlayerControlModel::openSpeedMenu()
{
    if (m_speedMenuOpen)
        return;
    m_bloc->add(PlayerControlsAutoFadeToggled{false});
    m_speedMenuOpen = true;
    Q_EMIT playerChanged();
}

void ZavroVideoPlayerControlModel::dismissSpeedMenu()
{
    if (!m_speedMenuOpen)
        return;
    m_bloc->add(PlayerControlsAutoFadeToggled{true});
    m_speedMenuOpen = false;
    Q_EMIT playerChanged();
}

// m_speed and the menu's current entry are left to the speed stream, so they change when the
// player reports the new speed.
void ZavroVideoPlayerControlModel::chooseSpeed(double speed)
{
    m_tasks.start(m_controller.setPlaybackSpeed(speed));
    // Sought again to where playback stands, so the new rate starts from there.
    m_tasks.start(m_controller.seekTo(m_controller.position()));
    // Closing the menu by a choice gives the controls back their fade, as any other close does.
    dismissSpeedMenu();
}

void ZavroVideoPlayerControlModel::fastRewindTap(bool forward)
{
    (forward ? m_forward : m_backward)->tap();
}

void ZavroVideoPlayerControlModel::togglePlaying()
{
    scrubHandleTapped();
}

// Counts from the controller's position at the time of the call. With 5 s steps, back from 3 s
// gives -2 s and is raised to 0; forward from 58 s of 60 s gives 63 s and is lowered to 60 s.
void ZavroVideoPlayerControlModel::skip(bool forward)
{
    if (!state().isSeekable)
        return;
    const milliseconds step =
        forward ? milliseconds{fastRewindStep} : -milliseconds{fastRewindStep};
    // A step past the end stops at the end: a target beyond the video is no place the second
    // playback architecture can show, and its coordinator would reopen the track for it.
    auto target = std::max(milliseconds{0}, m_controller.position() + step);
    // A duration of 0 gives no end to limit to; applying it would send a skip to the start.
    if (const auto end = m_controller.duration(); end > milliseconds{0})
        target = std::min(target, end);
    m_tasks.start(m_controller.userSeekTo(target));
}

void ZavroVideoPlayerControlModel::startSequence(bool forward)
{
    // A clamped controller reports the position inside its scene window, and maps the target back.
    (forward ? m_forwardStart : m_backwardStart) = m_controller.position();
}

// Counts from the start noted by startSequence(), not from the current position, so seeks still
// under way do not shift the target: from 20 s, a forward count of 3 gives 20 + 3 × 5 = 35 s.
// Without a start nothing is sought, but the signal is still sent.
void ZavroVideoPlayerControlModel::stepSequence(bool forward, int count)
{
    const auto &start = forward ? m_forwardStart : m_backwardStart;
    if (start) {
        const milliseconds step =
            forward ? milliseconds{fastRewindStep} : -milliseconds{fastRewindStep};
        m_tasks.start(m_controller.userSeekTo(*start + step * count));
    }
    Q_EMIT fastRewindChanged();
}

} // namespace zavro

#include "moc_player_control_model.cpp"

/*
 * Keeps the state the overlay controls draw from and changes it only in event handlers. Events
 * come from the overlay, the fade timer and the controller's playing and value streams; each
 * handler that alters the state edits a copy through change(). The playing stream sets m_autoFade,
 * which decides whether refresh() starts or stops the fade timer. Scrub events pass to
 * ScrubController, with isScrubbing as the gate that keeps its start, update and stop calls in
 * order.
 */
#include "video_player/controls/player_controls_bloc.h"

#include "video_player/zavro_video_player_controller.h"

namespace zavro {

std::string PlayerControlsState::toString() const
{
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    return std::string("PlayerControlsState(isActive: ") + flag(isActive) +
           ", controlsVisible: " + flag(controlsVisible) + ", isSeeking: " + flag(isSeeking) +
           ", isScrubbing: " + flag(isScrubbing) + ", seekbarPinned: " + flag(seekbarPinned) +
           ", alwaysShowSeekInfo: " + flag(alwaysShowSeekInfo) +
           ", showPaintingControl: " + flag(showPaintingControl) +
           ", showBookmarks: " + flag(showBookmarks) + ", isSeekable: " + flag(isSeekable) +
           ", isLive: " + flag(isLive) + ", isPlaying: " + flag(isPlaying) + ")";
}

PlayerControlsBloc::PlayerControlsBloc(ZavroVideoPlayerController &controller, PlayerClock clock,
                                       QObject *parent)
    : Bloc(PlayerControlsState{}, parent), m_controller(controller),
      m_scrub(std::make_unique<ScrubController>(controller, clock)),
      m_visibilityTimer(clock.timers->createTimer([this] {
          if (m_autoFade)
              add(PlayerControlsVisibilityToggled{false});
      }))
{
    // Handlers are registered before the subscriptions below, because the playing stream delivers
    // an event straight away.
    on(&PlayerControlsBloc::onVisibilityToggled);
    on(&PlayerControlsBloc::onTimingRefreshed);
    on(&PlayerControlsBloc::onSeekingStarted);
    on(&PlayerControlsBloc::onSeekingStopped);
    on(&PlayerControlsBloc::onScrubbingStarted);
    on(&PlayerControlsBloc::onScrubbingUpdated);
    on(&PlayerControlsBloc::onScrubbingStopped);
    on(&PlayerControlsBloc::onSeekbarPinToggled);
    on(&PlayerControlsBloc::onSeekTimeInfoVisibilityChanged);
    on(&PlayerControlsBloc::onPaintingControlVisibilityToggled);
    on(&PlayerControlsBloc::onAutoFadeToggled);
    on(&PlayerControlsBloc::onBookmarksToggled);
    on(&PlayerControlsBloc::onPlayerStateChanged);
    on(&PlayerControlsBloc::onPlayPauseToggled);
    // The playing stream replays its current value: the first auto-fade event follows at once.
    bag(controller.playingStream().listen(
        [this](const bool &playing) { add(PlayerControlsAutoFadeToggled{playing}); }));
    bag(controller.valueStream().listen(
        [this](const ZavroVideoPlayerValue &) { add(PlayerControlsPlayerStateChanged{}); }));
    // Reads the loaded, seekable and live flags once at the start, so they don't depend on the
    // value stream sending something first.
    add(PlayerControlsPlayerStateChanged{});
    refresh();
}

PlayerControlsBloc::~PlayerControlsBloc()
{
    PlayerControlsBloc::close();
}

void PlayerControlsBloc::refresh()
{
    if (m_autoFade)
        m_visibilityTimer->start(fadeDelay);
    else
        m_visibilityTimer->stop();
}

void PlayerControlsBloc::close()
{
    // The owner may have closed the bloc before the destructor calls this again, so a second call
    // does nothing.
    if (isClosed())
        return;
    m_scrub->dispose();
    // The timer stops before the base closes, so that a late fade can't add an event to a closed
    // bloc.
    m_visibilityTimer->stop();
    Bloc::close();
}

void PlayerControlsBloc::onVisibilityToggled(PlayerControlsVisibilityToggled event)
{
    change([&](PlayerControlsState &s) {
        // A given value is taken as it is, so the fade timer's false leaves hidden controls hidden
        // instead of flipping them. The fade countdown isn't restarted here;
        // PlayerControlsTimingRefreshed or refresh() does that.
        s.controlsVisible = event.visible.value_or(!s.controlsVisible);
    });
}

void PlayerControlsBloc::onTimingRefreshed(PlayerControlsTimingRefreshed)
{
    refresh();
}

void PlayerControlsBloc::onSeekingStarted(PlayerControlsSeekingStarted)
{
    change([](PlayerControlsState &s) { s.isSeeking = true; });
}

void PlayerControlsBloc::onSeekingStopped(PlayerControlsSeekingStopped)
{
    change([](PlayerControlsState &s) { s.isSeeking = false; });
}

QCoro::Task<> PlayerControlsBloc::onScrubbingStarted(PlayerControlsScrubbingStarted)
{
    // A second start would reach ScrubController::start() with the video already paused, and it
    // would then note down that the video wasn't playing before the scrub.
    if (state().isScrubbing)
        co_return;
    change([](PlayerControlsState &s) { s.isScrubbing = true; });
    co_await m_scrub->start();
}

QCoro::Task<> PlayerControlsBloc::onScrubbingUpdated(PlayerControlsScrubbingUpdated event)
{
    // An update arriving after the stop could start or pause the video again, so it is dropped.
    if (!state().isScrubbing)
        co_return;
    co_await m_scrub->update(event.speed);
}

QCoro::Task<> PlayerControlsBloc::onScrubbingStopped(PlayerControlsScrubbingStopped)
{
    if (!state().isScrubbing)
        co_return;
    change([](PlayerControlsState &s) { s.isScrubbing = false; });
    co_await m_scrub->stop();
}

void PlayerControlsBloc::onSeekbarPinToggled(PlayerControlsSeekbarPinToggled)
{
    change([](PlayerControlsState &s) { s.seekbarPinned = !s.seekbarPinned; });
}

void PlayerControlsBloc::onSeekTimeInfoVisibilityChanged(
    PlayerControlsSeekTimeInfoVisibilityChanged event)
{
    change([&](PlayerControlsState &s) { s.alwaysShowSeekInfo = event.alwaysShow; });
}

void PlayerControlsBloc::onPaintingControlVisibilityToggled(
    PlayerControlsPaintingControlVisibilityToggled)
{
    // The overlay's start is the only sender; the painting control never hides again.
    change([](PlayerControlsState &s) { s.showPaintingControl = true; });
}

void PlayerControlsBloc::onAutoFadeToggled(PlayerControlsAutoFadeToggled event)
{
    // Set before refresh(), which reads it: a pause stops the countdown and leaves the controls as
    // they are, and playing starts a fresh 2 s.
    m_autoFade = event.enabled;
    change([&](PlayerControlsState &s) { s.isPlaying = event.enabled; });
    refresh();
}

void PlayerControlsBloc::onBookmarksToggled(PlayerControlsBookmarksToggled)
{
    change([](PlayerControlsState &s) { s.showBookmarks = !s.showBookmarks; });
}

void PlayerControlsBloc::onPlayerStateChanged(PlayerControlsPlayerStateChanged)
{
    // The event carries no data; reading the controller now means several queued events all settle
    // on its latest value.
    const auto &value = m_controller.value();
    change([&](PlayerControlsState &s) {
        s.isActive = value.status != ZavroVideoPlayerStatus::kNoSource;
        s.isSeekable = value.isSeekable();
        s.isLive = value.isLive();
    });
}

QCoro::Task<> PlayerControlsBloc::onPlayPauseToggled(PlayerControlsPlayPauseToggled)
{
    co_await m_controller.playOrPause();
}

} // namespace zavro

#include "moc_player_controls_bloc.cpp"

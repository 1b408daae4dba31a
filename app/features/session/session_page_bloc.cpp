/*
 * Runs one session page as an event loop: the constructor wires services and player callbacks,
 * which mostly post events, and handlers answer by publishing a new state. Playing a video takes
 * two stages: a selection is turned into a start position and opened asynchronously, then load
 * instruction, viewport and selected video are published together. Session and box updates go into
 * m_feed, and recompute() publishes what it yields before queuing follow-up events. Handlers that
 * wait must recheck that the page exists, is loaded and is still on the same request. The parts
 * share m_services and reach the state through the host interface, so they must be closed before
 * the base class.
 */
#include "app/features/session/session_page_bloc.h"

#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/session/session_page_filter_reducer.h"
#include "app/features/session/session_page_update.h"

#include "domain/features/box/watch_box_recordings_use_case.h"
#include "domain/features/box/watch_connectivity_status_use_case.h"
#include "domain/features/downloads/observe_session_downloads_use_case.h"
#include "domain/features/downloads/watch_download_progress_use_case.h"
#include "domain/features/media/media_server.h"
#include "domain/features/media/media_server_playback_gateway.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/sessions/use_cases/persist_assumed_session_duration_use_case.h"
#include "domain/features/sessions/use_cases/session_watch.h"
#include "domain/features/sessions/use_cases/set_scene_favorite_use_case.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/tags/tagging_focus_repository.h"
#include "domain/notifications/notification_service.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/zavro_video_player_controller.h"

#include "core/stream/stream_guards.h"

#include <QPointer>

#include <numbers>

namespace zavro {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using TimePoint = std::chrono::system_clock::time_point;

// Members are initialised in declaration order, so m_services and m_timers must stay declared
// above the parts built from them. The initialisers read m_services because the parameter has
// already been moved from.
SessionPageBloc::SessionPageBloc(std::string entityId, std::string sessionId,
                                 SessionPageServices services, QObject *parent)
    : Bloc(SessionPageInitial{}, parent), m_entityId(std::move(entityId)),
      m_sessionId(std::move(sessionId)), m_services(std::move(services)),
      m_timers(m_services.timers ? m_services.timers : qtTimerSource()),
      m_chooser(m_services.architecture.mode, m_services.mediaServer),
      m_sceneNotices(m_sessionId, m_services, m_chooser, logger()),
      m_opener(*this, m_services, m_intentSeq, logger()),
      m_live(m_timers, m_services.clock, m_services.architecture.mode),
      m_reconnect(*this, m_services, m_timers, tasks(), logger()),
      m_events(*this, m_services, m_chooser, m_sceneNotices),
      m_focus(*this, m_services.taggingFocus, m_entityId, logger()),
      m_downloadPriority(m_services.downloadPriority, m_services.position, m_services.clock),
      m_feed(*this, m_services, m_sessionId, m_live, m_events, m_focus, m_intentSeq)
{
    // Handlers are registered before listenToServices(), since a subscription made there may add
    // events straight away.
    on(&SessionPageBloc::onStarted);
    on(&SessionPageBloc::onLiveTaggingToggled);
    on(&SessionPageBloc::onTacticsToggled);
    // A selection waits for the playback endpoints; other events go on meanwhile and the newest
    // selection wins by its generation.
    on(&SessionPageBloc::onMediaSelected, EventConcurrency::Concurrent);
    on(&SessionPageBloc::onChainContinuationReady);
    on(&SessionPageBloc::onLiveModeRequested);
    // Opening a guest stream also waits, so it must not hold up the events behind it.
    on(&SessionPageBloc::onGuestPlaybackRequested, EventConcurrency::Concurrent);
    on(&SessionPageBloc::onEventSelected);
    on(&SessionPageBloc::onEventEditingToggled);
    on(&SessionPageBloc::onEventReplayRequested);
    on(&SessionPageBloc::onTagSelectionChanged);
    on(&SessionPageBloc::onFilterSessionActionsToggled);
    on(&SessionPageBloc::onFilterFavoritesToggled);
    on(&SessionPageBloc::onFilterHiddenToggled);
    // This handler and the three focus handlers below wait for a store to answer, hence
    // concurrent. Toggling the suppression only changes the filter in memory and needs no such
    // option.
    on(&SessionPageBloc::onSceneFavoriteStatusChanged, EventConcurrency::Concurrent);
    on(&SessionPageBloc::onTaggingFocusCategoryToggled, EventConcurrency::Concurrent);
    on(&SessionPageBloc::onTaggingFocusCategorySoloed, EventConcurrency::Concurrent);
    on(&SessionPageBloc::onTaggingFocusCleared, EventConcurrency::Concurrent);
    on(&SessionPageBloc::onTaggingFocusSuppressionToggled);
    on(&SessionPageBloc::onTaggingFocusChanged);
    on(&SessionPageBloc::onPlayerFailureReported);
    on(&SessionPageBloc::onReconnectRequested);
    on(&SessionPageBloc::onMediaSourceRecovered);
    on(&SessionPageBloc::onMobileDataPlaybackBlocked);
    on(&SessionPageBloc::onArchiveUpdatingReported);
    on(&SessionPageBloc::onUserSeeked);
    on(&SessionPageBloc::onLiveSourceChecked);

    listenToServices();
    startLiveCheck();
    // Queued last, so the session and box watches opened by onStarted() find the services already
    // wired.
    add(SessionPageStarted{});
}

// The call is qualified because a destructor never dispatches to a more derived override. It does
// nothing when the page has been closed before.
SessionPageBloc::~SessionPageBloc()
{
    SessionPageBloc::close();
}

// Each service is optional and is checked before use, so a page works with only some of them; a
// missing one just leaves its feature idle. Subscriptions passed to bag() need no handling in
// close(), while the player and lifecycle ones are kept as members because close() cancels them at
// a set point.
void SessionPageBloc::listenToServices()
{
    if (m_services.mediaServer) {
        bag(m_services.mediaServer->failures().listen([this](const MediaPlaybackFailure &failure) {
            add(SessionPagePlayerFailureReported{failure.mediaId, failure.failure, false});
        }));
    }
    if (m_services.observeDownloads)
        m_services.observeDownloads->call(m_entityId, m_sessionId);
    if (m_services.downloadProgress) {
        bag(listenResult<SessionDownloadProgress>(
            m_services.downloadProgress->call(m_sessionId), "session-page download progress watch",
            logger(), [this](const SessionDownloadProgress &p) { onDownloadProgressChanged(p); },
            [this](const Failure &failure) {
                logger().warning("download progress watch failed", failure);
            }));
    }
    if (m_services.userSeeks) {
        bag(m_services.userSeeks->listen(
            [this](milliseconds position) { add(SessionPageUserSeeked{position}); }));
    }
    if (m_services.persistAssumedDuration) {
        bag(m_live.isScheduleLiveStream().listen([this,
                                                  last = std::make_shared<bool>(false)](bool live) {
            // Only a change from not live to live writes the duration: for false, true, true,
            // false, true the write runs at the second and the fifth value. The last value sits
            // behind a shared pointer because the lambda is not mutable and copies of it must
            // share one value.
            const bool rising = live && !*last;
            *last = live;
            if (!rising)
                return;
            // The frame keeps the use case's owners: the write may outlive the page.
            tasks().start([](QPointer<SessionPageBloc> self,
                             PersistAssumedSessionDurationUseCase *persist,
                             std::shared_ptr<const void> owners,
                             std::string sessionId) -> QCoro::Task<> {
                // The coroutine lambda captures nothing on purpose: captures live in the temporary
                // lambda object, which is gone after the first suspension, while parameters are
                // moved into the coroutine frame. Holding the owners here keeps persist valid
                // until the write ends.
                const auto keep = std::move(owners);
                const auto written = co_await persist->call(sessionId);
                // The page may have been destroyed during the write, so the guarded pointer is
                // tested before its logger is used.
                if (self && written.hasValue() && written.value())
                    self->logger().info("persisted assumed session duration");
            }(QPointer(this), m_services.persistAssumedDuration, m_services.owners, m_sessionId));
        }));
    }
    if (m_services.taggingFocus) {
        // A failed watch is passed on as an empty focus, so the page does not stay narrowed to
        // categories it can no longer confirm.
        bag(listenSafe<std::set<std::string>>(
            m_services.taggingFocus->watchFocus(m_entityId),
            [this](const std::set<std::string> &focus) {
                add(SessionPageTaggingFocusChanged{focus});
            },
            [this](const Failure &) { add(SessionPageTaggingFocusChanged{}); },
            ListenSafeOptions{logger(), "session-page tagging focus watch"}));
    }
    if (m_services.onlineState) {
        bag(m_services.onlineState->watch().listen([this](const OnlineState &online) {
            // The stored value is replaced before anything else because onlineState(), used by
            // checkLiveSource() below, reads it. On the first delivery previous is empty, so that
            // one never counts as a recovery.
            const auto previous = std::exchange(m_previousOnline, online);
            if (previous && *previous == online)
                return;
            // Either side coming back is enough: a recorder going from unreachable to reachable
            // triggers recovery even if the server stays unreachable. Losing a side triggers
            // nothing here.
            if (previous && ((!previous->recorderReachable && online.recorderReachable) ||
                             (!previous->serverReachable && online.serverReachable)))
                add(SessionPageMediaSourceRecovered{});
            checkLiveSource(state());
        }));
        // The live-source flag follows the state as well as the reachability.
        bag(states().listen([this](const SessionPageState &next) {
            if (!isClosed())
                checkLiveSource(next);
        }));
    }
    if (m_services.player) {
        // The controller's value is not used, only the fact that it changed. close() cancels this
        // subscription before closing m_reconnect, so no change arrives at a closed part.
        m_playerSubscription = m_services.player->valueStream().listen(
            [this](const ZavroVideoPlayerValue &) { m_reconnect.controllerValueChanged(); });
    }
    if (m_services.connectivity) {
        bag(m_services.connectivity->call().listen([this](
                                                       const Result<ConnectivityStatus> &status) {
            const auto *current = loaded();
            // Only an archive video that is playing gets blocked; live video and a paused archive
            // are left alone. Without settings the check is false and playback goes on. The
            // handler runs later from the queue, so this callback does not change the state
            // itself.
            if (status.hasValue() && status.value() == ConnectivityStatus::MobileData &&
                m_services.settings && !m_services.settings->current().allowPlaybackOnMobileData &&
                current && current->selectedMedia && !current->selectedMedia->isLive && isPlaying())
                add(SessionPageMobileDataPlaybackBlocked{});
        }));
    }
    if (m_services.lifecycle) {
        m_lifecycleSubscription =
            m_services.lifecycle->events().listen([this](AppLifecycleEvent event) {
                // A return to the foreground may bring both shown and resumed; resumeLiveCheck()
                // ignores the second because the check is already running.
                if (event == AppLifecycleEvent::hidden)
                    pauseLiveCheck();
                else if (event == AppLifecycleEvent::shown || event == AppLifecycleEvent::resumed)
                    resumeLiveCheck();
            });
    }
}

// Both watches follow the same path: the result goes into m_feed, then recompute() decides whether
// there is a state to publish. An exception from the session stream only raises a notification and
// leaves the current state as it is.
void SessionPageBloc::onStarted(SessionPageStarted)
{
    if (m_services.boxRecordings) {
        bag(m_services.boxRecordings->call().listen(
            [this](const Result<std::vector<BoxRecording>> &recordings) {
                m_feed.recordingsChanged(recordings);
                recompute();
            }));
    }
    if (!m_services.session)
        return;
    bag(m_services.session->call({m_entityId, m_sessionId})
            .listen(
                [this](const Result<Session> &result) {
                    m_feed.sessionChanged(result);
                    recompute();
                },
                [this](std::exception_ptr error) { notifyFailure(failureFromException(error)); }));
}

void SessionPageBloc::recompute()
{
    if (isClosed())
        return;
    // An empty result means the feed has no state to show, so the present one stays and no
    // follow-up events are queued.
    auto next = m_feed.next();
    if (!next)
        return;
    setState(std::move(next->state));
    // A video that now reaches an unplayable scene's moment (its length became known, a
    // recording arrived) makes the notice about it untrue.
    if (const auto *current = loaded())
        m_sceneNotices.withdrawOnceReachable(*current, onlineState());
    // The events a session update causes run after its state is published, so a selection
    // always finds the session loaded.
    for (auto &event : next->follow)
        add(std::move(event));
}

// Works out the start position from the state as it is now, waits for the video to be opened, then
// publishes everything in one state. All that depends on the previous video must be read before
// the wait.
QCoro::Task<> SessionPageBloc::onMediaSelected(SessionPageMediaSelected event)
{
    QPointer self(this);
    const auto *current = loaded();
    if (!current)
        co_return;
    const auto selected = current->selectedMedia;
    // A caller that decided on the basis of a certain video names it here. If "a" was expected and
    // "b", or nothing, is selected by now, the request is out of date and is dropped. Without an
    // expected id the selection goes ahead.
    if (event.expectedCurrentMediaId &&
        (!selected || selected->uuid != *event.expectedCurrentMediaId))
        co_return;
    const Media media = event.media;
    logger().info("Selected media: " + media.uuid);

    // An explicit moment wins. Otherwise switching to an archive keeps the viewer at the same
    // moment of the session: with timelines that run one to one, 5 minutes into a video begun at
    // 10:00 is 10:05, which is 3 minutes into one begun at 10:02. A live target gets no moment, as
    // it plays at its edge.
    auto moment = event.sessionTime;
    if (!moment && !media.isLive && selected)
        moment = selected->sessionTimeForPosition(playerPosition());
    // Going from live to the archive of the same video clamps the position, because the archive
    // may lag behind the live edge and a moment just past its end should not throw the viewer back
    // to the start. Any other video that does not cover the moment starts at zero.
    const bool liveToArchive =
        selected && selected->uuid == media.uuid && selected->isLive && !media.isLive;
    std::optional<microseconds> start;
    if (moment) {
        start = media.positionForSessionTime(*moment);
        if (liveToArchive)
            start = media.timelineMapping().clampPosition(*start);
        else if (!media.coversSessionTime(*moment))
            start = microseconds{0};
    }
    start = m_chooser.withinOfflineView(media, start, onlineState());
    if (selected && selected->uuid != media.uuid)
        m_reconnect.reset();
    // Refused before a generation is taken, so a refused request does not cancel a selection that
    // is still opening. Live video is exempt from the setting.
    if (!media.isLive && mobileDataBlocks()) {
        notifyFailure(
            Failure::notAvailable("Playback", "Video playback on mobile data is disabled"));
        co_return;
    }
    // The newest selection wins: if A takes 1 and B takes 2 while A is waiting, A resumes, finds 2
    // and returns without touching the state. close() raises the number too, which drops any
    // opening in flight.
    const auto generation = ++m_selectionGeneration;
    // Copied, because current points into the state and other events may replace that state during
    // the wait. For the same reason loaded() is called again afterwards.
    const auto sessionMedia = current->session().media;
    const auto info = co_await m_opener.videoInfoFor(media, sessionMedia);
    // The guarded pointer has to be tested first; the other conditions read members of a page that
    // may be gone.
    if (!self || isClosed() || generation != m_selectionGeneration || !loaded())
        co_return;
    if (!info.hasValue()) {
        // The selected video stays as it was; only the last instruction changes, and the user is
        // told through a notification.
        emitIntent(PlaybackSetFailure{nextIntentSeq(), info.failure(), std::nullopt});
        notifyFailure(info.failure());
        co_return;
    }
    // Remembered only once the video could be opened, so a failed choice does not steer later
    // ones.
    if (event.rememberTrack)
        m_chooser.rememberTrack(media);
    // PreserveCurrent asks whether the player is playing after the wait, so a pause made while the
    // video was opening is respected. SeekToEndPaused gives autoplay false and seekToEnd true.
    const bool preserve = event.policy == MediaSelectionPlaybackPolicy::PreserveCurrent;
    const bool autoplay =
        event.policy == MediaSelectionPlaybackPolicy::ForceAutoplay || (preserve && isPlaying());
    const bool seekToEnd = event.policy == MediaSelectionPlaybackPolicy::SeekToEndPaused;
    // Starts from the state after the wait, keeping what other events changed meanwhile.
    // Instruction, viewport and selected video go out in one setState(), so no listener sees the
    // new video with the old load.
    auto next = *loaded();
    next.lastIntent = PlaybackLoad{nextIntentSeq(), info.value(), autoplay, start, seekToEnd};
    const double width = media.size.width;
    // The whole picture, fitted into whatever room the panels and the window leave it.
    next.viewportIntent = ViewportApply{
        nextViewportSeq(), media.size, media.rotation * width * width * std::numbers::pi / 180.0,
        media.isStatic ? ViewMode::Autozoom : ViewMode::Constrained, ContentScaling::Fit};
    next.selectedMedia = media;
    setState(std::move(next));
    // A still picture has nothing further to fetch as it plays, so any download priority left from
    // the previous video ends here.
    if (media.isStatic)
        m_downloadPriority.stop();
    else
        m_downloadPriority.follow(media.uuid);
}

// Like the other handlers that only forward, this leaves the work to m_events, which publishes
// through the host interface this class implements.
void SessionPageBloc::onEventSelected(SessionPageEventSelected event)
{
    m_events.select(event);
}

void SessionPageBloc::onEventReplayRequested(SessionPageEventReplayRequested event)
{
    m_events.replay(event);
}

void SessionPageBloc::onEventEditingToggled(SessionPageEventEditingToggled event)
{
    m_events.toggleEditing(event);
}

void SessionPageBloc::onUserSeeked(SessionPageUserSeeked event)
{
    m_events.userSeeked(event.position);
}

void SessionPageBloc::onLiveTaggingToggled(SessionPageLiveTaggingToggled event)
{
    m_events.toggleLiveTagging(event.enabled);
}

void SessionPageBloc::onTacticsToggled(SessionPageTacticsToggled event)
{
    m_events.toggleTactics(event.enabled);
}

void SessionPageBloc::onLiveModeRequested(SessionPageLiveModeRequested event)
{
    m_events.requestLiveMode(event);
}

void SessionPageBloc::requestGuestPlayback(GuestLiveRef ref)
{
    add(SessionPageGuestPlaybackRequested{std::move(ref)});
}

QCoro::Task<> SessionPageBloc::onGuestPlaybackRequested(SessionPageGuestPlaybackRequested event)
{
    QPointer self(this);
    auto playing = m_opener.playGuest(std::move(event.ref));
    const auto playback = co_await std::move(playing);
    // No playback means there is nothing to show, and the current video stays selected.
    if (!self || !playback || !loaded())
        co_return;
    m_events.setViewIntent(playback->live ? PlaybackViewIntent::Edge : PlaybackViewIntent::Review);
    // Copied after setViewIntent(), so a state published by that call would not be overwritten by
    // an older copy.
    auto next = *loaded();
    next.selectedMedia = playback->media;
    next.lastIntent = PlaybackLoad{nextIntentSeq(), playback->info, true, std::nullopt, false};
    next.viewportIntent = ViewportApply{nextViewportSeq(), playback->media.size, 0.0,
                                        ViewMode::Constrained, ContentScaling::Fit};
    setState(std::move(next));
}

ChainContinuation SessionPageBloc::continuationAfter(const std::string &trackId) const
{
    const auto *current = loaded();
    // Before a session is loaded there is no chain to follow, so the driver is told that playback
    // ends here.
    if (!current)
        return ChainContinuation{ChainContinuationStatus::End, std::nullopt, microseconds{0},
                                 std::nullopt};
    return m_chooser.continuationAfter(current->selectedMedia, current->session().media, trackId);
}

void SessionPageBloc::continuePlaybackChain(bool autoplay, std::string fromTrackId,
                                            std::string nextTrackId)
{
    add(SessionPageChainContinuationReady{std::move(fromTrackId), std::move(nextTrackId),
                                          autoplay});
}

void SessionPageBloc::projectPlaybackChainGap(std::optional<ChainContinuation> continuation)
{
    // Repeated values are swallowed, so listeners hear only changes; the subject starts with no
    // gap, hence an initial "none" is not sent. The closed check covers a driver that reports
    // after the page has closed.
    if (!m_chainGap.isClosed() && m_chainGap.value() != continuation)
        m_chainGap.add(continuation);
}

void SessionPageBloc::onChainContinuationReady(SessionPageChainContinuationReady event)
{
    m_events.continueChain(event);
}

void SessionPageBloc::onDownloadProgressChanged(SessionDownloadProgress progress)
{
    // The chooser takes the new progress first and hands back the old one, so m_reconnect can
    // compare the two and see what has newly arrived.
    const auto previous = m_chooser.updateProgress(std::move(progress));
    m_reconnect.downloadProgressed(previous, m_chooser.progress());
}

void SessionPageBloc::startLiveCheck()
{
    m_live.start([this] { updateIsLive(); });
}

void SessionPageBloc::pauseLiveCheck()
{
    m_live.pause();
}

void SessionPageBloc::resumeLiveCheck()
{
    // Makes repeated calls harmless and keeps a closed page from starting its timer again.
    if (m_live.running() || isClosed())
        return;
    startLiveCheck();
    // Checked at once, so a session that went live or ended while the application was hidden does
    // not wait for the next tick.
    updateIsLive();
}

void SessionPageBloc::updateIsLive()
{
    if (const auto *current = loaded())
        m_live.update(current->session());
}

void SessionPageBloc::checkLiveSource(const SessionPageState &state)
{
    // An empty result means no change; a contained false is still a change and must be posted. The
    // event goes through the queue because this also runs inside the state listener, where
    // publishing directly would re-enter it.
    if (const auto unavailable = m_live.liveSourceChange(state, onlineState()))
        add(SessionPageLiveSourceChecked{*unavailable});
}

void SessionPageBloc::onLiveSourceChecked(SessionPageLiveSourceChecked event)
{
    const auto *current = loaded();
    // Compared again because the state may have changed while the event was queued. It also ends
    // the loop in which each published state triggers another check.
    if (!current || current->liveSourceUnavailable == event.unavailable)
        return;
    auto next = *current;
    next.liveSourceUnavailable = event.unavailable;
    setState(std::move(next));
}

void SessionPageBloc::onPlayerFailureReported(SessionPagePlayerFailureReported event)
{
    m_reconnect.failureReported(event);
}

void SessionPageBloc::onReconnectRequested(SessionPageReconnectRequested event)
{
    m_reconnect.reconnectRequested(event, m_events.viewIntent());
}

void SessionPageBloc::onMediaSourceRecovered(SessionPageMediaSourceRecovered)
{
    m_reconnect.mediaSourceRecovered();
}

void SessionPageBloc::onMobileDataPlaybackBlocked(SessionPageMobileDataPlaybackBlocked)
{
    emitIntent(PlaybackPause{nextIntentSeq()});
    notifyFailure(Failure::notAvailable("Playback", "Video playback on mobile data is disabled"));
}

void SessionPageBloc::onArchiveUpdatingReported(SessionPageArchiveUpdatingReported event)
{
    const auto *current = loaded();
    // A report counts only for a video the session is still recording; a late one for another
    // video is ignored.
    if (!current || !isRecordingSessionMedia(current->session(), event.mediaId))
        return;
    auto next = *current;
    // The new number makes a second report for the same video a different notice, so it can be
    // shown again.
    next.archiveUpdatingNotice = ArchiveUpdatingNotice{event.mediaId, nextNoticeSeq()};
    setState(std::move(next));
}

// The reducer returns a new state from the old one and the event. Before a session is loaded the
// event is dropped, not kept for later.
template <typename FilterEvent> void SessionPageBloc::applyFilter(FilterEvent event)
{
    if (const auto *current = loaded())
        setState(SessionPageFilterReducer::reduce(*current, std::move(event)));
}

void SessionPageBloc::onTagSelectionChanged(SessionPageFilterTagSelectionChanged event)
{
    applyFilter(std::move(event));
}

void SessionPageBloc::onFilterSessionActionsToggled(SessionPageFilterSessionActionsToggled event)
{
    applyFilter(event);
}

void SessionPageBloc::onFilterFavoritesToggled(SessionPageFilterFavoritesToggled event)
{
    applyFilter(event);
}

void SessionPageBloc::onFilterHiddenToggled(SessionPageFilterHiddenToggled event)
{
    applyFilter(event);
}

void SessionPageBloc::onTaggingFocusSuppressionToggled(
    SessionPageTaggingFocusSuppressionToggled event)
{
    applyFilter(event);
}

void SessionPageBloc::onTaggingFocusChanged(SessionPageTaggingFocusChanged event)
{
    m_focus.storedChanged(std::move(event.categoryUuids));
}

QCoro::Task<>
SessionPageBloc::onSceneFavoriteStatusChanged(SessionPageSceneFavoriteStatusChanged event)
{
    logger().info("Scene favorite status changed: " + event.sceneId + " -> " +
                  (event.favorite ? "true" : "false"));
    // Without the use case the request ends here. This handler never changes the page state
    // itself: success passes silently, and a failure is logged and shown.
    if (!m_services.setSceneFavorite)
        co_return;
    QPointer self(this);
    // The request and the task are named before the wait: GCC 12 destroys a braced temporary
    // inside a co_await expression twice.
    SetSceneFavoriteRequest request{event.sceneId, event.favorite};
    auto setting = m_services.setSceneFavorite->call(std::move(request));
    const auto stored = co_await std::move(setting);
    if (!self || stored.hasValue())
        co_return;
    logger().warning("Failed to set scene favorite: " + event.sceneId, stored.failure());
    notifyFailure(stored.failure());
}

QCoro::Task<>
SessionPageBloc::onTaggingFocusCategoryToggled(SessionPageTaggingFocusCategoryToggled event)
{
    co_await m_focus.toggle(std::move(event.categoryUuid));
}

QCoro::Task<>
SessionPageBloc::onTaggingFocusCategorySoloed(SessionPageTaggingFocusCategorySoloed event)
{
    co_await m_focus.solo(std::move(event.categoryUuid));
}

QCoro::Task<> SessionPageBloc::onTaggingFocusCleared(SessionPageTaggingFocusCleared)
{
    co_await m_focus.clear();
}

// Replaces the last instruction and keeps the rest of the state. Before a session is loaded the
// instruction is lost, as there is no state to carry it.
void SessionPageBloc::emitIntent(SessionPlaybackIntent intent)
{
    if (const auto *current = loaded()) {
        auto next = *current;
        next.lastIntent = std::move(intent);
        setState(std::move(next));
    }
}

void SessionPageBloc::notify(const ZavroNotification &notification)
{
    if (m_services.notifications)
        m_services.notifications->notify(notification);
}

void SessionPageBloc::notifyFailure(const Failure &failure)
{
    if (m_services.notifications)
        m_services.notifications->notify(FailureNotification(failure));
}

std::optional<SessionPlaybackResolution>
SessionPageBloc::lastResolutionFor(const std::string &mediaId) const
{
    return m_services.session ? m_services.session->lastResolutionFor(mediaId) : std::nullopt;
}

bool SessionPageBloc::isPlaying() const
{
    // The cubit takes precedence over the player when both are given; with neither, nothing counts
    // as playing. playerPosition() chooses its source in the same way and falls back to zero.
    return m_services.isPlaying ? m_services.isPlaying->state()
                                : (m_services.player && m_services.player->isPlaying());
}

milliseconds SessionPageBloc::playerPosition() const
{
    return m_services.position
               ? m_services.position->state()
               : (m_services.player ? m_services.player->position() : milliseconds{});
}

bool SessionPageBloc::mobileDataBlocks() const
{
    // Blocks only when mobile data is known to be in use. A missing service, no reading yet or a
    // failed reading all let playback through.
    if (!m_services.settings || !m_services.connectivity ||
        m_services.settings->current().allowPlaybackOnMobileData)
        return false;
    const auto latest = m_services.connectivity->latest();
    return latest && latest->hasValue() && latest->value() == ConnectivityStatus::MobileData;
}

// The order matters: sources of callbacks are cancelled before the parts they call, and the base
// class closes last, because until then the steps here still need its tasks and isClosed() must
// stay false.
void SessionPageBloc::close()
{
    // Lets the destructor call this again after the page has closed it.
    if (isClosed())
        return;
    // The handles are released in the background; the gateway outlives the page.
    if (auto *gateway = m_services.playbackGateway) {
        // The registrations are taken out of the opener, so each handle is handed to the gateway
        // for closing once.
        for (const auto &registration : m_opener.takeRegistrations())
            tasks().start(gateway->close(registration.handleId));
    }
    // An opening that resumes after this finds another generation and publishes nothing.
    ++m_selectionGeneration;
    m_playerSubscription.cancel();
    m_downloadPriority.stop();
    m_live.pause();
    m_reconnect.close();
    m_lifecycleSubscription.cancel();
    m_live.close();
    m_chainGap.close();
    // The notice about an unplayable scene belongs to this page and must not outlast it.
    m_sceneNotices.withdraw();
    Bloc::close();
}

} // namespace zavro

#include "moc_session_page_bloc.cpp"

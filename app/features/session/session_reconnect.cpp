/*
 * Watches the player for failures and decides when its video is loaded again. A failure found in
 * the player's value is queued on the host as an event; failureReported takes that event, and
 * schedule asks the policy for a delay and starts a timer. The timer queues a reconnect request,
 * which reconnectRequested turns into a new selection of the current video. The policy's attempt
 * count, the last reported failure and the two timers carry the state between these steps.
 */
#include "app/features/session/session_reconnect.h"

#include "app/features/session/session_media_selection.h"
#include "app/features/session/session_page_host.h"
#include "app/features/session/session_page_services.h"

#include "domain/features/online/online_state_repository.h"
#include "domain/features/sessions/use_cases/session_watch.h"
#include "video_player/zavro_video_player_controller.h"

#include <algorithm>

namespace zavro {

void SessionReconnect::setReconnecting(bool value)
{
    // Equal values are not published again, and after close() the call does nothing, so a late
    // caller cannot add to a closed subject.
    if (!m_isReconnecting.isClosed() && m_isReconnecting.value() != value)
        m_isReconnecting.add(value);
}

void SessionReconnect::controllerValueChanged()
{
    const auto &value = m_services.player->value();
    if (value.status == ZavroVideoPlayerStatus::kFailure && value.failure) {
        // A controller republishes its value for other reasons; one failure is reported once.
        if (m_lastReportedFailure && m_lastReportedFailure->isSameAs(*value.failure))
            return;
        m_lastReportedFailure = value.failure;
        m_host.queue(SessionPagePlayerFailureReported{
            value.video ? std::optional(value.video->id) : std::nullopt, *value.failure, true});
        return;
    }
    // Forgetting the failure here makes the same one count again after a reload: failure, failure,
    // loading, failure is reported twice, not once or three times.
    m_lastReportedFailure.reset();
    playbackHealthy();
}

void SessionReconnect::playbackHealthy()
{
    const auto status = m_services.player->value().status;
    // Loading may be the reconnect itself, so the flag stays as it is until the player gets past
    // it.
    if (status != ZavroVideoPlayerStatus::kLoading)
        setReconnecting(false);
    // The timer is needed only when there are attempts to forget. One already running is left
    // alone, since the player's value changes often and restarting would keep pushing the 30
    // seconds back.
    if (status != ZavroVideoPlayerStatus::kSuccess || m_policy.attempts() == 0 ||
        (m_healthyTimer && m_healthyTimer->isActive()))
        return;
    m_healthyTimer = m_timers->createTimer([this] {
        // The player may have failed since the timer started, so the status is read anew; without
        // success the attempts are kept.
        if (m_services.player->value().status == ZavroVideoPlayerStatus::kSuccess)
            m_policy.reset();
    });
    m_healthyTimer->start(healthyResetDelay);
}

void SessionReconnect::failureReported(const SessionPagePlayerFailureReported &event)
{
    // An event without a media id gives an empty string, which the filter below lets through as a
    // failure of the current video.
    const auto mediaId = event.mediaId.value_or("");
    const auto *current = m_host.loaded();
    // Another player's failure (a thumbnail, a second camera) never reloads this one.
    if (current && current->selectedMedia && !mediaId.empty() &&
        mediaId != current->selectedMedia->uuid &&
        mediaId != current->selectedMedia->recordingId.value_or(""))
        return;
    if (const auto *live = event.failure.detailsAs<LiveStreamUnavailableDetails>()) {
        const auto resolution =
            m_services.session ? m_services.session->lastResolutionFor(mediaId) : std::nullopt;
        m_log.warning(std::string("Live stream unavailable: reason=") +
                      liveStreamUnavailableReasonName(live->reason) + " lastStatus=" +
                      (live->lastStatus ? std::to_string(*live->lastStatus) : "null") +
                      " mediaId=" + mediaId + " resolution=" +
                      (resolution ? std::string(resolution->reason) : "(no snapshot)"));
    }
    if (!event.fromController) {
        m_host.emitIntent(PlaybackSetFailure{m_host.nextIntentSeq(), event.failure, event.mediaId});
        // The controller shows the forwarded failure and echoes it back: that echo is the same
        // failure object and must not count again for the back-off.
        m_lastReportedFailure = event.failure;
    }
    schedule(event.failure);
}

void SessionReconnect::schedule(const Failure &failure)
{
    // A new failure replaces a reconnect still pending, so at most one is due at a time.
    m_reconnectTimer.reset();
    const auto delay = m_policy.nextDelay(failure);
    if (!delay) {
        m_log.info(std::string("No automatic reconnect for ") + failure.kindName() +
                   " (attempt=" + std::to_string(m_policy.attempts()) + ") — manual retry only.");
        setReconnecting(false);
        return;
    }
    m_log.info("Scheduling automatic reconnect #" + std::to_string(m_policy.attempts()) + " in " +
               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(*delay).count()) +
               "s after " + failure.kindName() + ".");
    setReconnecting(true);
    // The timer only queues a request. reconnectRequested destroys m_reconnectTimer, so calling it
    // from here would destroy the timer inside its own callback.
    m_reconnectTimer =
        m_timers->createTimer([this] { m_host.queue(SessionPageReconnectRequested{true}); });
    m_reconnectTimer->start(*delay);
}

void SessionReconnect::reset()
{
    m_reconnectTimer.reset();
    m_healthyTimer.reset();
    m_policy.reset();
    setReconnecting(false);
}

void SessionReconnect::reconnectRequested(const SessionPageReconnectRequested &event,
                                          PlaybackViewIntent viewIntent)
{
    m_reconnectTimer.reset();
    if (!event.automatic) {
        m_policy.reset();
        if (m_services.session)
            m_services.session->retryCloudPlayback();
    }
    // The refresh runs beside the reload, which neither waits for it nor depends on its outcome.
    if (m_services.onlineState) {
        m_tasks.start(m_services.onlineState->refreshNow(event.automatic ? "playback_auto_reconnect"
                                                                         : "playback_user_retry"));
    }
    const auto *current = m_host.loaded();
    if (!current || !current->selectedMedia) {
        setReconnecting(false);
        return;
    }
    const auto &selected = *current->selectedMedia;
    m_log.info("Reconnecting playback for media " + selected.uuid +
               " (auto=" + (event.automatic ? "true" : "false") + ").");
    setReconnecting(event.automatic);
    // The session's list may hold a newer entry for the same uuid than the selection does; the
    // selection itself serves when the list has none.
    auto media = sessionMediaById(current->session().media, selected.uuid).value_or(selected);
    // While reviewing, a recorded or local variant of a live video stays the one reloaded.
    if (viewIntent == PlaybackViewIntent::Review && media.isLive && !selected.isLive)
        media = selected;
    m_host.queue(SessionPageMediaSelected{
        media, std::nullopt, MediaSelectionPlaybackPolicy::ForceAutoplay, false, std::nullopt});
}

void SessionReconnect::mediaSourceRecovered()
{
    if (!m_services.player || m_services.player->value().status != ZavroVideoPlayerStatus::kFailure)
        return;
    // Attempts made while the source was missing no longer count, so a further failure starts from
    // the first delay.
    m_policy.reset();
    m_host.queue(SessionPageReconnectRequested{true});
}

void SessionReconnect::downloadProgressed(const std::optional<SessionDownloadProgress> &before,
                                          const std::optional<SessionDownloadProgress> &after)
{
    const auto *current = m_host.loaded();
    if (!current || !current->selectedMedia || !m_services.player ||
        m_services.player->value().status != ZavroVideoPlayerStatus::kFailure)
        return;
    const auto &media = *current->selectedMedia;
    const auto completeIn = [&](const std::optional<SessionDownloadProgress> &p) {
        if (!p)
            return false;
        return std::any_of(p->media.begin(), p->media.end(), [&](const MediaDownloadProgress &m) {
            const bool ours =
                m.mediaId == media.uuid || (media.recordingId && m.mediaId == *media.recordingId);
            return ours && m.status == DownloadStatus::Completed;
        });
    };
    // Only the step to completed counts: downloading then completed queues the event, completed
    // then completed does not. A missing `before` counts as not completed, so a first snapshot
    // that is already complete queues it too.
    if (!completeIn(before) && completeIn(after))
        m_host.queue(SessionPageMediaSourceRecovered{});
}

void SessionReconnect::close()
{
    // The timers go before the subject closes, so no reconnect is started by them afterwards.
    m_reconnectTimer.reset();
    m_healthyTimer.reset();
    m_isReconnecting.close();
}

} // namespace zavro

/*
 * Works out why a moment of a session cannot be played, turns that into a failure with support
 * data, and keeps track of the notice shown for it. Reporting builds the failure, then either
 * answers a video that is still recording or sends the notification and stores the moment, scene
 * and notice id. The stored moment is the mark that a scene's notice is up: both ways of
 * withdrawing do nothing without it, and the seek notice clears it. The services and the chooser
 * are held by reference and must outlive the object. The decision log changes no state.
 */
#include "app/features/session/scene_playback_notices.h"

#include "app/features/session/playback_intent.h"
#include "app/features/session/session_media_chooser.h"
#include "app/features/session/session_media_selection.h"
#include "app/features/session/session_page_services.h"
#include "app/features/session/session_page_state.h"
#include "app/shared/failures/failure_presentation.h"
#include "app/shared/notices/app_notice_center.h"

#include "domain/features/sessions/use_cases/session_watch.h"
#include "domain/notifications/notification_service.h"
#include "video_player/controller/archive_rules.h"

#include "core/time/iso_time.h"
#include "core/time/whole_milliseconds.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zavro {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using TimePoint = std::chrono::system_clock::time_point;

// An absent value becomes an explicit JSON null, so the key stays in the support data and "not
// known" can be told from zero.
nlohmann::ordered_json optionalMs(std::optional<milliseconds> value)
{
    return value ? nlohmann::ordered_json(value->count()) : nlohmann::ordered_json(nullptr);
}

std::string optionalText(const std::optional<std::string> &value)
{
    return value ? *value : "null";
}

const char *downloadStatusName(DownloadStatus status)
{
    switch (status) {
    case DownloadStatus::Reconciling: return "reconciling";
    case DownloadStatus::Pending: return "pending";
    case DownloadStatus::Idle: return "idle";
    case DownloadStatus::Downloading: return "downloading";
    case DownloadStatus::Paused: return "paused";
    case DownloadStatus::Completed: return "completed";
    case DownloadStatus::Failed: return "failed";
    case DownloadStatus::Cancelled: return "cancelled";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point out a new status.
    return "idle";
}

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

// The current video wins, then the first of the list, then none. Both failureFor and report use
// it, which makes the video whose recording state chose the reason the same one whose uuid report
// answers.
std::optional<Media> archiveFallbackCandidate(const std::vector<Media> &media,
                                              const std::optional<Media> &current)
{
    if (current)
        return current;
    if (!media.empty())
        return media.front();
    return std::nullopt;
}

} // namespace

ScenePlaybackNotices::ScenePlaybackNotices(std::string sessionId,
                                           const SessionPageServices &services,
                                           const SessionMediaChooser &chooser, ZavroLogger log)
    : m_sessionId(std::move(sessionId)), m_services(services), m_chooser(chooser),
      m_log(std::move(log))
{}

std::optional<SessionPlaybackResolution>
ScenePlaybackNotices::lastResolutionFor(const std::string &mediaId) const
{
    // Without a session service there is no resolution to look up; callers then write null for the
    // fields that depend on it.
    return m_services.session ? m_services.session->lastResolutionFor(mediaId) : std::nullopt;
}

void ScenePlaybackNotices::notify(const Failure &failure) const
{
    // Without a notification service the failure is dropped silently; report still stores its
    // scene state afterwards.
    if (m_services.notifications)
        m_services.notifications->notify(FailureNotification(failure));
}

// Goes through the candidates in order and returns at the first one with download progress or,
// failing that, a usable offline end. Only when no candidate has either does the fallback video
// decide between an updating archive and a time outside what is known. The order of candidates
// therefore decides which video the user is told about.
Failure ScenePlaybackNotices::failureFor(const std::vector<Media> &media, TimePoint time,
                                         const std::optional<Media> &current,
                                         const std::optional<std::string> &sceneId,
                                         const OnlineState &online) const
{
    using nlohmann::ordered_json;
    // The keys shared by the two per-candidate failures; the position differs per candidate
    // because each video maps the session time to its own timeline.
    const auto base = [&](const Media &candidate, milliseconds requested) {
        return ordered_json{{"sessionId", m_sessionId},
                            {"sceneId", sceneId ? ordered_json(*sceneId) : ordered_json(nullptr)},
                            {"mediaId", candidate.uuid},
                            {"requestedPositionMs", requested.count()}};
    };
    std::vector<Media> candidates;
    // The current video goes first so that its state explains the failure before that of any
    // other. It counts even when the list does not contain it.
    if (current)
        candidates.push_back(*current);
    for (const auto &m : media) {
        // Skips the current video, which is already at the front, so that it is not examined
        // twice.
        if (!current || m.uuid != current->uuid)
            candidates.push_back(m);
    }
    for (const auto &candidate : candidates) {
        const auto requested = wholeMs(candidate.positionForSessionTime(time));
        const bool localOnly = SessionMediaChooser::onlyLocalCopyServes(candidate, online);
        const auto *progress = m_chooser.localProgressFor(candidate);
        // Asked only when nothing but the local copy can serve the video; otherwise it stays empty
        // and the offline branch below is not taken.
        const auto offlineEnd = localOnly ? m_chooser.offlineViewEnd(candidate) : std::nullopt;
        if (progress) {
            std::optional<milliseconds> localEnd;
            // Keeps the furthest end, whatever the order of the ranges: value_or seeds the first
            // comparison with the range's own end. Ends of 40000 and 25000 ms give 40000; no
            // ranges leave it empty, which is reported as null.
            for (const auto &range : m_chooser.playableLocalRanges(candidate, online))
                localEnd = std::max(localEnd.value_or(wholeMs(range.end)), wholeMs(range.end));
            const auto resolution = lastResolutionFor(candidate.uuid);
            auto details = base(candidate, requested);
            details["modelDurationMs"] = optionalMs(candidate.duration);
            details["localRangeEndMs"] = optionalMs(localEnd);
            details["offlineLocalOnly"] = localOnly;
            details["manifestIsFinal"] = progress->manifestIsFinal;
            details["legacyManifest"] = progress->isLegacyManifest;
            details["invalidSegmentCount"] = progress->invalidSegmentCount;
            details["downloadStatus"] = downloadStatusName(progress->status);
            details["isRecording"] = candidate.isRecording;
            details["isLive"] = candidate.isLive;
            details["recorderReachable"] =
                resolution ? ordered_json(resolution->recorderReachable) : ordered_json(nullptr);
            details["hasLocalSnapshot"] =
                resolution ? ordered_json(resolution->hasLocalSnapshot) : ordered_json(nullptr);
            details["selectedMode"] = resolution
                                          ? ordered_json(sessionPlaybackModeName(resolution->mode))
                                          : ordered_json(nullptr);
            // Hosts only: a signed URL carries its credentials in the query.
            details["selectedSource"] = resolution
                                            ? ordered_json(urlHostText(resolution->selectedUrl))
                                            : ordered_json(nullptr);
            details["resolutionReason"] =
                resolution ? ordered_json(resolution->reason) : ordered_json(nullptr);
            // A legacy manifest outranks the rest. Otherwise a request before the furthest local
            // end, or with no local range at all, means a gap: not downloaded when there are
            // neither bytes nor invalid segments, missing segments when there are. With ranges
            // 0-10000 and 20000-40000 and some bytes, a request at 15000 gives missing segments.
            // One at 40000 is no longer before the end, so it gives the end of the local range.
            ScenePlaybackUnavailableReason reason;
            if (progress->isLegacyManifest)
                reason = ScenePlaybackUnavailableReason::LegacyDownload;
            else if (!localEnd || requested < *localEnd)
                reason = progress->invalidSegmentCount < 1 && progress->bytesDownloaded < 1
                             ? ScenePlaybackUnavailableReason::NotDownloaded
                             : ScenePlaybackUnavailableReason::MissingSegments;
            else
                reason = ScenePlaybackUnavailableReason::LocalRangeEndsAt;
            return Failure::scenePlaybackUnavailable(reason, requested, localEnd)
                .withSupportData(details);
        }
        // Reached only without download progress, since the branch above returns. An end of zero
        // explains nothing to the user, so the search goes on to the next candidate.
        if (offlineEnd && *offlineEnd > microseconds{0}) {
            auto details = base(candidate, requested);
            details["localRangeEndMs"] = wholeMs(*offlineEnd).count();
            details["offlineLocalOnly"] = true;
            return Failure::scenePlaybackUnavailable(
                       ScenePlaybackUnavailableReason::LocalRangeEndsAt, requested,
                       wholeMs(*offlineEnd))
                .withSupportData(details);
        }
    }
    const auto fallback = archiveFallbackCandidate(media, current);
    // With no video at all there is no timeline to map to: the position is 0, and the null mediaId
    // in the details shows that it belongs to no video.
    const auto requested =
        fallback ? wholeMs(fallback->positionForSessionTime(time)) : milliseconds{0};
    ordered_json details{
        {"sessionId", m_sessionId},
        {"sceneId", sceneId ? ordered_json(*sceneId) : ordered_json(nullptr)},
        {"mediaId", fallback ? ordered_json(fallback->uuid) : ordered_json(nullptr)},
        {"requestedPositionMs", requested.count()},
        {"modelDurationMs", fallback ? optionalMs(fallback->duration) : ordered_json(nullptr)}};
    // This reason is what report looks for: it answers the video instead of notifying. No video at
    // all counts as outside the known time.
    const auto reason = fallback && fallback->isRecording
                            ? ScenePlaybackUnavailableReason::ArchiveUpdating
                            : ScenePlaybackUnavailableReason::OutsideKnownTime;
    return Failure::scenePlaybackUnavailable(reason, requested).withSupportData(details);
}

std::optional<std::string> ScenePlaybackNotices::report(const std::vector<Media> &media,
                                                        TimePoint time,
                                                        const std::optional<Media> &current,
                                                        const std::optional<std::string> &sceneId,
                                                        const OnlineState &online)
{
    const auto failure = failureFor(media, time, current, sceneId, online);
    const auto *details = failure.detailsAs<ScenePlaybackUnavailableDetails>();
    const auto fallback = archiveFallbackCandidate(media, current);
    // Returns before notify and before the scene state is stored, so an updating archive leaves
    // nothing to withdraw. The pointer is checked because detailsAs is asked for one particular
    // type of details.
    if (details && details->reason == ScenePlaybackUnavailableReason::ArchiveUpdating && fallback)
        return fallback->uuid;
    notify(failure);
    // Remembered for the withdrawals: the moment marks the notice as up, the scene tells whether
    // it still exists, and the id, taken from the same failure that was sent, finds the notice
    // again.
    m_unplayableSceneTime = time;
    m_unplayableSceneId = sceneId;
    m_unplayableNoticeId = FailurePresentation::noticeIdOf(failure);
    return std::nullopt;
}

void ScenePlaybackNotices::withdraw()
{
    if (!m_unplayableSceneTime)
        return;
    // Clearing the moment is enough to end the state: the scene id may stay behind, because it is
    // read only after the moment has been checked.
    m_unplayableSceneTime.reset();
    // The exchange hands over the id and leaves the member empty in one step. Without a notice
    // centre the id is kept but no longer used.
    if (m_services.notices)
        m_services.notices->remove(std::exchange(m_unplayableNoticeId, {}));
}

void ScenePlaybackNotices::withdrawOnceReachable(const SessionPageLoaded &state,
                                                 const OnlineState &online)
{
    if (!m_unplayableSceneTime)
        return;
    const auto time = *m_unplayableSceneTime;
    const auto &events = state.session().events;
    // A notice stored without a scene id cannot lose its scene; it goes only when a video reaches
    // its moment.
    const bool sceneGone = m_unplayableSceneId &&
                           std::none_of(events.begin(), events.end(), [&](const SessionEvent &e) {
                               return sessionEventUuid(e) == *m_unplayableSceneId;
                           });
    // Chosen anew with the state passed in, so a changed media list, selection or online state can
    // make the moment playable.
    const auto chosen =
        m_chooser.mediaForSessionTime(state.session().media, time, state.selectedMedia, online);
    // Being chosen is not enough, as the chosen video may still fall short of the moment: it must
    // cover it, or its archive must reach it.
    if (sceneGone ||
        (chosen && (chosen->coversSessionTime(time) || archiveReachesSessionTime(*chosen, time))))
        withdraw();
}

void ScenePlaybackNotices::logDecision(const char *intent, const std::optional<Media> &current,
                                       const std::optional<std::string> &sceneId,
                                       const std::optional<Media> &chosen, TimePoint time,
                                       const OnlineState &online) const
{
    // The video decided on, or the current one when none was chosen, so that a refusal is still
    // logged with a video's details. Both are optionals, and both may be empty.
    const auto &media = chosen ? chosen : current;
    std::string line = "scene playback decision sessionId=" + m_sessionId +
                       " sceneId=" + optionalText(sceneId) + " intent=" + intent +
                       " requestedSessionTime=" + formatIsoTimeUtc(time);
    // Everything after this reads the video, so the line ends here with nulls in place of its
    // position and id.
    if (!media) {
        m_log.info(line + " requestedMediaPositionMs=null mediaId=null");
        return;
    }
    const auto *progress = m_chooser.localProgressFor(*media);
    const auto resolution = lastResolutionFor(media->uuid);
    std::string ranges;
    for (const auto &range : m_chooser.playableLocalRanges(*media, online)) {
        // Builds comma-separated start-end pairs in milliseconds, for example 0-10000,20000-40000;
        // the line puts brackets around them, or writes null when there are none.
        ranges += (ranges.empty() ? "" : ",") + std::to_string(wholeMs(range.start).count()) + "-" +
                  std::to_string(wholeMs(range.end).count());
    }
    const auto number = [](std::optional<milliseconds> value) {
        return value ? std::to_string(value->count()) : std::string("null");
    };
    line += " requestedMediaPositionMs=" +
            std::to_string(wholeMs(media->positionForSessionTime(time)).count()) +
            " mediaId=" + media->uuid + " isRecording=" + boolText(media->isRecording) +
            " isLive=" + boolText(media->isLive) +
            " hasLocalSnapshot=" + (resolution ? boolText(resolution->hasLocalSnapshot) : "null") +
            " localManifestFinal=" + (progress ? boolText(progress->manifestIsFinal) : "null") +
            " localManifestDurationMs=" +
            (progress ? std::to_string(wholeMs(progress->totalDuration).count()) : "null") +
            " localPlayableRanges=" + (ranges.empty() ? "null" : "[" + ranges + "]") +
            " modelDurationMs=" + number(media->duration) +
            " selectedMode=" + (resolution ? sessionPlaybackModeName(resolution->mode) : "null") +
            // Hosts only: never the signed URL itself.
            " selectedSource=" + (resolution ? urlHostText(resolution->selectedUrl) : "null") +
            " resolutionReason=" + (resolution ? resolution->reason : "null");
    m_log.info(line);
}

void ScenePlaybackNotices::reportSeekBeyondReachableArchive(const SessionPageLoaded &state,
                                                            microseconds target)
{
    // Applies only while the live source is out of reach and the page supplies a way to ask for
    // the archive's end; the callback is optional, hence the test before the call.
    if (!state.liveSourceUnavailable || !m_services.archiveEndWithoutLiveSource)
        return;
    const auto end = m_services.archiveEndWithoutLiveSource();
    // Without a known end there is no limit to tell the user about.
    if (!end)
        return;
    const auto requested = wholeMs(target);
    const auto landing = seekWithoutLiveSource(*end, requested);
    // A landing that was not clamped needs no notice. A clamped one, or none at all, goes on to
    // it.
    if (landing && !landing->clamped)
        return;
    const nlohmann::ordered_json details{
        {"sessionId", m_sessionId},
        {"mediaId", state.selectedMedia ? nlohmann::ordered_json(state.selectedMedia->uuid)
                                        : nlohmann::ordered_json(nullptr)},
        {"requestedPositionMs", requested.count()},
        {"reachableArchiveEndMs", end->count()}};
    // This notice takes the place of a scene's one: it is no longer the scene's to take back.
    m_unplayableSceneTime.reset();
    notify(Failure::scenePlaybackUnavailable(ScenePlaybackUnavailableReason::SourceUnreachable,
                                             requested, *end)
               .withSupportData(details));
}

} // namespace zavro

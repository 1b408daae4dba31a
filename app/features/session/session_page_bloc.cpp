#include "app/features/session/session_page_bloc.h"

#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/session/session_media_selection.h"
#include "app/shared/failures/failure_presentation.h"
#include "app/shared/notices/app_notice_center.h"

#include "domain/features/box/watch_box_recordings_use_case.h"
#include "domain/features/box/watch_connectivity_status_use_case.h"
#include "domain/features/downloads/observe_session_downloads_use_case.h"
#include "domain/features/downloads/update_download_priority_use_case.h"
#include "domain/features/downloads/watch_download_progress_use_case.h"
#include "domain/features/media/media_server.h"
#include "domain/features/media/media_server_playback_gateway.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/sessions/session_liveness.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/tags/tagging_focus_repository.h"
#include "domain/notifications/notification_service.h"
#include "domain/notifications/session_event_notifications.h"
#include "playback/recording_chains.h"
#include "playback/video_track_assembly.h"
#include "video_player/controller/archive_rules.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/zavro_video_player_controller.h"

#include "core/stream/stream_guards.h"
#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <unordered_set>

namespace zavro {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using TimePoint = std::chrono::system_clock::time_point;

constexpr auto eventEditingMenu = "event_editing";

std::optional<Media> findMedia(const std::vector<Media> &media, const std::string &uuid)
{
    const auto found =
        std::find_if(media.begin(), media.end(), [&](const Media &m) { return m.uuid == uuid; });
    return found == media.end() ? std::nullopt : std::optional(*found);
}

bool isRecordingMedia(const Session &session, const std::string &uuid)
{
    const auto media = findMedia(session.media, uuid);
    return media && media->isRecording;
}

bool gainedPlaybackSource(const Media &previous, const Media &next)
{
    if (!next.format)
        return false;
    if (!previous.format)
        return true;
    return std::any_of(next.format->remoteUrls.begin(), next.format->remoteUrls.end(),
                       [&](const RemoteUrl &remote) {
                           return std::none_of(
                               previous.format->remoteUrls.begin(),
                               previous.format->remoteUrls.end(),
                               [&](const RemoteUrl &old) { return old.source == remote.source; });
                       });
}

bool samePlaybackVariant(const Media &a, const std::optional<Media> &b)
{
    if (!b || a.uuid != b->uuid || a.isLive != b->isLive)
        return false;
    const auto urlOf = [](const Media &m) {
        return m.format ? std::optional(m.format->url) : std::nullopt;
    };
    return urlOf(a) == urlOf(*b);
}

bool archiveReaches(const Media &media, TimePoint time)
{
    return media.format && media.isLive && media.format->liveUrl &&
           *media.format->liveUrl != media.format->url &&
           media.positionForSessionTime(time) >= microseconds{0};
}

std::optional<Media> archiveFallbackCandidate(const std::vector<Media> &media,
                                              const std::optional<Media> &current)
{
    if (current)
        return current;
    if (!media.empty())
        return media.front();
    return std::nullopt;
}

milliseconds pageWholeMs(microseconds value)
{
    return std::chrono::duration_cast<milliseconds>(value);
}

/// The tag categories a session offers for tagging.
std::set<std::string> sceneCategoryUuids(const std::vector<Tag> &sceneTags)
{
    std::set<std::string> all;
    for (const auto &tag : sceneTags)
        all.insert(tag.category.uuid);
    return all;
}

nlohmann::ordered_json optionalMs(std::optional<milliseconds> value)
{
    return value ? nlohmann::ordered_json(value->count()) : nlohmann::ordered_json(nullptr);
}

std::string pageBlocOptionalText(const std::optional<std::string> &value)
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
    return "idle";
}

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

SessionPageBloc::SessionPageBloc(std::string entityId, std::string sessionId,
                                 SessionPageServices services, QObject *parent)
    : Bloc(SessionPageInitial{}, parent), m_entityId(std::move(entityId)),
      m_sessionId(std::move(sessionId)), m_services(std::move(services)),
      m_timers(m_services.timers ? m_services.timers : qtTimerSource())
{
    on(&SessionPageBloc::onStarted);
    on(&SessionPageBloc::onLiveTaggingToggled);
    on(&SessionPageBloc::onTacticsToggled);
    // A selection waits for the playback endpoints; other events go on meanwhile and the newest
    // selection wins by its generation.
    on(&SessionPageBloc::onMediaSelected, EventConcurrency::Concurrent);
    on(&SessionPageBloc::onChainContinuationReady);
    on(&SessionPageBloc::onLiveModeRequested);
    on(&SessionPageBloc::onGuestPlaybackRequested, EventConcurrency::Concurrent);
    on(&SessionPageBloc::onEventSelected);
    on(&SessionPageBloc::onEventEditingToggled);
    on(&SessionPageBloc::onEventReplayRequested);
    on(&SessionPageBloc::onTagSelectionChanged);
    on(&SessionPageBloc::onFilterSessionActionsToggled);
    on(&SessionPageBloc::onFilterFavoritesToggled);
    on(&SessionPageBloc::onFilterHiddenToggled);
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
        bag(m_isScheduleLive.stream().listen(
            [this, last = std::make_shared<bool>(false)](bool live) {
                const bool rising = live && !*last;
                *last = live;
                if (!rising)
                    return;
                tasks().start([](QPointer<SessionPageBloc> self,
                                 std::function<QCoro::Task<Result<bool>>(std::string)> persist,
                                 std::string sessionId) -> QCoro::Task<> {
                    const auto written = co_await persist(sessionId);
                    if (self && written.hasValue() && written.value())
                        self->logger().info("persisted assumed session duration");
                }(QPointer(this), m_services.persistAssumedDuration, m_sessionId));
            }));
    }
    if (m_services.taggingFocus) {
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
            const auto previous = std::exchange(m_previousOnline, online);
            if (previous && *previous == online)
                return;
            if (previous && ((!previous->recorderReachable && online.recorderReachable) ||
                             (!previous->serverReachable && online.serverReachable)))
                add(SessionPageMediaSourceRecovered{});
            const bool unavailable = liveSourceUnavailableIn(state(), online);
            if (m_lastLiveSourceCheck != unavailable) {
                m_lastLiveSourceCheck = unavailable;
                add(SessionPageLiveSourceChecked{unavailable});
            }
        }));
        // The live-source flag follows the state as well as the reachability.
        bag(states().listen([this](const SessionPageState &next) {
            if (isClosed())
                return;
            const bool unavailable = liveSourceUnavailableIn(next, currentOnlineState());
            if (m_lastLiveSourceCheck != unavailable) {
                m_lastLiveSourceCheck = unavailable;
                add(SessionPageLiveSourceChecked{unavailable});
            }
        }));
    }
    if (m_services.player) {
        m_playerSubscription = m_services.player->valueStream().listen(
            [this](const ZavroVideoPlayerValue &) { onControllerValueChanged(); });
    }
    if (m_services.connectivity) {
        bag(m_services.connectivity->call().listen([this](
                                                       const Result<ConnectivityStatus> &status) {
            const auto *current = loaded();
            if (status.hasValue() && status.value() == ConnectivityStatus::MobileData &&
                m_services.settings && !m_services.settings->current().allowPlaybackOnMobileData &&
                current && current->selectedMedia && !current->selectedMedia->isLive && isPlaying())
                add(SessionPageMobileDataPlaybackBlocked{});
        }));
    }
    if (m_services.lifecycle) {
        m_lifecycleSubscription =
            m_services.lifecycle->events().listen([this](AppLifecycleEvent event) {
                if (event == AppLifecycleEvent::hidden)
                    pauseLiveCheck();
                else if (event == AppLifecycleEvent::shown || event == AppLifecycleEvent::resumed)
                    resumeLiveCheck();
            });
    }
    startLiveCheckTimer();
    add(SessionPageStarted{});
}

SessionPageBloc::~SessionPageBloc()
{
    SessionPageBloc::close();
}

// ---------------------------------------------------------------------------------------------
// Start-up and the session stream

void SessionPageBloc::onStarted(SessionPageStarted)
{
    if (m_services.boxRecordings) {
        bag(m_services.boxRecordings->call().listen(
            [this](const Result<std::vector<BoxRecording>> &recordings) {
                // A box that cannot be read never blocks the session: its list counts as empty.
                m_recordings =
                    recordings.hasValue() ? recordings.value() : std::vector<BoxRecording>{};
                recompute();
            }));
    }
    if (!m_services.watchSession)
        return;
    bag(m_services.watchSession().listen(
        [this](const Result<Session> &result) {
            m_lastSessionResult = result;
            recompute();
        },
        [this](std::exception_ptr error) { notifyFailure(failureFromException(error)); }));
}

void SessionPageBloc::recompute()
{
    if (!m_lastSessionResult || isClosed())
        return;
    std::vector<SessionPageEvent> follow;
    auto next = nextStateFor(*m_lastSessionResult, follow);
    setState(std::move(next));
    // A video that now reaches an unplayable scene's moment (its length became known, a
    // recording arrived) makes the notice about it untrue.
    withdrawScenePlaybackNoticeOnceReachable();
    // The events a session update causes run after its state is published, so a selection
    // always finds the session loaded.
    for (auto &event : follow)
        add(std::move(event));
}

void SessionPageBloc::selectInitial(const Session &session, std::vector<SessionPageEvent> &follow)
{
    const auto initial = selectInitialMedia(session, isSessionLive(session));
    if (!initial)
        return;
    m_viewIntent = initial->isLive ? PlaybackViewIntent::Edge : PlaybackViewIntent::Review;
    const auto policy = !initial->isLive && initial->isRecording
                            ? MediaSelectionPlaybackPolicy::SeekToEndPaused
                            : MediaSelectionPlaybackPolicy::ForceAutoplay;
    follow.push_back(SessionPageMediaSelected{*initial, std::nullopt, policy, false, std::nullopt});
}

SessionPageState SessionPageBloc::nextStateFor(const Result<Session> &result,
                                               std::vector<SessionPageEvent> &follow)
{
    if (!result.hasValue())
        return SessionPageUnknown{result.failure()};
    auto session = std::make_shared<Session>(result.value());
    if (m_services.mediaServer && !m_recordings.empty()) {
        const auto boxMedia = selectBoxLiveMedia(m_recordings, *m_services.mediaServer,
                                                 currentOnlineState(), m_sessionId, now());
        if (!boxMedia.empty())
            session->media = mergeBoxMediaIntoSession(session->media, boxMedia);
    }
    m_isLive.add(isSessionLive(*session));
    m_isScheduleLive.add(isScheduleLive(*session));

    const auto *current = loaded();
    if (!current) {
        if (!session->media.empty())
            selectInitial(*session, follow);
        SessionPageLoaded fresh(SessionPageMode::Media, session, SessionEventFilter{});
        return withTaggingFocus(std::move(fresh));
    }

    SessionPageLoaded next = *current;
    const Session &previous = current->session();
    const auto &selected = current->selectedMedia;
    std::optional<Media> selectedNext = selected;
    if (!selected && !session->media.empty()) {
        selectInitial(*session, follow);
    } else {
        std::unordered_set<std::string> previousMedia;
        for (const auto &m : previous.media)
            previousMedia.insert(m.uuid);
        std::vector<Media> newLive;
        for (const auto &m : session->media) {
            if (m.isLive && !previousMedia.contains(m.uuid))
                newLive.push_back(m);
        }
        std::sort(newLive.begin(), newLive.end(),
                  [](const Media &a, const Media &b) { return a.uuid < b.uuid; });
        if (!newLive.empty() && m_viewIntent == PlaybackViewIntent::Edge) {
            // A camera that starts while the user follows the live edge takes over.
            follow.push_back(SessionPageMediaSelected{newLive.front(), std::nullopt,
                                                      MediaSelectionPlaybackPolicy::ForceAutoplay,
                                                      false, std::nullopt});
        } else if (selected) {
            const auto updated = findMedia(session->media, selected->uuid);
            const bool v2 = m_services.architecture.mode == PlaybackArchitectureMode::RegistryV2;
            const bool recovers =
                updated && gainedPlaybackSource(*selected, *updated) && m_services.player &&
                m_services.player->value().status == ZavroVideoPlayerStatus::kFailure;
            if (recovers)
                follow.push_back(SessionPageMediaSourceRecovered{});
            // The same camera can answer at new addresses (the box moved, the cloud copy was
            // replaced): the player must fetch from those, not from the ones it was opened with.
            const bool addressesChanged =
                updated && updated->format && updated->format != selected->format;
            if (updated && !v2 && selected->cloudArchiveGrowing && !updated->cloudArchiveGrowing &&
                selected->isLive == updated->isLive &&
                selected->isRecording == updated->isRecording) {
                follow.push_back(SessionPageMediaSelected{
                    *updated, std::nullopt, MediaSelectionPlaybackPolicy::PreserveCurrent, false,
                    std::nullopt});
                selectedNext = updated;
            } else if (updated &&
                       (updated->isLive != selected->isLive ||
                        updated->isRecording != selected->isRecording ||
                        (v2 && (addressesChanged || updated->startTime != selected->startTime ||
                                updated->timelineScale != selected->timelineScale ||
                                updated->duration != selected->duration)))) {
                if (v2) {
                    selectedNext = updated;
                    next.lastIntent = PlaybackTrackUpdated{nextSeq(), *updated};
                } else if (!updated->isLive || selected->isLive ||
                           m_viewIntent == PlaybackViewIntent::Edge) {
                    follow.push_back(SessionPageMediaSelected{
                        *updated, std::nullopt, MediaSelectionPlaybackPolicy::ForceAutoplay, false,
                        std::nullopt});
                }
            } else if (addressesChanged && !recovers) {
                // A recovering player reloads from the session's media through the reconnect.
                follow.push_back(SessionPageMediaSelected{
                    *updated, std::nullopt, MediaSelectionPlaybackPolicy::PreserveCurrent, false,
                    std::nullopt});
                selectedNext = updated;
            }
        }
    }

    // Updates arrive every second while tagging live: compare the event lists by uuid sets.
    if (m_services.notifications && previous.events != session->events) {
        std::unordered_set<std::string> before, after;
        before.reserve(previous.events.size());
        after.reserve(session->events.size());
        for (const auto &e : previous.events)
            before.insert(sessionEventUuid(e));
        for (const auto &e : session->events)
            after.insert(sessionEventUuid(e));
        std::vector<SessionEvent> added, removed;
        for (const auto &e : session->events) {
            if (!before.contains(sessionEventUuid(e)))
                added.push_back(e);
        }
        for (const auto &e : previous.events) {
            if (!after.contains(sessionEventUuid(e)))
                removed.push_back(e);
        }
        if (!added.empty())
            m_services.notifications->notify(EventsAddedNotification(std::move(added)));
        if (!removed.empty())
            m_services.notifications->notify(EventsRemovedNotification(std::move(removed)));
    }
    if (next.archiveUpdatingNotice &&
        !isRecordingMedia(*session, next.archiveUpdatingNotice->mediaId))
        next.archiveUpdatingNotice.reset();
    next.setSession(session);
    next.selectedMedia = selectedNext;
    return withTaggingFocus(std::move(next));
}

SessionPageLoaded SessionPageBloc::withTaggingFocus(SessionPageLoaded state) const
{
    const auto sceneTags = state.session().availableSceneTags();
    const auto all = sceneCategoryUuids(sceneTags);
    std::set<std::string> focus;
    std::set_intersection(m_rawFocus.begin(), m_rawFocus.end(), all.begin(), all.end(),
                          std::inserter(focus, focus.end()));
    // A focus on every category is no focus.
    if (focus.size() == all.size())
        focus.clear();
    std::vector<Tag> tagging;
    for (const auto &tag : sceneTags) {
        if (focus.empty() || focus.contains(tag.category.uuid))
            tagging.push_back(tag);
    }
    state.taggingTags = std::move(tagging);
    state.sessionEventFilter.focusCategoryUuids = std::move(focus);
    return state;
}

// ---------------------------------------------------------------------------------------------
// Media selection

QCoro::Task<> SessionPageBloc::onMediaSelected(SessionPageMediaSelected event)
{
    QPointer self(this);
    const auto *current = loaded();
    if (!current)
        co_return;
    const auto selected = current->selectedMedia;
    if (event.expectedCurrentMediaId &&
        (!selected || selected->uuid != *event.expectedCurrentMediaId))
        co_return;
    const Media media = event.media;
    logger().info("Selected media: " + media.uuid);

    auto moment = event.sessionTime;
    if (!moment && !media.isLive && selected)
        moment = selected->sessionTimeForPosition(playerPosition());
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
    start = withinOfflineView(media, start);
    if (selected && selected->uuid != media.uuid)
        resetReconnect();
    if (!media.isLive && mobileDataBlocks()) {
        notifyFailure(
            Failure::notAvailable("Playback", "Video playback on mobile data is disabled"));
        co_return;
    }
    const auto generation = ++m_selectionGeneration;
    const auto sessionMedia = current->session().media;
    const auto info = co_await deriveSelectedVideoInfo(media, sessionMedia);
    if (!self || isClosed() || generation != m_selectionGeneration || !loaded())
        co_return;
    if (!info.hasValue()) {
        emitIntent(PlaybackSetFailure{nextSeq(), info.failure(), std::nullopt});
        notifyFailure(info.failure());
        co_return;
    }
    if (event.rememberTrack)
        m_trackSelectionKey = DomainVideoTrackAdapter{}.fromDomain(media).selectionKey();
    const bool preserve = event.policy == MediaSelectionPlaybackPolicy::PreserveCurrent;
    const bool autoplay =
        event.policy == MediaSelectionPlaybackPolicy::ForceAutoplay || (preserve && isPlaying());
    const bool seekToEnd = event.policy == MediaSelectionPlaybackPolicy::SeekToEndPaused;
    auto next = *loaded();
    next.lastIntent = PlaybackLoad{nextSeq(), info.value(), autoplay, start, seekToEnd};
    const double width = media.size.width;
    // The whole picture, fitted into whatever room the panels and the window leave it.
    next.viewportIntent = ViewportApply{
        nextViewportSeq(), media.size, media.rotation * width * width * std::numbers::pi / 180.0,
        media.isStatic ? ViewMode::Autozoom : ViewMode::Constrained, ContentScaling::Fit};
    next.selectedMedia = media;
    setState(std::move(next));
    if (media.isStatic)
        detachDownloadBridge();
    else
        attachDownloadBridge(media.uuid);
}

QCoro::Task<Result<VideoInfo>> SessionPageBloc::deriveSelectedVideoInfo(Media media,
                                                                        std::vector<Media> all)
{
    if (m_services.architecture.mode == PlaybackArchitectureMode::Legacy)
        co_return deriveVideoInfo(media);
    auto *gateway = m_services.playbackGateway;
    if (!gateway)
        co_return Failure::notAvailable("Playback gateway", media.uuid);
    if (!media.format)
        co_return Failure::notAvailable("Video");
    QPointer self(this);
    const DomainVideoTrackAdapter adapter;
    std::map<std::string, VideoTrack> byId;
    for (const auto &m : all) {
        if (m.format)
            byId[m.uuid] = adapter.fromDomain(m);
    }
    const VideoTrack track = adapter.fromDomain(media);
    byId[media.uuid] = track;
    std::vector<VideoTrack> tracks;
    for (auto &[id, t] : byId)
        tracks.push_back(t);
    const auto unavailable = [&](const Failure &cause) {
        logger().warning("Could not open playback-v2 handle for " + media.uuid, cause);
        return Failure::notAvailable("Video", "Playback endpoint unavailable");
    };
    const auto registration = co_await ensurePlaybackRegistration(media.uuid, tracks);
    if (!self)
        co_return Failure::cancelled("Playback command superseded.");
    if (!registration.hasValue())
        co_return unavailable(registration.failure());
    const auto generation = m_intentSeq;
    const std::string handleId = registration.value().handleId;
    const auto archive =
        co_await gateway->open(generation, handleId, PlaybackManifestPurpose::Archive, track);
    if (!self)
        co_return Failure::cancelled("Playback command superseded.");
    if (!archive.hasValue())
        co_return unavailable(archive.failure());
    std::optional<std::string> liveUrl;
    if (media.isLive) {
        const auto live =
            co_await gateway->open(generation, handleId, PlaybackManifestPurpose::Live, track);
        if (!self)
            co_return Failure::cancelled("Playback command superseded.");
        if (!live.hasValue())
            co_return unavailable(live.failure());
        liveUrl = live.value().uri;
    }
    VideoInfo info;
    info.id = media.uuid;
    info.size = {media.size.width, media.size.height};
    info.vodUrl = archive.value().uri;
    info.liveUrl = liveUrl;
    info.startTime = media.startTime;
    info.timelineScale = media.timelineScale;
    info.latency = media.latency;
    info.growing = false;
    co_return info;
}

QCoro::Task<Result<PlaybackHandleRef>>
SessionPageBloc::ensurePlaybackRegistration(std::string trackId, std::vector<VideoTrack> tracks)
{
    auto *gateway = m_services.playbackGateway;
    std::erase_if(m_registrations, [gateway](const PlaybackHandleRef &r) {
        return !gateway->isPrimaryRegistrationActive(r);
    });
    for (auto it = m_registrations.rbegin(); it != m_registrations.rend(); ++it) {
        if (it->containsTrack(trackId))
            co_return PlaybackHandleRef(*it);
    }
    QPointer self(this);
    if (m_registrations.empty()) {
        auto registered = co_await gateway->registerTracks(std::move(tracks));
        if (self && registered.hasValue())
            m_registrations.push_back(registered.value());
        co_return registered;
    }
    const auto newest = m_registrations.back();
    auto updated = co_await gateway->upsertTracks(newest, std::move(tracks));
    if (self && updated.hasValue()) {
        for (auto &r : m_registrations) {
            if (r.handleId == newest.handleId)
                r = updated.value();
        }
    }
    co_return updated;
}

bool SessionPageBloc::onlyLocalCopyServes(const Media &media, const OnlineState &online) const
{
    std::vector<MediaSource> sources;
    if (media.format && !media.format->remoteUrls.empty()) {
        for (const auto &remote : media.format->remoteUrls)
            sources.push_back(remote.source);
    } else {
        sources.push_back(MediaSource::Server);
    }
    return std::all_of(sources.begin(), sources.end(), [&](MediaSource source) {
        return source == MediaSource::Recorder
                   ? !online.recorderReachable
                   : online.network == ConnectivityStatus::Offline && !online.serverReachable;
    });
}

const MediaDownloadProgress *SessionPageBloc::localProgressFor(const Media &media) const
{
    if (!m_lastDownloadProgress)
        return nullptr;
    for (const auto &p : m_lastDownloadProgress->media) {
        if (p.mediaId == media.uuid || (media.recordingId && p.mediaId == *media.recordingId))
            return &p;
    }
    return nullptr;
}

std::optional<microseconds> SessionPageBloc::offlineViewEnd(const Media &media) const
{
    if (!m_services.mediaServer)
        return std::nullopt;
    const auto *progress = localProgressFor(media);
    std::string type = progress && !progress->formatType.empty() ? progress->formatType
                       : media.format                            ? media.format->type
                                                                 : "HlsHevc";
    std::vector<std::string> ids;
    const auto push = [&ids](const std::string &id) {
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    };
    if (progress)
        push(progress->mediaId);
    if (media.recordingId)
        push(*media.recordingId);
    push(media.uuid);
    for (const auto &id : ids) {
        if (auto end = m_services.mediaServer->offlineViewDuration(id, type))
            return end;
    }
    return std::nullopt;
}

std::vector<DownloadedMediaRange> SessionPageBloc::playableLocalRanges(const Media &media) const
{
    const auto *progress = localProgressFor(media);
    if (!onlyLocalCopyServes(media, currentOnlineState()))
        return progress ? progress->downloadedRanges : std::vector<DownloadedMediaRange>{};
    const auto end = offlineViewEnd(media);
    if (!end) {
        if (progress && !progress->downloadedRanges.empty() &&
            progress->downloadedRanges.front().start == microseconds{0})
            return {progress->downloadedRanges.front()};
        return {};
    }
    if (*end <= microseconds{0})
        return {};
    return {DownloadedMediaRange{microseconds{0}, *end}};
}

bool SessionPageBloc::offlineCopyMisses(const Media &media, TimePoint time) const
{
    if (!onlyLocalCopyServes(media, currentOnlineState()))
        return false;
    const auto ranges = playableLocalRanges(media);
    if (ranges.empty())
        return false;
    const auto position = media.positionForSessionTime(time);
    return std::none_of(ranges.begin(), ranges.end(),
                        [&](const DownloadedMediaRange &r) { return r.contains(position); });
}

std::optional<Media> SessionPageBloc::localArchiveVariantForTime(const Media &media,
                                                                 TimePoint time) const
{
    if (!m_services.mediaServer)
        return std::nullopt;
    const auto ranges = playableLocalRanges(media);
    const auto position = media.positionForSessionTime(time);
    if (std::none_of(ranges.begin(), ranges.end(),
                     [&](const DownloadedMediaRange &r) { return r.contains(position); }))
        return std::nullopt;
    const auto *progress = localProgressFor(media);
    const std::string id = progress ? progress->mediaId : media.recordingId.value_or(media.uuid);
    const std::string type = progress && !progress->formatType.empty() ? progress->formatType
                             : media.format                            ? media.format->type
                                                                       : "HlsHevc";
    std::optional<MediaFormat> format;
    if (!media.format || media.format->remoteUrls.empty()) {
        format = m_services.mediaServer->localHlsMediaFormat(id, type);
    } else {
        const auto &remotes = media.format->remoteUrls;
        ProxyHlsRequest request;
        request.mediaId = id;
        request.type = type;
        request.vodSource = archiveSourceOf(remotes.front().url);
        request.vodPlaylistName = "vod.m3u8";
        request.primarySource = remotes.front().source;
        for (std::size_t i = 1; i < remotes.size(); ++i) {
            if (!(remotes[i] == remotes.front()))
                request.additionalRemotes.emplace(remotes[i].source,
                                                  archiveSourceOf(remotes[i].url));
        }
        format = m_services.mediaServer->proxyHlsMediaFormat(request);
        if (!format)
            return std::nullopt;
    }
    microseconds duration = progress && progress->totalDuration > microseconds{0}
                                ? progress->totalDuration
                                : ranges.back().end;
    if (media.duration && recordDurationOf(media.duration) >= duration)
        duration = recordDurationOf(media.duration);
    Media variant = media;
    // The video's own duration is whole milliseconds, as its document keeps it.
    variant.duration = pageWholeMs(duration);
    variant.isLive = false;
    variant.isStatic = true;
    variant.format = std::move(format);
    variant.recordingId = id;
    return variant;
}

std::optional<microseconds>
SessionPageBloc::withinOfflineView(const Media &media, std::optional<microseconds> position) const
{
    if (!position || media.isLive || !onlyLocalCopyServes(media, currentOnlineState()))
        return position;
    const auto end = offlineViewEnd(media);
    if (!end)
        return position;
    // The last seconds of an offline view may lack their segment; start a little before them.
    const auto limit = *end - std::chrono::seconds{2};
    if (*position < limit)
        return position;
    return std::max(limit, microseconds{0});
}

std::optional<Media> SessionPageBloc::mediaForSessionTime(const std::vector<Media> &media,
                                                          TimePoint time,
                                                          const std::optional<Media> &current) const
{
    const DomainVideoTrackAdapter adapter;
    if (m_trackSelectionKey) {
        std::vector<VideoTrack> tracks;
        for (const auto &m : media) {
            if (m.format)
                tracks.push_back(adapter.fromDomain(m));
        }
        const auto resolution = RecordingChainResolver::build(tracks).resolve(
            *m_trackSelectionKey, std::chrono::time_point_cast<microseconds>(time));
        if (resolution.status != ChainResolutionStatus::Available || !resolution.trackId)
            return std::nullopt;
        const auto found = findMedia(media, *resolution.trackId);
        if (!found)
            return std::nullopt;
        if (auto variant = localArchiveVariantForTime(*found, time))
            return variant;
        return found;
    }
    std::vector<Media> sorted = media;
    std::sort(sorted.begin(), sorted.end(),
              [](const Media &a, const Media &b) { return a.uuid < b.uuid; });
    if (m_services.architecture.mode == PlaybackArchitectureMode::RegistryV2) {
        std::optional<Media> first;
        for (const auto &m : sorted) {
            if (!m.format || !m.coversSessionTime(time))
                continue;
            if (current && m.uuid == current->uuid)
                return m;
            if (!first)
                first = m;
        }
        return first;
    }
    // Where only a local copy can serve, its downloaded stretch decides.
    if (current) {
        if (auto variant = localArchiveVariantForTime(*current, time))
            return variant;
    }
    for (const auto &m : media) {
        if (current && m.uuid == current->uuid)
            continue;
        if (auto variant = localArchiveVariantForTime(m, time))
            return variant;
    }
    if (current && !current->isLive && current->coversSessionTime(time) &&
        !offlineCopyMisses(*current, time))
        return current;
    for (const auto &m : sorted) {
        if (!m.isLive && m.coversSessionTime(time) && !offlineCopyMisses(m, time))
            return m;
    }
    if (current && archiveReaches(*current, time) && !offlineCopyMisses(*current, time))
        return current;
    return std::nullopt;
}

std::optional<PlaybackSeek> SessionPageBloc::seekIntent(const Media &media, TimePoint time,
                                                        const std::optional<std::string> &sceneId)
{
    if (!media.coversSessionTime(time) && !archiveReaches(media, time)) {
        const auto *state = loaded();
        reportScenePlaybackUnavailable(state ? state->session().media : std::vector<Media>{}, time,
                                       media, sceneId);
        return std::nullopt;
    }
    return PlaybackSeek{nextSeq(), media.positionForSessionTime(time), false};
}

std::optional<PlaybackSeek>
SessionPageBloc::sceneSeekIntent(const Media &media, TimePoint time,
                                 const std::optional<std::string> &sceneId)
{
    auto seek = seekIntent(media, time, sceneId);
    if (!seek)
        return std::nullopt;
    seek->play = true;
    reportSeekBeyondReachableArchive(seek->target);
    return seek;
}

Failure SessionPageBloc::scenePlaybackFailure(const std::vector<Media> &media, TimePoint time,
                                              const std::optional<Media> &current,
                                              const std::optional<std::string> &sceneId) const
{
    using nlohmann::ordered_json;
    const auto base = [&](const Media &candidate, milliseconds requested) {
        return ordered_json{{"sessionId", m_sessionId},
                            {"sceneId", sceneId ? ordered_json(*sceneId) : ordered_json(nullptr)},
                            {"mediaId", candidate.uuid},
                            {"requestedPositionMs", requested.count()}};
    };
    std::vector<Media> candidates;
    if (current)
        candidates.push_back(*current);
    for (const auto &m : media) {
        if (!current || m.uuid != current->uuid)
            candidates.push_back(m);
    }
    const auto online = currentOnlineState();
    for (const auto &candidate : candidates) {
        const auto requested = pageWholeMs(candidate.positionForSessionTime(time));
        const bool localOnly = onlyLocalCopyServes(candidate, online);
        const auto *progress = localProgressFor(candidate);
        const auto offlineEnd = localOnly ? offlineViewEnd(candidate) : std::nullopt;
        if (progress) {
            std::optional<milliseconds> localEnd;
            for (const auto &range : playableLocalRanges(candidate))
                localEnd =
                    std::max(localEnd.value_or(pageWholeMs(range.end)), pageWholeMs(range.end));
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
        if (offlineEnd && *offlineEnd > microseconds{0}) {
            auto details = base(candidate, requested);
            details["localRangeEndMs"] = pageWholeMs(*offlineEnd).count();
            details["offlineLocalOnly"] = true;
            return Failure::scenePlaybackUnavailable(
                       ScenePlaybackUnavailableReason::LocalRangeEndsAt, requested,
                       pageWholeMs(*offlineEnd))
                .withSupportData(details);
        }
    }
    const auto fallback = archiveFallbackCandidate(media, current);
    const auto requested =
        fallback ? pageWholeMs(fallback->positionForSessionTime(time)) : milliseconds{0};
    ordered_json details{
        {"sessionId", m_sessionId},
        {"sceneId", sceneId ? ordered_json(*sceneId) : ordered_json(nullptr)},
        {"mediaId", fallback ? ordered_json(fallback->uuid) : ordered_json(nullptr)},
        {"requestedPositionMs", requested.count()},
        {"modelDurationMs", fallback ? optionalMs(fallback->duration) : ordered_json(nullptr)}};
    const auto reason = fallback && fallback->isRecording
                            ? ScenePlaybackUnavailableReason::ArchiveUpdating
                            : ScenePlaybackUnavailableReason::OutsideKnownTime;
    return Failure::scenePlaybackUnavailable(reason, requested).withSupportData(details);
}

void SessionPageBloc::reportScenePlaybackUnavailable(const std::vector<Media> &media,
                                                     TimePoint time,
                                                     const std::optional<Media> &current,
                                                     const std::optional<std::string> &sceneId)
{
    const auto failure = scenePlaybackFailure(media, time, current, sceneId);
    const auto *details = failure.detailsAs<ScenePlaybackUnavailableDetails>();
    const auto fallback = archiveFallbackCandidate(media, current);
    if (details && details->reason == ScenePlaybackUnavailableReason::ArchiveUpdating && fallback) {
        add(SessionPageArchiveUpdatingReported{fallback->uuid});
        return;
    }
    notifyFailure(failure);
    m_unplayableSceneTime = time;
    m_unplayableSceneId = sceneId;
    m_unplayableNoticeId = FailurePresentation::noticeIdOf(failure);
}

void SessionPageBloc::withdrawScenePlaybackNotice()
{
    if (!m_unplayableSceneTime)
        return;
    m_unplayableSceneTime.reset();
    if (m_services.notices)
        m_services.notices->remove(std::exchange(m_unplayableNoticeId, {}));
}

void SessionPageBloc::withdrawScenePlaybackNoticeOnceReachable()
{
    const auto *current = loaded();
    if (!m_unplayableSceneTime || !current)
        return;
    const auto time = *m_unplayableSceneTime;
    const auto &events = current->session().events;
    const bool sceneGone = m_unplayableSceneId &&
                           std::none_of(events.begin(), events.end(), [&](const SessionEvent &e) {
                               return sessionEventUuid(e) == *m_unplayableSceneId;
                           });
    const auto chosen = mediaForSessionTime(current->session().media, time, current->selectedMedia);
    if (sceneGone || (chosen && (chosen->coversSessionTime(time) || archiveReaches(*chosen, time))))
        withdrawScenePlaybackNotice();
}

void SessionPageBloc::logScenePlaybackDecision(const char *intent,
                                               const std::optional<Media> &current,
                                               const std::optional<std::string> &sceneId,
                                               const std::optional<Media> &chosen,
                                               TimePoint time) const
{
    const auto &media = chosen ? chosen : current;
    std::string line = "scene playback decision sessionId=" + m_sessionId +
                       " sceneId=" + pageBlocOptionalText(sceneId) + " intent=" + intent +
                       " requestedSessionTime=" + formatIsoTimeUtc(time);
    if (!media) {
        logger().info(line + " requestedMediaPositionMs=null mediaId=null");
        return;
    }
    const auto *progress = localProgressFor(*media);
    const auto resolution = lastResolutionFor(media->uuid);
    std::string ranges;
    for (const auto &range : playableLocalRanges(*media)) {
        ranges += (ranges.empty() ? "" : ",") + std::to_string(pageWholeMs(range.start).count()) +
                  "-" + std::to_string(pageWholeMs(range.end).count());
    }
    const auto number = [](std::optional<milliseconds> value) {
        return value ? std::to_string(value->count()) : std::string("null");
    };
    line += " requestedMediaPositionMs=" +
            std::to_string(pageWholeMs(media->positionForSessionTime(time)).count()) +
            " mediaId=" + media->uuid + " isRecording=" + boolText(media->isRecording) +
            " isLive=" + boolText(media->isLive) +
            " hasLocalSnapshot=" + (resolution ? boolText(resolution->hasLocalSnapshot) : "null") +
            " localManifestFinal=" + (progress ? boolText(progress->manifestIsFinal) : "null") +
            " localManifestDurationMs=" +
            (progress ? std::to_string(pageWholeMs(progress->totalDuration).count()) : "null") +
            " localPlayableRanges=" + (ranges.empty() ? "null" : "[" + ranges + "]") +
            " modelDurationMs=" + number(media->duration) +
            " selectedMode=" + (resolution ? sessionPlaybackModeName(resolution->mode) : "null") +
            // Hosts only: never the signed URL itself.
            " selectedSource=" + (resolution ? urlHostText(resolution->selectedUrl) : "null") +
            " resolutionReason=" + (resolution ? resolution->reason : "null");
    logger().info(line);
}

void SessionPageBloc::reportSeekBeyondReachableArchive(microseconds target)
{
    const auto *current = loaded();
    if (!current || !current->liveSourceUnavailable || !m_services.archiveEndWithoutLiveSource)
        return;
    const auto end = m_services.archiveEndWithoutLiveSource();
    if (!end)
        return;
    const auto requested = pageWholeMs(target);
    const auto landing = seekWithoutLiveSource(*end, requested);
    if (landing && !landing->clamped)
        return;
    const nlohmann::ordered_json details{
        {"sessionId", m_sessionId},
        {"mediaId", current->selectedMedia ? nlohmann::ordered_json(current->selectedMedia->uuid)
                                           : nlohmann::ordered_json(nullptr)},
        {"requestedPositionMs", requested.count()},
        {"reachableArchiveEndMs", end->count()}};
    // This notice takes the place of a scene's one: it is no longer the scene's to take back.
    m_unplayableSceneTime.reset();
    notifyFailure(Failure::scenePlaybackUnavailable(
                      ScenePlaybackUnavailableReason::SourceUnreachable, requested, *end)
                      .withSupportData(details));
}

// ---------------------------------------------------------------------------------------------
// Events, modes and continuation

void SessionPageBloc::onEventSelected(SessionPageEventSelected event)
{
    const auto *current = loaded();
    if (!current)
        return;
    const auto &uuid = sessionEventUuid(event.event);
    if (current->selectedEvent == uuid) {
        if (current->isEditing)
            return;
        auto next = *current;
        next.selectedEvent.reset();
        setState(std::move(next));
        withdrawScenePlaybackNotice();
        return;
    }
    const bool isScene = std::holds_alternative<Scene>(event.event);
    if (!isScene && current->isEditing)
        return;
    const auto time = sessionEventStart(event.event);
    const auto media = current->session().media;
    const auto selected = current->selectedMedia;
    const auto chosen = mediaForSessionTime(media, time, selected);
    logScenePlaybackDecision("scene-select", selected, uuid, chosen, time);
    const bool sameVariant = chosen && samePlaybackVariant(*chosen, selected);
    const auto seek = sameVariant ? sceneSeekIntent(*chosen, time, uuid) : std::nullopt;
    if (seek || chosen)
        m_viewIntent = PlaybackViewIntent::Review;
    // The scene plays: a notice that an earlier one could not is no longer true of the list.
    if (seek || (chosen && !sameVariant))
        withdrawScenePlaybackNotice();
    if (!loaded())
        return;
    auto next = *loaded();
    next.selectedEvent = uuid;
    next.lastIntent = seek ? std::optional<SessionPlaybackIntent>(*seek) : std::nullopt;
    if (seek)
        next.selectedMedia = chosen;
    setState(std::move(next));
    if (chosen && !sameVariant) {
        add(SessionPageMediaSelected{*chosen, time, MediaSelectionPlaybackPolicy::ForceAutoplay,
                                     false, std::nullopt});
    } else if (!chosen) {
        reportScenePlaybackUnavailable(media, time, selected, uuid);
    }
}

void SessionPageBloc::onEventReplayRequested(SessionPageEventReplayRequested event)
{
    const auto *current = loaded();
    if (!current)
        return;
    const auto time = sessionEventStart(event.event);
    const auto media = current->session().media;
    const auto selected = current->selectedMedia;
    const auto chosen = mediaForSessionTime(media, time, selected);
    logScenePlaybackDecision("scene-replay", selected, sessionEventUuid(event.event), chosen, time);
    if (!chosen) {
        reportScenePlaybackUnavailable(media, time, selected, sessionEventUuid(event.event));
        return;
    }
    m_viewIntent = PlaybackViewIntent::Review;
    if (!samePlaybackVariant(*chosen, selected)) {
        withdrawScenePlaybackNotice();
        add(SessionPageMediaSelected{*chosen, time, MediaSelectionPlaybackPolicy::ForceAutoplay,
                                     false, std::nullopt});
        return;
    }
    const auto seek = sceneSeekIntent(*chosen, time, sessionEventUuid(event.event));
    if (seek)
        withdrawScenePlaybackNotice();
    if (seek && loaded()) {
        auto next = *loaded();
        next.selectedMedia = chosen;
        next.lastIntent = *seek;
        setState(std::move(next));
    }
}

void SessionPageBloc::onEventEditingToggled(SessionPageEventEditingToggled event)
{
    const auto *current = loaded();
    if (!current)
        return;
    const bool editing = event.editing.value_or(!current->isEditing);
    auto next = *current;
    if (editing != current->isEditing) {
        if (editing) {
            m_menuBeforeEditing = current->activeMenuId;
            next.activeMenuId = eventEditingMenu;
        } else {
            next.activeMenuId = m_menuBeforeEditing;
        }
    }
    next.selectedEvent = editing ? std::optional(sessionEventUuid(event.event)) : std::nullopt;
    next.isEditing = editing;
    setState(std::move(next));
}

void SessionPageBloc::onUserSeeked(SessionPageUserSeeked event)
{
    const auto *current = loaded();
    if (!current || !current->selectedMedia)
        return;
    reportSeekBeyondReachableArchive(event.position);
    current = loaded();
    if (!current || !current->selectedMedia)
        return;
    if (current->selectedMedia->isLive && m_services.player) {
        // Within 5 s of the live end the user still follows the edge.
        const auto behind = m_services.player->duration() - event.position;
        m_viewIntent = behind >= std::chrono::seconds{5} ? PlaybackViewIntent::Review
                                                         : PlaybackViewIntent::Edge;
    } else {
        m_viewIntent = PlaybackViewIntent::Review;
    }
}

void SessionPageBloc::onLiveTaggingToggled(SessionPageLiveTaggingToggled event)
{
    const auto *current = loaded();
    if (!current)
        return;
    const auto target = event.enabled ? SessionPageMode::LiveTagging : SessionPageMode::Media;
    if (current->mode == target)
        return;
    auto next = *current;
    next.mode = target;
    if (target == SessionPageMode::LiveTagging) {
        m_wasPlayingBeforeLiveTagging = isPlaying();
        next.lastIntent = PlaybackPause{nextSeq()};
    } else if (m_wasPlayingBeforeLiveTagging) {
        next.lastIntent = PlaybackPlay{nextSeq()};
    }
    setState(std::move(next));
}

void SessionPageBloc::onTacticsToggled(SessionPageTacticsToggled event)
{
    const auto *current = loaded();
    if (!current)
        return;
    const auto target = event.enabled ? SessionPageMode::Tactics : SessionPageMode::Media;
    if (current->mode == target)
        return;
    auto next = *current;
    next.mode = target;
    if (target == SessionPageMode::Tactics)
        next.lastIntent = PlaybackPause{nextSeq()};
    setState(std::move(next));
}

void SessionPageBloc::onLiveModeRequested(SessionPageLiveModeRequested event)
{
    if (!event.media.isLive)
        return;
    if (m_services.retryCloudPlayback)
        m_services.retryCloudPlayback();
    if (event.rememberTrack)
        m_trackSelectionKey = DomainVideoTrackAdapter{}.fromDomain(event.media).selectionKey();
    m_viewIntent = PlaybackViewIntent::Edge;
    const auto *current = loaded();
    if (m_services.architecture.mode == PlaybackArchitectureMode::RegistryV2 && current &&
        current->selectedMedia && current->selectedMedia->uuid == event.media.uuid) {
        auto next = *current;
        next.selectedMedia = event.media;
        next.lastIntent = PlaybackLiveEdgeRequested{nextSeq()};
        setState(std::move(next));
        return;
    }
    add(SessionPageMediaSelected{event.media, std::nullopt,
                                 MediaSelectionPlaybackPolicy::ForceAutoplay, event.rememberTrack,
                                 std::nullopt});
}

void SessionPageBloc::requestGuestPlayback(GuestLiveRef ref)
{
    add(SessionPageGuestPlaybackRequested{std::move(ref)});
}

QCoro::Task<> SessionPageBloc::onGuestPlaybackRequested(SessionPageGuestPlaybackRequested event)
{
    if (m_services.architecture.mode != PlaybackArchitectureMode::RegistryV2 || !loaded() ||
        !m_services.playbackGateway || !m_services.guestResolver || !m_services.guestSource) {
        notifyFailure(Failure::notAvailable("Guest playback",
                                            "Guest playback requires the registry playback path"));
        co_return;
    }
    QPointer self(this);
    const GuestLiveRef ref = event.ref;
    auto resolving = m_services.guestResolver->resolve(ref.boxHost, ref.boxSessionId, ref.guestKey);
    const auto stream = co_await std::move(resolving);
    if (!self || isClosed())
        co_return;
    if (!stream.hasValue()) {
        notifyFailure(stream.failure());
        co_return;
    }
    auto opening = openGuestPlayback(ref, stream.value());
    const auto opened = co_await std::move(opening);
    if (!self || isClosed() || opened.hasValue())
        co_return;
    logger().warning("Could not open guest playback", opened.failure());
    const nlohmann::ordered_json details{{"sessionId", ref.ownSessionId}};
    notifyFailure(Failure::notAvailable("Guest playback", "Guest stream is temporarily unavailable")
                      .withSupportData(details));
}

QCoro::Task<Result<void>> SessionPageBloc::openGuestPlayback(GuestLiveRef ref,
                                                             GuestLiveStream stream)
{
    QPointer self(this);
    if (!loaded())
        co_return Failure::notAvailable("Session");
    PlaybackSourceDescriptor guest;
    try {
        guest = m_services.guestSource(ref, stream);
    } catch (const std::exception &error) {
        co_return Failure::unknown(error.what());
    }
    const DomainVideoTrackAdapter adapter;
    std::map<std::string, VideoTrack> byId;
    for (const auto &m : loaded()->session().media) {
        if (m.format)
            byId[m.uuid] = adapter.fromDomain(m);
    }
    VideoTrack track;
    track.trackId = stream.recordingId;
    track.label = stream.name;
    track.startTime = std::chrono::time_point_cast<microseconds>(stream.startTime);
    if (stream.duration)
        track.duration = *stream.duration;
    track.dimensions = {stream.width, stream.height};
    track.lifecycle = stream.isLive ? TrackLifecycle::Growing : TrackLifecycle::Finalized;
    if (const auto own = byId.find(track.trackId); own != byId.end())
        track.sources = own->second.sources;
    track.sources.push_back(guest);
    byId[track.trackId] = track;
    std::vector<VideoTrack> tracks;
    for (auto &[id, t] : byId)
        tracks.push_back(t);

    auto registering = ensurePlaybackRegistration(track.trackId, tracks);
    const auto registration = co_await std::move(registering);
    if (!self)
        co_return Failure::cancelled("The page closed");
    if (!registration.hasValue())
        co_return registration.failure();
    auto *gateway = m_services.playbackGateway;
    const auto generation = m_intentSeq;
    const std::string handleId = registration.value().handleId;
    auto archiveOpen = gateway->open(generation, handleId, PlaybackManifestPurpose::Archive, track);
    const auto archive = co_await std::move(archiveOpen);
    if (!self)
        co_return Failure::cancelled("The page closed");
    if (!archive.hasValue())
        co_return archive.failure();
    std::optional<std::string> liveUrl;
    if (stream.isLive) {
        auto liveOpen = gateway->open(generation, handleId, PlaybackManifestPurpose::Live, track);
        const auto live = co_await std::move(liveOpen);
        if (!self)
            co_return Failure::cancelled("The page closed");
        if (!live.hasValue())
            co_return live.failure();
        liveUrl = live.value().uri;
    }
    if (!m_services.mediaServer || !loaded())
        co_return Failure::notAvailable("MediaServer");
    auto format = m_services.mediaServer->registeredHlsMediaFormat(archive.value().uri, liveUrl);
    if (!format.hasValue())
        co_return format.failure();

    RecordedCameraVideo video;
    video.id = track.trackId;
    video.cameraName = track.label;
    video.startTime = stream.startTime;
    video.duration = stream.duration;
    video.latency = stream.latency;
    video.size = {stream.width, stream.height};
    video.format = format.value();
    video.live = stream.isLive;
    video.recording = stream.isLive;
    const Media media = recordedCameraMedia(std::move(video));
    m_viewIntent = stream.isLive ? PlaybackViewIntent::Edge : PlaybackViewIntent::Review;

    VideoInfo info;
    info.id = track.trackId;
    info.size = {stream.width, stream.height};
    info.vodUrl = archive.value().uri;
    info.liveUrl = liveUrl;
    info.startTime = stream.startTime;
    info.latency = stream.latency;
    auto next = *loaded();
    next.selectedMedia = media;
    next.lastIntent = PlaybackLoad{nextSeq(), info, true, std::nullopt, false};
    next.viewportIntent = ViewportApply{nextViewportSeq(), media.size, 0.0, ViewMode::Constrained,
                                        ContentScaling::Fit};
    setState(std::move(next));
    co_return Result<void>{};
}

ChainContinuation SessionPageBloc::continuationAfter(const std::string &trackId) const
{
    const ChainContinuation end{ChainContinuationStatus::End, std::nullopt, microseconds{0},
                                std::nullopt};
    const auto *current = loaded();
    if (!current || !current->selectedMedia || current->selectedMedia->uuid != trackId)
        return end;
    const DomainVideoTrackAdapter adapter;
    std::vector<VideoTrack> tracks;
    for (const auto &m : current->session().media) {
        if (m.format)
            tracks.push_back(adapter.fromDomain(m));
    }
    const auto track = std::find_if(tracks.begin(), tracks.end(),
                                    [&](const VideoTrack &t) { return t.trackId == trackId; });
    if (track == tracks.end())
        return end;
    const auto key = m_trackSelectionKey.value_or(track->selectionKey());
    // The user chose another camera than this track's: its chain is not the one to follow.
    if (!(key == track->selectionKey()))
        return end;
    return RecordingChainResolver::build(tracks).continuationAfter(key, trackId);
}

void SessionPageBloc::continuePlaybackChain(bool autoplay, std::string fromTrackId,
                                            std::string nextTrackId)
{
    add(SessionPageChainContinuationReady{std::move(fromTrackId), std::move(nextTrackId),
                                          autoplay});
}

void SessionPageBloc::projectPlaybackChainGap(std::optional<ChainContinuation> continuation)
{
    if (!m_chainGap.isClosed() && m_chainGap.value() != continuation)
        m_chainGap.add(continuation);
}

void SessionPageBloc::onChainContinuationReady(SessionPageChainContinuationReady event)
{
    const auto *current = loaded();
    if (!current || !current->selectedMedia || current->selectedMedia->uuid != event.fromTrackId)
        return;
    const auto next = findMedia(current->session().media, event.nextTrackId);
    if (!next || !next->format) {
        notifyFailure(Failure::notAvailable("Playback continuation", event.nextTrackId));
        return;
    }
    add(SessionPageMediaSelected{*next, next->startTime,
                                 event.autoplay ? MediaSelectionPlaybackPolicy::ForceAutoplay
                                                : MediaSelectionPlaybackPolicy::ForcePaused,
                                 false, event.fromTrackId});
}

void SessionPageBloc::onDownloadProgressChanged(SessionDownloadProgress progress)
{
    const auto previous = std::exchange(m_lastDownloadProgress, std::move(progress));
    const auto *current = loaded();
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
    if (!completeIn(previous) && completeIn(m_lastDownloadProgress))
        add(SessionPageMediaSourceRecovered{});
}

void SessionPageBloc::attachDownloadBridge(const std::string &mediaId)
{
    detachDownloadBridge();
    if (!m_services.downloadPriority || !m_services.position)
        return;
    m_downloadBridge = m_services.position->states().listen([this, mediaId](milliseconds position) {
        // The engine re-plans on every call; at most one call per interval is enough.
        const auto at = now();
        if (m_lastPriorityUpdate && at - *m_lastPriorityUpdate < downloadPriorityInterval)
            return;
        m_lastPriorityUpdate = at;
        m_services.downloadPriority->call(mediaId, position);
    });
}

void SessionPageBloc::detachDownloadBridge()
{
    m_downloadBridge.cancel();
    m_lastPriorityUpdate.reset();
}

// ---------------------------------------------------------------------------------------------
// Live checks, failures and reconnect

bool SessionPageBloc::isScheduleLive(const Session &session) const
{
    return computeStatus(session.expectedDurationMinutes, session.isArchived, now(),
                         session.startTime) == SessionStatus::Live;
}

bool SessionPageBloc::isSessionLive(const Session &session) const
{
    return isScheduleLive(session) &&
           (session.media.empty() || std::any_of(session.media.begin(), session.media.end(),
                                                 [](const Media &m) { return m.isLive; }));
}

void SessionPageBloc::startLiveCheckTimer()
{
    m_liveCheckTimer = m_timers->createTimer([this] {
        updateIsLive();
        if (m_liveCheckTimer)
            m_liveCheckTimer->start(liveCheckInterval);
    });
    m_liveCheckTimer->start(liveCheckInterval);
}

void SessionPageBloc::pauseLiveCheck()
{
    m_liveCheckTimer.reset();
}

void SessionPageBloc::resumeLiveCheck()
{
    if (m_liveCheckTimer || isClosed())
        return;
    startLiveCheckTimer();
    updateIsLive();
}

void SessionPageBloc::updateIsLive()
{
    const auto *current = loaded();
    if (!current)
        return;
    const bool live = isSessionLive(current->session());
    const bool scheduleLive = isScheduleLive(current->session());
    if (m_isLive.value() != live)
        m_isLive.add(live);
    if (m_isScheduleLive.value() != scheduleLive)
        m_isScheduleLive.add(scheduleLive);
}

bool SessionPageBloc::liveSourceUnavailableIn(const SessionPageState &state,
                                              const OnlineState &online) const
{
    const auto *current = std::get_if<SessionPageLoaded>(&state);
    if (m_services.architecture.mode == PlaybackArchitectureMode::RegistryV2 || !current ||
        !current->selectedMedia || !current->selectedMedia->isLive)
        return false;
    const auto media = findMedia(current->session().media, current->selectedMedia->uuid)
                           .value_or(*current->selectedMedia);
    return media.isLive && onlyLocalCopyServes(media, online);
}

void SessionPageBloc::onLiveSourceChecked(SessionPageLiveSourceChecked event)
{
    const auto *current = loaded();
    if (!current || current->liveSourceUnavailable == event.unavailable)
        return;
    auto next = *current;
    next.liveSourceUnavailable = event.unavailable;
    setState(std::move(next));
}

void SessionPageBloc::onControllerValueChanged()
{
    const auto &value = m_services.player->value();
    if (value.status == ZavroVideoPlayerStatus::kFailure && value.failure) {
        // A controller republishes its value for other reasons; one failure is reported once.
        if (m_lastReportedFailure && m_lastReportedFailure->isSameAs(*value.failure))
            return;
        m_lastReportedFailure = value.failure;
        add(SessionPagePlayerFailureReported{
            value.video ? std::optional(value.video->id) : std::nullopt, *value.failure, true});
        return;
    }
    m_lastReportedFailure.reset();
    onPlaybackHealthy();
}

void SessionPageBloc::onPlaybackHealthy()
{
    const auto status = m_services.player->value().status;
    if (status != ZavroVideoPlayerStatus::kLoading)
        setReconnecting(false);
    if (status != ZavroVideoPlayerStatus::kSuccess || m_reconnectPolicy.attempts() == 0 ||
        (m_healthyTimer && m_healthyTimer->isActive()))
        return;
    m_healthyTimer = m_timers->createTimer([this] {
        if (m_services.player->value().status == ZavroVideoPlayerStatus::kSuccess)
            m_reconnectPolicy.reset();
    });
    m_healthyTimer->start(healthyResetDelay);
}

void SessionPageBloc::onPlayerFailureReported(SessionPagePlayerFailureReported event)
{
    const auto mediaId = event.mediaId.value_or("");
    const auto *current = loaded();
    // Another player's failure (a thumbnail, a second camera) never reloads this one.
    if (current && current->selectedMedia && !mediaId.empty() &&
        mediaId != current->selectedMedia->uuid &&
        mediaId != current->selectedMedia->recordingId.value_or(""))
        return;
    if (const auto *live = event.failure.detailsAs<LiveStreamUnavailableDetails>()) {
        const auto resolution = lastResolutionFor(mediaId);
        logger().warning(std::string("Live stream unavailable: reason=") +
                         liveStreamUnavailableReasonName(live->reason) + " lastStatus=" +
                         (live->lastStatus ? std::to_string(*live->lastStatus) : "null") +
                         " mediaId=" + mediaId + " resolution=" +
                         (resolution ? std::string(resolution->reason) : "(no snapshot)"));
    }
    if (!event.fromController) {
        emitIntent(PlaybackSetFailure{nextSeq(), event.failure, event.mediaId});
        // The controller shows the forwarded failure and echoes it back: that echo is the same
        // failure object and must not count again for the back-off.
        m_lastReportedFailure = event.failure;
    }
    scheduleAutoReconnect(event.failure);
}

void SessionPageBloc::setReconnecting(bool value)
{
    if (!m_isReconnecting.isClosed() && m_isReconnecting.value() != value)
        m_isReconnecting.add(value);
}

void SessionPageBloc::scheduleAutoReconnect(const Failure &failure)
{
    m_reconnectTimer.reset();
    const auto delay = m_reconnectPolicy.nextDelay(failure);
    if (!delay) {
        logger().info(std::string("No automatic reconnect for ") + failure.kindName() +
                      " (attempt=" + std::to_string(m_reconnectPolicy.attempts()) +
                      ") — manual retry only.");
        setReconnecting(false);
        return;
    }
    logger().info("Scheduling automatic reconnect #" +
                  std::to_string(m_reconnectPolicy.attempts()) + " in " +
                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(*delay).count()) +
                  "s after " + failure.kindName() + ".");
    setReconnecting(true);
    m_reconnectTimer = m_timers->createTimer([this] { add(SessionPageReconnectRequested{true}); });
    m_reconnectTimer->start(*delay);
}

void SessionPageBloc::resetReconnect()
{
    m_reconnectTimer.reset();
    m_healthyTimer.reset();
    m_reconnectPolicy.reset();
    setReconnecting(false);
}

void SessionPageBloc::onReconnectRequested(SessionPageReconnectRequested event)
{
    m_reconnectTimer.reset();
    if (!event.automatic) {
        m_reconnectPolicy.reset();
        if (m_services.retryCloudPlayback)
            m_services.retryCloudPlayback();
    }
    if (m_services.onlineState) {
        tasks().start(m_services.onlineState->refreshNow(event.automatic ? "playback_auto_reconnect"
                                                                         : "playback_user_retry"));
    }
    const auto *current = loaded();
    if (!current || !current->selectedMedia) {
        setReconnecting(false);
        return;
    }
    const auto &selected = *current->selectedMedia;
    logger().info("Reconnecting playback for media " + selected.uuid +
                  " (auto=" + (event.automatic ? "true" : "false") + ").");
    setReconnecting(event.automatic);
    auto media = findMedia(current->session().media, selected.uuid).value_or(selected);
    // While reviewing, a recorded or local variant of a live video stays the one reloaded.
    if (m_viewIntent == PlaybackViewIntent::Review && media.isLive && !selected.isLive)
        media = selected;
    add(SessionPageMediaSelected{media, std::nullopt, MediaSelectionPlaybackPolicy::ForceAutoplay,
                                 false, std::nullopt});
}

void SessionPageBloc::onMediaSourceRecovered(SessionPageMediaSourceRecovered)
{
    if (!m_services.player || m_services.player->value().status != ZavroVideoPlayerStatus::kFailure)
        return;
    m_reconnectPolicy.reset();
    add(SessionPageReconnectRequested{true});
}

void SessionPageBloc::onMobileDataPlaybackBlocked(SessionPageMobileDataPlaybackBlocked)
{
    emitIntent(PlaybackPause{nextSeq()});
    notifyFailure(Failure::notAvailable("Playback", "Video playback on mobile data is disabled"));
}

void SessionPageBloc::onArchiveUpdatingReported(SessionPageArchiveUpdatingReported event)
{
    const auto *current = loaded();
    if (!current || !isRecordingMedia(current->session(), event.mediaId))
        return;
    auto next = *current;
    next.archiveUpdatingNotice = ArchiveUpdatingNotice{event.mediaId, nextNoticeSeq()};
    setState(std::move(next));
}

// ---------------------------------------------------------------------------------------------
// Filter and tagging focus

void SessionPageBloc::onTagSelectionChanged(SessionPageFilterTagSelectionChanged event)
{
    if (const auto *current = loaded()) {
        auto next = *current;
        next.sessionEventFilter = current->sessionEventFilter.withFilterTags(std::move(event.tags));
        setState(std::move(next));
    }
}

void SessionPageBloc::onFilterSessionActionsToggled(SessionPageFilterSessionActionsToggled)
{
    if (const auto *current = loaded()) {
        auto next = *current;
        next.sessionEventFilter.showSessionActions = !next.sessionEventFilter.showSessionActions;
        setState(std::move(next));
    }
}

void SessionPageBloc::onFilterFavoritesToggled(SessionPageFilterFavoritesToggled)
{
    if (const auto *current = loaded()) {
        auto next = *current;
        next.sessionEventFilter.showOnlyFavorites = !next.sessionEventFilter.showOnlyFavorites;
        setState(std::move(next));
    }
}

void SessionPageBloc::onFilterHiddenToggled(SessionPageFilterHiddenToggled event)
{
    if (const auto *current = loaded()) {
        auto next = *current;
        next.sessionEventFilter.showHiddenTags =
            event.show.value_or(!next.sessionEventFilter.showHiddenTags);
        setState(std::move(next));
    }
}

QCoro::Task<>
SessionPageBloc::onSceneFavoriteStatusChanged(SessionPageSceneFavoriteStatusChanged event)
{
    logger().info("Scene favorite status changed: " + event.sceneId + " -> " +
                  (event.favorite ? "true" : "false"));
    if (!m_services.setSceneFavorite)
        co_return;
    QPointer self(this);
    // The request and the task are named before the wait: GCC 12 destroys a braced temporary
    // inside a co_await expression twice.
    SetSceneFavoriteRequest request{event.sceneId, event.favorite};
    auto setting = m_services.setSceneFavorite(std::move(request));
    const auto stored = co_await std::move(setting);
    if (!self || stored.hasValue())
        co_return;
    logger().warning("Failed to set scene favorite: " + event.sceneId, stored.failure());
    notifyFailure(stored.failure());
}

void SessionPageBloc::clearFocusSuppression()
{
    const auto *current = loaded();
    if (!current || !current->sessionEventFilter.focusSuppressed)
        return;
    auto next = *current;
    next.sessionEventFilter.focusSuppressed = false;
    setState(std::move(next));
}

QCoro::Task<>
SessionPageBloc::onTaggingFocusCategoryToggled(SessionPageTaggingFocusCategoryToggled event)
{
    const auto *current = loaded();
    if (!current)
        co_return;
    const auto all = sceneCategoryUuids(current->session().availableSceneTags());
    auto active = current->taggingFocus().empty() ? all : current->taggingFocus();
    if (!active.erase(event.categoryUuid))
        active.insert(event.categoryUuid);
    if (active.empty()) {
        if (m_services.notifications)
            m_services.notifications->notify(TaggingFocusLastCategoryNotification{});
        co_return;
    }
    clearFocusSuppression();
    co_await persistTaggingFocus(std::move(active), all.size());
}

QCoro::Task<>
SessionPageBloc::onTaggingFocusCategorySoloed(SessionPageTaggingFocusCategorySoloed event)
{
    const auto *current = loaded();
    if (!current)
        co_return;
    const auto all = sceneCategoryUuids(current->session().availableSceneTags());
    if (all.empty())
        co_return;
    clearFocusSuppression();
    std::set<std::string> solo;
    solo.insert(event.categoryUuid);
    co_await persistTaggingFocus(std::move(solo), all.size());
}

QCoro::Task<> SessionPageBloc::onTaggingFocusCleared(SessionPageTaggingFocusCleared)
{
    clearFocusSuppression();
    if (!m_services.taggingFocus)
        co_return;
    QPointer self(this);
    const auto cleared = co_await m_services.taggingFocus->clearFocus(m_entityId);
    if (!self || cleared.hasValue())
        co_return;
    logger().warning("tagging focus clear failed", cleared.failure());
    notifyFailure(cleared.failure());
}

QCoro::Task<> SessionPageBloc::persistTaggingFocus(std::set<std::string> next,
                                                   std::size_t allCategories)
{
    if (!m_services.taggingFocus)
        co_return;
    QPointer self(this);
    // The new focus comes back through the store's watch; it is never emitted from here.
    const bool everything = next.size() == allCategories;
    const auto written = everything ? co_await m_services.taggingFocus->clearFocus(m_entityId)
                                    : co_await m_services.taggingFocus->setFocus(m_entityId, next);
    if (!self || written.hasValue())
        co_return;
    logger().warning("tagging focus write failed", written.failure());
    notifyFailure(written.failure());
}

void SessionPageBloc::onTaggingFocusSuppressionToggled(SessionPageTaggingFocusSuppressionToggled)
{
    if (const auto *current = loaded()) {
        auto next = *current;
        next.sessionEventFilter.focusSuppressed = true;
        setState(std::move(next));
    }
}

void SessionPageBloc::onTaggingFocusChanged(SessionPageTaggingFocusChanged event)
{
    m_rawFocus = std::move(event.categoryUuids);
    if (const auto *current = loaded())
        setState(withTaggingFocus(*current));
}

// ---------------------------------------------------------------------------------------------
// Helpers and lifecycle

void SessionPageBloc::emitIntent(SessionPlaybackIntent intent)
{
    if (const auto *current = loaded()) {
        auto next = *current;
        next.lastIntent = std::move(intent);
        setState(std::move(next));
    }
}

void SessionPageBloc::notifyFailure(const Failure &failure)
{
    if (m_services.notifications)
        m_services.notifications->notify(FailureNotification(failure));
}

std::optional<SessionPlaybackResolution>
SessionPageBloc::lastResolutionFor(const std::string &mediaId) const
{
    return m_services.lastResolutionFor ? m_services.lastResolutionFor(mediaId) : std::nullopt;
}

bool SessionPageBloc::isPlaying() const
{
    return m_services.isPlaying ? m_services.isPlaying->state()
                                : (m_services.player && m_services.player->isPlaying());
}

milliseconds SessionPageBloc::playerPosition() const
{
    return m_services.position
               ? m_services.position->state()
               : (m_services.player ? m_services.player->position() : milliseconds{});
}

OnlineState SessionPageBloc::currentOnlineState() const
{
    return m_previousOnline.value_or(OnlineState{});
}

bool SessionPageBloc::mobileDataBlocks() const
{
    if (!m_services.settings || !m_services.connectivity ||
        m_services.settings->current().allowPlaybackOnMobileData)
        return false;
    const auto latest = m_services.connectivity->latest();
    return latest && latest->hasValue() && latest->value() == ConnectivityStatus::MobileData;
}

TimePoint SessionPageBloc::now() const
{
    return m_services.clock ? m_services.clock() : std::chrono::system_clock::now();
}

void SessionPageBloc::close()
{
    if (isClosed())
        return;
    // The handles are released in the background; the gateway outlives the page.
    if (m_services.playbackGateway && !m_registrations.empty()) {
        auto *gateway = m_services.playbackGateway;
        for (const auto &registration : std::exchange(m_registrations, {}))
            tasks().start(gateway->close(registration.handleId));
    }
    ++m_selectionGeneration;
    m_playerSubscription.cancel();
    detachDownloadBridge();
    m_liveCheckTimer.reset();
    m_reconnectTimer.reset();
    m_healthyTimer.reset();
    m_lifecycleSubscription.cancel();
    m_isReconnecting.close();
    m_isLive.close();
    m_isScheduleLive.close();
    m_chainGap.close();
    withdrawScenePlaybackNotice();
    Bloc::close();
}

} // namespace zavro

#include "moc_session_page_bloc.cpp"

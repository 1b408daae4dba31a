#pragma once

#include "app/features/session/playback_intent.h"
#include "app/features/session/scene_playback_notices.h"
#include "app/features/session/session_download_priority.h"
#include "app/features/session/session_live_checks.h"
#include "app/features/session/session_media_chooser.h"
#include "app/features/session/session_page_event.h"
#include "app/features/session/session_page_events.h"
#include "app/features/session/session_page_host.h"
#include "app/features/session/session_page_services.h"
#include "app/features/session/session_page_state.h"
#include "app/features/session/session_playback_opener.h"
#include "app/features/session/session_reconnect.h"
#include "app/features/session/session_tagging_focus.h"
#include "app/features/session/session_update_feed.h"

#include "domain/features/box/zavro_box_state.h"
#include "domain/features/downloads/session_download_progress.h"
#include "domain/features/online/online_state.h"
#include "domain/models/session/session_playback_resolution.h"
#include "playback/recording_chains.h"

#include "core/state/bloc.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

/// The state of one open session in the workspace: which video plays and from where, the
/// selected event, filter and tagging focus, the modes, live checks and reconnects, and the
/// instructions for the player, the viewport and the notices (written into the state, never
/// called). Created and closed by the page. Main thread only.
///
/// The page is the façade of its parts, and their host: `SessionMediaChooser` and
/// `SessionPlaybackOpener` choose and open the video, `ScenePlaybackNotices` says why a scene
/// cannot play, `SessionLiveChecks` and `SessionReconnect` follow the session's liveness and the
/// player's failures, `SessionPageEvents` the selected event and the modes, and
/// `SessionTaggingFocus` with `SessionPageFilterReducer` the filter and the focus;
/// `SessionUpdateFeed` folds each session update and the box's recordings into the state.
class SessionPageBloc : public Bloc<SessionPageEvent, SessionPageState>, private SessionPageHost
{
    Q_OBJECT
public:
    static constexpr auto liveCheckInterval = SessionLiveChecks::interval;
    static constexpr auto healthyResetDelay = SessionReconnect::healthyResetDelay;
    static constexpr auto downloadPriorityInterval = SessionDownloadPriority::interval;

    SessionPageBloc(std::string entityId, std::string sessionId, SessionPageServices services,
                    QObject *parent = nullptr);
    ~SessionPageBloc() override;

    const std::string &entityId() const { return m_entityId; }
    const std::string &sessionId() const { return m_sessionId; }
    PlaybackArchitectureDecision playbackArchitecture() const { return m_services.architecture; }
    MediaServerPlaybackGateway *playbackGateway() const { return m_services.playbackGateway; }

    Stream<bool> isLiveStream() const { return m_live.isLiveStream(); }
    Stream<bool> isScheduleLiveStream() const { return m_live.isScheduleLiveStream(); }
    Stream<bool> isReconnectingStream() const { return m_reconnect.isReconnectingStream(); }
    std::optional<SessionPlaybackResolution> lastResolutionFor(const std::string &mediaId) const;

    /// What follows a track of the selected video's chain when it ends; `End` for any track that
    /// is not the selected video, or when the remembered camera is another one.
    ChainContinuation continuationAfter(const std::string &trackId) const;
    /// The driver's callback once the next track of a chain is ready to open.
    void continuePlaybackChain(bool autoplay, std::string fromTrackId, std::string nextTrackId);
    /// The gap the driver is bridging now, or none when it ended.
    void projectPlaybackChainGap(std::optional<ChainContinuation> continuation);
    Stream<std::optional<ChainContinuation>> playbackChainGapStream() const
    {
        return m_chainGap.stream();
    }

    /// Plays the live stream of a guest box the user was given access to.
    void requestGuestPlayback(GuestLiveRef ref);

    /// The live check follows the application: stopped while it is hidden.
    void pauseLiveCheck();
    void resumeLiveCheck();

    /// Drops an opening in flight, stops the timers, closes the subjects, releases every playback
    /// handle the page registered (in the background), then the subscriptions.
    void close() override;

private:
    void listenToServices();
    void onStarted(SessionPageStarted);
    void onLiveTaggingToggled(SessionPageLiveTaggingToggled event);
    void onTacticsToggled(SessionPageTacticsToggled event);
    QCoro::Task<> onMediaSelected(SessionPageMediaSelected event);
    void onChainContinuationReady(SessionPageChainContinuationReady event);
    void onLiveModeRequested(SessionPageLiveModeRequested event);
    QCoro::Task<> onGuestPlaybackRequested(SessionPageGuestPlaybackRequested event);
    void onEventSelected(SessionPageEventSelected event);
    void onEventEditingToggled(SessionPageEventEditingToggled event);
    void onEventReplayRequested(SessionPageEventReplayRequested event);
    void onTagSelectionChanged(SessionPageFilterTagSelectionChanged event);
    void onFilterSessionActionsToggled(SessionPageFilterSessionActionsToggled event);
    void onFilterFavoritesToggled(SessionPageFilterFavoritesToggled event);
    void onFilterHiddenToggled(SessionPageFilterHiddenToggled event);
    QCoro::Task<> onSceneFavoriteStatusChanged(SessionPageSceneFavoriteStatusChanged event);
    QCoro::Task<> onTaggingFocusCategoryToggled(SessionPageTaggingFocusCategoryToggled event);
    QCoro::Task<> onTaggingFocusCategorySoloed(SessionPageTaggingFocusCategorySoloed event);
    QCoro::Task<> onTaggingFocusCleared(SessionPageTaggingFocusCleared);
    void onTaggingFocusSuppressionToggled(SessionPageTaggingFocusSuppressionToggled event);
    void onTaggingFocusChanged(SessionPageTaggingFocusChanged event);
    void onPlayerFailureReported(SessionPagePlayerFailureReported event);
    void onReconnectRequested(SessionPageReconnectRequested event);
    void onMediaSourceRecovered(SessionPageMediaSourceRecovered);
    void onMobileDataPlaybackBlocked(SessionPageMobileDataPlaybackBlocked);
    void onArchiveUpdatingReported(SessionPageArchiveUpdatingReported event);
    void onUserSeeked(SessionPageUserSeeked event);
    void onLiveSourceChecked(SessionPageLiveSourceChecked event);

    void recompute();
    /// Applies a pure change of the filter to the loaded state.
    template <typename FilterEvent> void applyFilter(FilterEvent event);
    void checkLiveSource(const SessionPageState &state);
    bool mobileDataBlocks() const;
    std::chrono::milliseconds playerPosition() const;
    void updateIsLive();
    void startLiveCheck();
    void onDownloadProgressChanged(SessionDownloadProgress progress);
    std::int64_t nextViewportSeq() { return ++m_viewportSeq; }
    std::int64_t nextNoticeSeq() { return ++m_noticeSeq; }

    const SessionPageLoaded *loaded() const override
    {
        return std::get_if<SessionPageLoaded>(&state());
    }
    void publish(SessionPageLoaded next) override { setState(std::move(next)); }
    void queue(SessionPageEvent event) override { add(std::move(event)); }
    std::int64_t nextIntentSeq() override { return ++m_intentSeq; }
    void emitIntent(SessionPlaybackIntent intent) override;
    void notify(const ZavroNotification &notification) override;
    void notifyFailure(const Failure &failure) override;
    OnlineState onlineState() const override { return m_previousOnline.value_or(OnlineState{}); }
    bool isPlaying() const override;
    bool pageClosed() const override { return isClosed(); }

    std::string m_entityId;
    std::string m_sessionId;
    SessionPageServices m_services;
    std::shared_ptr<TimerSource> m_timers;

    std::int64_t m_intentSeq = 0;
    std::int64_t m_noticeSeq = 0;
    std::int64_t m_viewportSeq = 0;
    std::int64_t m_selectionGeneration = 0;
    SessionMediaChooser m_chooser;
    ScenePlaybackNotices m_sceneNotices;
    SessionPlaybackOpener m_opener;
    SessionLiveChecks m_live;
    SessionReconnect m_reconnect;
    SessionPageEvents m_events;
    SessionTaggingFocus m_focus;
    SessionDownloadPriority m_downloadPriority;
    SessionUpdateFeed m_feed;
    BehaviorSubject<std::optional<ChainContinuation>> m_chainGap{std::nullopt};

    std::optional<OnlineState> m_previousOnline;
    Subscription m_playerSubscription;
    Subscription m_lifecycleSubscription;
};

} // namespace zavro

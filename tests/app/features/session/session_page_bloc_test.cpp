#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/scene_container/view/menu/scene_menu_controller.h"
#include "app/features/session/session_page_bloc.h"
#include "app/shared/views/lists/keyed_rows_model.h"

#include "domain/features/box/watch_connectivity_status_use_case.h"
#include "domain/features/downloads/update_download_priority_use_case.h"
#include "domain/features/downloads/watch_download_progress_use_case.h"
#include "domain/features/media/media_server_playback_gateway.h"
#include "domain/features/tags/tagging_focus_repository.h"
#include "domain/notifications/notification_service.h"
#include "tests/app/features/presentation/fake_video_player.h"
#include "tests/core/async/gate.h"
#include "tests/core/stream/log_capture.h"
#include "tests/fakes/fake_media_server.h"
#include "tests/fakes/fake_media_server_playback_gateway.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/support/run_task.h"

#include "tests/fakes/fake_session_watch.h"
#include "video_player/lifecycle/app_lifecycle.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>

namespace zavro {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

const auto pageBlocSessionStart = Clock::time_point{} + std::chrono::hours{24 * 365 * 50};

/// Keeps the failures and the last-category notices that reach the notification service.
class FailureLog : public NotificationPresenter
{
public:
    std::vector<Failure> failures;
    int lastCategoryNotices = 0;
    bool accepts(const ZavroNotification &) const override { return true; }
    void present(const ZavroNotification &notification) override
    {
        if (const auto *f = dynamic_cast<const FailureNotification *>(&notification))
            failures.push_back(f->failure);
        if (dynamic_cast<const TaggingFocusLastCategoryNotification *>(&notification))
            ++lastCategoryNotices;
    }
    std::vector<std::string> subjects() const
    {
        std::vector<std::string> out;
        for (const auto &f : failures) {
            const auto *details = f.detailsAs<NotAvailableDetails>();
            out.push_back(details ? details->subject : f.kindName());
        }
        return out;
    }
};

class FakeGuestResolver : public GuestBoxResolver
{
public:
    QCoro::Task<Result<GuestLiveStream>> resolve(std::string boxHost, std::string boxSessionId,
                                                 std::string guestKey) override
    {
        asked.push_back(boxHost + "/" + boxSessionId + "/" + guestKey);
        co_return Result<GuestLiveStream>(answer);
    }
    Result<GuestLiveStream> answer{Failure::network("box gone")};
    std::vector<std::string> asked;
};

class FakeTaggingFocus : public TaggingFocusRepository
{
public:
    Stream<std::set<std::string>> watchFocus(std::string) override { return stored.stream(); }
    QCoro::Task<Result<void>> setFocus(std::string, std::set<std::string> uuids) override
    {
        writes.push_back(uuids);
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> clearFocus(std::string) override
    {
        writes.push_back({});
        co_return Result<void>{};
    }
    BehaviorSubject<std::set<std::string>> stored{std::set<std::string>{}};
    std::vector<std::set<std::string>> writes;
};

class FakeConnectivity : public WatchConnectivityStatusUseCase
{
public:
    Stream<Result<ConnectivityStatus>> call() override { return status.stream(); }
    std::optional<Result<ConnectivityStatus>> latest() const override
    {
        if (!status.hasValue())
            return std::nullopt;
        return status.value();
    }
    BehaviorSubject<Result<ConnectivityStatus>> status{
        Result<ConnectivityStatus>(ConnectivityStatus::Wifi)};
};

Media recorded(const std::string &uuid, std::chrono::minutes duration = 30min)
{
    Media m;
    m.uuid = uuid;
    m.startTime = pageBlocSessionStart;
    m.duration = duration;
    m.size = {1920, 1080};
    m.format = MediaFormat{"HlsHevc",
                           "http://127.0.0.1:7000/" + uuid + "/vod.m3u8",
                           {{"https://cloud.invalid/" + uuid, MediaSource::Server}},
                           std::nullopt,
                           {}};
    return m;
}

std::int64_t seqOf(const SessionPlaybackIntent &intent)
{
    return std::visit([](const auto &i) { return i.seq; }, intent);
}

Session pageBlocSessionWith(std::vector<Media> media)
{
    Session s;
    s.sessionId = "session_1";
    s.startTime = pageBlocSessionStart;
    s.media = std::move(media);
    return s;
}

class SessionPageBlocTest : public ::testing::Test
{
protected:
    SessionPageBlocTest() { notifications.resume(); }
    ~SessionPageBlocTest() override
    {
        for (auto *gate : openGates)
            gate->open();
    }

    void makeBloc(PlaybackArchitectureMode mode = PlaybackArchitectureMode::Legacy)
    {
        isPlaying = std::make_unique<IsPlayingCubit>(player);
        position = std::make_unique<PlayerPositionCubit>(player);
        SessionPageServices services;
        services.player = &player;
        services.isPlaying = isPlaying.get();
        services.position = position.get();
        services.notifications = &notifications;
        services.mediaServer = &server;
        services.onlineState = &online;
        services.session = &sessions;
        services.taggingFocus = &focus;
        services.settings = &settings;
        services.connectivity = &connectivity;
        services.architecture = PlaybackArchitectureDecision{mode};
        services.playbackGateway =
            mode == PlaybackArchitectureMode::RegistryV2 ? &gateway : nullptr;
        services.timers = timers;
        services.clock = [] { return pageBlocSessionStart + 48h; };
        services.lifecycle = &lifecycle;
        services.guestResolver = &guestResolver;
        services.guestSource = [this](const GuestLiveRef &ref, const GuestLiveStream &) {
            if (guestSourceThrows)
                throw std::logic_error("Playback account epoch is not initialized");
            PlaybackSourceDescriptor source;
            source.kind = SourceKind::GuestBox;
            source.credentialId = "credential-for-" + ref.guestKey;
            return source;
        };
        services.archiveEndWithoutLiveSource = [this] { return archiveEnd; };
        bloc = std::make_unique<SessionPageBloc>("entity_1", "session_1", std::move(services));
    }
    const SessionPageLoaded &loaded() const
    {
        const auto *state = std::get_if<SessionPageLoaded>(&bloc->state());
        EXPECT_TRUE(state) << "the page is not loaded";
        static const SessionPageLoaded none(SessionPageMode::Media, nullptr, {});
        return state ? *state : none;
    }
    template <typename T> const T *intent() const
    {
        const auto &last = loaded().lastIntent;
        return last ? std::get_if<T>(&*last) : nullptr;
    }
    void select(const Media &media, std::optional<Clock::time_point> at = std::nullopt)
    {
        bloc->add(SessionPageMediaSelected{media, at, MediaSelectionPlaybackPolicy::ForceAutoplay,
                                           false, std::nullopt});
    }

    test::PlayerLog log;
    test::FakePlayer player{log};
    FakeMediaServer server;
    FakeOnlineStateRepository online;
    FakeTaggingFocus focus;
    FakeSettingsRepo settings;
    FakeConnectivity connectivity;
    FakeMediaServerPlaybackGateway gateway;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<FailureLog> presented = std::make_shared<FailureLog>();
    NotificationService notifications{{presented}};
    test::FakeSessionWatch sessions;
    ManualAppLifecycle lifecycle;
    FakeGuestResolver guestResolver;
    bool guestSourceThrows = false;
    std::optional<std::chrono::milliseconds> archiveEnd;
    std::vector<test::Gate *> openGates;
    std::unique_ptr<IsPlayingCubit> isPlaying;
    std::unique_ptr<PlayerPositionCubit> position;
    std::unique_ptr<SessionPageBloc> bloc;
};

TEST_F(SessionPageBlocTest, TheFirstSessionValueSelectsAndLoadsTheVideoCoveringTheStart)
{
    makeBloc();
    auto late = recorded("m-a");
    late.startTime = pageBlocSessionStart + 10min;
    sessions.add(pageBlocSessionWith({late, recorded("m-b")}));
    const auto *load = intent<PlaybackLoad>();
    ASSERT_TRUE(load);
    EXPECT_EQ(load->seq, 1);
    EXPECT_EQ(load->video.id, "m-b");
    EXPECT_EQ(load->video.vodUrl, "http://127.0.0.1:7000/m-b/vod.m3u8");
    EXPECT_TRUE(load->autoplay);
    EXPECT_EQ(loaded().selectedMedia->uuid, "m-b");
    ASSERT_TRUE(loaded().viewportIntent);
    EXPECT_EQ(loaded().viewportIntent->seq, 1);
    EXPECT_EQ(loaded().viewportIntent->mode, ViewMode::Autozoom);

    // An update that changes nothing of the selection keeps the instruction as it was.
    sessions.add(pageBlocSessionWith({late, recorded("m-b")}));
    EXPECT_EQ(intent<PlaybackLoad>()->seq, 1);
}

TEST_F(SessionPageBlocTest, AnUnknownSessionThatLoadsLaterSelectsItsVideoThen)
{
    makeBloc();
    const auto failure = Failure::notFound("Session not found");
    sessions.add(failure);
    ASSERT_TRUE(std::holds_alternative<SessionPageUnknown>(bloc->state()));
    sessions.add(pageBlocSessionWith({recorded("m-a")}));
    ASSERT_TRUE(intent<PlaybackLoad>());
    EXPECT_EQ(intent<PlaybackLoad>()->video.id, "m-a");
}

TEST_F(SessionPageBlocTest, OnlyTheNewestOfTwoQuickSelectionsPublishesItsLoad)
{
    makeBloc(PlaybackArchitectureMode::RegistryV2);
    const auto a = recorded("m-a"), b = recorded("m-b");
    test::Gate slowA;
    openGates.push_back(&slowA);
    gateway.gates["m-a"] = &slowA;
    sessions.add(pageBlocSessionWith({a, b}));
    select(b);
    ASSERT_TRUE(intent<PlaybackLoad>());
    EXPECT_EQ(intent<PlaybackLoad>()->video.id, "m-b");
    const auto seq = intent<PlaybackLoad>()->seq;
    slowA.open();
    EXPECT_EQ(intent<PlaybackLoad>()->video.id, "m-b") << "the older opening answered late";
    EXPECT_EQ(intent<PlaybackLoad>()->seq, seq);
    EXPECT_NE(intent<PlaybackLoad>()->video.vodUrl->find("/playback/v1/handle-1/m-b/"),
              std::string::npos);

    bloc->close();
    EXPECT_EQ(gateway.closed, std::set<std::string>{"handle-1"}) << "close releases the handle";
}

TEST_F(SessionPageBlocTest, WithoutAGatewayTheRegistryPathShowsTheFailure)
{
    makeBloc(PlaybackArchitectureMode::RegistryV2);
    bloc = nullptr;
    SessionPageServices services;
    services.player = &player;
    services.notifications = &notifications;
    services.mediaServer = &server;
    services.onlineState = &online;
    services.session = &sessions;
    services.architecture = PlaybackArchitectureDecision{PlaybackArchitectureMode::RegistryV2};
    services.timers = timers;
    bloc = std::make_unique<SessionPageBloc>("entity_1", "session_1", std::move(services));
    sessions.add(pageBlocSessionWith({recorded("m-a")}));
    ASSERT_TRUE(intent<PlaybackSetFailure>());
    EXPECT_EQ(presented->subjects(), std::vector<std::string>{"Playback gateway"});
}

TEST_F(SessionPageBlocTest, ReconnectsAfterTwoFiveTenAndTwentySecondsCountingEachFailureOnce)
{
    makeBloc();
    sessions.add(pageBlocSessionWith({recorded("m-a")}));
    const auto refreshesAfter = [&](std::chrono::milliseconds wait) {
        const auto before = online.refreshes.size();
        timers->advance(wait - 1ms);
        const bool early = online.refreshes.size() != before;
        timers->advance(1ms);
        return !early && online.refreshes.size() == before + 1;
    };
    std::vector<bool> reconnecting;
    auto watch = bloc->isReconnectingStream().listen([&](bool r) { reconnecting.push_back(r); });
    for (const auto delay : {2s, 5s, 10s, 20s}) {
        SCOPED_TRACE(delay.count());
        const auto failure = Failure::network("box gone");
        server.m_failures.add({failure, "m-a"});
        ASSERT_TRUE(intent<PlaybackSetFailure>());
        // The controller shows the forwarded failure and echoes it: not a second attempt.
        player.publish({ZavroVideoPlayerStatus::kFailure, std::nullopt, failure});
        ASSERT_TRUE(refreshesAfter(delay));
        EXPECT_EQ(online.refreshes.back(), "playback_auto_reconnect");
        EXPECT_EQ(intent<PlaybackLoad>()->video.id, "m-a") << "the reconnect reloads the video";
    }
    server.m_failures.add({Failure::network("still gone"), "m-a"});
    timers->advance(60s);
    EXPECT_EQ(online.refreshes.size(), 4u) << "after four attempts only a manual retry remains";
    EXPECT_EQ(reconnecting.back(), false);

    bloc->add(SessionPageReconnectRequested{false});
    EXPECT_EQ(online.refreshes.back(), "playback_user_retry");
    EXPECT_EQ(sessions.cloudRetries, 1);
    server.m_failures.add({Failure::network("again"), "m-a"});
    EXPECT_TRUE(refreshesAfter(2s)) << "a manual retry starts the count again";
}

TEST_F(SessionPageBlocTest, ThirtySecondsOfHealthyPlaybackResetTheCount)
{
    makeBloc();
    sessions.add(pageBlocSessionWith({recorded("m-a")}));
    server.m_failures.add({Failure::network("gone"), "m-a"});
    timers->advance(2s);
    server.m_failures.add({Failure::network("gone"), "m-a"});
    timers->advance(5s);
    EXPECT_EQ(online.refreshes.size(), 2u);
    player.publish({ZavroVideoPlayerStatus::kSuccess, std::nullopt, std::nullopt});
    timers->advance(30s);
    server.m_failures.add({Failure::network("gone"), "m-a"});
    timers->advance(2s);
    EXPECT_EQ(online.refreshes.size(), 3u) << "the delay is 2 s again";
}

TEST_F(SessionPageBlocTest, FailuresOfAnotherVideoOrOfAuthorisationDoNotReconnect)
{
    makeBloc();
    sessions.add(pageBlocSessionWith({recorded("m-a"), recorded("m-b")}));
    const auto seq = intent<PlaybackLoad>()->seq;
    server.m_failures.add({Failure::network("other camera"), "m-other"});
    EXPECT_EQ(intent<PlaybackLoad>()->seq, seq) << "another player's failure is not shown here";
    server.m_failures.add(
        {Failure::liveStreamUnavailable(LiveStreamUnavailableReason::AuthorizationFailed), "m-a"});
    EXPECT_TRUE(intent<PlaybackSetFailure>());
    timers->advance(60s);
    EXPECT_TRUE(online.refreshes.empty());
}

TEST_F(SessionPageBlocTest, ARecordedVideoOnMobileDataIsRefusedWhenTheSettingsSaySo)
{
    makeBloc();
    auto noMobile = settings.current();
    noMobile.allowPlaybackOnMobileData = false;
    settings.settings.add(noMobile);
    connectivity.status.add(ConnectivityStatus::MobileData);
    sessions.add(pageBlocSessionWith({recorded("m-a")}));
    EXPECT_FALSE(loaded().lastIntent);
    EXPECT_EQ(presented->subjects(), std::vector<std::string>{"Playback"});
}

TEST_F(SessionPageBlocTest, AStartInsideTheLastTwoSecondsOfAnOfflineCopyMovesBeforeThem)
{
    makeBloc();
    OnlineState offline;
    offline.network = ConnectivityStatus::Offline;
    online.set(offline);
    const auto media = recorded("m-a", 20min);
    server.offlineViews["m-a"] = 10min;
    sessions.add(pageBlocSessionWith({media}));
    select(media, pageBlocSessionStart + 9min + 59s);
    EXPECT_EQ(intent<PlaybackLoad>()->seekDuration,
              std::optional<std::chrono::microseconds>(9min + 58s));
    server.offlineViews["m-a"] = 1s;
    select(media, pageBlocSessionStart + 5min);
    EXPECT_EQ(intent<PlaybackLoad>()->seekDuration, std::optional<std::chrono::microseconds>(0));
}

TEST_F(SessionPageBlocTest, SwitchingFromLiveToTheRecordingKeepsTheSessionMoment)
{
    log.position = 25min;
    makeBloc();
    auto live = recorded("m-cam", 30min);
    live.isLive = true;
    live.isStatic = false;
    live.format->liveUrl = "http://127.0.0.1:7000/m-cam/live.m3u8";
    sessions.add(pageBlocSessionWith({live}));
    auto recording = recorded("m-cam", 20min);
    select(recording);
    EXPECT_EQ(intent<PlaybackLoad>()->seekDuration, std::optional<std::chrono::microseconds>(20min))
        << "a moment beyond the recording's length starts at its end";
    select(recording);
    EXPECT_EQ(intent<PlaybackLoad>()->seekDuration, std::optional<std::chrono::microseconds>(0))
        << "a recorded video selected again at a moment it does not cover starts at zero";
}

TEST_F(SessionPageBlocTest, NewAddressesOfTheSelectedCameraArePlayedFromTheSameMoment)
{
    struct Case
    {
        const char *what;
        void (*change)(MediaFormat &);
    };
    const Case cases[] = {
        {"the box answers at another address",
         [](MediaFormat &f) { f.url = "http://127.0.0.1:7001/m-a/vod.m3u8"; }},
        {"the cloud copy moved", [](MediaFormat &f) { f.remoteUrls[0].url += "-moved"; }},
        {"the request headers changed",
         [](MediaFormat &f) {
             f.httpHeaders = std::map<std::string, std::string>{{"k", "2"}};
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto mode :
             {PlaybackArchitectureMode::Legacy, PlaybackArchitectureMode::RegistryV2}) {
            SCOPED_TRACE(mode == PlaybackArchitectureMode::Legacy ? "legacy" : "registry");
            log.position = 7min;
            makeBloc(mode);
            sessions.add(pageBlocSessionWith({recorded("m-a"), recorded("m-b")}));
            ASSERT_EQ(loaded().selectedMedia->uuid, "m-a");
            const auto seq = loaded().lastIntent ? seqOf(*loaded().lastIntent) : 0;
            auto moved = recorded("m-a");
            c.change(*moved.format);
            sessions.add(pageBlocSessionWith({moved, recorded("m-b")}));

            EXPECT_EQ(loaded().selectedMedia->format, moved.format)
                << "the page still holds the old addresses";
            ASSERT_TRUE(loaded().lastIntent);
            EXPECT_GT(seqOf(*loaded().lastIntent), seq);
            if (mode == PlaybackArchitectureMode::Legacy) {
                const auto *load = intent<PlaybackLoad>();
                ASSERT_TRUE(load);
                EXPECT_EQ(load->video.vodUrl, moved.format->url);
                EXPECT_EQ(load->seekDuration, std::optional<std::chrono::microseconds>(7min));
                EXPECT_FALSE(load->autoplay) << "a paused player stays paused";
            } else {
                const auto *update = intent<PlaybackTrackUpdated>();
                ASSERT_TRUE(update);
                EXPECT_EQ(update->media.format, moved.format);
            }

            // The same addresses again change nothing.
            const auto settled = seqOf(*loaded().lastIntent);
            sessions.add(pageBlocSessionWith({moved, recorded("m-b")}));
            EXPECT_EQ(seqOf(*loaded().lastIntent), settled);
            bloc->close();
            bloc = nullptr;
        }
    }
}

TEST_F(SessionPageBlocTest, TheTaggingFocusChangesOnlyThroughTheStore)
{
    makeBloc();
    auto session = pageBlocSessionWith({recorded("m-a")});
    const TagCategory a{"cat-a", "A", 0, true, std::nullopt},
        b{"cat-b", "B", 0, true, std::nullopt};
    session.availableTags = {Tag{"t-a", "a", a, std::nullopt}, Tag{"t-b", "b", b, std::nullopt}};
    sessions.add(session);
    bloc->add(SessionPageTaggingFocusCategoryToggled{"cat-a"});
    ASSERT_EQ(focus.writes.size(), 1u);
    EXPECT_EQ(focus.writes.back(), std::set<std::string>{"cat-b"});
    EXPECT_TRUE(loaded().taggingFocus().empty()) << "nothing changes before the store answers";

    focus.stored.add({"cat-b"});
    EXPECT_EQ(loaded().taggingFocus(), std::set<std::string>{"cat-b"});
    EXPECT_EQ(loaded().taggingTags, std::vector<Tag>{session.availableTags[1]});
    EXPECT_TRUE(loaded().sessionEventFilter.hasActiveFocus());

    bloc->add(SessionPageTaggingFocusCategoryToggled{"cat-b"});
    EXPECT_EQ(presented->lastCategoryNotices, 1) << "the last active category stays";
    EXPECT_EQ(focus.writes.size(), 1u);

    bloc->add(SessionPageTaggingFocusSuppressionToggled{});
    EXPECT_FALSE(loaded().sessionEventFilter.hasActiveFocus());
    bloc->add(SessionPageTaggingFocusCategorySoloed{"cat-a"});
    EXPECT_FALSE(loaded().sessionEventFilter.focusSuppressed) << "an explicit change lifts it";
    EXPECT_EQ(focus.writes.back(), std::set<std::string>{"cat-a"});
    bloc->add(SessionPageTaggingFocusCleared{});
    EXPECT_EQ(focus.writes.back(), std::set<std::string>{});

    focus.stored.add({"cat-unknown"});
    EXPECT_TRUE(loaded().taggingFocus().empty()) << "categories the session lacks are no focus";
}

TEST_F(SessionPageBlocTest, ModesPauseAndResumeWithNumberedInstructions)
{
    log.playing = true;
    makeBloc();
    sessions.add(pageBlocSessionWith({recorded("m-a")}));
    const auto first = intent<PlaybackLoad>()->seq;
    bloc->add(SessionPageLiveTaggingToggled{true});
    EXPECT_EQ(loaded().mode, SessionPageMode::LiveTagging);
    ASSERT_TRUE(intent<PlaybackPause>());
    EXPECT_EQ(intent<PlaybackPause>()->seq, first + 1);
    bloc->add(SessionPageLiveTaggingToggled{false});
    ASSERT_TRUE(intent<PlaybackPlay>());
    bloc->add(SessionPageTacticsToggled{true});
    ASSERT_TRUE(intent<PlaybackPause>());
    EXPECT_EQ(intent<PlaybackPause>()->seq, first + 3);
    bloc->add(SessionPageTacticsToggled{false});
    EXPECT_TRUE(intent<PlaybackPause>()) << "leaving tactics does not resume";
}

TEST_F(SessionPageBlocTest, SelectingAScenePlaysItWhereItIsAndASecondTapDeselects)
{
    makeBloc();
    auto other = recorded("m-z");
    other.startTime = pageBlocSessionStart + 40min;
    sessions.add(pageBlocSessionWith({recorded("m-a"), other}));
    Scene inA;
    inA.uuid = "scene_a";
    inA.startTime = pageBlocSessionStart + 5min;
    bloc->add(SessionPageEventSelected{inA});
    ASSERT_TRUE(intent<PlaybackSeek>());
    EXPECT_EQ(intent<PlaybackSeek>()->target, std::chrono::microseconds(5min));
    EXPECT_TRUE(intent<PlaybackSeek>()->play);
    EXPECT_EQ(loaded().selectedEvent, "scene_a");

    Scene inZ;
    inZ.uuid = "scene_z";
    inZ.startTime = pageBlocSessionStart + 45min;
    bloc->add(SessionPageEventSelected{inZ});
    ASSERT_TRUE(intent<PlaybackLoad>()) << "a scene only another camera covers switches to it";
    EXPECT_EQ(intent<PlaybackLoad>()->video.id, "m-z");
    EXPECT_EQ(intent<PlaybackLoad>()->seekDuration, std::optional<std::chrono::microseconds>(5min));

    bloc->add(SessionPageEventSelected{inZ});
    EXPECT_FALSE(loaded().selectedEvent);

    Scene nowhere;
    nowhere.uuid = "scene_far";
    nowhere.startTime = pageBlocSessionStart + 5h;
    bloc->add(SessionPageEventSelected{nowhere});
    ASSERT_EQ(presented->failures.size(), 1u);
    EXPECT_EQ(presented->failures[0].kind(), FailureKind::ScenePlaybackUnavailable);
}

TEST_F(SessionPageBlocTest, CloseLeavesNoSubscriptionTimerOrOpenSubject)
{
    makeBloc();
    sessions.add(pageBlocSessionWith({recorded("m-a")}));
    server.m_failures.add({Failure::network("gone"), "m-a"});
    EXPECT_GT(timers->activeTimers(), 0u);
    bloc->close();
    EXPECT_EQ(timers->activeTimers(), 0u);
    EXPECT_FALSE(sessions.hasListener());
    EXPECT_FALSE(server.m_failures.hasListener());
    EXPECT_FALSE(player.hasValueListener());
    bool done = false;
    auto after = bloc->isLiveStream().listen([](bool) {}, {}, [&] { done = true; });
    EXPECT_TRUE(done);
}

} // namespace
} // namespace zavro

namespace zavro {
namespace {

class CountingPriority : public UpdateDownloadPriorityUseCase
{
public:
    void call(std::string mediaId, std::chrono::milliseconds position) override
    {
        calls.emplace_back(std::move(mediaId), position);
    }
    std::vector<std::pair<std::string, std::chrono::milliseconds>> calls;
};

class ProgressSource : public WatchDownloadProgressUseCase
{
public:
    Stream<Result<SessionDownloadProgress>> call(std::string) override { return progress.stream(); }
    StreamController<Result<SessionDownloadProgress>> progress;
};

TEST_F(SessionPageBlocTest, AContinuationIsOnlyForTheSelectedTrackAndDroppedOnceTheUserMovedOn)
{
    makeBloc();
    auto first = recorded("m-1", 10min);
    first.cameraId = "cam";
    auto second = recorded("m-2", 10min);
    second.cameraId = "cam";
    second.startTime = pageBlocSessionStart + 10min;
    second.continuationOf = "m-1";
    sessions.add(pageBlocSessionWith({first, second}));
    ASSERT_EQ(loaded().selectedMedia->uuid, "m-1");
    const auto end = bloc->continuationAfter("m-2");
    EXPECT_EQ(end.status, ChainContinuationStatus::End);
    EXPECT_EQ(end.gap, std::chrono::microseconds{0});
    const auto next = bloc->continuationAfter("m-1");
    EXPECT_EQ(next.status, ChainContinuationStatus::Next);
    EXPECT_EQ(next.nextTrackId, "m-2");

    select(second);
    bloc->continuePlaybackChain(true, "m-1", "m-2");
    const auto seq = intent<PlaybackLoad>()->seq;
    bloc->continuePlaybackChain(true, "m-1", "m-2");
    EXPECT_EQ(intent<PlaybackLoad>()->seq, seq) << "m-1 no longer plays; the late callback drops";
    bloc->continuePlaybackChain(false, "m-2", "m-missing");
    EXPECT_EQ(presented->subjects(), std::vector<std::string>{"Playback continuation"});
}

TEST_F(SessionPageBlocTest, ACompletedDownloadRevivesAFailedPlayerOnce)
{
    ProgressSource progress;
    CountingPriority priority;
    isPlaying = std::make_unique<IsPlayingCubit>(player);
    position = std::make_unique<PlayerPositionCubit>(player);
    SessionPageServices services;
    services.player = &player;
    services.isPlaying = isPlaying.get();
    services.position = position.get();
    services.notifications = &notifications;
    services.mediaServer = &server;
    services.onlineState = &online;
    services.session = &sessions;
    services.downloadProgress = &progress;
    services.downloadPriority = &priority;
    services.timers = timers;
    auto now = pageBlocSessionStart + 48h;
    services.clock = [&now] { return now; };
    bloc = std::make_unique<SessionPageBloc>("entity_1", "session_1", std::move(services));
    auto media = recorded("m-a");
    media.isStatic = false;
    sessions.add(pageBlocSessionWith({media}));

    // Positions every 100 ms reach the download engine at most once per 2 s.
    for (int i = 0; i < 50; ++i) {
        player.publishPosition(std::chrono::milliseconds{i * 100});
        now += 100ms;
    }
    EXPECT_EQ(priority.calls.size(), 3u);
    EXPECT_EQ(priority.calls.front().first, "m-a");

    player.publish({ZavroVideoPlayerStatus::kFailure, std::nullopt, Failure::playbackOpen("x")});
    const auto refreshes = online.refreshes.size();
    SessionDownloadProgress running;
    running.media = {MediaDownloadProgress{"m-a"}};
    running.media[0].status = DownloadStatus::Downloading;
    progress.progress.add(running);
    EXPECT_EQ(online.refreshes.size(), refreshes);
    auto complete = running;
    complete.media[0].status = DownloadStatus::Completed;
    progress.progress.add(complete);
    EXPECT_EQ(online.refreshes.size(), refreshes + 1);
    progress.progress.add(complete);
    EXPECT_EQ(online.refreshes.size(), refreshes + 1) << "the same completed entry counts once";
}

TEST_F(SessionPageBlocTest, OfflineAScenePastTheLocalCopyNamesWhereTheCopyEnds)
{
    makeBloc();
    OnlineState offline;
    offline.network = ConnectivityStatus::Offline;
    online.set(offline);
    server.offlineViews["m-a"] = 8min;
    sessions.add(pageBlocSessionWith({recorded("m-a", 20min)}));
    Scene late;
    late.uuid = "scene_late";
    late.startTime = pageBlocSessionStart + 12min;
    bloc->add(SessionPageEventSelected{late});
    ASSERT_EQ(presented->failures.size(), 1u);
    const auto *details = presented->failures[0].detailsAs<ScenePlaybackUnavailableDetails>();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->reason, ScenePlaybackUnavailableReason::LocalRangeEndsAt);
    EXPECT_EQ(details->requestedPosition, 12min);
    EXPECT_EQ(details->availableUntil, std::optional<std::chrono::milliseconds>(8min));
    ASSERT_TRUE(presented->failures[0].supportData());
    const auto &support = *presented->failures[0].supportData();
    EXPECT_EQ(support.value("sessionId", ""), "session_1");
    EXPECT_EQ(support.value("sceneId", ""), "scene_late");
    EXPECT_EQ(support.value("mediaId", ""), "m-a");
    EXPECT_EQ(support.value("requestedPositionMs", 0), 720000);
    EXPECT_EQ(support.value("localRangeEndMs", 0), 480000);
    EXPECT_EQ(support.value("offlineLocalOnly", false), true);

    Scene early;
    early.uuid = "scene_early";
    early.startTime = pageBlocSessionStart + 3min;
    bloc->add(SessionPageEventSelected{early});
    ASSERT_TRUE(intent<PlaybackLoad>()) << "the local copy opens as its own variant";
    EXPECT_EQ(intent<PlaybackLoad>()->video.vodUrl, "http://127.0.0.1:7000/m-a/HlsHevc/proxy");
    EXPECT_TRUE(loaded().selectedMedia->isStatic);
}

} // namespace
} // namespace zavro

namespace zavro {
namespace {

TEST_F(SessionPageBlocTest, MobileDataPausesARecordedVideoThatPlays)
{
    log.playing = true;
    makeBloc();
    sessions.add(pageBlocSessionWith({recorded("m-a")}));
    auto noMobile = settings.current();
    noMobile.allowPlaybackOnMobileData = false;
    settings.settings.add(noMobile);
    connectivity.status.add(ConnectivityStatus::MobileData);
    ASSERT_TRUE(intent<PlaybackPause>());
    EXPECT_EQ(presented->subjects(), std::vector<std::string>{"Playback"});
}

TEST_F(SessionPageBlocTest, ALiveVideoWhoseBoxIsOutOfReachHasNoLiveSourceOnTheLegacyPathOnly)
{
    for (const auto mode :
         {PlaybackArchitectureMode::Legacy, PlaybackArchitectureMode::RegistryV2}) {
        SCOPED_TRACE(int(mode));
        bloc = nullptr;
        makeBloc(mode);
        auto live = recorded("m-live");
        live.isLive = true;
        live.format->liveUrl = "http://127.0.0.1:7000/m-live/live.m3u8";
        live.format->remoteUrls = {{"http://127.0.0.1:8080/live.m3u8", MediaSource::Recorder}};
        online.set(FakeOnlineStateRepository::online(
            ConnectedRecorderInfo{"box", "http://127.0.0.1:8080"}));
        sessions.add(pageBlocSessionWith({live}));
        ASSERT_EQ(loaded().selectedMedia->uuid, "m-live");
        EXPECT_FALSE(loaded().liveSourceUnavailable);
        online.set(FakeOnlineStateRepository::online());
        EXPECT_EQ(loaded().liveSourceUnavailable, mode == PlaybackArchitectureMode::Legacy);
    }
}

TEST_F(SessionPageBlocTest, TheLiveCheckStopsWhileTheAppIsHiddenAndRestartsWhenShown)
{
    makeBloc();
    const auto running = timers->activeTimers();
    lifecycle.post(AppLifecycleEvent::inactive);
    EXPECT_EQ(timers->activeTimers(), running) << "a window without focus keeps checking";
    lifecycle.post(AppLifecycleEvent::hidden);
    EXPECT_EQ(timers->activeTimers(), running - 1);
    lifecycle.post(AppLifecycleEvent::shown);
    lifecycle.post(AppLifecycleEvent::resumed);
    EXPECT_EQ(timers->activeTimers(), running) << "one timer again, not two";
    bloc->close();
    lifecycle.post(AppLifecycleEvent::shown);
    EXPECT_EQ(timers->activeTimers(), 0u);
}

TEST_F(SessionPageBlocTest, ASeekPastTheArchiveReachableWithoutLiveSourceIsNamed)
{
    makeBloc();
    auto live = recorded("m-live");
    live.isLive = true;
    live.format->liveUrl = "http://127.0.0.1:7000/m-live/live.m3u8";
    live.format->remoteUrls = {{"http://127.0.0.1:8080/live.m3u8", MediaSource::Recorder}};
    online.set(FakeOnlineStateRepository::online());
    sessions.add(pageBlocSessionWith({live}));
    ASSERT_TRUE(loaded().liveSourceUnavailable);
    struct Case
    {
        const char *name;
        std::optional<std::chrono::milliseconds> end;
        std::chrono::milliseconds target;
        bool named;
    };
    const std::vector<Case> cases{
        {"well inside the archive", 60s, 30s, false},
        {"less than 500 ms before its end", 60s, 59600ms, true},
        {"beyond its end", 60s, 70s, true},
        {"no archive loaded", 0ms, 10s, true},
        {"the player knows no end", std::nullopt, 70s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        presented->failures.clear();
        archiveEnd = c.end;
        bloc->add(SessionPageUserSeeked{c.target});
        ASSERT_EQ(presented->failures.size(), c.named ? 1u : 0u);
        if (!c.named)
            continue;
        const auto *details = presented->failures[0].detailsAs<ScenePlaybackUnavailableDetails>();
        ASSERT_TRUE(details);
        EXPECT_EQ(details->reason, ScenePlaybackUnavailableReason::SourceUnreachable);
        EXPECT_EQ(details->availableUntil, c.end);
        EXPECT_EQ(presented->failures[0].supportData()->value("reachableArchiveEndMs", -1),
                  c.end->count());
    }
}

TEST_F(SessionPageBlocTest, TheSceneDecisionIsLoggedWithHostsOnly)
{
    makeBloc();
    SessionPlaybackResolution resolution;
    resolution.mediaId = "m-a";
    resolution.mode = SessionPlaybackMode::VodCloud;
    resolution.selectedUrl = "https://cdn.invalid/m-a/vod.m3u8?Signature=secret&Key-Pair-Id=k";
    resolution.reason = "cloud-only";
    sessions.resolutions["m-a"] = resolution;
    sessions.add(pageBlocSessionWith({recorded("m-a")}));
    Scene scene;
    scene.uuid = "scene_1";
    scene.startTime = pageBlocSessionStart + 1min;
    test::LogCapture capture;
    bloc->add(SessionPageEventSelected{scene});
    std::string line;
    for (const auto &record : capture.records()) {
        if (record.message.find("scene playback decision") != std::string::npos)
            line = record.message;
    }
    ASSERT_FALSE(line.empty());
    for (const char *part : {"sessionId=session_1", " sceneId=scene_1", " intent=scene-select",
                             " requestedMediaPositionMs=60000", " mediaId=m-a",
                             " selectedSource=cdn.invalid", " resolutionReason=cloud-only"})
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    EXPECT_EQ(line.find("Signature"), std::string::npos) << "never the signed URL";
}

TEST_F(SessionPageBlocTest, TheStateAsJsonNamesItsFieldsAndNoUrl)
{
    makeBloc();
    EXPECT_EQ(sessionPageStateJson(bloc->state()).value("state", ""), "SessionPageInitial");
    sessions.add(pageBlocSessionWith({recorded("m-a")}));
    const auto json = sessionPageStateJson(bloc->state());
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "session", "session_event_filter", "mode", "selected_media",
                        "selected_event", "is_editing", "last_intent", "viewport_intent",
                        "active_menu_id", "tagging_focus", "tagging_tags",
                        "archive_updating_notice", "live_source_unavailable", "failure"}));
    EXPECT_EQ(json["selected_media"]["uuid"], "m-a");
    EXPECT_EQ(json["mode"], "SessionPageMode.media");
    EXPECT_EQ(json.dump().find("http"), std::string::npos);
}

TEST_F(SessionPageBlocTest, AGuestBoxStreamOpensThroughTheRegistryOnly)
{
    const GuestLiveRef ref{"session_1", "guest-box.local", "box-session", "key-1"};
    GuestLiveStream stream;
    stream.recordingId = "guest-rec";
    stream.name = "Away camera";
    stream.isLive = true;
    stream.startTime = pageBlocSessionStart;
    stream.width = 1280;
    stream.height = 720;
    stream.playlistUrl = "http://127.0.0.1:9000/live.m3u8";

    makeBloc();
    sessions.add(pageBlocSessionWith({recorded("m-a")}));
    bloc->requestGuestPlayback(ref);
    EXPECT_EQ(presented->subjects(), std::vector<std::string>{"Guest playback"});
    EXPECT_TRUE(guestResolver.asked.empty());
    bloc->close();

    struct Case
    {
        const char *name;
        bool resolves;
        bool sourceThrows;
        std::vector<std::string> notices;
    };
    const std::vector<Case> cases{
        {"the box cannot be reached", false, false, {"NetworkFailure"}},
        {"no account for the credential", true, true, {"Guest playback"}},
        {"it opens live", true, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        presented->failures.clear();
        gateway.opens.clear();
        guestResolver.answer =
            c.resolves ? Result<GuestLiveStream>(stream) : Failure::network("box gone");
        guestSourceThrows = c.sourceThrows;
        bloc = nullptr;
        makeBloc(PlaybackArchitectureMode::RegistryV2);
        sessions.add(pageBlocSessionWith({recorded("m-a")}));
        ASSERT_TRUE(test::runUntil([&] { return intent<PlaybackLoad>() != nullptr; }));
        bloc->requestGuestPlayback(ref);
        ASSERT_TRUE(test::runUntil([&] {
            return !presented->failures.empty() || loaded().selectedMedia->uuid == "guest-rec";
        }));
        EXPECT_EQ(presented->subjects(), c.notices);
        if (!c.notices.empty())
            continue;
        const auto *load = intent<PlaybackLoad>();
        ASSERT_TRUE(load);
        EXPECT_EQ(load->video.id, "guest-rec");
        EXPECT_TRUE(load->autoplay);
        EXPECT_TRUE(load->video.liveUrl) << "a live stream opens its live endpoint too";
        EXPECT_EQ(gateway.opens, (std::vector<std::string>{"m-a", "guest-rec", "guest-rec"}));
        EXPECT_TRUE(loaded().selectedMedia->isLive);
        EXPECT_EQ(loaded().viewportIntent->maxRotation, 0.0);
        EXPECT_EQ(loaded().viewportIntent->mode, ViewMode::Constrained);
    }
}

} // namespace
} // namespace zavro

namespace zavro {
namespace {

Scene menuScene(const char *id, std::chrono::seconds at, std::chrono::seconds length)
{
    Scene s;
    s.uuid = id;
    s.startTime = pageBlocSessionStart + at;
    s.duration = length;
    return s;
}

std::string rowIds(const KeyedRowsModel &rows)
{
    std::string ids;
    for (int i = 0; i < rows.rowCount(); ++i)
        ids += (ids.empty() ? "" : " ") +
               rows.data(rows.index(i), KeyedRowsModel::IdRole).toString().toStdString();
    return ids;
}

TEST_F(SessionPageBlocTest, TheSceneMenuMarksTheSceneUnderTheScaledPlayheadOnItsCardAndInTheList)
{
    makeBloc();
    // The video runs at half the session's pace: 6 s into it is 12 s into the session.
    auto media = recorded("m-a");
    media.timelineScale = 2.0;
    auto session = pageBlocSessionWith({media});
    session.events = {menuScene("a", 10s, 5s), menuScene("b", 30s, 2s)};
    sessions.add(session);
    select(media);
    ASSERT_TRUE(loaded().selectedMedia);

    SceneMenuServices services;
    services.page = bloc.get();
    services.position = position.get();
    services.timers = timers;
    SceneMenuController menu(std::move(services));
    std::vector<double> scrolls;
    QObject::connect(&menu, &SceneMenuController::scrollRequested,
                     [&](double y) { scrolls.push_back(y); });

    player.publishPosition(6s);
    player.publishPosition(20s); // inside the same 50 ms: dropped
    EXPECT_EQ(menu.currentTime(), pageBlocSessionStart)
        << "the player's position at the start; nothing passes before the window ends";
    timers->advance(50ms);
    EXPECT_EQ(menu.currentTime(), pageBlocSessionStart + 12s);
    EXPECT_EQ(menu.rows()->highlightOf("a"), 1.0) << "the card uses the scaled time";
    EXPECT_EQ(rowIds(*menu.rows()), "a b") << "inside a: no current-time card";
    EXPECT_EQ(scrolls.size(), 1u) << "the list follows to the passed scene";

    player.publishPosition(10s);
    timers->advance(50ms);
    EXPECT_EQ(rowIds(*menu.rows()), "a currentTime b");
    EXPECT_EQ(menu.rows()->highlightOf("a"), 0.0) << "5 s after its end";
    EXPECT_EQ(scrolls.size(), 1u) << "the same target is scrolled to once";

    menu.userScrolled();
    player.publishPosition(16s);
    timers->advance(50ms);
    EXPECT_EQ(scrolls.size(), 1u) << "scrolling by hand stops the following";
    menu.userIdle();
    timers->advance(3000ms);
    player.publishPosition(16500ms);
    timers->advance(50ms);
    EXPECT_EQ(scrolls.size(), 2u) << "3 s after letting go it follows again";
}

} // namespace
} // namespace zavro

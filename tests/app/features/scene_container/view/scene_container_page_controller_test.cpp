/*
 * Opens scene container pages over fake sources and follows them from construction to close(),
 * watching status, menus, selection, shared playback, session holds and notices. Pages take their
 * services from the locator when they are built, so a test registers or replaces them before
 * opening one. The basic fixture pushes scenes and headers through one shared source. Another adds
 * a document store whose writes fail late, and the last runs the app's registrations on a
 * hand-driven clock, timers and lifecycle. Two plain tests cover the audio rule and the session
 * holds without a page.
 */
#include "app/features/scene_container/view/scene_container_page_controller.h"

#include "app/features/scene_container/scene_container_cubit.h"
#include "app/features/session/controller/session_event_modification_bloc.h"
#include "app/features/session/session_page_factory.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/settings/playback_architecture_selector.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "data/repositories/scene_container/session_container_source_impl.h"
#include "data/services/push/session_sync_channel_subscriber.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/downloads/open_session_players.h"
#include "domain/features/media/media_server_playback_gateway.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/sessions/use_cases/create_session_action_use_case.h"
#include "domain/features/sessions/use_cases/delete_event_use_case.h"
#include "domain/features/settings/feature_availability_service.h"
#include "domain/features/voice/active_voice_session.h"
#include "tests/app/di/registered_app_test.h"
#include "tests/app/features/scene_container/view/page_services_of.h"
#include "tests/domain/crdt/document_builder.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_scene_container_source.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"
#include "tests/video_player/fake_video_player_facility.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"

#include "core/async/timer_source.h"
#include "core/config/source_globals.h"
#include "core/locator/service_locator.h"
#include "core/platform/in_memory_key_value_store.h"
#include "crdt/clock/hlc_clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTimer>

#include <filesystem>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// A gateway that is only ever registered; the architecture choice looks at whether it exists.
class UnusedPlaybackGateway : public MediaServerPlaybackGateway
{
public:
    // The operations that report a result end in a failure instead of an empty success, so a test
    // that did reach the gateway would notice it.
    QCoro::Task<Result<PlaybackHandleRef>> registerTracks(std::vector<VideoTrack>) override
    {
        co_return Result<PlaybackHandleRef>(Failure::unsupportedOperation("unused"));
    }
    QCoro::Task<Result<PlaybackHandleRef>> upsertTracks(PlaybackHandleRef,
                                                        std::vector<VideoTrack>) override
    {
        co_return Result<PlaybackHandleRef>(Failure::unsupportedOperation("unused"));
    }
    bool isPrimaryRegistrationActive(const PlaybackHandleRef &) const override { return false; }
    // Returns a new instance owned by the caller, since the interface asks for ownership and this
    // class has no state to share.
    std::unique_ptr<MediaServerPlaybackGateway> commandScope() const override
    {
        return std::make_unique<UnusedPlaybackGateway>();
    }
    std::optional<RegisteredPlaybackTrack>
    registeredTrackForUrl(const std::optional<std::string> &) const override
    {
        return std::nullopt;
    }
    QCoro::Task<Result<LocalPlaybackEndpoint>> open(std::int64_t, std::string,
                                                    PlaybackManifestPurpose, VideoTrack,
                                                    std::chrono::microseconds,
                                                    ArchiveIslandSelection) override
    {
        co_return Result<LocalPlaybackEndpoint>(Failure::unsupportedOperation("unused"));
    }
    QCoro::Task<Result<PlaybackPreflightResult>> preflight(std::int64_t,
                                                           LocalPlaybackEndpoint) override
    {
        co_return Result<PlaybackPreflightResult>(Failure::unsupportedOperation("unused"));
    }
    void supersede(std::int64_t) override {}
    QCoro::Task<Result<void>> updateTrack(std::string, VideoTrack) override
    {
        co_return Result<void>(Failure::unsupportedOperation("unused"));
    }
    QCoro::Task<> close(std::string) override { co_return; }
};

// Each scene made here starts at 30 s and lasts 5 s, so scenes differ by id alone. The "00:30"
// that a later test expects comes from this start.
ContainerScene pageControllerScene(std::string id)
{
    ContainerScene s;
    s.id = std::move(id);
    s.startSeconds = 30;
    s.durationSeconds = 5;
    return s;
}

// Runs what is already queued and a few rounds of follow-up work, without waiting for time to
// pass. Work behind a real delay, such as the 20 ms of FailingDocuments, needs runUntil instead.
void pageControllerSpin()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The entity is "e1", the one in the container refs these tests use; a membership of another
// entity would not speak for the page's viewer.
EntityMembership membership(std::set<MemberRole> roles)
{
    EntityMembership m;
    m.entityId = "e1";
    m.roles = std::move(roles);
    return m;
}

/// Writes what the page asks of the voice channel into a shared log.
class LoggingVoice : public ActiveVoiceSession
{
public:
    explicit LoggingVoice(std::function<void(std::string)> log) : m_log(std::move(log)) {}
    // Logs the session id it was asked to leave, so the order test can see both that the call came
    // and when.
    void leaveIfSession(const std::string &sessionId) override { m_log("voice " + sessionId); }

private:
    std::function<void(std::string)> m_log;
};

/// A session channel's listener that only writes when it starts and stops.
class LoggingListener : public SyncPushListener
{
public:
    LoggingListener(std::function<void(std::string)> log, std::string sessionId)
        : m_log(std::move(log)), m_sessionId(std::move(sessionId))
    {}
    QCoro::Task<> start() override
    {
        // The line is written before the coroutine first suspends, so it marks the moment of the
        // start itself.
        m_log("channel open " + m_sessionId);
        co_return;
    }
    QCoro::Task<> stop() override
    {
        m_log("channel closed " + m_sessionId);
        co_return;
    }

private:
    std::function<void(std::string)> m_log;
    std::string m_sessionId;
};

/// A store whose every write fails on a later turn of the loop, as a full disk's commit does.
class FailingDocuments : public DocumentRepository
{
public:
    int writes = 0;
    QCoro::Task<Result<void>> upsertDocument(CrdtDocument) override
    {
        // Counted before the delay, so a test can see that a write has begun while its failure is
        // still to come.
        ++writes;
        // The delay leaves a gap in which a test can close and destroy the page before the failure
        // arrives.
        co_await QCoro::sleepFor(std::chrono::milliseconds{20});
        co_return Result<void>(Failure::unknown("disk full"));
    }
    /// "imported-1" is a session action another source manages; nothing else is stored.
    QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(std::string id) override
    {
        // A missing document is a successful answer with an empty optional, not a failure.
        if (id != "imported-1")
            co_return std::optional<CrdtDocument>{};
        // The managedBy field marks the action as belonging to another source, which is what makes
        // the delete use case refuse it.
        CrdtDocument imported =
            DocumentBuilder(id, "session_action").field("managedBy", "league").build();
        co_return std::optional<CrdtDocument>(std::move(imported));
    }
    // The watches hand out streams to which nothing is added here, so no document change reaches a
    // listener.
    Stream<std::optional<CrdtDocument>> watchDocument(std::string) override
    {
        return m_none.stream();
    }
    Stream<std::vector<CrdtDocument>> watchDocumentsByType(std::string, std::optional<std::string>,
                                                           bool) override
    {
        return m_nothing.stream();
    }
    Stream<std::vector<CrdtDocument>> watchDocumentsByParent(std::string,
                                                             std::optional<std::string>) override
    {
        return m_nothing.stream();
    }

private:
    StreamController<std::optional<CrdtDocument>> m_none;
    StreamController<std::vector<CrdtDocument>> m_nothing;
};

class SceneContainerPageControllerTest : public testing::Test
{
protected:
    // Builds the page from whatever m_locator holds at this moment. A service that was not
    // registered stays empty, and one registered after this call does not reach the page.
    std::unique_ptr<SceneContainerPageController> openPage(SceneContainerRef ref)
    {
        return std::make_unique<SceneContainerPageController>(
            m_source, pageBuilderOf(std::move(ref), m_locator));
    }

    ServiceLocator m_locator;
    // Pages opened by one test share this source, so a scene list or header added to it is meant
    // for all that are still listening.
    std::shared_ptr<FakeSceneContainerSource> m_source =
        std::make_shared<FakeSceneContainerSource>();
};

} // namespace

TEST(SessionAudioPolicy, OnlyAMemberWhoMayOnlyWatchFollowsTheSessionsSetting)
{
    struct Case
    {
        const char *name;
        std::optional<EntityMembership> membership;
        std::optional<bool> playerAudio;
        bool enabled;
    };
    // Audio goes off when two things meet: a membership that may only watch and a setting that is
    // explicitly false. A missing setting counts as on, and a coach or a viewer without a
    // membership keeps the audio even when it is false.
    const Case cases[] = {
        {"player, audio off", membership({MemberRole::Spieler}), false, false},
        {"player, audio on", membership({MemberRole::Spieler}), true, true},
        {"player, no setting", membership({MemberRole::Eltern}), std::nullopt, true},
        {"coach, audio off", membership({MemberRole::Trainer}), false, true},
        {"no membership, audio off", std::nullopt, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PermissionContext context;
        // Without a membership the context stays empty, which is a case of its own and not the
        // same as a membership without roles.
        if (c.membership)
            context.memberships.push_back(*c.membership);
        EXPECT_EQ(sessionAudioEnabledForViewer("e1", context, c.playerAudio), c.enabled);
    }
}

TEST_F(SceneContainerPageControllerTest, TakesTheSecondArchitectureOnlyWithTheGatewayAndTheFeature)
{
    auto settings = std::make_shared<FakeSettingsRepo>();
    AppSettings on;
    // Switches the feature on through a settings override. The cases without it leave out the
    // whole availability service instead of storing false.
    on.featureOverrides = {{"playbackV2", true}};
    settings->settings.add(on);
    const auto features = std::make_shared<FeatureAvailabilityServiceImpl>(settings);
    struct Case
    {
        bool gateway;
        bool feature;
        PlaybackArchitectureMode mode;
    };
    // Both conditions are needed: the gateway without the feature, or the feature without the
    // gateway, falls back to Legacy.
    const Case cases[] = {
        {true, true, PlaybackArchitectureMode::RegistryV2},
        {false, true, PlaybackArchitectureMode::Legacy},
        {true, false, PlaybackArchitectureMode::Legacy},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.gateway) + std::to_string(c.feature));
        // A fresh locator per case, because a gateway or feature service registered for one case
        // would otherwise still be there in the next.
        ServiceLocator locator;
        if (c.gateway)
            ServiceReplacements::replace<MediaServerPlaybackGateway>(
                locator, std::make_shared<UnusedPlaybackGateway>());
        if (c.feature)
            ServiceReplacements::replace<FeatureAvailabilityService>(locator, features);
        SceneContainerPageController page(m_source,
                                          pageBuilderOf(SessionContainerRef{"e1", "s1"}, locator));
        EXPECT_EQ(page.architecture().mode, c.mode);
    }
}

TEST_F(SceneContainerPageControllerTest, RebuildsTheSideMenusOnlyWhenTheCapabilitiesChange)
{
    auto page = openPage(SessionContainerRef{"e1", "s1"});
    EXPECT_EQ(page->status(), SceneContainerPageController::Status::Loading);
    // The menus depend on the container's capabilities, so none are built while the page is still
    // loading.
    EXPECT_EQ(page->menuRebuilds(), 0);
    m_source->scenes.add(std::vector{pageControllerScene("a")});
    EXPECT_EQ(page->status(), SceneContainerPageController::Status::Ready);
    EXPECT_EQ(page->menuRebuilds(), 1);
    // The list grew but the capabilities are the same, so the count stays at 1. Rebuilding for
    // each scene list would throw the open menus away.
    m_source->scenes.add(std::vector{pageControllerScene("a"), pageControllerScene("b")});
    EXPECT_EQ(page->menuRebuilds(), 1);
    // Setting the field notifies nobody. The list added next makes the page compare the
    // capabilities again, and the count goes to 2.
    m_source->capabilities.hasMultipleVideoSources = true;
    m_source->scenes.add(std::vector{pageControllerScene("a"), pageControllerScene("b")});
    EXPECT_EQ(page->menuRebuilds(), 2);
    EXPECT_TRUE(page->menuController()->contains(QStringLiteral("container_main_menu")));
}

TEST_F(SceneContainerPageControllerTest, StoresASideBarWidthThatTheNextPageOfAnyContainerReads)
{
    auto store = std::make_shared<InMemoryKeyValueStore>();
    ServiceReplacements::replace<KeyValueStore>(m_locator, store);
    {
        // The inner scope destroys the first page before the second one opens, so the width can
        // only come back through the store.
        auto first = openPage(SessionContainerRef{"e1", "s1"});
        first->menuController()->onWidthUpdate()("scene", 420);
        // Gives a write that finishes on a later turn of the loop the chance to land before the
        // store is read.
        pageControllerSpin();
        // The key is built from the side bar's id alone, without the container, and that is why a
        // collection page can read what a session page stored. The width is kept as text.
        EXPECT_EQ(store->getString("SideBarWidth(scene)"), "420");
    }
    auto second = openPage(CollectionContainerRef{"e1", "c1"});
    EXPECT_EQ(second->menuController()->initialWidth()("scene"), 420);
    // A side bar whose width was not stored gives no value rather than 0, so the caller can apply
    // its own default.
    EXPECT_EQ(second->menuController()->initialWidth()("sources"), std::nullopt);
}

TEST_F(SceneContainerPageControllerTest, ASecondPagesPlaybackSurvivesTheFirstPagesTearDown)
{
    auto registry = std::make_shared<ActivePlaybackRegistry>();
    m_locator.registerSingleton(registry);
    std::vector<std::optional<ActivePlayback>> seen;
    // The listener is also told the current value when it subscribes, and that is the first of the
    // four entries counted at the end.
    auto subscription = registry->changes().listen(
        [&](const std::optional<ActivePlayback> &playback) { seen.push_back(playback); });
    auto first = openPage(SessionContainerRef{"e1", "s1"});
    EXPECT_EQ(registry->current(), first->activePlayback());
    auto second = openPage(SessionContainerRef{"e1", "s2"});
    EXPECT_EQ(registry->current(), second->activePlayback());
    // The first page closes while the registry holds the playback of the second. A page may clear
    // just its own entry, or the older page would wipe out the newer one.
    first->close();
    EXPECT_EQ(registry->current(), second->activePlayback());
    second->close();
    EXPECT_EQ(registry->current(), std::nullopt);
    // The initial none, each registration, and the last clear; the stale clear notified nobody.
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(SceneContainerPageControllerTest, ScenesFailingToLoadShowTheirMessageOrUnknownError)
{
    auto page = openPage(OpponentContainerRef{"e1", "o1"});
    // A failed load travels through the same stream as a list, so the subscription survives it and
    // a later list can still arrive.
    m_source->scenes.add(Result<std::vector<ContainerScene>>(Failure::network("Keine Verbindung")));
    EXPECT_EQ(page->status(), SceneContainerPageController::Status::Error);
    EXPECT_EQ(page->errorText(), "Keine Verbindung");
    // This failure carries no message, so the page falls back to its fixed text.
    m_source->scenes.add(Result<std::vector<ContainerScene>>(Failure::unknown()));
    EXPECT_EQ(page->errorText(), "Unknown error");
    // The page recovers with the next list.
    m_source->scenes.add(std::vector{pageControllerScene("a")});
    EXPECT_EQ(page->status(), SceneContainerPageController::Status::Ready);
    // The first scene is selected without a call to selectScene(), also after an error.
    EXPECT_EQ(page->selectedSceneId(), "a");
}

TEST_F(SceneContainerPageControllerTest, KeysTheControlsBySelectedSceneOrNone)
{
    auto page = openPage(CollectionContainerRef{"e1", "c1"});
    // An empty list is a valid answer, not an error: the key gets its "none" form because no scene
    // can be selected.
    m_source->scenes.add(std::vector<ContainerScene>{});
    EXPECT_EQ(page->controlKey(), "container_player_control_none");
    m_source->scenes.add(std::vector{pageControllerScene("a"), pageControllerScene("b")});
    EXPECT_EQ(page->controlKey(), "container_player_control_a");
    // Both scenes are still in the list; the key changes with the selection alone.
    page->selectScene(QStringLiteral("b"));
    EXPECT_EQ(page->controlKey(), "container_player_control_b");
    ASSERT_EQ(page->scenes()->count(), 2);
    EXPECT_TRUE(page->scenes()->rows().at(1).toMap().value(QStringLiteral("selected")).toBool());
    EXPECT_EQ(page->scenes()->rows().at(0).toMap().value(QStringLiteral("startText")).toString(),
              "00:30");
}

TEST_F(SceneContainerPageControllerTest, APlayerOnlyViewerGetsTheSessionsAudioSetting)
{
    PermissionContext context;
    context.memberships.push_back(membership({MemberRole::Spieler}));
    // Has to be in place before openPage(), because the page takes its permission source from the
    // locator at construction.
    ServiceReplacements::replace<PermissionContextSource>(
        m_locator, std::make_shared<FixedPermissionContextSource>(context));
    auto page = openPage(SessionContainerRef{"e1", "s1"});
    ContainerHeader header;
    header.playerAudioEnabled = false;
    // The setting reaches the page with the header, so the header is added before the scenes that
    // make the page ready.
    m_source->headers.add(header);
    m_source->scenes.add(std::vector{pageControllerScene("a")});
    EXPECT_FALSE(page->audioEnabled());
    // Any other container keeps the audio.
    auto other = openPage(CollectionContainerRef{"e1", "c1"});
    m_source->scenes.add(std::vector{pageControllerScene("a")});
    EXPECT_TRUE(other->audioEnabled());
}

TEST_F(SceneContainerPageControllerTest, ClearsTheMirrorBeforeTheMenusAndTheScenesGo)
{
    auto registry = std::make_shared<ActivePlaybackRegistry>();
    m_locator.registerSingleton(registry);
    auto page = openPage(SessionContainerRef{"e1", "s1"});
    m_source->scenes.add(std::vector{pageControllerScene("a")});
    ASSERT_TRUE(m_source->scenes.hasListener());
    // Left empty until the registry reports a clear. A clear that did not happen would then fail
    // the checks below instead of passing as false.
    std::optional<bool> menusAtClear;
    std::optional<bool> scenesAtClear;
    auto subscription =
        registry->changes().listen([&](const std::optional<ActivePlayback> &playback) {
            // The first call reports the playback that is already set, and it is skipped. What
            // counts is the state of the page at the moment the entry becomes empty.
            if (playback)
                return;
            menusAtClear = page->menuController() != nullptr;
            scenesAtClear = m_source->scenes.hasListener();
        });
    page->close();
    EXPECT_EQ(menusAtClear, true) << "the mirror goes first";
    EXPECT_EQ(scenesAtClear, true) << "the cubit closes after the mirror";
    // Together with the two values caught in the listener this fixes the order: mirror, then
    // menus, then the scenes' subscription.
    EXPECT_EQ(page->menuController(), nullptr);
    EXPECT_FALSE(m_source->scenes.hasListener()) << "the cubit's subscriptions end on close";
}

TEST_F(SceneContainerPageControllerTest, HoldsASessionAndItsChannelWhileOpenAndLetsGoInItsOrder)
{
    std::vector<std::string> log;
    auto players = std::make_shared<OpenSessionPlayers>();
    auto registry = std::make_shared<ActivePlaybackRegistry>();
    m_locator.registerSingleton(players);
    m_locator.registerSingleton(registry);
    // The voice leave comes after the hold is released and before the menus and scenes go; the
    // channel closes after the menus and before the scenes.
    const auto record = [&](std::string what) {
        // Adds the state at that moment to each entry: "(held)" while the session's hold exists
        // and "(scenes)" while the source still has a listener. The compared log therefore proves
        // the order of steps that write no entry of their own.
        log.push_back(what + (players->isOpen("s1") ? " (held)" : "") +
                      (m_source->scenes.hasListener() ? " (scenes)" : ""));
    };
    ServiceReplacements::replace<ActiveVoiceSession>(m_locator,
                                                     std::make_shared<LoggingVoice>(record));
    // A channel without a push host stays idle: only the listener's start and stop show.
    m_locator.registerSingleton(std::make_shared<SessionSyncChannelSubscriber>(
        std::make_shared<ReverbPushChannelFactory>(PushChannelConfig{}),
        [&](std::shared_ptr<ReverbPushChannel>, std::string sessionId) {
            // Takes the place of a real channel listener, so opening and closing show up in the
            // same log as the other steps.
            return std::make_shared<LoggingListener>(record, std::move(sessionId));
        },
        std::nullopt, [](std::string) -> QCoro::Task<> { co_return; }));
    auto subscription = registry->changes().listen([&](const std::optional<ActivePlayback> &p) {
        if (!p)
            record("mirror cleared");
    });
    log.clear(); // the registry's current none

    auto page = openPage(SessionContainerRef{"e1", "s1"});
    m_source->scenes.add(std::vector{pageControllerScene("a")});
    // The listener's start and stop are coroutines, so the loop gets a few turns after opening and
    // again after closing before the log is read.
    pageControllerSpin();
    EXPECT_TRUE(players->isOpen("s1"));
    EXPECT_TRUE(m_locator.get<SessionSyncChannelSubscriber>()->isHeld("s1"));
    page->close();
    pageControllerSpin();
    // Read with its marks: the channel opens before the hold is taken and the scenes are listened
    // to. The mirror is cleared while both still exist, the voice call comes once the hold is
    // gone, and the channel closes while the scenes are still listened to.
    EXPECT_EQ(log, (std::vector<std::string>{"channel open s1", "mirror cleared (held) (scenes)",
                                             "voice s1 (scenes)", "channel closed s1 (scenes)"}));
    EXPECT_FALSE(players->isOpen("s1"));
    EXPECT_FALSE(m_locator.get<SessionSyncChannelSubscriber>()->isHeld("s1"));

    // Any other container holds nothing, opens no channel and leaves no voice channel.
    log.clear();
    auto collection = openPage(CollectionContainerRef{"e1", "c1"});
    collection->close();
    pageControllerSpin();
    // A single entry proves three things at once: no channel was opened, no voice call was made,
    // and the mirror was still cleared before the scenes went.
    EXPECT_EQ(log, std::vector<std::string>{"mirror cleared (scenes)"});
}

TEST(OpenSessionPlayers, CountsHoldsPerSessionAndReleasesEachOnce)
{
    OpenSessionPlayers players;
    auto first = players.hold("s1");
    {
        // Two holds now exist for "s1". If the second release() lowered the count again, it would
        // use up the first hold and the session would look closed.
        auto second = players.hold("s1");
        second.release();
        second.release();
        EXPECT_TRUE(players.isOpen("s1")) << "a second release of one hold counts once";
    }
    EXPECT_FALSE(players.isOpen("s2"));
    // Moving must pass the hold on without releasing it, and the moved-from object must not
    // release it later either.
    auto moved = std::move(first);
    EXPECT_TRUE(players.isOpen("s1")) << "moving a hold keeps it";
    moved.release();
    EXPECT_FALSE(players.isOpen("s1"));
    {
        auto outliving = std::make_unique<OpenSessionPlayers>();
        auto hold = outliving->hold("s1");
        // The hold outlives the register it came from, so release() must be able to tell that the
        // register is gone.
        outliving.reset();
        hold.release(); // the register is gone: nothing to touch
    }
}

TEST_F(SceneContainerPageControllerTest, ABackGestureLeavesOnlyAPageWithoutLiveTagging)
{
    struct Case
    {
        const char *name;
        SceneContainerRef ref;
        bool canTagLive;
        bool leaves;
    };
    const Case cases[] = {
        {"a session that tags live", SessionContainerRef{"e1", "s1"}, true, false},
        {"a session without live tagging", SessionContainerRef{"e1", "s1"}, false, true},
        // Only a session has a tagging screen, whatever the capabilities say.
        {"a collection", CollectionContainerRef{"e1", "c1"}, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the page opens, since the page reads the capabilities from the source that
        // all three cases share.
        m_source->capabilities.canTagLive = c.canTagLive;
        auto page = openPage(c.ref);
        m_source->scenes.add(std::vector{pageControllerScene("a")});
        int accepted = 0;
        QObject::connect(page.get(), &SceneContainerPageController::backAccepted,
                         [&] { ++accepted; });
        // An unsaved draft counts only in tactics mode, which needs a session page.
        page->setUnsavedDraftCheck([] { return true; });
        // Live tagging on a session keeps the gesture inside the page. In the other two cases the
        // page reports backAccepted once.
        page->navigateBack();
        EXPECT_EQ(accepted, c.leaves ? 1 : 0);
        EXPECT_TRUE(page->headerBackShown()) << "the header's button leaves in media mode";
        page->close();
        // The count must stay as it was after closing, so a late gesture cannot make the app leave
        // a second time.
        page->navigateBack();
        EXPECT_EQ(accepted, c.leaves ? 1 : 0) << "a closed page leaves no more";
    }
}

TEST_F(SceneContainerPageControllerTest, TheReleasedBadgeShowsOnReleaseAndGoesWhenItIsWithdrawn)
{
    auto page = openPage(CollectionContainerRef{"e1", "c1"});
    ContainerHeader header;
    header.releasedToPlayers = true;
    m_source->headers.add(header);
    m_source->scenes.add(std::vector{pageControllerScene("a")});
    EXPECT_TRUE(page->releasedToPlayers());
    EXPECT_TRUE(page->releaseBadgeShown());
    // The same header object is sent again with one flag changed, so the badge follows the latest
    // header and does not stick once it was shown.
    header.releasedToPlayers = false;
    m_source->headers.add(header);
    EXPECT_FALSE(page->releaseBadgeShown());
    page->close();
    EXPECT_FALSE(page->releaseBadgeShown());
}

class SceneEditingPageTest : public SceneContainerPageControllerTest
{
protected:
    // Members are initialised before this body runs, so the store and the clock already exist
    // here. All use cases share them, which sends each write of the page to the one counting
    // store.
    SceneEditingPageTest()
    {
        // Answers with a fixed user id, so a created scene has a known author.
        const auto me = [] { return std::optional<std::string>("u1"); };
        auto &documents = *m_documents;
        auto &clock = *m_clock;
        m_locator.registerSingleton(std::make_shared<CreateSceneUseCase>(documents, clock, me));
        m_locator.registerSingleton(std::make_shared<UpdateSceneTimeUseCase>(documents, clock));
        m_locator.registerSingleton(std::make_shared<UpdateSceneNameUseCase>(documents, clock));
        m_locator.registerSingleton(std::make_shared<UpdateSceneTagsUseCase>(documents, clock));
        m_locator.registerSingleton(std::make_shared<DeleteEventUseCase>(documents, clock));
        m_locator.registerSingleton(std::make_shared<CreateSessionActionUseCase>(documents, clock));
        // The page finds its key-value store in the locator, and one in memory keeps these tests
        // from leaving side bar widths behind.
        ServiceReplacements::replace<KeyValueStore>(m_locator,
                                                    std::make_shared<InMemoryKeyValueStore>());
        m_locator.registerSingleton(m_notices);
    }
    /// The visible notices as "id: message".
    std::vector<std::string> noticeTexts() const
    {
        std::vector<std::string> texts;
        for (const auto &notice : m_notices->visible())
            texts.push_back(notice.id + ": " + notice.message);
        return texts;
    }

    std::shared_ptr<FailingDocuments> m_documents = std::make_shared<FailingDocuments>();
    std::shared_ptr<HlcClock> m_clock =
        std::make_shared<HlcClock>(HlcClock::create("node-a").value());
    // No one keeps this timer source to advance it, so a notice that goes away by timer stays
    // visible for as long as a test looks.
    std::shared_ptr<AppNoticeCenter> m_notices =
        std::make_shared<AppNoticeCenter>(std::make_shared<ManualTimerSource>());
};

TEST_F(SceneEditingPageTest, IsMadeForAnEditableSessionAndShowsAWriteThatFailsAfterItClosed)
{
    struct Case
    {
        const char *name;
        SceneContainerRef ref;
        ContainerCapabilities capabilities;
        bool edits;
    };
    // Two conditions must meet: the container is a session, and its capabilities allow editing
    // scenes. The second case shows that canEditScene is enough without the rest, the third that
    // canTagLive does not replace it, and the fourth that full session capabilities do not help a
    // collection.
    const Case cases[] = {
        {"a session", SessionContainerRef{"e1", "s1"}, ContainerCapabilities::forSession(), true},
        {"a session that may only edit", SessionContainerRef{"e1", "s1"},
         ContainerCapabilities::readOnly().copyWith({.canEditScene = true}), true},
        {"a read-only session", SessionContainerRef{"e1", "s1"},
         ContainerCapabilities::readOnly().copyWith({.canTagLive = true}), false},
        {"a collection", CollectionContainerRef{"e1", "c1"}, ContainerCapabilities::forSession(),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_source->capabilities = c.capabilities;
        auto page = openPage(c.ref);
        // Whether editing is offered depends on the capabilities, and these count once the first
        // scene list has made the page ready.
        EXPECT_EQ(page->sceneEditing(), nullptr) << "nothing before the container is ready";
        m_source->scenes.add(std::vector{pageControllerScene("a")});
        pageControllerSpin();
        EXPECT_EQ(page->sceneEditing() != nullptr, c.edits);
        page->close();
    }

    // A scene tapped just before the page closes fails after it has gone: still shown.
    m_source->capabilities = ContainerCapabilities::forSession();
    auto page = openPage(SessionContainerRef{"e1", "s1"});
    m_source->scenes.add(std::vector{pageControllerScene("a")});
    pageControllerSpin();
    ASSERT_NE(page->sceneEditing(), nullptr);
    page->sceneEditing()->add(SceneCreated{std::chrono::system_clock::time_point{1'700'000'000s},
                                           std::nullopt,
                                           std::chrono::seconds{10},
                                           {}});
    pageControllerSpin();
    // The write has begun and its failure is still pending. Without this check the page might
    // close before anything was written, and the test would prove nothing.
    EXPECT_EQ(m_documents->writes, 1);
    page->close();
    // Destroying the page, not just closing it, shows that the failure finds its way to the notice
    // center without going through the page.
    page.reset();
    const auto shown = [&] {
        const auto texts = noticeTexts();
        // Asks for exactly one notice, so a failure that was reported twice would fail the test as
        // well. The prefix is the notice's id, which noticeTexts() puts before the message.
        return texts.size() == 1 && texts[0].starts_with("session-event-create-failed: ");
    };
    EXPECT_TRUE(runUntil(shown, std::chrono::seconds{5}));
}

TEST_F(SceneEditingPageTest, ARefusedDeletionSaysThatImportedEventsCannotBeDeleted)
{
    m_source->capabilities = ContainerCapabilities::forSession();
    auto page = openPage(SessionContainerRef{"e1", "s1"});
    m_source->scenes.add(std::vector{pageControllerScene("a")});
    pageControllerSpin();
    ASSERT_NE(page->sceneEditing(), nullptr);
    // This id is the one document FailingDocuments can return, and it is marked as managed
    // elsewhere.
    page->sceneEditing()->add(SessionEventDeleted{"imported-1"});
    ASSERT_TRUE(runUntil([&] { return !noticeTexts().empty(); }, std::chrono::seconds{5}));
    const auto texts = noticeTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].ends_with(": Imported events can't be deleted.")) << texts[0];
    // The refusal comes from reading the document, before anything is written. A notice about a
    // failed write would have left a count of 1.
    EXPECT_EQ(m_documents->writes, 0);
    page->close();
}

namespace {

/// The App's real registrations with players over fake engines and an application lifecycle the
/// test drives; the session pages run on the test's timers and clock. One session, scheduled from
/// 10:00 for 90 minutes: its schedule counts as live until three hours after its end.
class RegisteredSessionPageTest : public RegisteredAppTest
{
protected:
    static constexpr const char *team = "team_1";
    static constexpr const char *sessionId = "session_abc123def456";
    // The schedule starts at 10:00 and runs for 90 minutes, to 11:30. Three more hours give 14:30,
    // the moment from which the session no longer counts as live.
    static constexpr auto scheduleEnd =
        std::chrono::sys_days{std::chrono::year{2024} / 3 / 1} + 14h + 30min;

    void SetUp() override
    {
        EntityMembership coach;
        coach.entityId = team;
        coach.orgId = "org_1";
        coach.roles = {MemberRole::Trainer};
        coach.canTag = true;
        coach.taggingMode = TaggingMode::Full;
        ServerAuthSession session;
        session.token = "token_1";
        session.userId = "user_1";
        session.entityMemberships.push_back(coach);
        m_auth->setSession(session);
        // The fakes go in before initialise(), so whatever it builds from these services already
        // finds them.
        ServiceReplacements::replace<AuthStateRepository>(m_locator, m_auth);
        // Offline, so the pages work from the local documents and the tests need no server.
        ServiceReplacements::replace<OnlineStateRepository>(
            m_locator,
            std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::offline()));
        ServiceReplacements::replace<EntityVisibilityRepository>(
            m_locator, std::make_shared<FakeEntityVisibilityRepository>());
        // The library gets m_lifecycle, which the hidden and shown steps post to, and a fake
        // facility in place of real video engines.
        ServiceReplacements::replace(m_locator,
                                     std::make_shared<VideoPlayerLibrary>(
                                         std::make_shared<FakeVideoPlayerFacility>(), m_lifecycle));
        initialise(m_locator);
        PermissionContext context;
        context.userId = "user_1";
        context.memberships.push_back(coach);
        ServiceReplacements::replace<PermissionContextSource>(
            m_locator, std::make_shared<FixedPermissionContextSource>(context));
        // The factory is registered a second time to give it the test's timers and clock, so the
        // first registration has to go. The lambda copies the shared pointer and not the time, so
        // a later assignment to *m_now is seen by a page that is already open.
        m_locator.unregister<SessionPageFactory>();
        m_locator.registerSingleton(std::make_shared<SessionPageFactory>(
            SessionPageFactory::servicesFrom(m_locator),
            SessionPageTime{m_timers, [now = m_now] { return *now; }}));

        DocumentBuilder document(sessionId, "session");
        document.entity(team)
            .field("title", "Derby")
            .field("entityId", team)
            .field("scheduledStart", "2024-03-01T10:00:00Z")
            .field("expectedDurationMinutes", 90);
        // The session is written through the registered repository, so the pages find it along the
        // same path as a stored session.
        const auto written =
            runTask(m_locator.get<DocumentRepository>()->upsertDocument(document.build()));
        ASSERT_TRUE(written.ok()) << written.failure().toString();
    }

    void TearDown() override
    {
        // Signs out while the locator and its services still exist, and lets the loop run what the
        // sign-out set off before they are destroyed.
        m_auth->setSession(std::nullopt);
        QCoreApplication::processEvents();
    }

    /// The session's workspace over the App's own source of sessions, as its route opens it.
    std::unique_ptr<SceneContainerPageController> openWorkspace(std::string id = sessionId)
    {
        // Uses the registered session source in place of the fake one, so scenes, session page and
        // player come from stored documents.
        return std::make_unique<SceneContainerPageController>(
            m_locator.get<SessionContainerSourceImpl>(),
            pageBuilderOf(SessionContainerRef{team, std::move(id)}, m_locator));
    }

    std::shared_ptr<ManualAppLifecycle> m_lifecycle = std::make_shared<ManualAppLifecycle>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    // Ten seconds before the end of the live time, so a page starts out live and a small step of
    // the clock is enough to cross the limit.
    std::shared_ptr<std::chrono::system_clock::time_point> m_now =
        std::make_shared<std::chrono::system_clock::time_point>(scheduleEnd - 10s);
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    // Declared last and so destroyed first: services in the locator that use the clock, timers or
    // fakes above go before those do.
    ServiceLocator m_locator;
};

} // namespace

TEST_F(RegisteredSessionPageTest, TheLiveCheckOfAnOpenSessionStopsWhileTheAppIsHidden)
{
    const auto page = openWorkspace();
    // The session page appears later than the workspace and then still has to load, so both are
    // awaited before its state is used.
    ASSERT_TRUE(runUntil([&] {
        return page->sessionPage() &&
               std::holds_alternative<SessionPageLoaded>(page->sessionPage()->state());
    }));
    bool live = false;
    // The stream hands over its current value on subscribing. The check right after it needs that,
    // because the loop does not run in between.
    auto subscription =
        page->sessionPage()->isScheduleLiveStream().listen([&](bool value) { live = value; });
    ASSERT_TRUE(live);

    struct Step
    {
        const char *name;
        std::function<void()> act;
        bool live;
    };
    const auto tick = [&](std::chrono::milliseconds by) { m_timers->advance(by); };
    // The steps build on each other and must run in this order. Each one moves the clock, the
    // timers or the lifecycle and names the value expected right after it.
    const Step steps[] = {
        {"shown, the check notices the schedule's end",
         [&] {
             *m_now = scheduleEnd + 1s;
             // Changing *m_now alone is not noticed. The periodic check has to fire, and one
             // interval makes it do so once.
             tick(SessionPageBloc::liveCheckInterval);
         },
         false},
        {"and a moment inside it again",
         [&] {
             *m_now = scheduleEnd - 10s;
             tick(SessionPageBloc::liveCheckInterval);
         },
         true},
        {"hidden, the end passes unnoticed",
         [&] {
             m_lifecycle->post(AppLifecycleEvent::hidden);
             *m_now = scheduleEnd + 1s;
             // Three intervals pass with the clock beyond the end, yet the value stays true. That
             // shows that no check ran while hidden, and it sets up the last step, where showing
             // the app corrects the value without a timer.
             tick(3 * SessionPageBloc::liveCheckInterval);
         },
         true},
        {"shown again, it checks at once", [&] { m_lifecycle->post(AppLifecycleEvent::shown); },
         false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(live, step.live);
    }
    // Cancelled before the page closes, so closing cannot write to the local variable again.
    subscription.cancel();
    page->close();
}

TEST_F(RegisteredSessionPageTest, EveryOpenPageOfASessionLoadsItsFirstVideoIntoItsOwnPlayer)
{
    // A session with one downloaded video. While the first page is open, the watches of the
    // second page's session page answer at once from what the first page's watches hold.
    constexpr const char *videoSession = "session_fed654cba321";
    const std::filesystem::path fixture = ZAVRO_FIXTURES_DIR "/video_player/hls";
    // The downloaded video is laid out by media id and format below the download directory. The
    // playlist gets the name playlist-vod.m3u8, while the segments keep the names that the
    // playlist refers to.
    const auto dir = m_locator.get<SourceGlobals>()->mediaDownloadDir() / "video-1" / "HlsHevc";
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(fixture / "playlist.m3u8", dir / "playlist-vod.m3u8");
    for (const char *segment : {"segment_0.ts", "segment_1.ts", "segment_2.ts"})
        std::filesystem::copy_file(fixture / segment, dir / segment);
    DocumentBuilder document(videoSession, "session");
    document.entity(team).field("title", "Derby").field("entityId", team);
    // The id equals the directory name above and the storage state is "local"; the page needs both
    // to play the copied files instead of looking for a server.
    document.video("video-1", {{"id", "video-1"},
                               {"cameraId", "cam-1"},
                               {"startedAt", "2024-03-01T10:00:00Z"},
                               {"durationMs", 3000},
                               {"storageState", "local"}});
    ASSERT_TRUE(
        runTask(m_locator.get<DocumentRepository>()->upsertDocument(document.build())).ok());

    // A player counts as playing when it exists, holds this very video and reports success.
    // Checking the status alone could accept a player that holds another video.
    const auto playsTheVideo = [](SceneContainerPageController &page) {
        const auto *player = page.player();
        return player && player->value().video && player->value().video->id == "video-1" &&
               player->value().status == ZavroVideoPlayerStatus::kSuccess;
    };
    const auto first = openWorkspace(videoSession);
    ASSERT_TRUE(runUntil([&] { return playsTheVideo(*first); }, 10s));
    // The first page stays open and keeps playing, so the second one starts while the session's
    // watches already hold their data.
    const auto second = openWorkspace(videoSession);
    // Waits for the session page to select a video before the player is looked at. If the test
    // fails, this tells a missing selection from a video that was selected but did not load.
    ASSERT_TRUE(runUntil(
        [&] {
            const auto *bloc = second->sessionPage();
            const auto *loaded = bloc ? std::get_if<SessionPageLoaded>(&bloc->state()) : nullptr;
            return loaded && loaded->selectedMedia;
        },
        10s));
    // EXPECT and not ASSERT, so both pages are still closed when the video does not load, and the
    // player's last status is printed.
    EXPECT_TRUE(runUntil([&] { return playsTheVideo(*second); }, 10s))
        << zavroVideoPlayerStatusName(second->player()->value().status);
    second->close();
    first->close();
}

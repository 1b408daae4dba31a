#include "app/features/scene_container/view/scene_container_page_controller.h"

#include "app/features/scene_container/scene_container_cubit.h"
#include "app/shared/settings/playback_architecture_selector.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "domain/features/media/media_server_playback_gateway.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/settings/feature_availability_service.h"
#include "tests/fakes/fake_scene_container_source.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/support/run_task.h"

#include "core/locator/service_locator.h"
#include "core/platform/in_memory_key_value_store.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace zavro;
using namespace zavro::test;

namespace {

/// A gateway that is only ever registered; the architecture choice looks at whether it exists.
class UnusedPlaybackGateway : public MediaServerPlaybackGateway
{
public:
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
    QCoro::Task<Result<LocalPlaybackEndpoint>> open(std::int64_t, std::string,
                                                    PlaybackManifestPurpose, VideoTrack) override
    {
        co_return Result<LocalPlaybackEndpoint>(Failure::unsupportedOperation("unused"));
    }
    QCoro::Task<> close(std::string) override { co_return; }
};

ContainerScene scene(std::string id)
{
    ContainerScene s;
    s.id = std::move(id);
    s.startSeconds = 30;
    s.durationSeconds = 5;
    return s;
}

void spin()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

EntityMembership membership(std::set<MemberRole> roles)
{
    EntityMembership m;
    m.entityId = "e1";
    m.roles = std::move(roles);
    return m;
}

class SceneContainerPageControllerTest : public testing::Test
{
protected:
    std::unique_ptr<SceneContainerPageController> openPage(SceneContainerRef ref)
    {
        return std::make_unique<SceneContainerPageController>(std::move(ref), m_source, m_locator);
    }

    ServiceLocator m_locator;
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
        if (c.membership)
            context.memberships.push_back(*c.membership);
        EXPECT_EQ(sessionAudioEnabledForViewer("e1", context, c.playerAudio), c.enabled);
    }
}

TEST_F(SceneContainerPageControllerTest, TakesTheSecondArchitectureOnlyWithTheGatewayAndTheFeature)
{
    auto settings = std::make_shared<FakeSettingsRepo>();
    AppSettings on;
    on.featureOverrides = {{"playbackV2", true}};
    settings->settings.add(on);
    const auto features = std::make_shared<FeatureAvailabilityServiceImpl>(settings);
    struct Case
    {
        bool gateway;
        bool feature;
        PlaybackArchitectureMode mode;
    };
    const Case cases[] = {
        {true, true, PlaybackArchitectureMode::RegistryV2},
        {false, true, PlaybackArchitectureMode::Legacy},
        {true, false, PlaybackArchitectureMode::Legacy},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.gateway) + std::to_string(c.feature));
        ServiceLocator locator;
        if (c.gateway)
            locator.registerSingleton<MediaServerPlaybackGateway>(
                std::make_shared<UnusedPlaybackGateway>());
        if (c.feature)
            locator.registerSingleton<FeatureAvailabilityService>(features);
        SceneContainerPageController page(SessionContainerRef{"e1", "s1"}, m_source, locator);
        EXPECT_EQ(page.architecture().mode, c.mode);
    }
}

TEST_F(SceneContainerPageControllerTest, RebuildsTheSideMenusOnlyWhenTheCapabilitiesChange)
{
    auto page = openPage(SessionContainerRef{"e1", "s1"});
    EXPECT_EQ(page->status(), "loading");
    EXPECT_EQ(page->menuRebuilds(), 0);
    m_source->scenes.add(std::vector{scene("a")});
    EXPECT_EQ(page->status(), "ready");
    EXPECT_EQ(page->menuRebuilds(), 1);
    m_source->scenes.add(std::vector{scene("a"), scene("b")});
    EXPECT_EQ(page->menuRebuilds(), 1);
    m_source->capabilities.hasMultipleVideoSources = true;
    m_source->scenes.add(std::vector{scene("a"), scene("b")});
    EXPECT_EQ(page->menuRebuilds(), 2);
    EXPECT_TRUE(page->menuController()->contains(QStringLiteral("container_main_menu")));
}

TEST_F(SceneContainerPageControllerTest, StoresASideBarWidthThatTheNextPageOfAnyContainerReads)
{
    auto store = std::make_shared<InMemoryKeyValueStore>();
    m_locator.registerSingleton<KeyValueStore>(store);
    {
        auto first = openPage(SessionContainerRef{"e1", "s1"});
        first->menuController()->onWidthUpdate()("scenes", 420);
        spin();
        EXPECT_EQ(store->getString("SideBarWidth(scenes)"), "420");
    }
    auto second = openPage(CollectionContainerRef{"e1", "c1"});
    EXPECT_EQ(second->menuController()->initialWidth()("scenes"), 420);
    EXPECT_EQ(second->menuController()->initialWidth()("sources"), std::nullopt);
}

TEST_F(SceneContainerPageControllerTest, ASecondPagesPlaybackSurvivesTheFirstPagesTearDown)
{
    auto registry = std::make_shared<ActivePlaybackRegistry>();
    m_locator.registerSingleton(registry);
    std::vector<std::optional<ActivePlayback>> seen;
    auto subscription = registry->changes().listen(
        [&](const std::optional<ActivePlayback> &playback) { seen.push_back(playback); });
    auto first = openPage(SessionContainerRef{"e1", "s1"});
    EXPECT_EQ(registry->current(), first->activePlayback());
    auto second = openPage(SessionContainerRef{"e1", "s2"});
    EXPECT_EQ(registry->current(), second->activePlayback());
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
    m_source->scenes.add(Result<std::vector<ContainerScene>>(Failure::network("Keine Verbindung")));
    EXPECT_EQ(page->status(), "error");
    EXPECT_EQ(page->errorText(), "Keine Verbindung");
    m_source->scenes.add(Result<std::vector<ContainerScene>>(Failure::unknown()));
    EXPECT_EQ(page->errorText(), "Unknown error");
    // The page recovers with the next list.
    m_source->scenes.add(std::vector{scene("a")});
    EXPECT_EQ(page->status(), "ready");
    EXPECT_EQ(page->selectedSceneId(), "a");
}

TEST_F(SceneContainerPageControllerTest, KeysTheControlsBySelectedSceneOrNone)
{
    auto page = openPage(CollectionContainerRef{"e1", "c1"});
    m_source->scenes.add(std::vector<ContainerScene>{});
    EXPECT_EQ(page->controlKey(), "container_player_control_none");
    m_source->scenes.add(std::vector{scene("a"), scene("b")});
    EXPECT_EQ(page->controlKey(), "container_player_control_a");
    page->selectScene(QStringLiteral("b"));
    EXPECT_EQ(page->controlKey(), "container_player_control_b");
    ASSERT_EQ(page->scenes().size(), 2);
    EXPECT_TRUE(page->scenes().at(1).toMap().value(QStringLiteral("selected")).toBool());
    EXPECT_EQ(page->scenes().at(0).toMap().value(QStringLiteral("startText")).toString(), "00:30");
}

TEST_F(SceneContainerPageControllerTest, APlayerOnlyViewerGetsTheSessionsAudioSetting)
{
    PermissionContext context;
    context.memberships.push_back(membership({MemberRole::Spieler}));
    m_locator.registerSingleton<PermissionContextSource>(
        std::make_shared<FixedPermissionContextSource>(context));
    auto page = openPage(SessionContainerRef{"e1", "s1"});
    ContainerHeader header;
    header.playerAudioEnabled = false;
    m_source->headers.add(header);
    m_source->scenes.add(std::vector{scene("a")});
    EXPECT_FALSE(page->audioEnabled());
    // Any other container keeps the audio.
    auto other = openPage(CollectionContainerRef{"e1", "c1"});
    m_source->scenes.add(std::vector{scene("a")});
    EXPECT_TRUE(other->audioEnabled());
}

TEST_F(SceneContainerPageControllerTest, ClearsTheMirrorBeforeTheMenusAndTheScenesGo)
{
    auto registry = std::make_shared<ActivePlaybackRegistry>();
    m_locator.registerSingleton(registry);
    auto page = openPage(SessionContainerRef{"e1", "s1"});
    m_source->scenes.add(std::vector{scene("a")});
    ASSERT_TRUE(m_source->scenes.hasListener());
    std::optional<bool> menusAtClear;
    std::optional<bool> scenesAtClear;
    auto subscription =
        registry->changes().listen([&](const std::optional<ActivePlayback> &playback) {
            if (playback)
                return;
            menusAtClear = page->menuController() != nullptr;
            scenesAtClear = m_source->scenes.hasListener();
        });
    page->close();
    EXPECT_EQ(menusAtClear, true) << "the mirror goes first";
    EXPECT_EQ(scenesAtClear, true) << "the cubit closes after the mirror";
    EXPECT_EQ(page->menuController(), nullptr);
    EXPECT_FALSE(m_source->scenes.hasListener()) << "the cubit's subscriptions end on close";
}

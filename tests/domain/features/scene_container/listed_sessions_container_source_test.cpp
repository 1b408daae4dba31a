/*
 * Checks that ListedSessionsContainerSource passes on only scenes whose session the user may see
 * listed. The fixture joins two streams: sessions from a fake repository, filtered by the real use
 * case and permission service, and scenes from StoredGames. watchAs() wires them for one user,
 * subscribes, and then publishes both; the tests read the latest result from shown.
 */
#include "domain/features/scene_container/listed_sessions_container_source.h"

#include "domain/features/entities/watch_listed_sessions_use_case.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

#include "tests/fakes/fake_permission_context_source.h"
#include "tests/fakes/fake_session_repository.h"

#include <gtest/gtest.h>

using namespace zavro;
using zavro::test::memberOf;

namespace {

using Scenes = Result<std::vector<ContainerScene>>;

/// The games' scenes as the store would give them: one per session, and one that plays an
/// outside playlist.
class StoredGames final : public SceneContainerSource
{
public:
    // Starts with an empty successful list, so a subscriber has a value before any scenes are
    // added.
    BehaviorSubject<Scenes> scenes{Scenes(std::vector<ContainerScene>{})};

    Stream<Scenes> watchScenes(const SceneContainerRef &) override { return scenes.stream(); }
    Stream<Result<ContainerHeader>> watchHeader(const SceneContainerRef &) override { return {}; }
    ContainerCapabilities capabilitiesFor(const SceneContainerRef &) override
    {
        return ContainerCapabilities::readOnly();
    }
};

ContainerScene sceneOf(std::string id, ContainerSceneVideoSource source)
{
    ContainerScene scene;
    scene.id = std::move(id);
    scene.videoSource = std::move(source);
    return scene;
}

// Gives an empty list for no result and for a failure as well, so a test about failures has to
// look at the result itself.
std::vector<std::string> containerSceneIdsOf(const std::optional<Scenes> &scenes)
{
    std::vector<std::string> ids;
    if (scenes && *scenes)
        for (const auto &scene : scenes->value())
            ids.push_back(scene.id);
    return ids;
}

class ListedSessionsContainerSourceTest : public ::testing::Test
{
protected:
    // The order matters: the subscription stands before anything is published, so the sessions and
    // scenes arrive as updates and shown ends with the last one.
    void watchAs(PermissionContext context)
    {
        const auto contexts = std::make_shared<FixedPermissionContextSource>(std::move(context));
        auto listed = std::make_shared<WatchListedSessionsUseCase>(
            sessions, std::make_shared<PermissionServiceImpl>(), [contexts] { return contexts; });
        source = std::make_shared<ListedSessionsContainerSource>(games, listed);
        m_subscription =
            source->watchScenes(SceneContainerRef{OpponentContainerRef{"team", "lions"}})
                .listen([this](const Scenes &value) { shown = value; });
        sessions->publishAll(
            std::vector<SessionV2>{FakeSessionRepository::document("unreleased", false, false),
                                   FakeSessionRepository::document("released", false, true)});
        // The first two scenes name their session by the ids published above. "outside" names
        // none, so no listed session can vouch for it, and it is expected to be missing for player
        // and coach alike.
        games->scenes.add(Scenes(std::vector<ContainerScene>{
            sceneOf("scene_of_unreleased", InSessionVideoSource{"unreleased", "video-1"}),
            sceneOf("scene_of_released", InSessionVideoSource{"released", "video-2"}),
            sceneOf("outside", ExternalHlsVideoSource{})}));
    }

    std::shared_ptr<FakeSessionRepository> sessions = std::make_shared<FakeSessionRepository>();
    std::shared_ptr<StoredGames> games = std::make_shared<StoredGames>();
    std::shared_ptr<ListedSessionsContainerSource> source;
    std::optional<Scenes> shown;

private:
    Subscription m_subscription;
};

TEST_F(ListedSessionsContainerSourceTest, APlayerOnlyMemberSeesOnlyTheScenesOfReleasedGames)
{
    watchAs(memberOf("team", {MemberRole::Spieler}));
    EXPECT_EQ(containerSceneIdsOf(shown), std::vector<std::string>{"scene_of_released"});
}

// The release flag does not hold a trainer back, so both session scenes appear, in the order of
// the store.
TEST_F(ListedSessionsContainerSourceTest, ACoachSeesTheScenesOfEveryListedGame)
{
    watchAs(memberOf("team", {MemberRole::Trainer}));
    EXPECT_EQ(containerSceneIdsOf(shown),
              (std::vector<std::string>{"scene_of_unreleased", "scene_of_released"}));
}

TEST_F(ListedSessionsContainerSourceTest, AFailureOfTheSessionsShowsNoSceneButTheFailure)
{
    watchAs(memberOf("team", {MemberRole::Trainer}));
    // Scenes were already shown at this point, so the failure must replace them and not leave the
    // old list standing.
    sessions->publishAll(Failure::server(500, "boom"));
    // First asks whether anything arrived, then whether it is a failure; reading failure() without
    // both checks could touch a missing value.
    ASSERT_TRUE(shown);
    ASSERT_FALSE(*shown);
    EXPECT_EQ(shown->failure().kind(), FailureKind::Server);
}

} // namespace

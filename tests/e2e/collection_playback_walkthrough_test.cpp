#include "tests/e2e/demo_walkthrough_fixture.h"

#include "app/features/scene_container/view/scene_player_area.h"
#include "video_player/controller/clamped_zavro_video_player_controller.h"
#include "video_player/view/player_control_model.h"

#include <algorithm>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The coach opens the team's collections from the team page: each lists its scenes in the side
/// bar and plays the selected scene's window of its video, fitted into the player area.
class CollectionPlaybackWalkthroughTest : public DemoWalkthroughTest
{
protected:
    /// Opens the collection's card on the team page and waits for its scenes.
    SceneContainerPageController *openCollection(const char *collectionId)
    {
        m_app->router()->go(QString::fromStdString(EntityRoute{DemoIds::firstTeam}.location()));
        const auto card = QStringLiteral("entity.grid.collection_card.") + collectionId;
        if (!runUntilShown(card, 10s))
            return nullptr;
        m_requestsAtOpen = m_world.storage().requests().size();
        tapWhenShown(*m_window, card, 5s);
        SceneContainerPageController *page = nullptr;
        runUntil(
            [&] {
                const auto host = workspace();
                page = host && host->kind() == "ScenesRoute" ? host->page() : nullptr;
                return page && page->status() == SceneContainerPageController::Status::Ready &&
                       page->scenes()->count() > 0;
            },
            slowStep);
        return page;
    }
    static std::vector<ContainerScene> scenesOf(const SceneContainerPageController &page)
    {
        const auto *ready = std::get_if<SceneContainerReady>(&page.state());
        return ready ? ready->visibleScenes : std::vector<ContainerScene>{};
    }
    std::size_t m_requestsAtOpen = 0;
    /// The segments of `videoId` the object storage served from request `from` on.
    std::set<int> segmentsServedSince(std::size_t from, const std::string &videoId)
    {
        std::set<int> served;
        const auto &requests = m_world.storage().requests();
        const std::string prefix = "/hls/" + videoId + "/segment_";
        for (std::size_t i = from; i < requests.size(); ++i) {
            const auto path = requests[i].path();
            if (path.rfind(prefix, 0) == 0)
                served.insert(std::atoi(path.c_str() + prefix.size()));
        }
        return served;
    }
    /// Selects the scene (by its tile unless it is selected already) and waits until the player
    /// plays inside the scene's window, which the storage served from the window's start on.
    void expectPlaysItsWindow(SceneContainerPageController &page, const ContainerScene &scene)
    {
        const auto id = QString::fromStdString(scene.id);
        // The scene the page selected by itself has played since the page opened.
        const auto requestsBefore =
            page.selectedSceneId() == id ? m_requestsAtOpen : m_world.storage().requests().size();
        if (page.selectedSceneId() != id)
            tapWhenShown(*m_window, QStringLiteral("scene_container.scenes.tile.") + id, 10s);
        ASSERT_EQ(page.selectedSceneId(), id);
        const auto window = sceneClipWindow(scene);
        auto *player = page.player();
        ASSERT_NE(player, nullptr);
        const auto inWindow = [&] {
            const auto at = player->position();
            return player->value().status == ZavroVideoPlayerStatus::kSuccess &&
                   player->value().video && player->value().video->id == scene.id &&
                   player->isPlaying() && at >= window.start && at <= window.start + window.length;
        };
        ASSERT_TRUE(runUntil(inWindow, slowStep))
            << scene.id << " stands at " << player->position().count() << " ms, its window is "
            << window.start.count() << " + " << window.length.count() << " ms";
        // The controls show the window as the whole video.
        ASSERT_NE(page.clampedPlayer(), nullptr);
        EXPECT_EQ(page.clampedPlayer()->duration(), window.length);
        EXPECT_LE(page.clampedPlayer()->position(), window.length);
        // The storage was asked for the part of the video the window starts in.
        const auto *source = std::get_if<InSessionVideoSource>(&scene.videoSource);
        ASSERT_NE(source, nullptr);
        const int first = int(window.start / std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 DemoVideoGenerator::segmentLength));
        EXPECT_TRUE(runUntil(
            [&] { return segmentsServedSince(requestsBefore, source->videoId).contains(first); },
            10s))
            << scene.id << " never asked the storage for segment " << first;
    }
};

} // namespace

TEST_F(CollectionPlaybackWalkthroughTest, EachCollectionListsItsScenesAndPlaysEachScenesWindow)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();

    // "Beste Szenen": the four scenes the coach picked over the match, in the side bar.
    auto *best = openCollection(DemoIds::collection);
    ASSERT_NE(best, nullptr) << m_app->router()->location().toStdString();
    EXPECT_EQ(best->title(), "Beste Szenen");
    const auto picked = scenesOf(*best);
    ASSERT_EQ(picked.size(), 4u);
    ASSERT_NO_FATAL_FAILURE(expectListed(picked));
    const auto match = m_world.matchLength();
    for (const auto &scene : picked) {
        // Every pick is a scene of the derby whose window lies inside its video.
        const auto window = sceneClipWindow(scene);
        EXPECT_GT(scene.durationSeconds, 0) << scene.id;
        EXPECT_LE(window.start + window.length, match) << scene.id;
    }

    // The first scene plays from its window's start and pauses at the window's end: the player
    // does not run on into the match.
    ASSERT_NO_FATAL_FAILURE(expectPlaysItsWindow(*best, picked.front()));
    expectFitted(*best);
    screenshotInBothLanguages(QStringLiteral("collection_01_static_playing"));
    const auto firstWindow = sceneClipWindow(picked.front());
    auto *player = best->player();
    ASSERT_TRUE(runUntil([&] { return !player->isPlaying(); }, 60s))
        << "still playing at " << player->position().count() << " ms";
    QTest::qWait(1000);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_GE(player->position(), firstWindow.start + firstWindow.length - 1s);
    EXPECT_LE(player->position(), firstWindow.start + firstWindow.length + 1s);
    // Play at the window's end starts it over, and it stops at its end again.
    best->controls()->togglePlaying();
    ASSERT_TRUE(runUntil(
        [&] { return player->isPlaying() && player->position() < firstWindow.start + 5s; }, 20s))
        << player->position().count() << " ms";
    ASSERT_TRUE(runUntil([&] { return !player->isPlaying(); }, 60s))
        << "still playing at " << player->position().count() << " ms";
    EXPECT_LE(player->position(), firstWindow.start + firstWindow.length + 1s);

    // The next scenes, chosen from the list, each play their own window.
    for (std::size_t i = 1; i < picked.size(); ++i) {
        SCOPED_TRACE(picked[i].id);
        ASSERT_NO_FATAL_FAILURE(expectPlaysItsWindow(*best, picked[i]));
    }
    expectFitted(*best);
    screenshotInBothLanguages(QStringLiteral("collection_02_static_last_scene"));

    // "Alle Tore": every goal of the team's matches, by its criteria.
    auto *goals = openCollection(DemoIds::dynamicCollection);
    ASSERT_NE(goals, nullptr) << m_app->router()->location().toStdString();
    EXPECT_EQ(goals->title(), "Alle Tore");
    const auto scored = scenesOf(*goals);
    ASSERT_GE(scored.size(), 2u);
    for (const auto &scene : scored)
        EXPECT_NE(std::find(scene.tags.begin(), scene.tags.end(), DemoIds::goalTag),
                  scene.tags.end())
            << scene.id;
    ASSERT_NO_FATAL_FAILURE(expectListed(scored));
    ASSERT_NO_FATAL_FAILURE(expectPlaysItsWindow(*goals, scored.front()));
    ASSERT_NO_FATAL_FAILURE(
        expectPlaysItsWindow(*goals, scored[std::min<std::size_t>(3, scored.size() - 1)]));
    expectFitted(*goals);
    screenshotInBothLanguages(QStringLiteral("collection_03_dynamic_playing"));
}

TEST_F(CollectionPlaybackWalkthroughTest, MyScenesListTheScenesOfTheUsersRosterPlaceAndPlayThem)
{
    // The coach also keeps the U17's goal: the derby's scenes with the keeper in them are hers.
    m_world.holdRosterSlot(DemoWorld::trainer().userId, DemoIds::keeperSlot);
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    const auto card = QStringLiteral("entity.grid.my_scenes_card");
    ASSERT_TRUE(runUntilShown(card, slowStep)) << "the team page shows no card of my scenes";
    // The card opens the workspace of the coach's own scenes in this team.
    QTest::qWait(500);
    screenshot(QStringLiteral("collection_04_team_page_my_scenes_card"));
    tapWhenShown(*m_window, card, 5s);
    SceneContainerPageController *mine = nullptr;
    ASSERT_TRUE(runUntil(
        [&] {
            const auto host = workspace();
            mine = host && host->kind() == "ScenesRoute" ? host->page() : nullptr;
            return mine && mine->status() == SceneContainerPageController::Status::Ready &&
                   mine->scenes()->count() > 0;
        },
        slowStep))
        << m_app->router()->location().toStdString();
    EXPECT_EQ(mine->title(), "Meine Szenen");
    const auto scenes = scenesOf(*mine);
    ASSERT_GE(scenes.size(), 2u);
    for (const auto &scene : scenes)
        EXPECT_TRUE(scene.rosterSlotIds.contains(DemoIds::keeperSlot)) << scene.id;
    ASSERT_NO_FATAL_FAILURE(expectListed(scenes));
    ASSERT_NO_FATAL_FAILURE(expectPlaysItsWindow(*mine, scenes.front()));
    ASSERT_NO_FATAL_FAILURE(expectPlaysItsWindow(*mine, scenes[1]));
    expectFitted(*mine);
    screenshotInBothLanguages(QStringLiteral("collection_04_my_scenes_playing"));
}

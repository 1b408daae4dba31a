/*
 * Feeds a scene container cubit by hand through a fake source and checks the state it publishes.
 * Scene lists, headers and tag definitions arrive on separate streams, and the tests read the
 * state straight after an add, so delivery has to be synchronous. The first scene list turns
 * loading into ready; later lists, tag definitions and selectScene() then reshape the visible
 * scenes and the selection. The thread through the tests is the difference between a selection the
 * cubit made itself, which may move, and a pinned one from selectScene().
 */
#include "app/features/scene_container/scene_container_cubit.h"

#include "tests/fakes/fake_scene_container_source.h"

#include <gtest/gtest.h>

namespace zavro {
namespace {

ContainerScene containerScene(const std::string &id, std::set<std::string> tags = {})
{
    ContainerScene s;
    s.id = id;
    s.tags = std::move(tags);
    return s;
}

SceneTagDefinition definition(const std::string &id, bool shown)
{
    SceneTagDefinition d;
    d.id = id;
    d.showsInSceneList = shown;
    return d;
}

std::vector<std::string> containerIds(const std::vector<ContainerScene> &scenes)
{
    std::vector<std::string> ids;
    for (const auto &s : scenes)
        ids.push_back(s.id);
    return ids;
}

class SceneContainerCubitTest : public ::testing::Test
{
protected:
    SceneContainerCubitTest() { source.capabilities.allowsTagFilter = true; }
    // Records a test failure when the state is not ready, then returns an empty one so that the
    // caller's comparisons can still run instead of dereferencing null. The fallback is static
    // because a reference to it leaves the function.
    const SceneContainerReady &ready() const
    {
        const auto *state = std::get_if<SceneContainerReady>(&cubit->state());
        EXPECT_TRUE(state);
        static const SceneContainerReady none(SessionContainerRef{});
        return state ? *state : none;
    }
    // Builds and starts in one go, so a test that needs other capabilities sets them on the source
    // first.
    void makeCubit()
    {
        cubit = std::make_unique<SceneContainerCubit>(SessionContainerRef{"entity_1", "session_1"},
                                                      source, definitions.stream());
        cubit->start();
    }

    // The source and the definitions are declared before the cubit, so the cubit is destroyed
    // first, while the streams it listens to still exist.
    FakeSceneContainerSource source;
    StreamController<std::vector<SceneTagDefinition>> definitions;
    std::unique_ptr<SceneContainerCubit> cubit;
};

TEST_F(SceneContainerCubitTest, AHeaderBeforeTheScenesWaitsForTheFirstList)
{
    makeCubit();
    cubit->start();
    EXPECT_EQ(source.sceneWatches, 1) << "a second start subscribes nothing";
    ContainerHeader header;
    header.title = "Derby";
    source.headers.add(header);
    EXPECT_TRUE(std::holds_alternative<SceneContainerLoading>(cubit->state()));
    source.scenes.add(std::vector{containerScene("s1"), containerScene("s2")});
    EXPECT_EQ(ready().header, header);
    // Nothing was picked, so the first scene of the list is selected.
    EXPECT_EQ(ready().selectedSceneId, "s1");
    source.headers.add(Failure::notFound("gone"));
    EXPECT_EQ(ready().header, header) << "a failing header changes nothing";
}

TEST_F(SceneContainerCubitTest, HidesScenesWhoseTagsAreAllHiddenButKeepsAPinnedSelection)
{
    makeCubit();
    // s1 has just the hidden tag, s2 mixes a hidden with a shown one and s3 has none. Once the
    // definitions arrive s1 alone drops out: one shown tag is enough to stay, and a scene without
    // tags is not hidden.
    source.scenes.add(std::vector{containerScene("s1", {"t-hidden"}),
                                  containerScene("s2", {"t-hidden", "t-ok"}),
                                  containerScene("s3")});
    EXPECT_EQ(ready().selectedSceneId, "s1");
    definitions.add({definition("t-hidden", false), definition("t-ok", true)});
    EXPECT_EQ(containerIds(ready().visibleScenes), (std::vector<std::string>{"s2", "s3"}));
    EXPECT_EQ(ready().selectedSceneId, "s2") << "an unpinned hidden selection moves on";
    EXPECT_TRUE(ready().hasHiddenTags);

    // Picking s1 pins it, which brings it back into the visible list at its old place although its
    // tag is still hidden.
    cubit->selectScene("s1");
    EXPECT_EQ(containerIds(ready().visibleScenes), (std::vector<std::string>{"s1", "s2", "s3"}));
    source.scenes.add(std::vector{containerScene("s1", {"t-hidden"}), containerScene("s3")});
    EXPECT_EQ(ready().selectedSceneId, "s1") << "a pinned selection survives updates";
    ASSERT_TRUE(ready().selectedScene());

    source.scenes.add(std::vector{containerScene("s3")});
    EXPECT_EQ(ready().selectedSceneId, "s3") << "a vanished selection falls to the first";

    cubit->toggleHiddenScenes();
    EXPECT_TRUE(ready().hiddenScenesShown);
}

TEST_F(SceneContainerCubitTest, WithoutTagFilterEverySceneIsListedButTheSelectionStillMoves)
{
    source.capabilities.allowsTagFilter = false;
    makeCubit();
    source.scenes.add(std::vector{containerScene("s1", {"t"}), containerScene("s2")});
    // With the filter on, this definition would drop s1 from the list.
    definitions.add({definition("t", false)});
    EXPECT_EQ(containerIds(ready().visibleScenes), (std::vector<std::string>{"s1", "s2"}));
    cubit->selectScene("s2");
    source.scenes.add(std::vector{containerScene("s1", {"t"}), containerScene("s2", {"t"})});
    EXPECT_EQ(ready().selectedSceneId, "s2") << "a pinned selection stays";
    // A new first scene does not take over: the selection follows the id, not the position.
    source.scenes.add(std::vector{containerScene("s0"), containerScene("s2", {"t"})});
    EXPECT_EQ(ready().selectedSceneId, "s2");
}

TEST_F(SceneContainerCubitTest, AStreamErrorShowsTheFailureUntilTheNextList)
{
    makeCubit();
    cubit->selectScene("s1");
    EXPECT_TRUE(std::holds_alternative<SceneContainerLoading>(cubit->state()))
        << "nothing to select before ready";
    source.scenes.add(std::vector{containerScene("s1"), containerScene("s2")});
    cubit->selectScene("s2");
    // An id that is not in the list is ignored and leaves s2 selected.
    cubit->selectScene("unknown");
    EXPECT_EQ(ready().selectedSceneId, "s2");
    const auto failure = Failure::decoding("bad row");
    source.scenes.add(failure);
    ASSERT_TRUE(std::holds_alternative<SceneContainerError>(cubit->state()));
    EXPECT_TRUE(std::get<SceneContainerError>(cubit->state()).failure.isSameAs(failure));
    source.scenes.add(std::vector{containerScene("s1"), containerScene("s2")});
    // The pick outlives the error state; a fresh start would have selected s1.
    EXPECT_EQ(ready().selectedSceneId, "s2");
    cubit->close();
    EXPECT_FALSE(source.scenes.hasListener());
    EXPECT_FALSE(definitions.hasListener());
}

} // namespace
} // namespace zavro

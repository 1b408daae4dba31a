/*
 * Checks that the inbox container only reports how many shared scenes are saved: its header counts
 * the entries in the real database, while its own scene list stays empty however many there are.
 */
#include "data/repositories/scene_container/inbox_scenes_container_source_impl.h"
#include "data/services/zavro_db/dao/saved_shared_scene_dao.h"

#include "tests/data/repositories/scene_container/scene_source_fixture.h"

using namespace zavro;
using namespace zavro::test;

namespace {

class InboxScenesContainerSourceTest : public SceneSourceFixture
{
protected:
    // Stores one scene under `code`. Session s1 and video v1 are the same each time, so it is the
    // code that makes two saves count as two scenes.
    void save(const std::string &code)
    {
        ASSERT_TRUE(runTask(m_saved.upsert(code, "https://share/" + code, "s1", "v1", 0.0, 5.0,
                                           "Szene", std::nullopt, std::nullopt))
                        .ok());
    }

    SavedSharedSceneDao m_saved{m_db};
    InboxScenesContainerSourceImpl m_source{m_saved};
    SceneContainerRef m_ref{InboxScenesContainerRef{}};
};

TEST_F(InboxScenesContainerSourceTest, TheHeaderCountsSavedScenesAndTheListStaysEmpty)
{
    std::vector<std::string> subtitles;
    // The empty code saves nothing, so the passes see 0, 1 and 2 scenes; 1 is the case with the
    // singular "Szene".
    for (const std::string code : {"", "a", "b"}) {
        if (!code.empty())
            save(code);
        const auto header = first(m_source.watchHeader(m_ref));
        ASSERT_TRUE(header && header->ok());
        EXPECT_EQ(header->value().title, "Inbox");
        EXPECT_EQ(header->value().iconKind, ContainerHeaderIconKind::Inbox);
        subtitles.push_back(header->value().subtitle);
        EXPECT_TRUE(firstScenes(m_source.watchScenes(m_ref))->empty());
    }
    EXPECT_EQ(subtitles, (std::vector<std::string>{"0 Szenen", "1 Szene", "2 Szenen"}));
}

} // namespace

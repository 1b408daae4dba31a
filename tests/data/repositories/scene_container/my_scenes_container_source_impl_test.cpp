/*
 * Checks the container that gathers one entity's scenes for the signed-in user. Documents in the
 * real store are filtered by entity and by the slot ids a subject emits, and one open watch is
 * driven through slots unknown, no slots and two slots.
 */
#include "data/repositories/scene_container/my_scenes_container_source_impl.h"

#include "tests/data/repositories/scene_container/scene_source_fixture.h"

using namespace zavro;
using namespace zavro::test;

namespace {

using SlotIds = std::optional<std::set<std::string>>;

class MyScenesContainerSourceTest : public SceneSourceFixture
{
protected:
    // Starts as nullopt, which stands for slots not known yet and is distinct from an empty set,
    // the state with nobody signed in.
    BehaviorSubject<SlotIds> m_slots{SlotIds{}};
    MyScenesContainerSourceImpl m_source{m_documents, [this] { return m_slots.stream(); },
                                         m_materializer};
    SceneContainerRef m_ref{MyScenesContainerRef{"e1"}};
};

TEST_F(MyScenesContainerSourceTest, ListsTheEntitysScenesThatCarryOneOfTheUsersSlots)
{
    write(session("session_own", "e1"));
    write(session("session_other", "e2"));
    // One shared slot is enough: p1 of {p9, p1} matches {p1, p2}. The p7 of scene_theirs does not,
    // and scene_elsewhere holds p1 but belongs to e2.
    write(scene("scene_mine", "session_own", "e1").set("roster_slot_ids", {"p9", "p1"}));
    write(scene("scene_theirs", "session_own", "e1").set("roster_slot_ids", {"p7"}));
    write(scene("scene_elsewhere", "session_other", "e2").set("roster_slot_ids", {"p1"}));

    std::vector<std::vector<ContainerScene>> lists;
    auto subscription =
        m_source.watchScenes(m_ref).listen([&](const Result<std::vector<ContainerScene>> &list) {
            ASSERT_TRUE(list.ok()) << list.failure().toString();
            lists.push_back(list.value());
        });
    ASSERT_TRUE(runUntil([&] { return !lists.empty(); }));
    EXPECT_TRUE(lists.back().empty()); // slots not known yet

    m_slots.add(std::set<std::string>{});
    EXPECT_TRUE(lists.back().empty()); // nobody signed in

    m_slots.add(std::set<std::string>{"p1", "p2"});
    // Read straight after add without waiting, so the source has to emit the new list during that
    // call.
    ASSERT_FALSE(lists.back().empty());
    EXPECT_EQ(idsOf(lists.back()), (std::vector<std::string>{"scene_mine"}));

    const auto header = first(m_source.watchHeader(m_ref));
    ASSERT_TRUE(header && header->ok());
    EXPECT_EQ(header->value().title, "");
    EXPECT_EQ(header->value().iconKind, ContainerHeaderIconKind::Collection);
    EXPECT_EQ(m_source.capabilitiesFor(m_ref),
              ContainerCapabilities::readOnly().copyWith({.allowsFavoritesFilter = true}));
}

} // namespace

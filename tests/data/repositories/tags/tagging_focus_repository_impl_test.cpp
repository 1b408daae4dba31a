/*
 * Checks that a team's tagging focus is stored and replaced as one set, watched through a stream
 * while two teams write. The emissions are collected from the start, so intermediate states can be
 * judged afterwards, and the table is read directly to see which rows remain.
 */
#include "data/repositories/tags/tagging_focus_repository_impl.h"
#include "data/services/zavro_db/dao/tagging_focus_dao.h"

#include "tests/data/services/zavro_db/dao/dao_test_db.h"

using namespace zavro;
using namespace zavro::test;

namespace {

using Uuids = std::set<std::string>;

class TaggingFocusRepositoryTest : public DaoTestDb
{
protected:
    TaggingFocusDao m_dao{*m_db};
    // The repository takes its time source as a function; a constant one keeps the time it is
    // given independent of the real clock.
    TaggingFocusRepositoryImpl m_repository{
        m_dao, [] { return std::chrono::system_clock::time_point{std::chrono::hours{480'000}}; }};
};

TEST_F(TaggingFocusRepositoryTest, ReplacesAndClearsATeamsFocusAsAWhole)
{
    std::vector<Uuids> seen;
    auto subscription =
        m_repository.watchFocus("e1").listen([&](const Uuids &focus) { seen.push_back(focus); });
    // The first emission comes without any write: a team with no stored focus reads as an empty
    // set.
    ASSERT_TRUE(runUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.back(), Uuids{});

    ASSERT_TRUE(runTask(m_repository.setFocus("e1", {"c1", "c2"})).ok());
    // Another team's focus must neither show up in the "e1" stream nor be removed when "e1" is
    // replaced or emptied.
    ASSERT_TRUE(runTask(m_repository.setFocus("e2", {"c9"})).ok());
    ASSERT_TRUE(runUntil([&] { return seen.back() == Uuids{"c1", "c2"}; }));
    ASSERT_TRUE(runTask(m_repository.setFocus("e1", {"c3"})).ok());
    ASSERT_TRUE(runUntil([&] { return seen.back() == Uuids{"c3"}; }));
    // No emission ever showed a half-replaced focus.
    for (const auto &focus : seen)
        EXPECT_TRUE(focus.empty() || focus == Uuids({"c1", "c2"}) || focus == Uuids({"c3"}));

    // Setting an empty set leaves no row behind for the team, so an empty focus and one that was
    // never set look the same in the table.
    ASSERT_TRUE(runTask(m_repository.setFocus("e1", {})).ok());
    ASSERT_TRUE(runUntil([&] { return seen.back().empty(); }));
    EXPECT_EQ(rows("SELECT updated_at FROM tagging_focus_v1").size(), 1u); // e2's row alone

    ASSERT_TRUE(runTask(m_repository.clearFocus("e2")).ok());
    EXPECT_TRUE(rows("SELECT * FROM tagging_focus_v1").empty());
}

} // namespace

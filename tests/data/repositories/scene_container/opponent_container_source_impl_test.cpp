/*
 * Checks which scenes count as footage of games against one opponent, and how the header gets its
 * name. A scene is listed or not because of the session it hangs on: that session's entity, its
 * type and its home and away sides. The header reads the opponent's own entity document instead,
 * so the two are tested apart.
 */
#include "data/repositories/scene_container/opponent_container_source_impl.h"

#include "tests/data/repositories/scene_container/scene_source_fixture.h"

using namespace zavro;
using namespace zavro::test;

namespace {

class OpponentContainerSourceTest : public SceneSourceFixture
{
protected:
    OpponentContainerSourceImpl m_source{m_documents, m_materializer};
    SceneContainerRef m_ref{OpponentContainerRef{"e1", "rival"}};
};

TEST_F(OpponentContainerSourceTest, ListsScenesOfGamesAgainstTheOpponentOnly)
{
    struct Case
    {
        const char *sessionId;
        std::optional<const char *> sessionType;
        const char *home;
        const char *away;
        bool listed;
    };
    // The opponent may stand on either side. What excludes a session here is the type training or
    // analysis, or an opponent other than rival.
    const Case cases[] = {
        {"home_game", "game", "rival", "e1", true},
        {"away_game", std::nullopt, "e1", "rival", true},
        {"odd_type", "tournament", "e1", "rival", true}, // an unknown type is a game
        {"training", "training", "e1", "rival", false},
        {"analysis", "analysis", "rival", "e1", false},
        {"other_rival", "game", "e1", "someone", false},
    };
    std::vector<std::string> expected;
    for (const auto &c : cases) {
        auto s =
            session(c.sessionId, "e1").field("homeEntityId", c.home).field("awayEntityId", c.away);
        // Leaves the field out altogether for away_game, which shows that a session without a type
        // counts as a game.
        if (c.sessionType)
            s.field("sessionType", *c.sessionType);
        write(s);
        write(scene(std::string{"scene_"} + c.sessionId, c.sessionId, "e1"));
        if (c.listed)
            expected.push_back(std::string{"scene_"} + c.sessionId);
    }
    // A game against the rival that another entity recorded is not this entity's.
    write(session("foreign", "e2").field("homeEntityId", "rival"));
    write(scene("scene_foreign", "foreign", "e2"));
    // idsOf sorts its ids, so the expected ones need the same order before the vectors are
    // compared.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(idsOf(firstScenes(m_source.watchScenes(m_ref))), expected);
}

TEST_F(OpponentContainerSourceTest, TheHeaderNamesTheOpponentEntity)
{
    // No document with the id rival exists yet; the same reference resolves once one is written.
    auto header = first(m_source.watchHeader(m_ref));
    ASSERT_TRUE(header && !header->ok());
    EXPECT_EQ(header->failure().message(), "Opponent entity not found");

    DocumentBuilder rival("rival", "entity");
    write(rival.field("name", "FC Rivalen"));
    header = first(m_source.watchHeader(m_ref));
    ASSERT_TRUE(header && header->ok());
    EXPECT_EQ(header->value().title, "FC Rivalen");
    EXPECT_EQ(header->value().iconKind, ContainerHeaderIconKind::Opponent);
    EXPECT_EQ(m_source.capabilitiesFor(m_ref), ContainerCapabilities::readOnly());
}

} // namespace

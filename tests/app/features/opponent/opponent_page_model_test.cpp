/*
 * Checks how sessions turn into the content of an opponent's page: which games count, which scenes
 * are listed and what text each row carries. The function under test takes plain sessions and an
 * opponent id and returns a value, so no event loop or store is needed. Stored times are read in
 * UTC, and a guard that changes the process time zone makes a slip into local time visible.
 */
#include "app/features/opponent/opponent_page_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

// 2025-12-16 18:05:00 UTC.
const auto evening = std::chrono::system_clock::time_point(1'765'908'300s);

// The title is built from the id, so session "g" appears as "Game g" in the subtitles expected
// below.
SessionV2 opponentSession(std::string id, SessionType type, std::optional<std::string> home,
                          std::optional<std::string> away)
{
    SessionV2 s;
    s.id = id;
    s.title = "Game " + id;
    s.sessionType = type;
    s.homeEntityId = std::move(home);
    s.awayEntityId = std::move(away);
    return s;
}

// The scene's entityId holds the id of its session, and that reference is what a row's game name
// is looked up by. The offset moves the scene around 18:05:00, with a negative one lying before
// it.
SceneV2 opponentScene(std::string id, std::string sessionId, std::chrono::seconds offset)
{
    SceneV2 s;
    s.id = std::move(id);
    s.entityId = std::move(sessionId);
    s.title = "Scene " + s.id;
    s.timestamp = evening + offset;
    return s;
}

std::vector<std::string> sceneIds(const OpponentPageContent &content)
{
    std::vector<std::string> ids;
    for (const auto &row : content.scenes)
        ids.push_back(row.sceneId);
    return ids;
}

/// Local times are the zone's while it lives.
class LocalZone
{
public:
    explicit LocalZone(const char *zone)
    {
        // The old value is copied at once, because the pointer from getenv may no longer be valid
        // after setenv. If TZ was not set, m_old stays empty and the destructor removes the
        // variable again.
        if (const char *old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        // The C library picks up the changed variable when tzset() is called.
        tzset();
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT;
    // otherwise the zone would leak into later tests of the process.
    ~LocalZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

} // namespace

TEST(OpponentPageContent, OnlyGamesWithTheOpponentAtHomeOrAwayCountAndTheirLiveScenesShow)
{
    auto away = opponentSession("away", SessionType::Game, "team", "lions");
    away.scenes = {opponentScene("a1", "away", 10s), opponentScene("a2", "away", 30s)};
    // At 30 s this would be the newest scene of the two games, so it would head the list if
    // deletion were ignored.
    away.scenes[1].deleted = true;
    auto home = opponentSession("home", SessionType::Game, "lions", "team");
    home.scenes = {opponentScene("h1", "home", 20s), opponentScene("h0", "home", -5s)};
    // Training and analysis have the right opponent and later scenes than the games, so only their
    // session type can keep them out. The next session is a game with even later scenes, but
    // against tigers.
    auto training = opponentSession("training", SessionType::Training, "team", "lions");
    training.scenes = {opponentScene("t1", "training", 40s)};
    auto analysis = opponentSession("analysis", SessionType::Analysis, "team", "lions");
    analysis.scenes = {opponentScene("x1", "analysis", 50s)};
    auto otherOpponent = opponentSession("other", SessionType::Game, "team", "tigers");
    otherOpponent.scenes = {opponentScene("o1", "other", 60s)};

    const auto content =
        opponentPageContentOf({away, training, home, analysis, otherOpponent}, "lions");
    EXPECT_EQ(content.body, OpponentPageContent::Body::Scenes);
    EXPECT_EQ(content.gameCount, 2) << "training and analysis are no games";
    // By offset the order is 20 s, 10 s and -5 s. It mixes scenes of both games, so sorting inside
    // each game would not be enough.
    EXPECT_EQ(sceneIds(content), (std::vector<std::string>{"h1", "a1", "h0"}))
        << "newest first across the games, the deleted scene left out";
}

TEST(OpponentPageContent, NoGamesAndGamesWithoutScenesAreTwoEmptyStates)
{
    EXPECT_EQ(opponentPageContentOf({}, "lions").body, OpponentPageContent::Body::NoGames);
    // A training against the opponent is treated like no session at all.
    EXPECT_EQ(opponentPageContentOf({opponentSession("t", SessionType::Training, "team", "lions")},
                                    "lions")
                  .body,
              OpponentPageContent::Body::NoGames);

    auto game = opponentSession("g", SessionType::Game, "team", "lions");
    auto onlyDeleted = opponentScene("d", "g", 0s);
    onlyDeleted.deleted = true;
    game.scenes = {onlyDeleted};
    const auto content = opponentPageContentOf({game}, "lions");
    EXPECT_EQ(content.body, OpponentPageContent::Body::NoScenes);
    // The game still counts although its one scene is deleted, and that count is what separates
    // this state from NoGames.
    EXPECT_EQ(content.gameCount, 1);
    EXPECT_TRUE(content.scenes.empty());
}

TEST(OpponentPageContent, EachRowShowsTitleOrStoredTimeGameSecondsAndThreeTags)
{
    struct Case
    {
        const char *what;
        std::optional<std::string> title;
        // Goes into the scene's entityId. With "elsewhere" the scene still sits inside game g but
        // refers to no known game, so its subtitle must come from the reference and not from the
        // session holding it.
        std::string sessionRef;
        // Duration in milliseconds, shown as whole seconds: 12900 ms gives "12s" and 900 ms gives
        // "0s". Having no duration leaves the seconds out altogether.
        std::optional<std::chrono::milliseconds> duration;
        std::vector<std::string> tags;
        OpponentSceneRow expected;
    };
    const Case cases[] = {
        {"an untitled scene shows its stored time",
         std::nullopt,
         "g",
         std::nullopt,
         {},
         {"s", "18:05", "Game g", {}}},
        {"an empty title counts as none", "", "g", std::nullopt, {}, {"s", "18:05", "Game g", {}}},
        {"whole seconds, cut not rounded",
         "Corner",
         "g",
         12900ms,
         {"t1"},
         {"s", "Corner", "Game g · 12s", {"t1"}}},
        {"five tags give three chips as stored",
         "Press",
         "g",
         std::nullopt,
         {"Konter", "t2", "t3", "t4", "t5"},
         {"s", "Press", "Game g", {"Konter", "t2", "t3"}}},
        {"an unknown game and no duration give no subtitle",
         "Goal",
         "elsewhere",
         std::nullopt,
         {},
         {"s", "Goal", "", {}}},
        {"an unknown game with a duration shows the seconds alone",
         "Goal",
         "elsewhere",
         900ms,
         {},
         {"s", "Goal", "0s", {}}},
    };
    // Far from UTC, so that a conversion to local time would show.
    LocalZone chatham("Pacific/Chatham");
    for (const auto &c : cases) {
        auto game = opponentSession("g", SessionType::Game, "team", "lions");
        auto s = opponentScene("s", c.sessionRef, 0s);
        s.title = c.title;
        s.duration = c.duration;
        s.tagIds = c.tags;
        game.scenes = {s};
        // In December Chatham is 13 hours 45 minutes ahead of UTC, so a local reading of 18:05
        // would show 07:50 in the untitled rows.
        const auto content = opponentPageContentOf({game}, "lions");
        // Has to stop the test on failure, because front() on an empty vector is undefined.
        ASSERT_EQ(content.scenes.size(), 1u) << c.what;
        EXPECT_EQ(content.scenes.front(), c.expected) << c.what;
    }
}

TEST(OpponentPageContent, TheStoredTimeOfDayIsReadInUtcAlsoBeforeTheEpoch)
{
    EXPECT_EQ(storedTimeOfDay(evening), "18:05");
    EXPECT_EQ(storedTimeOfDay(std::chrono::system_clock::time_point{}), "00:00");
    // One minute before the epoch is a negative count. A plain remainder would give minus one
    // minute, so the day has to be rounded down first, which leaves 23:59 of the day before.
    EXPECT_EQ(storedTimeOfDay(std::chrono::system_clock::time_point{} - 1min), "23:59");
}

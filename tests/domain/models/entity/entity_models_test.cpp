/*
 * Pins how sessions and entities derive their values from plain fields. The session tests build a
 * session around one fixed instant and hand that same instant to the relevance and status checks,
 * so the real clock never matters. The entity tests compare what the different producers fill in,
 * then edit the map of scene container configs to see how key order and equality react. Each test
 * builds its own objects, so they can run in any order.
 */
#include "domain/features/entity_hub/entity_visibility_record.h"
#include "domain/models/entity/entity.h"
#include "domain/models/entity/entity_scene_container.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

// Both the start times and the "now" argument derive from this value, so the exact boundary cases
// stay exact on every run.
const auto entityModelsNow = std::chrono::system_clock::time_point(1'765'880'000'000ms);

// The defaults carry weight: the status table depends on the 90 expected minutes, and the display
// name table expects "Heimspiel" when no other name applies.
EntitySession sessionAt(std::chrono::system_clock::time_point start, bool hasMedia = false)
{
    EntitySession session;
    session.uuid = "session_abc";
    session.type = "game";
    session.name = "Heimspiel";
    session.startTime = start;
    session.expectedDurationMinutes = 90;
    session.hasMedia = hasMedia;
    return session;
}

TEST(EntitySession, IsRelevantWithMediaOrWhenItStartsWithinTheWindow)
{
    struct Case
    {
        const char *what;
        std::chrono::system_clock::duration offset;
        bool hasMedia;
        bool relevant;
    };
    // Both ends of the window are exclusive: 47 h ahead counts, exactly 48 h does not, and
    // likewise exactly 24 h back is already out. Media overrides the window in both directions.
    const Case cases[] = {
        {"starts in 47 h", 47h, false, true},
        {"starts in 49 h", 49h, false, false},
        {"starts in exactly 48 h", 48h, false, false},
        {"started 23 h ago", -23h, false, true},
        {"started 25 h ago", -25h, false, false},
        {"started exactly 24 h ago", -24h, false, false},
        {"started a year ago, with media", -24h * 365, true, true},
        {"starts in a week, with media", 24h * 7, true, true},
    };
    // The offset is added, so a positive one lies in the future; the status test below subtracts
    // its value instead.
    for (const auto &c : cases)
        EXPECT_EQ(sessionAt(entityModelsNow + c.offset, c.hasMedia).isRelevantAt(entityModelsNow),
                  c.relevant)
            << c.what;
}

TEST(EntitySession, StatusFollowsTheLiveWindowAndArchivedWins)
{
    struct Case
    {
        std::chrono::system_clock::duration sinceStart;
        bool archived;
        SessionStatus status;
    };
    // 90 expected minutes: live from 1 h before the start until 90 min + 3 h after it.
    const Case cases[] = {
        {-1h - 1s, false, SessionStatus::Planned},
        {-1h, false, SessionStatus::Live},
        {0s, false, SessionStatus::Live},
        {90min + 3h, false, SessionStatus::Live},
        {90min + 3h + 1s, false, SessionStatus::Finished},
        {-48h, true, SessionStatus::Archived},
        {0s, true, SessionStatus::Archived},
    };
    for (const auto &c : cases) {
        auto session = sessionAt(entityModelsNow - c.sinceStart);
        session.isArchived = c.archived;
        EXPECT_EQ(session.statusAt(entityModelsNow), c.status)
            << std::chrono::duration_cast<std::chrono::seconds>(c.sinceStart).count() << " s";
    }
}

TEST(EntitySession, DisplayNameTakesTheMatchupTheOpponentOrTheName)
{
    struct Case
    {
        const char *type;
        std::optional<std::string> analyzed;
        std::optional<std::string> opponent;
        std::string shown;
    };
    // Only an analysis with both names shows the pair. An empty name counts as missing and falls
    // through to the session name, but a single space is not trimmed and is shown as it stands.
    const Case cases[] = {
        {"analysis", "HSG Nord", "TV Süd", "HSG Nord \u2013 TV Süd"},
        {"analysis", std::nullopt, "TV Süd", "TV Süd"},
        {"analysis", "", "", "Heimspiel"},
        {"analysis", std::nullopt, std::nullopt, "Heimspiel"},
        {"game", "HSG Nord", "TV Süd", "TV Süd"},
        {"game", std::nullopt, "", "Heimspiel"},
        {"training", std::nullopt, " ", " "},
    };
    for (const auto &c : cases) {
        auto session = sessionAt(entityModelsNow);
        session.type = c.type;
        session.analyzedTeamName = c.analyzed;
        session.opponentName = c.opponent;
        EXPECT_EQ(session.displayName(), c.shown) << c.type << " " << c.shown;
    }
}

TEST(Entity, ProducersFillTheirOwnDefaults)
{
    EntityVisibilityRecord record{"t1", EntityVisibilityStatus::Visible, entityModelsNow, "",
                                  std::nullopt};
    const auto stub = Entity::stubFromVisibility(record);
    EXPECT_EQ(stub.id, "t1");
    EXPECT_EQ(stub.name, "");
    EXPECT_TRUE(stub.sceneContainerTypeConfigs.empty());
    EXPECT_EQ(stub.timeBeforeSessionStart, 0s);

    // Unlike the stub, which has no configs and a zero lead time, a box team starts with 15
    // minutes before and 2 hours after the session start.
    const auto box = Entity::boxTeam("t1", "A-Jugend");
    EXPECT_EQ(box.timeBeforeSessionStart, 900s);
    EXPECT_EQ(box.timeAfterSessionStart, 7200s);
    EXPECT_FALSE(box.sportSlug.has_value());

    struct Row
    {
        const char *key;
        std::uint32_t color;
        const char *documentLabel;
        const char *boxLabel;
    };
    const Row rows[] = {
        {"game", 0xFF1565C0u, "Matches", "Spiele"},
        {"training", 0xFF2E7D32u, "Trainings", "Trainings"},
        {"analysis", 0xFFEF6C00u, "Analyses", "Analysen"},
    };
    const auto documents = documentSceneContainerConfigs();
    // With the sizes fixed at three, finding each row's key below also proves that no further key
    // exists. The two producers share colours and differ in labels.
    ASSERT_EQ(documents.size(), 3u);
    ASSERT_EQ(box.sceneContainerTypeConfigs.size(), 3u);
    for (const auto &row : rows) {
        EXPECT_EQ(documents.at(row.key),
                  (EntitySceneContainerConfig{row.color, {}, true, row.documentLabel}));
        EXPECT_EQ(box.sceneContainerTypeConfigs.at(row.key),
                  (EntitySceneContainerConfig{row.color, {}, true, row.boxLabel}));
    }
}

TEST(Entity, TypeKeysListMatchesTrainingsAndAnalysesFirstThenOtherKindsByKey)
{
    auto team = Entity::boxTeam("t1", "A-Jugend");
    EXPECT_EQ(team.sceneContainerTypeKeys(),
              (std::vector<std::string>{"game", "training", "analysis"}));
    team.sceneContainerTypeConfigs.erase("training");
    // Inserted as clinic, then camp, yet expected as camp, then clinic: kinds outside the three
    // known ones sort by key. An empty config is enough for its key to be listed.
    team.sceneContainerTypeConfigs["clinic"] = {};
    team.sceneContainerTypeConfigs["camp"] = {};
    EXPECT_EQ(team.sceneContainerTypeKeys(),
              (std::vector<std::string>{"game", "analysis", "camp", "clinic"}));
    EXPECT_TRUE(Entity{}.sceneContainerTypeKeys().empty());
}

TEST(Entity, EqualityCoversEveryConfigField)
{
    auto a = Entity::boxTeam("t1", "A");
    const auto b = Entity::boxTeam("t1", "A");
    EXPECT_EQ(a, b);
    a.sceneContainerTypeConfigs["game"].color = 0xff000001u;
    EXPECT_NE(a, b);
    // Resetting to b removes the colour change, so the next inequality can come from the display
    // name alone.
    a = b;
    a.sceneContainerTypeConfigs["training"].displayName = "Training";
    EXPECT_NE(a, b);
    EXPECT_NE(a.toString(), b.toString());
}

} // namespace

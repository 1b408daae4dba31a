#include "app/shared/services/sport_engine_projector_runner.h"

#include "tests/app/features/sport_engine/sport_engine_store_fixture.h"

using namespace zavro;
using zavro::test::runTask;
using zavro::test::runUntil;
using Json = nlohmann::ordered_json;

namespace {

/// The runner over the real store, access object and projector, signed out: a session's inputs
/// are seeded from the cached definition.
class SportEngineProjectorRunnerTest : public test::SportEngineStoreFixture
{
protected:
    SportEngineProjectorRunnerTest()
    {
        EXPECT_TRUE(runTask(m_specs.upsert("handball", definition)).ok());
    }

    /// Waits until the runner has projected `count` times and the last manifest is stored.
    void waitForProjections(std::uint64_t count, const std::string &sessionId = "s1")
    {
        ASSERT_TRUE(runUntil([&] { return m_runner.projectionCount() >= count; }));
        ASSERT_TRUE(runUntil([&] {
            const auto stored = row(sessionId);
            return stored && stored->uiManifestJson;
        }));
        settle(sessionId);
        EXPECT_EQ(m_runner.projectionCount(), count);
    }
    /// The home score of the stored manifest.
    Json homeScore(const std::string &sessionId = "s1")
    {
        const auto stored = row(sessionId);
        if (!stored || !stored->uiManifestJson)
            return nullptr;
        const auto manifest = Json::parse(*stored->uiManifestJson);
        for (const auto &widget : manifest["widgets"]) {
            if (widget["type"] == "LargeScorePanel")
                return widget["bindings"]["values"]["p1"];
        }
        return nullptr;
    }
    /// Spins the loop until every delivery caused by the writes so far has reached the runner:
    /// a listener added now sees the store's current state only after the earlier ones did.
    void settle(const std::string &sessionId = "s1")
    {
        bool seen = false;
        auto watch = m_states.watchBySession(sessionId).listen([&](const auto &) { seen = true; });
        ASSERT_TRUE(runUntil([&] { return seen; }));
        bool delivered = false;
        auto childWatch = children(sessionId).listen([&](const auto &) { delivered = true; });
        ASSERT_TRUE(runUntil([&] { return delivered; }));
    }

    SportEngineProjectorRunner m_runner{m_api, m_states, m_documents};
};

TEST_F(SportEngineProjectorRunnerTest, ASessionIsProjectedOnceAndAgainForEachGoal)
{
    write(session("s1"));
    m_runner.subscribeToSession("s1");
    waitForProjections(1);
    EXPECT_EQ(homeScore(), 0);
    const auto stored = row("s1");
    EXPECT_EQ(stored->engineStatus, "scheduled");
    // The opponent names the away party; the home team has no document here.
    EXPECT_EQ(Json::parse(*stored->partiesJson)[1]["name"]["de"], "Falken");

    createAction("s1", "GOAL", Json{{"party_id", "p1"}});
    ASSERT_TRUE(runUntil([&] { return homeScore() == 1; }));
    // The manifest write delivers the row again; its inputs are the same: no projection.
    settle();
    EXPECT_EQ(m_runner.projectionCount(), 2u);
}

TEST_F(SportEngineProjectorRunnerTest, PagesOfASessionShareOnePipelineUntilTheLastCloses)
{
    write(session("s1"));
    m_runner.subscribeToSession("s1");
    m_runner.subscribeToSession("s1");
    waitForProjections(1);
    runTask(m_runner.unsubscribeFromSession("s1"));
    EXPECT_TRUE(m_runner.hasPipeline("s1"));
    // The page still open keeps its updates.
    createAction("s1", "GOAL", Json{{"party_id", "p1"}});
    ASSERT_TRUE(runUntil([&] { return homeScore() == 1; }));

    runTask(m_runner.unsubscribeFromSession("s1"));
    EXPECT_FALSE(m_runner.hasPipeline("s1"));
    const auto before = m_runner.projectionCount();
    createAction("s1", "GOAL", Json{{"party_id", "p1"}});
    settle();
    EXPECT_EQ(m_runner.projectionCount(), before);
    runTask(m_runner.unsubscribeFromSession("s1")); // nothing left to end

    // Opened again, the session is projected once more though nothing changed.
    m_runner.subscribeToSession("s1");
    waitForProjections(before + 1);
    EXPECT_EQ(homeScore(), 2);
}

TEST_F(SportEngineProjectorRunnerTest, ADeletedSessionGetsNoPipelineAndIsNotPulled)
{
    auto deleted = session("s1");
    deleted.flag("deleted", true);
    write(deleted);
    m_runner.subscribeToSession("s1");
    ASSERT_TRUE(runUntil([&] { return !m_runner.hasPipeline("s1"); }));
    EXPECT_EQ(m_apiCalls, 0);
    runTask(m_runner.refreshServerState("s1"));
    EXPECT_EQ(m_apiCalls, 0);
    EXPECT_EQ(row("s1"), std::nullopt);
}

TEST_F(SportEngineProjectorRunnerTest, NothingIsProjectedUntilTheRowHoldsDefinitionAndParties)
{
    // A session without sport mode is not seeded; a pushed state gives a row without inputs.
    test::DocumentBuilder plain("s1", "session");
    plain.entity("team-1").field("sessionType", "game");
    write(plain);
    m_runner.subscribeToSession("s1");
    ASSERT_TRUE(runTask(m_states.upsertIfNewer("s1", 4, "live", "{}")).ok());
    settle();
    // The naming the subscription started is over before the inputs come: once they are there
    // it would rewrite the parties (without the stray 7) and so project a second time.
    ASSERT_TRUE(runUntil([&] { return m_runner.isIdle(); }));
    EXPECT_EQ(m_runner.projectionCount(), 0u);
    EXPECT_EQ(row("s1")->uiManifestJson, std::nullopt);

    ASSERT_TRUE(runTask(m_states.upsertInputs("s1", 4, "live", "{}",
                                              R"([{"id":"p1","role":"home"},7])", definition))
                    .ok());
    waitForProjections(1);
    EXPECT_EQ(homeScore(), 0);

    // A definition that is not an object is refused once, until it changes again.
    ASSERT_TRUE(runTask(m_states.updateSpec("s1", "[1]")).ok());
    ASSERT_TRUE(runUntil([&] {
        return m_runner.projectionCount() == 1 && !logLines("SportEngineProjectorRunner").empty();
    }));
    EXPECT_EQ(logLines("SportEngineProjectorRunner"),
              std::vector<std::string>{"projector inputs malformed for s1"});
    EXPECT_EQ(homeScore(), 0); // the manifest stays as it was
}

TEST_F(SportEngineProjectorRunnerTest, AnnullingOrEditingAnActionProjectsAgain)
{
    write(session("s1"));
    m_runner.subscribeToSession("s1");
    waitForProjections(1);
    const auto goal = createAction("s1", "GOAL", Json{{"party_id", "p1"}});
    ASSERT_TRUE(runUntil([&] { return homeScore() == 1; }));
    const auto projected = m_runner.projectionCount();

    // A player assigned afterwards keeps the action's id and creation clock.
    ASSERT_TRUE(runTask(m_setField.call({goal, "shooter", std::string("slot-7")})).ok());
    ASSERT_TRUE(runUntil([&] { return m_runner.projectionCount() == projected + 1; }));

    ASSERT_TRUE(runTask(m_tombstone.call({goal, std::nullopt})).ok());
    ASSERT_TRUE(runUntil([&] { return homeScore() == 0; }));
    EXPECT_EQ(m_runner.projectionCount(), projected + 2);
}

TEST_F(SportEngineProjectorRunnerTest, TeamNameChangesRenameThePartiesAndProjectAgain)
{
    test::DocumentBuilder team("team-1", "entity");
    team.field("name", "Adler");
    write(team);
    auto game = session("s1");
    game.field("homeEntityId", "team-1");
    write(game);
    m_runner.subscribeToSession("s1");
    ASSERT_TRUE(runUntil([&] {
        const auto stored = row("s1");
        return stored && stored->partiesJson &&
               Json::parse(*stored->partiesJson)[0]["name"]["de"] == "Adler";
    }));
    const auto before = m_runner.projectionCount();

    test::DocumentBuilder renamed("team-1", "entity");
    renamed.field("name", "Adler Nord", 9);
    write(renamed);
    ASSERT_TRUE(runUntil(
        [&] { return Json::parse(*row("s1")->partiesJson)[0]["name"]["en"] == "Adler Nord"; }));
    ASSERT_TRUE(runUntil([&] { return m_runner.projectionCount() > before; }));

    // Pulling again after the push channel caught up asks the cloud once more.
    const int calls = m_apiCalls;
    runTask(m_runner.refreshServerState("s1"));
    EXPECT_GT(m_apiCalls, calls);
    runTask(m_runner.refreshServerState("unknown"));
}

TEST(SportEngineActionInputs, CarryTheActionFieldsAndLeaveOutAnnulledOnes)
{
    test::DocumentBuilder kept("sa_1", "session_action");
    kept.field("eventType", "GOAL").field("timestamp", "2024-03-01T10:00:05Z");
    kept.field("periodRef", 3).field("metadata", Json{{"party_id", "p1"}});
    test::DocumentBuilder annulled("sa_2", "session_action");
    annulled.field("eventType", "GOAL").flag("deleted", true);
    const auto inputs = SportEngineProjectorRunner::sportEngineActionInputs({kept, annulled});
    EXPECT_EQ(inputs.dump(),
              R"([{"id":"sa_1","eventType":"GOAL","timestamp":"2024-03-01T10:00:05Z",)"
              R"("periodRef":null,"entityId":null,"metadata":{"party_id":"p1"},)"
              R"("hlc":")" +
                  test::DocumentBuilder::stamp(0).toString() + R"(","nodeId":"node-a"}])");
}

} // namespace

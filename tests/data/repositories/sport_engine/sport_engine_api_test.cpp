/*
 * Checks how a sport session's engine inputs are pulled from the cloud, seeded from a sport mode
 * and renamed, with the result read back from a real database file. A pull fetches the session's
 * state, then the sport mode it names, and writes a row only if both can be used. State and inputs
 * follow different rules: the stored state gives way only to a higher version, while a pull
 * replaces the definition and any non-empty parties regardless of version. Seeding uses the cloud
 * when signed in and the mode cache otherwise. The fixture keeps one service per test, whose
 * connection provider follows a sign-in flag that tests can flip.
 */
#include "data/repositories/sport_engine/sport_engine_api.h"

#include "data/services/remote/zavro_server_api.h"
#include "data/services/zavro_db/dao/sport_mode_spec_cache_dao.h"
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/data/services/remote/cloud_api_fixture.h"

#include <nlohmann/json.hpp>

#include <QTemporaryDir>

using namespace zavro;
using zavro::test::runTask;
using Json = nlohmann::ordered_json;

namespace {

const char *const statePath = "/api/v1/sport-engine/sessions/s1/state";
const char *const modePath = "/api/v1/sport-engine/sport-modes/handball";
// The keys are not in alphabetical order, and tests compare this text exactly, so they fail if the
// definition is written back through a JSON type that sorts its keys.
const char *const twoRoles = R"({"vocabulary":{"parties":{"roles":["home","away"]}},"n":1})";

/// The inputs repository against a fake cloud on 127.0.0.1 over the App's real database.
class SportEngineApiTest : public test::CloudApiTest
{
protected:
    // The service is created on first use and then reused. Its provider reads m_signedIn each time
    // it is called, so a test can sign out midway without building a new service.
    SportEngineApi &api()
    {
        if (!m_api) {
            m_api = std::make_unique<SportEngineApi>(
                [this]() -> QCoro::Task<std::shared_ptr<const ZavroServerApi>> {
                    return provide(m_signedIn ? connect("token-1") : nullptr);
                },
                m_states, m_specs);
        }
        return *m_api;
    }
    // The connection is taken by value, so the coroutine frame holds its own share of it and needs
    // nothing from the caller's lambda.
    static QCoro::Task<std::shared_ptr<const ZavroServerApi>>
    provide(std::shared_ptr<ZavroServerConnection> connection)
    {
        if (!connection)
            co_return std::shared_ptr<const ZavroServerApi>();
        // The returned pointer refers to the API object but shares ownership of the whole
        // connection, so whoever holds the API keeps the connection alive.
        co_return std::shared_ptr<const ZavroServerApi>(connection, &connection->api());
    }

    void scriptState(const std::string &data)
    {
        m_cloud.scriptJson(statePath, 200, R"({"data":)" + data + "}");
    }
    void scriptMode(const std::string &spec)
    {
        m_cloud.scriptJson(modePath, 200, R"({"data":{"spec":)" + spec + "}}");
    }
    std::optional<DbSportSessionEngineState> row(const std::string &sessionId = "s1")
    {
        return runTask(m_states.findBySession(sessionId)).value();
    }
    // The status "stored" and the party "x" occur in none of the scripted answers, so a test can
    // tell seeded values from pulled ones. A failing ASSERT here leaves only this helper, not the
    // calling test.
    void seedRow(std::int64_t version, const std::string &parties = R"([{"id":"x"}])")
    {
        ASSERT_TRUE(runTask(m_states.upsertInputs("s1", version, "stored", R"({"stored":1})",
                                                  parties, twoRoles))
                        .ok());
    }

    // The order matters: the directory holds the database file, the DAOs use the database and the
    // service uses the DAOs. Destruction runs in reverse, so the service goes first and the
    // directory last.
    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    SportSessionEngineStateDao m_states{m_db};
    SportModeSpecCacheDao m_specs{m_db};
    bool m_signedIn = true;
    std::unique_ptr<SportEngineApi> m_api;
};

TEST_F(SportEngineApiTest, APulledStateReplacesOnlyAnOlderStoredStateButAlwaysItsInputs)
{
    struct Case
    {
        const char *name;
        std::optional<std::int64_t> stored;
        std::int64_t expectedVersion;
        const char *expectedStatus;
    };
    // The cloud answers with version 7 each time. A stored 6 is replaced, while a stored 7 or 8
    // keeps its version and status, since an equal version does not count as newer.
    const Case cases[] = {
        {"no row", std::nullopt, 7, "live"},
        {"lower", 6, 7, "live"},
        {"equal", 7, 7, "stored"},
        {"higher", 8, 8, "stored"},
    };
    scriptState(
        R"({"sport_mode_id":"handball","engine_state_version":7,"engine_status":"live",
            "engine_state":{"clock":1},"parties":[{"id":"p1","role":"home"}]})");
    scriptMode(twoRoles);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use session s1, so the row left by the previous one is deleted first.
        ASSERT_TRUE(
            runTask(m_db.customStatement("DELETE FROM sport_session_engine_state_v1")).ok());
        if (c.stored)
            seedRow(*c.stored);
        const auto state = runTask(api().pullStateAndPersist("s1"));
        ASSERT_TRUE(state);
        // The caller gets the cloud's answer even in the cases where the stored state wins.
        EXPECT_EQ((*state)["engine_status"], "live");
        const auto stored = row();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->engineStateVersion, c.expectedVersion);
        EXPECT_EQ(stored->engineStatus, c.expectedStatus);
        // The seeded party "x" has given way to the pulled one in every case, also where the
        // stored version was higher.
        EXPECT_EQ(stored->partiesJson, R"([{"id":"p1","role":"home"}])");
        EXPECT_EQ(stored->sportModeSpecJson, twoRoles);
    }
    // A pushed state then moves it on only with a higher version; the inputs stay.
    ASSERT_TRUE(runTask(m_states.upsertIfNewer("s1", 8, "pushed", "{}")).ok());
    // The last case left the row at version 8, so the push with 8 is refused as equal and the one
    // with 9 below goes through.
    EXPECT_EQ(row()->engineStatus, "stored");
    ASSERT_TRUE(runTask(m_states.upsertIfNewer("s1", 9, "pushed", "{}")).ok());
    EXPECT_EQ(row()->engineStatus, "pushed");
    EXPECT_EQ(row()->sportModeSpecJson, twoRoles);
    // A local seed (version 0) never takes the state back.
    runTask(api().seedLocalInputsFromMode("s1", "handball", {"Adler", std::nullopt}));
    // The row was at 9 when the seed ran, and it must neither fall to 0 nor lose its pushed state.
    EXPECT_EQ(row()->engineStateVersion, 9);
}

TEST_F(SportEngineApiTest, TheStateAnswerIsReadWithItsDefaultsAndEmptyPartiesKeepTheStoredOnes)
{
    struct Case
    {
        const char *name;
        const char *data;
        bool storedRow;
        std::int64_t version;
        const char *status;
        const char *stateJson;
        const char *parties;
    };
    // A version with a fraction is cut, 3.7 to 3, and one given as text is not converted, so "3"
    // becomes 0. A missing or null status reads as "scheduled" and a missing or null state as {}.
    // The umlaut in the last case checks that text is stored as it came and not as an escape
    // sequence.
    const Case cases[] = {
        {"empty parties keep the stored ones",
         R"({"sport_mode_id":"handball","parties":[],"engine_state_version":9})", true, 9,
         "scheduled", "{}", R"([{"id":"x"}])"},
        {"no row and no parties", R"({"sport_mode_id":"handball","engine_state_version":3.7})",
         false, 3, "scheduled", "{}", "[]"},
        {"a version as text is 0",
         R"({"sport_mode_id":"handball","engine_state_version":"3","engine_state":null,
             "engine_status":null})",
         false, 0, "scheduled", "{}", "[]"},
        {"the state object as text",
         R"({"sport_mode_id":"handball","engine_state":{"b":[1,"ü"]},"engine_status":"ended"})",
         false, 0, "ended", R"({"b":[1,"ü"]})", "[]"},
    };
    scriptMode(twoRoles);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            runTask(m_db.customStatement("DELETE FROM sport_session_engine_state_v1")).ok());
        // The seeded version of -1 is below the answer's 9, so the state is replaced and only the
        // parties are kept from the old row.
        if (c.storedRow)
            seedRow(-1);
        scriptState(c.data);
        runTask(api().pullStateAndPersist("s1"));
        const auto stored = row();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->engineStateVersion, c.version);
        EXPECT_EQ(stored->engineStatus, c.status);
        EXPECT_EQ(stored->engineStateJson, c.stateJson);
        EXPECT_EQ(stored->partiesJson, c.parties);
    }
}

TEST_F(SportEngineApiTest, AStateThatCannotBeCompletedOrReadWritesNothing)
{
    struct Case
    {
        const char *name;
        const char *state;
        int modeStatus;
        const char *modeBody;
        const char *warning;
    };
    // The first two cases fail at the sport mode, the others at the state itself although the mode
    // is usable. 18446744073709551615 is the largest unsigned 64-bit number and does not fit the
    // signed version field; 1e30 is far beyond it as well. Both must be refused, not wrapped or
    // clamped.
    const Case cases[] = {
        {"the mode fails", R"({"sport_mode_id":"handball","engine_state_version":2})", 500,
         R"({"message":"boom"})", "pullStateAndPersist(s1) /sport-modes/handball failed: "},
        {"the mode has no spec", R"({"sport_mode_id":"handball"})", 200, R"({"data":{"spec":[]}})",
         "pullStateAndPersist(s1) sport-mode response missing spec"},
        {"a status that is not text", R"({"sport_mode_id":"handball","engine_status":4})", 200,
         R"({"data":{"spec":{}}})", "pullStateAndPersist(s1) state malformed: "},
        {"a version past 64 bits",
         R"({"sport_mode_id":"handball","engine_state_version":18446744073709551615})", 200,
         R"({"data":{"spec":{}}})", "pullStateAndPersist(s1) state malformed: "},
        {"a real version past 64 bits",
         R"({"sport_mode_id":"handball","engine_state_version":1e30})", 200,
         R"({"data":{"spec":{}}})", "pullStateAndPersist(s1) state malformed: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a warning from the previous case could satisfy the check on the last log
        // line.
        LogHub::instance().clearHistory();
        scriptState(c.state);
        m_cloud.scriptJson(modePath, c.modeStatus, c.modeBody);
        const auto state = runTask(api().pullStateAndPersist("s1"));
        EXPECT_TRUE(state); // the caller still gets what the cloud said
        // The row is never deleted between cases, so a write in any one of them would show here.
        EXPECT_EQ(row(), std::nullopt);
        const auto lines = logLines("SportEngineApi");
        ASSERT_FALSE(lines.empty());
        // rfind with position 0 matches only at the start of the line, so this is a prefix test
        // that leaves the error detail after it open.
        EXPECT_EQ(lines.back().rfind(c.warning, 0), 0u) << lines.back();
    }
    // The failed pulls must leave the mode cache empty as well.
    EXPECT_EQ(runTask(m_specs.find("handball")).value(), std::nullopt);
}

TEST_F(SportEngineApiTest, APullStillWaitingWhenTheServiceGoesEndsWithoutTouchingIt)
{
    test::FakeReply held;
    held.body = R"({"data":{"sport_mode_id":"handball"}})";
    held.headers = {{"content-type", "application/json"}};
    // The fake cloud accepts the request but keeps the answer back until releaseHeld(), which
    // holds the pull in the middle of its first request.
    held.hold = true;
    m_cloud.script(statePath, held);
    scriptMode(twoRoles);
    auto pulling = api().pullStateAndPersist("s1");
    // The service may only be destroyed once the request has arrived; earlier, the test would not
    // cover a pull that is waiting for its answer.
    ASSERT_TRUE(test::runUntil([&] { return m_cloud.requestCount(statePath) == 1; }));
    m_api.reset();
    m_cloud.releaseHeld();
    EXPECT_EQ(runTask(std::move(pulling)), std::nullopt);
    // The released answer names a sport mode, so a pull that carried on after the service was gone
    // would have requested it.
    EXPECT_EQ(m_cloud.requestCount(modePath), 0);
    EXPECT_EQ(row(), std::nullopt);
}

TEST_F(SportEngineApiTest, SignedOutNothingIsRequestedAndSeedingComesFromTheCache)
{
    // Online: the pull stores the session's inputs but never the cache; seeding does.
    scriptState(R"({"sport_mode_id":"handball"})");
    scriptMode(twoRoles);
    runTask(api().pullStateAndPersist("s1"));
    EXPECT_TRUE(row("s1"));
    EXPECT_EQ(runTask(m_specs.find("handball")).value(), std::nullopt);
    // Seeding while signed in fetches the mode and is what fills the cache that the offline half
    // of this test depends on.
    runTask(api().seedLocalInputsFromMode("s2", "handball", {"Adler", std::nullopt}));
    EXPECT_EQ(runTask(m_specs.find("handball")).value(), std::optional<std::string>(twoRoles));

    m_signedIn = false;
    const int before = m_cloud.totalRequests();
    EXPECT_EQ(runTask(api().pullStateAndPersist("s3")), std::nullopt);
    // The definition now has to come from the cache. "  Adler " is trimmed to "Adler", and a name
    // of blanks only counts as none, so the second party falls back to its role's name, "Away".
    runTask(api().seedLocalInputsFromMode("s3", "handball", {"  Adler ", "   "}));
    EXPECT_EQ(m_cloud.totalRequests(), before);
    const auto seeded = row("s3");
    ASSERT_TRUE(seeded);
    EXPECT_EQ(seeded->engineStateVersion, 0);
    EXPECT_EQ(seeded->engineStatus, "scheduled");
    EXPECT_EQ(seeded->engineStateJson, "{}");
    EXPECT_EQ(seeded->sportModeSpecJson, twoRoles);
    EXPECT_EQ(seeded->partiesJson,
              R"([{"id":"p1","role":"home","name":{"de":"Adler","en":"Adler"},"entity_id":null,)"
              R"("local":true},{"id":"p2","role":"away","name":{"de":"Away","en":"Away"},)"
              R"("entity_id":null,"local":true}])");

    // Seeding a row that has a definition keeps its parties, and offline writes nothing.
    ASSERT_TRUE(runTask(m_states.updateParties("s3", "[]")).ok());
    runTask(api().seedLocalInputsFromMode("s3", "handball", {"Other", std::nullopt}));
    EXPECT_EQ(row("s3")->partiesJson, "[]");
    // A mode nobody knows gives the session nothing.
    runTask(api().seedLocalInputsFromMode("s4", "unknown", {"Adler", std::nullopt}));
    EXPECT_EQ(row("s4"), std::nullopt);
}

TEST_F(SportEngineApiTest, DefaultPartiesFollowTheRolesAndOnlyTheFirstTwoTakeNames)
{
    // The empty role and the number are skipped, which leaves home, away and referee_team. Ids
    // count the parties that remain, so away becomes p2 although it stands fourth in the list.
    const auto spec =
        Json::parse(R"({"vocabulary":{"parties":{"roles":["home","",7,"away","referee_team"]}}})");
    const auto parties = SportEngineApi::defaultPartiesFromSpec(spec, {"Adler", std::nullopt});
    ASSERT_EQ(parties.size(), 3u);
    EXPECT_EQ(parties[0]["name"], (Json{{"de", "Adler"}, {"en", "Adler"}}));
    EXPECT_EQ(parties[1]["id"], "p2");
    EXPECT_EQ(parties[1]["name"]["en"], "Away");
    // A third party takes no session name and gets its role in readable form: underscores become
    // spaces and each word is capitalised.
    EXPECT_EQ(parties[2]["name"]["de"], "Referee Team");
    // Leading, trailing and doubled underscores leave no empty words behind.
    EXPECT_EQ(SportEngineApi::humanizeRole("__home__team_"), "Home Team");
    // A vocabulary that is an array and not an object gives no parties and does not throw.
    EXPECT_TRUE(
        SportEngineApi::defaultPartiesFromSpec(Json::parse(R"({"vocabulary":[]})"), {}).empty());
}

TEST_F(SportEngineApiTest, SessionNamesReplaceRoleNamesAndKeepCustomOnes)
{
    struct Case
    {
        const char *name;
        const char *stored;
        const char *expected;
    };
    // A null expectation means the stored text must stay exactly as it was. One custom name, such
    // as "Tigers" beside "Heim", is enough to keep both languages. In the third case both entity
    // ids are null, so the parties are built anew with the ids p1 and p2 and marked local. In the
    // last one the blank name is replaced and the stray 7 is dropped.
    const Case cases[] = {
        {"Heim and Home take the team name",
         R"([{"id":"a","role":"home","name":{"de":"Heim","en":"Home"},"entity_id":"e1"},)"
         R"({"id":"b","role":"away","name":"Gast","entity_id":"e2"}])",
         R"([{"id":"a","role":"home","name":{"de":"Adler","en":"Adler"},"entity_id":"e1"},)"
         R"({"id":"b","role":"away","name":{"de":"Falken","en":"Falken"},"entity_id":"e2"}])"},
        {"a team name in one language is kept",
         R"([{"id":"a","role":"home","name":{"de":"Heim","en":"Tigers"},"entity_id":"e1"}])",
         nullptr},
        {"server parties without a team are rebuilt from the definition",
         R"([{"id":"home","role":"home","entity_id":null},{"id":"away","role":"away","entity_id":null}])",
         R"([{"id":"p1","role":"home","name":{"de":"Adler","en":"Adler"},"entity_id":null,"local":true},)"
         R"({"id":"p2","role":"away","name":{"de":"Falken","en":"Falken"},"entity_id":null,"local":true}])"},
        {"no name counts as the role's", R"([{"id":"a","role":"home_team","name":"  "},7])",
         R"([{"id":"a","role":"home_team","name":{"de":"Adler","en":"Adler"}}])"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            runTask(m_db.customStatement("DELETE FROM sport_session_engine_state_v1")).ok());
        // seedRow also stores the two-role definition, which the case with rebuilt parties draws
        // its roles from.
        seedRow(1, c.stored);
        runTask(api().applySessionPartyNames("s1", {"Adler", "Falken"}));
        EXPECT_EQ(row()->partiesJson, c.expected ? c.expected : c.stored);
    }
}

TEST_F(SportEngineApiTest, ApplyingTheSameNamesTwiceWritesOnceAndBadTextWritesNothing)
{
    seedRow(1, "[]");
    runTask(api().applySessionPartyNames("s1", {"Adler", "Falken"}));
    // Any write stamps the row: an old stamp shows whether the second run wrote.
    ASSERT_TRUE(
        runTask(
            m_db.customStatement(
                "UPDATE sport_session_engine_state_v1 SET updated_at = '2001-01-01T00:00:00.000Z'"))
            .ok());
    const auto first = row();
    // The names differ from the first run only in outer blanks, so after trimming there is nothing
    // to change.
    runTask(api().applySessionPartyNames("s1", {" Adler", "Falken "}));
    // The whole row is compared, including the old stamp set above, so even a write of identical
    // parties would show.
    EXPECT_EQ(row(), first);

    LogHub::instance().clearHistory();
    // The text is cut off in the middle of an object and cannot be parsed. It must stay in the row
    // untouched, and exactly one line may be logged, which is why the history is cleared just
    // before.
    ASSERT_TRUE(runTask(m_states.updateParties("s1", "[{")).ok());
    runTask(api().applySessionPartyNames("s1", {"Adler", "Falken"}));
    EXPECT_EQ(row()->partiesJson, "[{");
    EXPECT_EQ(logLines("SportEngineApi"),
              std::vector<std::string>{"applySessionPartyNames(s1) inputs malformed"});
}

} // namespace

/*
 * Checks how a match set-up gets from JSON into a stored action. MatchSetupSchema turns a sport
 * definition into fields, MatchSetupCubit loads the roster and keeps the players assigned to
 * slots, and start() writes them as one SET_LINEUP document under the session. The first two tests
 * need no store; the cubit tests use the store fixture and read the written documents back from
 * the session's children. The session has to exist before start() is called, which the fixture's
 * constructor takes care of.
 */
#include "app/features/match_setup/match_setup_cubit.h"
#include "app/features/match_setup/match_setup_schema.h"

#include "domain/documents/action/session_action_document.h"
#include "tests/app/features/sport_engine/sport_engine_store_fixture.h"

using namespace zavro;
using zavro::test::runTask;
using zavro::test::runUntil;
using Json = nlohmann::ordered_json;

namespace {

// The fields stay the same in all cases while the capabilities change, because the positions of a
// line-up field come from the "lineup" capability and not from the field.
TEST(MatchSetupSchema, ReadsTheFieldsAndTheLineupPositions)
{
    struct Case
    {
        const char *name;
        const char *definition;
        std::vector<std::string> positions;
    };
    // Capabilities may be an object keyed by id or a list of objects with an id. Entries that are
    // not strings are skipped, so ["GK",7,"LW"] gives GK and LW, and a value that is no list gives
    // no positions.
    const Case cases[] = {
        {"capabilities by id",
         R"({"capabilities":{"lineup":{"config":{"positions":["GK",7,"LW"]}}}})",
         {"GK", "LW"}},
        {"capabilities as a list",
         R"({"capabilities":[{"id":"score"},{"id":"lineup","config":{"positions":["CB"]}}]})",
         {"CB"}},
        {"no line-up capability", R"({"capabilities":[{"id":"score"}]})", {}},
        {"positions that are no list",
         R"({"capabilities":{"lineup":{"config":{"positions":{}}}}})",
         {}},
    };
    // Of these five entries two survive. A numeric key, a missing "x-input" and a plain string
    // each cost the whole entry, while a bad detail costs only itself: the label 7 for "en" is
    // dropped, and "x-bench" as the string "true" does not count as true.
    const auto fields = Json::parse(R"([
        {"key":"home","x-input":"lineup-picker","applies_to":"SET_LINEUP[party_id=p2]",
         "label":{"de":"Aufstellung","en":7},"x-bench":true},
        {"key":"venue","x-input":"text","applies_to":"meta.venue","x-bench":"true"},
        {"key":7,"x-input":"text","applies_to":"x"},
        {"key":"no input","applies_to":"x"},
        "not a field"])");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto definition = Json::parse(c.definition);
        // Indexing creates the missing "setup" object on the way.
        definition["setup"]["fields"] = fields;
        const auto schema = MatchSetupSchema::parse(definition);
        // ASSERT, because the lines below index the first two fields.
        ASSERT_EQ(schema.fields.size(), 2u);
        const auto &lineup = schema.fields[0];
        EXPECT_EQ(lineup.positions, c.positions);
        EXPECT_TRUE(lineup.bench);
        EXPECT_EQ(lineup.label,
                  (std::vector<std::pair<std::string, std::string>>{{"de", "Aufstellung"}}));
        EXPECT_EQ(lineup.lineupPartyId(), "p2");
        EXPECT_TRUE(schema.fields[1].positions.empty()); // a text field never has positions
        EXPECT_FALSE(schema.fields[1].bench);
    }
    // Input of the wrong shape, an object in place of the field list or a list in place of the
    // definition, gives an empty schema and not an exception.
    EXPECT_TRUE(MatchSetupSchema::parse(Json::parse(R"({"setup":{"fields":{}}})")).isEmpty());
    EXPECT_TRUE(MatchSetupSchema::parse(Json::parse("[]")).isEmpty());
}

TEST(SetupField, FindsThePartyOfTheLineupMarker)
{
    struct Case
    {
        const char *appliesTo;
        std::optional<std::string> party;
    };
    // The marker may stand anywhere in the text, its case matters, and the id runs up to the
    // closing bracket, spaces included. An empty id is no match and the search goes on, so the
    // fourth case finds p3. Without the closing bracket there is no party.
    const Case cases[] = {
        {"SET_LINEUP[party_id=p2]", "p2"},
        {"x SET_LINEUP[party_id=home team] y", "home team"},
        {"SET_LINEUP", std::nullopt},
        {"SET_LINEUP[party_id=]SET_LINEUP[party_id=p3]", "p3"},
        {"set_lineup[party_id=p1]", std::nullopt},
        {"SET_LINEUP[party_id=p1", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.appliesTo);
        SetupField field;
        field.appliesTo = c.appliesTo;
        EXPECT_EQ(field.lineupPartyId(), c.party);
    }
}

class MatchSetupCubitTest : public test::SportEngineStoreFixture
{
protected:
    MatchSetupCubitTest() { write(session("s1")); }

    // Returns a cubit whose roster load has ended, well or not, so tests can assign players at
    // once. The session id is passed on unchecked, which lets a test name a session that does not
    // exist.
    std::unique_ptr<MatchSetupCubit> cubit(const char *appliesTo, const std::string &sessionId,
                                           bool rosterFails = false)
    {
        auto definition = Json::parse(R"({"setup":{"fields":[{"key":"lineup",
            "x-input":"lineup-picker","applies_to":""}]}})");
        definition["setup"]["fields"][0]["applies_to"] = appliesTo;
        // The lambda only calls the coroutine and is none itself. A coroutine lambda would reach
        // its captures through the lambda object, which may be gone by the time it resumes;
        // roster() gets its flag by value.
        MatchRosterLoader loader = [this, rosterFails](std::string entityId) {
            m_rosterAsks.push_back(entityId);
            return roster(rosterFails);
        };
        auto setup = std::make_unique<MatchSetupCubit>(
            m_create, "team-1", loader, "org-1", MatchSetupSchema::parse(definition), sessionId);
        EXPECT_TRUE(runUntil([&] { return !setup->state().loadingRoster; }));
        return setup;
    }
    static QCoro::Task<Result<std::vector<EntityRosterSlot>>> roster(bool fails)
    {
        if (fails)
            co_return Failure::network("offline");
        co_return std::vector<EntityRosterSlot>{anna, ben};
    }
    // Returns the first list the store reports for the session. The flag is needed because an
    // empty list is a valid answer and would look the same as no answer yet.
    std::vector<CrdtDocument> lineups()
    {
        std::vector<CrdtDocument> stored;
        bool seen = false;
        auto watch = children("s1").listen([&](const std::vector<CrdtDocument> &documents) {
            stored = documents;
            seen = true;
        });
        EXPECT_TRUE(runUntil([&] { return seen; }));
        return stored;
    }

    // Ben has no number and no position, so the tests also cover a player whose optional values
    // are unset.
    static inline const EntityRosterSlot anna{"slot-a", "Anna", "7", "LW"};
    static inline const EntityRosterSlot ben{"slot-b", "Ben", std::nullopt, std::nullopt};
    std::vector<std::string> m_rosterAsks;
};

TEST_F(MatchSetupCubitTest, LoadsTheRosterAndMovesAPlayerToTheSlotLastAssigned)
{
    auto setup = cubit("SET_LINEUP[party_id=p1]", "s1");
    // Comparing the whole list also shows that the roster was asked for exactly once.
    EXPECT_EQ(m_rosterAsks, std::vector<std::string>{"team-1"});
    EXPECT_EQ(setup->state().roster, (std::vector<EntityRosterSlot>{anna, ben}));
    setup->assign(lineupSlotId("p1", 0), anna);
    setup->assign(lineupSlotId("p1", 1), ben);
    // Anna already stands in p1:0. Assigning her again removes that entry and appends the new one,
    // so the line-up reads Ben, then Anna on the bench, and no player is in two slots.
    setup->assign(benchSlotId("p1", 0), anna);
    using Lineup = std::vector<std::pair<std::string, EntityRosterSlot>>;
    EXPECT_EQ(setup->state().lineup, (Lineup{{"p1:1", ben}, {"p1:bench:0", anna}}));
    setup->unassign("p1:1");
    setup->setText("venue", "Halle 2");
    EXPECT_EQ(setup->state().lineup, (Lineup{{"p1:bench:0", anna}}));
    EXPECT_EQ(setup->state().textValues.at("venue"), "Halle 2");

    // A roster that cannot be loaded ends as an empty list; the helper has already checked that
    // loading stops.
    auto failing = cubit("SET_LINEUP[party_id=p1]", "s1", true);
    EXPECT_TRUE(failing->state().roster.empty());
}

TEST_F(MatchSetupCubitTest, StartRecordsOneLineupEvenWhenCalledTwice)
{
    auto setup = cubit("SET_LINEUP[party_id=p2]", "s1");
    setup->assign(lineupSlotId("p2", 0), anna);
    setup->assign(lineupSlotId("p2", 1), ben);
    // A QCoro task runs at once up to its first suspension, so the first start is already under
    // way when the second is called. The second gives false, and a single document is stored.
    auto first = setup->start();
    auto second = setup->start();
    EXPECT_FALSE(runTask(std::move(second)));
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_TRUE(setup->state().submitted);
    EXPECT_FALSE(setup->state().submitting);
    const auto written = lineups();
    ASSERT_EQ(written.size(), 1u);
    const auto action = SessionActionDocument::read(written[0]);
    ASSERT_TRUE(action.ok());
    EXPECT_EQ(action.value().eventType, "SET_LINEUP");
    // Compares the dumped text, so the order of the keys counts as well. Ben's missing number is
    // written as null and not left out.
    EXPECT_EQ(SessionActionDocument::fromDocument(written[0]).metadata().get().dump(),
              R"({"party_id":"p2","players":[)"
              R"({"slot_id":"p2:0","number":"7","name":"Anna","roster_slot_id":"slot-a"},)"
              R"({"slot_id":"p2:1","number":null,"name":"Ben","roster_slot_id":"slot-b"}]})");
}

TEST_F(MatchSetupCubitTest, StartFailsWithoutAPartyOrASessionAndStaysEditable)
{
    struct Case
    {
        const char *name;
        const char *appliesTo;
        const char *sessionId;
        const char *warning;
    };
    // The first case fails before anything is written, the second when the store does not find the
    // session. Both end in one warning and leave the cubit neither submitting nor submitted, so
    // the user can try again.
    const Case cases[] = {
        {"no party", "SET_LINEUP", "s1", "start() — no lineup-picker field; nothing to emit"},
        {"no session", "SET_LINEUP[party_id=p1]", "gone",
         "start() SET_LINEUP failed: NotFoundFailure(message: Session not found, supportData: "
         "null)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The log history is shared by the whole process. Clearing it before the cubit is built
        // means that creating the cubit must not log a line either.
        LogHub::instance().clearHistory();
        auto setup = cubit(c.appliesTo, c.sessionId);
        EXPECT_FALSE(runTask(setup->start()));
        EXPECT_FALSE(setup->state().submitting);
        EXPECT_FALSE(setup->state().submitted);
        EXPECT_EQ(logLines("MatchSetupCubit"), std::vector<std::string>{c.warning});
    }
    // An empty line-up is still a line-up.
    auto empty = cubit("SET_LINEUP[party_id=p1]", "s1");
    EXPECT_TRUE(runTask(empty->start()));
    // at() throws on an empty list, so a missing document shows up as a failed test rather than as
    // a read past the end.
    EXPECT_EQ(SessionActionDocument::fromDocument(lineups().at(0)).metadata().get().dump(),
              R"({"party_id":"p1","players":[]})");
}

} // namespace

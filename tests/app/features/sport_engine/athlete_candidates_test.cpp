/*
 * Tests how the players offered for an action are gathered from line-up actions and the team's
 * roster, and how a pick ends up in the action's metadata. The candidate tests put a counting fake
 * service behind a real roster cache, so the fetch count tells whether an answer came from the
 * cache or the service. The clock and the signed-in user are fixture members that a test moves by
 * hand to age or drop what is cached. The assignment tests run on a real database and compare the
 * stored JSON after each pick.
 */
#include "app/features/sport_engine/model/athlete_assignment.h"
#include "app/features/sport_engine/model/athlete_candidate_source.h"
#include "app/shared/services/entity_roster_cache.h"

#include "core/async/shared_outcome.h"
#include "core/stream/stream.h"
#include "domain/documents/action/session_action_document.h"
#include "domain/models/scene/session_event.h"
#include "tests/app/features/sport_engine/sport_engine_store_fixture.h"

using namespace zavro;
using zavro::test::runTask;
using zavro::test::runUntil;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// The uuid comes from the time, so 20s gives "sa_20" and two line-ups of one test need different
// seconds. `players` has to be valid JSON text, but may be of a shape other than a list.
SessionAction lineup(std::chrono::seconds at, const char *party, const char *players)
{
    SessionAction action;
    action.uuid = "sa_" + std::to_string(at.count());
    action.eventType = "SET_LINEUP";
    action.startTime = std::chrono::system_clock::time_point{at};
    action.metadata["party_id"] = JsonValue{Json(party)};
    action.metadata["players"] = JsonValue{Json::parse(players)};
    return action;
}

/// A roster service that counts its fetches, fails while `failing` is set and, while `gate` is
/// set, holds its answer until the gate settles.
struct FakeRoster
{
    int fetches = 0;
    bool failing = false;
    std::shared_ptr<SharedOutcome<int>> gate;
    // Cleo has neither number nor position, which covers the optional fields; Anna's position must
    // survive in the cache although candidates do not carry it.
    std::vector<EntityRosterSlot> slots{{"slot-a", "Anna", "7", "Rückraum"},
                                        {"slot-c", "Cleo", std::nullopt, std::nullopt}};

    MatchRosterLoader loader()
    {
        // The lambda keeps a pointer to this object, so the fake must outlive the loader and stay
        // in place. A fetch is counted when it starts, whether it later fails or not.
        return [this](std::string) {
            ++fetches;
            return answer(failing, slots, gate);
        };
    }
    // Takes its inputs by value, so each fetch works on a snapshot from the moment it was started.
    // Changing `failing`, `slots` or `gate` afterwards affects later fetches only.
    static QCoro::Task<Result<std::vector<EntityRosterSlot>>>
    answer(bool failing, std::vector<EntityRosterSlot> slots,
           std::shared_ptr<SharedOutcome<int>> gate)
    {
        if (gate) {
            auto waiting = SharedOutcome<int>::wait(gate);
            co_await std::move(waiting);
        }
        if (failing)
            co_return Failure::network("offline");
        co_return slots;
    }
};

class AthleteCandidatesTest : public testing::Test
{
protected:
    // Each call builds a new source on the same cache. What one source loaded reaches the next
    // only through that cache.
    AthleteCandidateSource source(const std::vector<SessionAction> &actions = {})
    {
        return AthleteCandidateSource::forSession("team-1", actions, m_cache);
    }
    static std::vector<std::string> ids(const std::vector<AthleteCandidate> &candidates)
    {
        std::vector<std::string> out;
        for (const auto &candidate : candidates)
            out.push_back(candidate.id);
        return out;
    }

    // The cache's initializer uses the roster, the users and the clock, so `m_cache` stays
    // declared last: it is then built after them and destroyed before them.
    std::chrono::steady_clock::time_point m_now{};
    BehaviorSubject<std::optional<std::string>> m_users{std::optional<std::string>("user-1")};
    FakeRoster m_roster;
    std::shared_ptr<EntityRosterCache> m_cache = std::make_shared<EntityRosterCache>(
        m_roster.loader(), m_users.stream(), [this] { return m_now; });
};

TEST_F(AthleteCandidatesTest, TheLatestLineupOfEachPartyNamesTheOwnTeam)
{
    // Party p2 has two line-ups, and the one at 40s replaces the one at 30s as a whole, so
    // slot-old is gone. The line-up of p3 holds an object where a list is expected.
    const auto candidates = source({
        lineup(20s, "p1", R"([{"name":"Unlinked","number":4}])"),
        lineup(30s, "p2", R"([{"name":"Old","roster_slot_id":"slot-old"}])"),
        lineup(40s, "p2", R"([{"name":"Anna","number":7,"roster_slot_id":"slot-a"},
                              {"name":5,"number":7.5,"roster_slot_id":"slot-x"},
                              {"name":"Nobody","roster_slot_id":""}, 3])"),
        lineup(10s, "p3", "{}"),
    });
    // p2 is the own team because its latest line-up links players to roster slots; the only player
    // of p1 has no slot id.
    EXPECT_EQ(candidates.ownPartyId(), "p2");
    const auto p2 = candidates.lineupOf("p2");
    // Of the four entries two remain: the one with an empty slot id and the bare 3 are dropped. A
    // name that is not text costs slot-x only its name, so its label is the number alone.
    ASSERT_EQ(p2.size(), 2u);
    EXPECT_EQ(p2[0], (AthleteCandidate{"slot-a", "Anna", "7"}));
    EXPECT_EQ(p2[0].label(), "#7 Anna");
    EXPECT_EQ(p2[1].label(), "#7.5");
    EXPECT_TRUE(candidates.lineupOf("p1").empty());
    EXPECT_TRUE(candidates.lineupOf("p9").empty());
    // Without any line-up the own party is p1, which the roster tests below rely on.
    EXPECT_EQ(source().ownPartyId(), "p1");
}

TEST_F(AthleteCandidatesTest, TheOwnPartyAddsItsRosterBehindTheLineup)
{
    const auto candidates =
        source({lineup(40s, "p2", R"([{"name":"Anni","number":"11","roster_slot_id":"slot-a"}])")});
    // Line-up and roster are joined by slot id: slot-a is in both and appears once, slot-c comes
    // from the roster and follows.
    const auto own = runTask(candidates.candidatesFor("p2"));
    EXPECT_EQ(ids(own), (std::vector<std::string>{"slot-a", "slot-c"}));
    EXPECT_EQ(own[0].label(), "#11 Anni"); // the line-up's entry wins over the roster's
    // The other party gets no roster players, and asking for it causes no fetch: the count below
    // stays at 1.
    EXPECT_EQ(ids(runTask(candidates.candidatesFor("p1"))), std::vector<std::string>{});
    EXPECT_EQ(m_roster.fetches, 1);
}

TEST_F(AthleteCandidatesTest, RostersComeFromTheCacheWhileFreshAndAgainAfterAFailure)
{
    // Only in the roster: not found until someone loads it.
    EXPECT_EQ(source().find("slot-c"), std::nullopt);
    // `find` only looks at what is already there, while `resolve` loads the roster when it has to.
    EXPECT_EQ(runTask(source().resolve("slot-c")), (AthleteCandidate{"slot-c", "Cleo", {}}));
    EXPECT_EQ(m_roster.fetches, 1);

    struct Step
    {
        std::chrono::seconds after;
        // The total since the start of the test, including the fetch made by `resolve` above.
        int fetches;
    };
    // A new source within ten minutes answers from the cache; after them it fetches again.
    for (const auto &step : {Step{0s, 1}, Step{600s, 1}, Step{601s, 2}}) {
        SCOPED_TRACE(step.after.count());
        m_now += step.after;
        EXPECT_EQ(runTask(source().candidatesFor("p1")).size(), 2u);
        EXPECT_EQ(m_roster.fetches, step.fetches);
        // Going back makes each step count from the same start instead of adding up. At exactly
        // 600s the entry is still fresh, at 601s it is not.
        m_now -= step.after;
    }

    // Another user starts without cache; a failed fetch is tried again by the next call.
    m_users.add(std::optional<std::string>("user-2"));
    m_roster.failing = true;
    const auto candidates = source();
    // A failed fetch shows as an empty list, not as an error, because there is no line-up to fall
    // back on.
    EXPECT_TRUE(runTask(candidates.candidatesFor("p1")).empty());
    m_roster.failing = false;
    EXPECT_EQ(runTask(candidates.candidatesFor("p1")).size(), 2u);
    // One fetch by `resolve`, one at 601s, one that failed and one retry make four.
    EXPECT_EQ(m_roster.fetches, 4);
    // Signed out, nothing is kept.
    m_users.add(std::nullopt);
    EXPECT_EQ(source().find("slot-c"), std::nullopt);
    // This source loaded the roster before the sign-out and still answers from its own copy,
    // unlike the new source above.
    EXPECT_EQ(candidates.find("slot-c"), (AthleteCandidate{"slot-c", "Cleo", {}}));
}

TEST_F(AthleteCandidatesTest, ConcurrentCallersShareOneFetchAndNoServiceMeansNoRoster)
{
    const auto candidates = source();
    // Both calls are made before either result is taken, so the second cannot depend on the caller
    // of the first having finished.
    auto first = candidates.candidatesFor("p1");
    auto second = candidates.candidatesFor("p1");
    EXPECT_EQ(runTask(std::move(first)).size(), 2u);
    EXPECT_EQ(runTask(std::move(second)).size(), 2u);
    EXPECT_EQ(m_roster.fetches, 1);

    // An empty loader stands for a missing roster service and must lead to an empty list without
    // being called.
    const auto without = AthleteCandidateSource::forSession(
        "team-1", {}, std::make_shared<EntityRosterCache>(MatchRosterLoader{}, m_users.stream()));
    EXPECT_TRUE(runTask(without.candidatesFor("p1")).empty());
}

TEST_F(AthleteCandidatesTest, TheMatchSetUpAndThePickersShareOneFetchOfTheTeam)
{
    // The set-up loads first and keeps the positions; the pickers then answer from the cache.
    const auto loaded = runTask(EntityRosterCache::loader(m_cache)("team-1"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded.value(), m_roster.slots);
    EXPECT_EQ(ids(runTask(source().candidatesFor("p1"))),
              (std::vector<std::string>{"slot-a", "slot-c"}));
    // A new source finds the player without loading, since the cache is already filled.
    EXPECT_EQ(source().find("slot-a"), (AthleteCandidate{"slot-a", "Anna", "7"}));
    EXPECT_EQ(m_roster.fetches, 1);
    EXPECT_EQ(EntityRosterCache::loader(nullptr), nullptr) << "no cache, no roster service";
}

TEST_F(AthleteCandidatesTest, AFetchStillOnItsWayWhenTheUserChangesIsNotKeptForTheNextOne)
{
    auto gate = std::make_shared<SharedOutcome<int>>();
    m_roster.gate = gate;
    // The fetch has to start right here, before anything awaits it, so that it takes the gate and
    // the slots of the first user. The changes below would otherwise reach it too.
    auto first = m_cache->load("team-1");
    // Copied now because the fake's list is replaced below.
    const auto firstSlots = m_roster.slots;

    m_users.add(std::optional<std::string>("user-2"));
    // Without a gate the second fetch can finish while the first is still held.
    m_roster.gate.reset();
    m_roster.slots = {{"slot-z", "Zoe", "1", std::nullopt}};
    const auto second = runTask(m_cache->load("team-1"));
    EXPECT_EQ(m_roster.fetches, 2) << "the next user does not join the earlier user's fetch";
    ASSERT_TRUE(second);

    // The value is ignored; only the settling lets the first fetch go on.
    gate->complete(0);
    const auto late = runTask(std::move(first));
    ASSERT_TRUE(late);
    EXPECT_EQ(late.value(), firstSlots) << "its own caller still gets the answer";
    EXPECT_EQ(m_cache->fresh("team-1"), m_roster.slots) << "the late answer is not kept";
}

// A goal has a wording of its own, while SHOT and SAVE get the general one for a player.
TEST(AthleteTexts, NameTheScorerOfAGoal)
{
    EXPECT_EQ(athletePickerTitle("en", "GOAL"), "Scorer");
    EXPECT_EQ(athletePickerTitle("de", "GOAL"), "Torschütze");
    EXPECT_EQ(athletePickerTitle("en", "SHOT"), "Player");
    EXPECT_EQ(addAthleteLabel("de", "SAVE"), "Spieler hinzufügen");
    EXPECT_EQ(addAthleteLabel("en", "GOAL"), "Add scorer");
}

class AthleteAssignmentTest : public test::SportEngineStoreFixture
{
protected:
    // Actions can only be created in a session that exists.
    AthleteAssignmentTest() { write(session("s1")); }

    /// A picker that answers `answer` and records what it was opened with.
    AthletePicker picker(std::optional<AthletePickerResult> answer)
    {
        // The request is copied before the answer is given, so a test can check it and call its
        // `loadCandidates` after the assignment is done.
        return [this, answer](AthletePickerRequest request) {
            m_requests.push_back(request);
            return pick(answer);
        };
    }
    static QCoro::Task<std::optional<AthletePickerResult>>
    pick(std::optional<AthletePickerResult> answer)
    {
        co_return answer;
    }
    // Reads the action back from the store, so the tests compare what was really written. The
    // action has to exist.
    std::string metadataOf(const std::string &actionId)
    {
        const auto document = runTask(m_documents.getDocument(actionId)).value();
        return SessionActionDocument::fromDocument(*document).metadata().get().dump();
    }

    std::vector<AthletePickerRequest> m_requests;
};

TEST_F(AthleteAssignmentTest, ThePickedPlayerIsWrittenAndNoPlayerRemovesTheField)
{
    const auto goal = createAction("s1", "GOAL", Json{{"party_id", "p1"}});
    const auto source = AthleteCandidateSource::forSession("team-1", {}, nullptr);
    std::vector<Failure> shown;
    const auto show = [&](const Failure &failure) { shown.push_back(failure); };
    const AthleteAssignment assignment{"GOAL", "scorer", "p1", goal, std::nullopt};

    runTask(assignAthlete(picker(AthletePickerResult{"slot-a"}), "en", source, assignment,
                          m_setField, show));
    EXPECT_EQ(metadataOf(goal), R"({"party_id":"p1","scorer":"slot-a"})");
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].title, "Scorer");
    // With no line-up and a null cache there is nobody to offer, yet loading still succeeds.
    EXPECT_TRUE(runTask(m_requests[0].loadCandidates()).empty());

    auto change = assignment;
    change.currentAthleteId = "slot-a";
    runTask(assignAthlete(picker(std::nullopt), "de", source, change, m_setField, show));
    EXPECT_EQ(metadataOf(goal), R"({"party_id":"p1","scorer":"slot-a"})"); // dismissed
    EXPECT_EQ(m_requests.back().currentAthleteId, "slot-a");
    // A result without an id means "no player" and removes the key altogether instead of writing
    // null. No result at all, as above, leaves the action untouched.
    runTask(assignAthlete(picker(AthletePickerResult{}), "de", source, change, m_setField, show));
    EXPECT_EQ(metadataOf(goal), R"({"party_id":"p1"})");
    EXPECT_TRUE(shown.empty());

    // A failed write must reach the user through `show` and the log, once each.
    auto missing = assignment;
    missing.sessionActionId = "sa_missing";
    runTask(assignAthlete(picker(AthletePickerResult{"slot-a"}), "de", source, missing, m_setField,
                          show));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message(), std::optional<std::string>("SessionAction not found"));
    ASSERT_EQ(logLines("AthleteAssignment").size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this checks the prefix
    // and leaves the failure's own text open.
    EXPECT_EQ(logLines("AthleteAssignment")[0].rfind("assigning scorer to sa_missing failed: ", 0),
              0u);
}

} // namespace

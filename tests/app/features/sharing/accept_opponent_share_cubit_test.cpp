/*
 * Drives the sheet that accepts a shared game from the choice of team and game to the request and
 * its outcome. The cubit talks through the real share repository to a fake HTTP peer, so the tests
 * see the body and headers that are really sent. The lists of games come from a loader in the
 * fixture, which can hold a team's list back and release it late. Tests wait for loadingSessions
 * to fall before they choose a game, and then for a phase after submit().
 */
#include "app/features/sharing/accept_opponent_share_cubit.h"

#include "data/repositories/sharing/session_share_repo_impl.h"
#include "domain/models/session/session_v2.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"

#include "core/config/base_globals.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono;

namespace {

// A well-formed share token: 43 base64url characters.
const std::string token = "tok_" + std::string(39, 'A');
const std::string shareAcceptPath = "/api/v1/session-shares/" + token + "/accept";

// The ids tell the tests which games were kept; the start time is what the day filter looks at.
SessionV2 game(std::string id, std::string title, system_clock::time_point start,
               std::optional<std::string> fixture = std::nullopt)
{
    SessionV2 session;
    session.id = std::move(id);
    session.title = std::move(title);
    session.scheduledStart = start;
    session.competitionFixtureId = std::move(fixture);
    return session;
}

/// The cubit against the fake cloud's accept endpoint, with a team loader the test answers.
class AcceptOpponentShareTest : public ::testing::Test
{
protected:
    // The session is set before a cubit exists, because its token is what the accept request must
    // carry as its bearer header.
    AcceptOpponentShareTest()
    {
        ServerAuthSession session;
        session.token = "bearer_1";
        session.userId = "user_1";
        m_auth->setSession(session);
    }

    // The loader holds a raw `this` and the repository a pointer to m_globals, so a cubit made
    // here must be gone before the fixture is. The tests keep it in a local for that reason.
    std::unique_ptr<AcceptOpponentShareCubit> cubit(std::vector<AcceptTargetEntity> teams,
                                                    SharedSessionSnapshot snapshot = {})
    {
        auto loader = [this](std::string entityId) { return load(std::move(entityId)); };
        return std::make_unique<AcceptOpponentShareCubit>(
            std::move(teams),
            std::make_shared<SessionShareRepoImpl>(m_cloud.baseUrl(), &m_globals, m_auth),
            std::move(loader), std::move(snapshot), token);
    }

    QCoro::Task<std::vector<AcceptTargetSession>> load(std::string entityId)
    {
        // Recorded before any wait, so a list that is held back already counts as asked for.
        loads.push_back(entityId);
        // Looking up a team that was not held inserts an empty gate, and the load then runs
        // through without suspending. The local copy of the pointer keeps the promise alive while
        // release() clears the map entry.
        if (auto gate = m_gates[entityId]) {
            auto future = gate->future();
            co_await future;
        }
        // A copy: QCoro moves from a member named in co_return.
        auto sessions = m_sessions[entityId];
        co_return sessions;
    }
    // Call it before the team is selected: load() looks for the gate once, near its beginning, so
    // a gate set later does not stop a load that is already past it.
    void hold(const std::string &entityId)
    {
        auto gate = std::make_shared<QPromise<void>>();
        gate->start();
        m_gates[entityId] = gate;
    }
    void release(const std::string &entityId)
    {
        // Taking the gate out of the map first lets later loads of the team pass. Releasing a team
        // that is not held does nothing.
        if (auto gate = std::exchange(m_gates[entityId], nullptr))
            gate->finish();
    }

    // Walks the requests backwards, since a test may accept several times and means the newest.
    // With no accept request the result is JSON null, which differs from every body expected here.
    nlohmann::json lastAcceptBody() const
    {
        for (auto it = m_cloud.requests().rbegin(); it != m_cloud.requests().rend(); ++it)
            if (it->path() == shareAcceptPath)
                return nlohmann::json::parse(it->body.toStdString());
        return nullptr;
    }

    BaseGlobals m_globals;
    FakeHttpPeer m_cloud;
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    // Of team_a's games the second carries the fixture id, so a proposal by fixture can be told
    // from simply taking the first game.
    std::map<std::string, std::vector<AcceptTargetSession>> m_sessions{
        {"team_a", {{"g1", "Home vs Away", std::nullopt}, {"g2", "Cup game", std::string("fx_9")}}},
        {"team_b", {{"g3", "Friendly", std::nullopt}}}};
    std::map<std::string, std::shared_ptr<QPromise<void>>> m_gates;
    std::vector<std::string> loads;
};

} // namespace

TEST_F(AcceptOpponentShareTest, OneTeamIsChosenAtOnceAndTheGameOfTheSameFixtureIsProposed)
{
    SharedSessionSnapshot snapshot;
    // The same fixture id as g2 in m_sessions; this match is what makes the proposal below.
    snapshot.acceptPreview = AcceptPreview{2.5, 0, std::nullopt, std::string("fx_9")};
    auto sheet = cubit({{"team_a", "A-Jugend"}}, snapshot);
    ASSERT_TRUE(runUntil([&] { return !sheet->state().loadingSessions; }));
    EXPECT_EQ(loads, std::vector<std::string>{"team_a"});
    EXPECT_EQ(sheet->state().selectedEntityId, "team_a");
    EXPECT_EQ(sheet->state().autoMatchSessionId, "g2");
    EXPECT_EQ(sheet->state().selectedSessionId, "g2");
    EXPECT_TRUE(sheet->canSubmit());

    // An empty fixture id proposes nothing.
    snapshot.acceptPreview->competitionFixtureId = "";
    auto other = cubit({{"team_a", "A-Jugend"}}, snapshot);
    ASSERT_TRUE(runUntil([&] { return !other->state().loadingSessions; }));
    EXPECT_EQ(other->state().autoMatchSessionId, std::nullopt);
    EXPECT_FALSE(other->canSubmit());
}

TEST_F(AcceptOpponentShareTest, ALateListOfATeamNoLongerChosenIsDropped)
{
    auto sheet = cubit({{"team_a", "A"}, {"team_b", "B"}});
    EXPECT_TRUE(loads.empty()) << "two teams: the user chooses";
    // The gate must stand before the selection that starts the load.
    hold("team_a");
    sheet->selectEntity("team_a");
    sheet->selectEntity("team_b");
    // The list of team_b is enough to end the loading, although that of team_a is still held.
    ASSERT_TRUE(runUntil([&] { return !sheet->state().loadingSessions; }));
    release("team_a");
    // A dropped result changes nothing that could be waited for, so a fixed number of event rounds
    // gives the late list its chance to arrive and overwrite the newer one.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(sheet->state().selectedEntityId, "team_b");
    EXPECT_EQ(sheet->state().sessions, m_sessions["team_b"]);
}

TEST_F(AcceptOpponentShareTest, GamesMoreThanThreeWholeDaysAwayAreNotOffered)
{
    const auto start = system_clock::time_point{} + hours{24 * 20000};
    // The distance counts in whole days, cut off and not rounded: 95 h is 3 days and stays, 95 h
    // 59 min is still 3, and 96 h is 4 and drops out. The rule is the same before and after the
    // start.
    const std::vector<SessionV2> games{
        game("before", "4 days before", start - hours{96}),
        game("edge_before", "just under 4 days before", start - hours{95}),
        game("same", "same day", start),
        game("edge_after", "just under 4 days after", start + hours{95} + minutes{59}),
        game("after", "4 days after", start + hours{96}),
    };
    std::vector<std::string> offered;
    for (const auto &candidate : AcceptOpponentShareCubit::candidateSessions(games, start))
        offered.push_back(candidate.id);
    EXPECT_EQ(offered, (std::vector<std::string>{"edge_before", "same", "edge_after"}));
    EXPECT_EQ(AcceptOpponentShareCubit::candidateSessions(games, std::nullopt).size(), 5u)
        << "without a start time every game";
}

TEST_F(AcceptOpponentShareTest, TheEventsChoiceAndTheTargetGameShapeTheRequestBody)
{
    // This one scripted reply serves all three submits of the test; what differs is the request
    // body.
    m_cloud.scriptJson(shareAcceptPath, 200,
                       R"({"data":{"id":"link_1","status":"active","target_session_id":"g1"}})");
    auto sheet = cubit({{"team_a", "A"}});
    ASSERT_TRUE(runUntil([&] { return !sheet->state().loadingSessions; }));

    // An existing game with the switch off: "none".
    sheet->selectExistingSession("g1");
    sheet->submit();
    ASSERT_TRUE(
        runUntil([&] { return sheet->phase() == AcceptOpponentShareCubit::Phase::Success; }));
    // The whole object is compared, so an additional key in the body would fail as well.
    EXPECT_EQ(lastAcceptBody(),
              nlohmann::json::parse(R"({"target_entity_id":"team_a","target_session_id":"g1",
                                        "events_snapshot":"none"})"));
    EXPECT_EQ(sheet->state().acceptedSessionId, "g1");
    EXPECT_EQ(m_cloud.requests().back().headers.at("authorization"), "Bearer bearer_1");

    // The switch on: "auto".
    auto second = cubit({{"team_a", "A"}});
    ASSERT_TRUE(runUntil([&] { return !second->state().loadingSessions; }));
    second->selectExistingSession("g1");
    second->setIncludeEvents(true);
    second->submit();
    ASSERT_TRUE(
        runUntil([&] { return second->phase() == AcceptOpponentShareCubit::Phase::Success; }));
    EXPECT_EQ(lastAcceptBody()["events_snapshot"], "auto");

    // A new game: no target game and always "auto", whatever the switch showed before.
    auto third = cubit({{"team_a", "A"}});
    ASSERT_TRUE(runUntil([&] { return !third->state().loadingSessions; }));
    third->selectExistingSession("g1");
    // Switched off on purpose before the new game is chosen: if the switch still counted, the body
    // below would say "none".
    third->setIncludeEvents(false);
    third->selectNewSession();
    EXPECT_FALSE(third->showsIncludeEvents());
    third->submit();
    ASSERT_TRUE(
        runUntil([&] { return third->phase() == AcceptOpponentShareCubit::Phase::Success; }));
    // target_session_id has to be absent here, not null, since the objects must be equal.
    EXPECT_EQ(lastAcceptBody(),
              nlohmann::json::parse(R"({"target_entity_id":"team_a","events_snapshot":"auto"})"));
}

TEST_F(AcceptOpponentShareTest, EachRefusalShowsItsTextAndKeyAndBackKeepsTheForm)
{
    const std::string general = "Couldn't link the game. Please try again.";
    struct Case
    {
        int status;
        std::string body;
        std::string keyId;
        std::string text;
    };
    // Several refusals share a status, 422 for three of them and 409 for three, so the key has to
    // come from the error code in the body. An unfamiliar code in a JSON object becomes "unknown";
    // a body that is no JSON becomes "transport".
    const Case cases[] = {
        {422, R"({"error":"quota_insufficient","required_hours":3,"available_hours":1})",
         "quota_insufficient", "Not enough storage in this team."},
        {422, R"({"error":"sport_mismatch"})", "sport_mismatch",
         "Different sport — link without taking over the events."},
        {409, R"({"error":"share_claim_pending"})", "share_claim_pending",
         "This game is already linked."},
        {409, R"({"error":"already_linked"})", "already_linked", "This game is already linked."},
        {404, R"({"error":"target_session_not_found"})", "target_session_not_found", general},
        {403, R"({"error":"demo_org"})", "demo_org", general},
        {409, R"({"error":"entity_deleting"})", "entity_deleting", general},
        {422, R"({"error":"own_org"})", "own_org", general},
        {418, R"({"error":"teapot"})", "unknown", general},
        // Not a JSON object: no outcome, the transport failure.
        {502, "Bad gateway", "transport", general},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        m_cloud.scriptJson(shareAcceptPath, c.status, c.body);
        auto sheet = cubit({{"team_a", "A"}});
        ASSERT_TRUE(runUntil([&] { return !sheet->state().loadingSessions; }));
        sheet->selectExistingSession("g1");
        sheet->setIncludeEvents(true);
        sheet->submit();
        // No events have been processed since submit(), so the reply cannot have been handled yet
        // and the request still counts as running.
        EXPECT_FALSE(sheet->canSubmit()) << "no second submit while one is on its way";
        ASSERT_TRUE(
            runUntil([&] { return sheet->phase() == AcceptOpponentShareCubit::Phase::Failure; }));
        EXPECT_EQ(sheet->failureKeyId().toStdString(), c.keyId);
        EXPECT_EQ(sheet->failureText().toStdString(), c.text);
        const auto formBefore = sheet->state();
        // Going back drops the failure but keeps the chosen game and the switch, so the user can
        // submit again without filling in the form anew.
        sheet->backToForm();
        EXPECT_EQ(sheet->phase(), AcceptOpponentShareCubit::Phase::Form);
        EXPECT_EQ(sheet->state().selectedSessionId, "g1");
        EXPECT_TRUE(sheet->state().includeEvents);
        EXPECT_EQ(sheet->state().failure, std::nullopt);
        (void)formBefore;
    }
    // Ten cases, ten requests: a refusal or a broken reply is not retried behind the user's back.
    EXPECT_EQ(m_cloud.requestCount(shareAcceptPath), 10);
}

TEST_F(AcceptOpponentShareTest, NoCloudAtAllIsATransportFailure)
{
    // The peer lives only inside the lambda. Its address outlives it, and by then nothing of this
    // test listens there.
    const auto closedPort = [] {
        FakeHttpPeer gone;
        return gone.baseUrl();
    }();
    // Built by hand because the helper wires in the running m_cloud. The loader is still the
    // fixture's, so the list of games loads and the accept request alone fails.
    auto sheet = std::make_unique<AcceptOpponentShareCubit>(
        std::vector<AcceptTargetEntity>{{"team_a", "A"}},
        std::make_shared<SessionShareRepoImpl>(closedPort, &m_globals, m_auth),
        [this](std::string entityId) { return load(std::move(entityId)); }, SharedSessionSnapshot{},
        token);
    ASSERT_TRUE(runUntil([&] { return !sheet->state().loadingSessions; }));
    sheet->selectNewSession();
    sheet->submit();
    // A longer limit than elsewhere, since a failed connection may take its time to be reported.
    ASSERT_TRUE(runUntil([&] { return sheet->phase() == AcceptOpponentShareCubit::Phase::Failure; },
                         seconds{20}));
    EXPECT_EQ(sheet->failureKeyId(), u"transport");
    ASSERT_TRUE(sheet->state().failure.has_value());
    EXPECT_TRUE(sheet->state().failure->transportFailure.has_value());
}

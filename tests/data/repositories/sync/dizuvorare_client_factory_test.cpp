/*
 * Drives the sync engine over a real store, with cloud clients from the production factory, and
 * checks what crosses between that store and a loopback server in both directions. The fixture's
 * constructor builds an engine; a test either carries on with it or prepares rows and calls
 * start() again, so that the new engine has just the stored log to push from. Replies are scripted
 * before initialize() sets the traffic going. Since requests, replies and store writes run on the
 * event loop, tests poll with runUntil for the request or row they need before they read the store
 * or the server's record.
 */
#include "data/repositories/sync/dizuvorare_client_factory.h"

#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "data/repositories/sync/sync_manager_impl.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"
#include "tests/data/hostile_stored_rows.h"
#include "tests/data/repositories/sync/sync_engine_fixture.h"
#include "tests/fakes/fake_cloud_sync_server.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using nlohmann::ordered_json;
using Server = FakeCloudSyncServer;

namespace {

/// The engine over a real store, building its cloud clients with the production factory against
/// the cloud sync API on loopback.
class CloudClientFactory : public SyncEngineFixture
{
protected:
    // m_server and m_timers have default initialisers and are complete before this body runs,
    // which start() needs, as it takes the server's address and shares the timers.
    CloudClientFactory() { start(); }
    /// (Re)builds the engine, as a start of the App over the store does.
    void start()
    {
        // The old engine must go first: assigning the new one directly would construct it while
        // the old one still worked over the same repository.
        m_engine.reset();
        SyncManagerDeps deps;
        deps.authStates = [auth = m_auth] {
            return std::static_pointer_cast<AuthStateRepository>(auth);
        };
        // The last argument names this device `node_me`. Changes stamped by another node, such as
        // the `node_other` of relayed(), are foreign to this engine.
        m_engine =
            std::make_unique<SyncManagerImpl>(m_repo, std::move(deps), RecorderDiscoveryFactory{},
                                              m_gate, m_missing, [] { return "node_me"; });
        m_engine->installLocalChangeHandlers();
        // The factory's dependencies hold plain pointers to the engine and the repository. A
        // factory therefore belongs to the one engine it was built for, and each start() has to
        // make a new one after m_engine is replaced.
        DizuvorareClientFactoryDeps cloud;
        cloud.baseUrl = m_server.baseUrl();
        cloud.engine = m_engine.get();
        cloud.documents = &m_repo;
        cloud.timers = m_timers;
        m_engine->setCloudClientFactory(makeDizuvorareClientFactory(std::move(cloud)), m_timers);
    }
    ~CloudClientFactory() override
    {
        // The engine is held by the base class and so outlives m_server and m_timers. Signing out
        // and settling here ends the cloud traffic while both members still exist.
        signOut();
        settle();
    }
    /// A change of another device to a session, in the cloud's wire form.
    ordered_json relayed(const std::string &documentId, std::int64_t millis)
    {
        // One stamp serves the entry, its creation and the field write, so a test can name the
        // change by `millis` alone: relayed("theirs", 130) is found again as stamp(130,
        // "node_other").
        const auto hlc = stamp(millis, "node_other");
        const ChangeEntry entry{
            .hlc = hlc,
            .createdAt = hlc,
            .ownerId = "u2",
            .documentId = documentId,
            .documentType = "session",
            .operation = FieldSetOperation{"title", JsonValue(ordered_json("remote")), hlc}};
        return entry.toWireJson(true).value();
    }
    std::set<std::string> pushedDocuments()
    {
        // Gathers over every delta request so far. The set folds repeats, so a resent change or
        // several changes of one document count once: the result tells which documents went up,
        // not how often.
        std::set<std::string> ids;
        for (const auto &body : m_server.bodies(Server::delta))
            for (const auto &change : body["changes"])
                ids.insert(change["document_id"].get<std::string>());
        return ids;
    }

    Server m_server;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
};

TEST_F(CloudClientFactory, OnlyThisDevicesChangesOfTheOrganisationGoUp)
{
    // The pairs map teams to organisations. mine_b is filed under team_b and so belongs to org_b,
    // although the same user wrote it on the same device.
    signIn(session("org_a", {{"team_a", "org_a"}, {"team_b", "org_b"}}));
    ASSERT_TRUE(write(document("mine_a", "session", "team_a", std::nullopt, 100)));
    ASSERT_TRUE(write(document("mine_b", "session", "team_b", std::nullopt, 110)));
    // Another device's change arrives with the hello and sits in the log beside the own ones.
    auto page = Server::helloPage(6);
    page["changes"] = ordered_json::array({relayed("theirs", 130)});
    page["ack_required"] = true;
    m_server.answer(Server::hello, 200, page);
    m_server.answer(Server::ack, 200, ordered_json::object());
    m_server.answer(Server::delta, 200, Server::helloPage(6));
    runTask(m_engine->initialize());
    ASSERT_TRUE(runUntil([&] { return m_server.count(Server::delta) >= 1; }));
    // The request count rises when the server gets the delta, before the client has dealt with the
    // reply. Waiting for an inactive client lets a wrong further push arrive before the sets are
    // compared; the null check covers the time before the client exists.
    ASSERT_TRUE(runUntil([&] {
        const auto client = m_engine->cloudOrganisations()->client("org_a");
        return client && !client->isActive();
    }));
    EXPECT_EQ(m_engine->cloudOrganisations()->organisations(), std::vector<std::string>{"org_a"});
    EXPECT_EQ(pushedDocuments(), std::set<std::string>{"mine_a"})
        << "never another device's change, never another organisation's";
    // Just the hello page asked for an acknowledgement. The page answering the delta brings no
    // changes and causes no second one.
    ASSERT_EQ(m_server.count(Server::ack), 1);
    const auto ack = m_server.bodies(Server::ack).at(0);
    EXPECT_EQ(ack["version_vector"].value("node_other", ""), stamp(130, "node_other").toString())
        << "the organisation's vector counts every change it holds";
}

// One exchange with two outcomes: the hello brings a foreign change that must end up as a stored
// document, while the 422 on the delta must mark this device's own change in the log.
TEST_F(CloudClientFactory, PulledPagesReachTheStoreAndRefusalsTheChangeLog)
{
    signIn(session("org_a", {{"team_a", "org_a"}}));
    ASSERT_TRUE(write(document("mine_a", "session", "team_a", std::nullopt, 100)));
    auto page = Server::helloPage(6);
    page["changes"] = ordered_json::array({relayed("pulled", 140)});
    page["ack_required"] = true;
    m_server.answer(Server::hello, 200, page);
    m_server.answer(Server::ack, 200, ordered_json::object());
    // The refusal has to name the change by its exact stamp and document id, and the stamp was
    // given inside write(). Reading the log from an empty vector is how the test learns it.
    const auto logged =
        runTask(m_repo.getChangesSince(std::map<std::string, Hlc>{}, std::nullopt)).value();
    const auto own = std::find_if(logged.begin(), logged.end(), [](const ChangeEntry &change) {
        return change.documentId == "mine_a";
    });
    ASSERT_NE(own, logged.end());
    const auto key = own->hlc.toString();
    ordered_json refusal = {
        {"code", "validation"},
        {"rejected_changes",
         ordered_json::array(
             {{{"hlc", key}, {"document_id", "mine_a"}, {"code", "IDENTITY_CONFLICT"}}})}};
    m_server.answer(Server::delta, 422, refusal);
    runTask(m_engine->initialize());
    ASSERT_TRUE(runUntil([&] { return m_server.count(Server::delta) >= 1; }));
    // The mark is written some time after the 422 arrives, so the store itself is polled. A failed
    // read counts as not yet and is tried again.
    ASSERT_TRUE(runUntil([&] {
        const auto keys = runTask(m_repo.getQuarantinedKeys());
        return keys && !keys.value().empty();
    }));
    const auto stored = runTask(m_repo.getDocument("pulled"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored.value().has_value()) << "the pulled change went through the ingress";
    // The acknowledgement follows the applied page on its own request, maybe after the refusal.
    EXPECT_TRUE(runUntil([&] { return m_server.count(Server::ack) >= 1; }));
    EXPECT_EQ(m_server.count(Server::ack), 1);
    const auto keys = runTask(m_repo.getQuarantinedKeys()).value();
    EXPECT_EQ(keys,
              std::vector<std::string>{DizuvorareHttpSyncClient::quarantineKey(key, "mine_a")});
}

TEST_F(CloudClientFactory, PulledPagesMoveTheScanCursorAndTheConfirmedFrontierThroughTheEngine)
{
    signIn(session("org_a", {{"team_a", "org_a"}}));
    // 900 lies far above the pulled change at 140, and `node_scan` sends no change at all. The
    // value can thus reach the cursor from `scanned_vector` alone, not from the page's changes.
    const auto scannedTo = stamp(900, "node_scan");
    const auto confirmed = stamp(120);
    auto page = Server::helloPage(6);
    page["changes"] = ordered_json::array({relayed("pulled", 140)});
    page["scanned_vector"] = {{"node_scan", scannedTo.toString()}};
    page["version_vector"] = {{"node_me", confirmed.toString()}};
    page["has_more"] = false;
    page["ack_required"] = true;
    m_server.answer(Server::hello, 200, page);
    m_server.answer(Server::ack, 200, ordered_json::object());
    m_server.answer(Server::delta, 200, Server::helloPage(6));
    runTask(m_engine->initialize());
    // The reads below wait for nothing more. They hold because the document, the cursor and the
    // frontier are stored before the acknowledgement goes out.
    ASSERT_TRUE(runUntil([&] { return m_server.count(Server::ack) >= 1; }));

    // A DAO of the test's own reads the rows, so the check covers what was persisted and not what
    // the engine keeps in memory. Cursor and frontier lie under different peer names.
    SyncPeerDao peers(m_db);
    const auto cursor = runTask(peers.getScanCursor("dizuvorare_server", "org_a")).value();
    ASSERT_TRUE(cursor.find("node_scan"));
    EXPECT_EQ(*cursor.find("node_scan"), scannedTo)
        << "the fully applied page advanced the organisation's scan cursor";
    const auto frontier = runTask(peers.getVersionVector("dizuvorare_confirmed:org_a")).value();
    ASSERT_TRUE(frontier.find("node_me"));
    EXPECT_EQ(*frontier.find("node_me"), confirmed);
    ASSERT_TRUE(runTask(m_repo.getDocument("pulled")).value().has_value());

    // The next round advertises the vector raised to the cursor.
    const auto client = m_engine->cloudOrganisations()->client("org_a");
    ASSERT_TRUE(client);
    // A pull asked for while a round runs is skipped and still reports success, so the client must
    // be idle or no new body would be recorded.
    ASSERT_TRUE(runUntil([&] { return !client->isActive(); }));
    ASSERT_TRUE(runTask(client->sendDelta()));
    ASSERT_GE(m_server.count(Server::delta), 1);
    const auto body = m_server.bodies(Server::delta).back();
    EXPECT_EQ(body["version_vector"].value("node_scan", ""), scannedTo.toString());
}

TEST_F(CloudClientFactory, ChangeRowsPastTodaysLimitsStayBehindAndTheRestOfTheLogGoesUp)
{
    signIn(session("org_a", {{"team_a", "org_a"}}));
    ASSERT_TRUE(write(document("mine_a", "session", "team_a", std::nullopt, 100)));
    ASSERT_TRUE(write(document("mine_b", "session", "team_a", std::nullopt, 110)));
    // Taken before the unreadable rows are added, so these two keys are exactly what may go up.
    const auto readable = loggedKeys();
    ASSERT_EQ(readable.size(), 2u);
    // mine_b as an older release left it: its state and a change row holding a 2 MiB title, and
    // a change nested 300 deep.
    storeRawChange(m_db, stamp(120), "mine_b", fieldSetText("title", oversizedTitle(), stamp(120)),
                   "org_a");
    storeRawChange(m_db, stamp(121), "mine_b", fieldSetText("v", overdeepValue(), stamp(121)),
                   "org_a");
    // The register carries stamp 120 like the title's change row, so state and log agree and
    // differ from ordinary data just in size.
    auto poisoned = document("mine_b", "session", "team_a", std::nullopt, 110);
    poisoned.fields.set("title",
                        LwwRegister{JsonValue(ordered_json(oversizedTitle())), stamp(120)});
    storeRawState(m_db, poisoned);

    // A start over that store: only the log holds the changes to push.
    start();
    m_server.serveReference();
    runTask(m_engine->initialize());
    // Reaching the expected number is not enough, as a third change could follow. The wait for an
    // idle client below gives it time to show up in the exact comparison.
    ASSERT_TRUE(runUntil([&] { return m_server.logOf("org_a").size() >= readable.size(); }));
    const auto client = m_engine->cloudOrganisations()->client("org_a");
    ASSERT_TRUE(client);
    ASSERT_TRUE(runUntil([&] { return !client->isActive(); }));
    std::set<std::string> pushed;
    for (const auto &change : m_server.logOf("org_a"))
        pushed.insert(change["hlc"].get<std::string>() + " " +
                      change["document_id"].get<std::string>());
    EXPECT_EQ(pushed, readable);
}

// A scene is routed through its parent session. A parent whose stored state an older release left
// past today's limits is routed as rebuilt from the readable rows of its log; one with nothing
// readable in its log cannot route its scene, which alone stays behind in the log.
TEST_F(CloudClientFactory, AChangeUnderAParentWhoseStateDoesNotReadKeepsNoOtherChangeBehind)
{
    signIn(session("org_a", {{"team_a", "org_a"}}));
    ASSERT_TRUE(write(document("mine_a", "session", "team_a", std::nullopt, 100)));
    ASSERT_TRUE(write(document("p_rebuilt", "session", "team_a", std::nullopt, 110)));
    ASSERT_TRUE(write(document("s_rebuilt", "scene", std::nullopt, "p_rebuilt", 111)));
    ASSERT_TRUE(write(document("p_lost", "session", "team_a", std::nullopt, 120)));
    ASSERT_TRUE(write(document("s_lost", "scene", std::nullopt, "p_lost", 121)));
    std::set<std::string> expected;
    // The leading space makes the match cover the whole document id at the end of a key. Five
    // documents were written and two are left out, which leaves mine_a, p_rebuilt and s_rebuilt.
    for (const auto &key : loggedKeys())
        if (!key.ends_with(" p_lost") && !key.ends_with(" s_lost"))
            expected.insert(key);
    ASSERT_EQ(expected.size(), 3u);
    // Both parents as that release left them: the state holding a 2 MiB title, p_rebuilt with
    // the title's change row beside its readable ones, every row of p_lost nested 300 deep.
    storeRawChange(m_db, stamp(130), "p_rebuilt",
                   fieldSetText("title", oversizedTitle(), stamp(130)), "org_a");
    // Both states become unreadable in the same way, so the parents differ in their logs alone:
    // p_rebuilt keeps its first row readable, p_lost keeps none.
    for (const char *parent : {"p_rebuilt", "p_lost"}) {
        auto poisoned = document(parent, "session", "team_a", std::nullopt, 110);
        poisoned.fields.set("title",
                            LwwRegister{JsonValue(ordered_json(oversizedTitle())), stamp(130)});
        storeRawState(m_db, poisoned);
    }
    ASSERT_TRUE(runTask(m_db.customStatement(
                            "UPDATE change_log SET operation = ? WHERE document_id = 'p_lost'",
                            {fieldSetText("v", overdeepValue(), stamp(120))}))
                    .ok());
    // Declared before the subscription, so it is destroyed after it and the listener cannot write
    // into a dead vector. Listening starts before start() to catch the new engine's records from
    // the beginning.
    std::vector<std::string> logged;
    auto watching = LogHub::instance().records().listen(
        [&logged](const LogRecord &record) { logged.push_back(record.message); });

    start();
    m_server.serveReference();
    runTask(m_engine->initialize());
    ASSERT_TRUE(runUntil([&] { return m_server.logOf("org_a").size() >= expected.size(); }));
    const auto client = m_engine->cloudOrganisations()->client("org_a");
    ASSERT_TRUE(client);
    ASSERT_TRUE(runUntil([&] { return !client->isActive(); }));
    std::set<std::string> pushed;
    for (const auto &change : m_server.logOf("org_a"))
        pushed.insert(change["hlc"].get<std::string>() + " " +
                      change["document_id"].get<std::string>());
    EXPECT_EQ(pushed, expected);
    // The scene left behind stays in the log, unmarked, for the next push; the log names it and
    // its parent, and quotes neither.
    EXPECT_EQ(runTask(m_db.customSelect("SELECT count(*) FROM change_log WHERE document_id = "
                                        "'s_lost' AND quarantined_at IS NULL"))
                  .value()[0]
                  .values()[0],
              SqlValue{std::int64_t{1}});
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string &line) {
        return line.find("scene s_lost stay behind") != std::string::npos &&
               line.find("document p_lost") != std::string::npos;
    }));
    // Fragments of the long title or of the nested value would show as these runs. A failure
    // prints 200 characters at most, since a line quoting the title could be 2 MiB long.
    for (const auto &line : logged) {
        EXPECT_EQ(line.find("xxxxxxxx"), std::string::npos) << line.substr(0, 200);
        EXPECT_EQ(line.find("[[[["), std::string::npos) << line.substr(0, 200);
    }
}

} // namespace

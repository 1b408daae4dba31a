#include "data/repositories/sync/dizuvorare_client_factory.h"

#include "core/async/timer_source.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/sync/missing_document_registry.h"
#include "data/repositories/sync/sync_manager_impl.h"
#include "data/services/push/dizuvorare_push_listener.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "domain/features/sync/local_write_gate.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_cloud_sync_server.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>

using namespace zavro;
using namespace zavro::test;
using nlohmann::ordered_json;
using Server = FakeCloudSyncServer;

namespace {

/// A minute ago, so that every stamp is in the past for both devices.
const std::int64_t base = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count() -
                          60'000;

/// One installation: its own database file, node id, engine and cloud clients.
struct Device
{
    Device(std::string node, const std::string &baseUrl) : nodeId(std::move(node))
    {
        SyncManagerDeps deps;
        deps.authStates = [auth = auth] {
            return std::static_pointer_cast<AuthStateRepository>(auth);
        };
        deps.timers = timers;
        engine =
            std::make_unique<SyncManagerImpl>(repo, std::move(deps), RecorderDiscoveryFactory{},
                                              gate, missing, [id = nodeId] { return id; });
        engine->installLocalChangeHandlers();
        DizuvorareClientFactoryDeps cloud;
        cloud.baseUrl = baseUrl;
        cloud.engine = engine.get();
        cloud.documents = &repo;
        cloud.timers = timers;
        engine->setCloudClientFactory(makeDizuvorareClientFactory(std::move(cloud)), timers);
        ServerAuthSession session;
        session.token = "token_" + nodeId;
        session.userId = "user_1";
        session.orgId = "org_a";
        EntityMembership team;
        team.entityId = "team_a";
        team.orgId = "org_a";
        session.entityMemberships.push_back(team);
        auth->setSession(session);
    }
    ~Device()
    {
        auth->setSession(std::nullopt);
        QCoreApplication::processEvents();
    }

    /// Sets the session's fields at `millis` on this device, on top of what it holds.
    void edit(const std::string &id, std::map<std::string, std::string> fields, std::int64_t millis)
    {
        const Hlc hlc{base + millis, 0, nodeId};
        auto stored = runTask(repo.getDocument(id)).value();
        CrdtDocument document =
            stored
                ? *stored
                : CrdtDocument(id,
                               CrdtMeta{hlc, hlc, "team_a", "user_1", std::nullopt, std::nullopt},
                               "session");
        // One stamp per field, as the clock gives each change its own.
        std::int64_t counter = 0;
        for (const auto &[field, value] : fields)
            document.fields.set(field, LwwRegister{JsonValue(ordered_json(value)),
                                                   Hlc{base + millis, counter++, nodeId}});
        ASSERT_TRUE(runTask(repo.upsertDocument(document)).ok());
    }
    /// Each field of the document with its value and the stamp that wrote it.
    std::map<std::string, std::string> fieldsOf(const std::string &id)
    {
        std::map<std::string, std::string> out;
        const auto stored = runTask(repo.getDocument(id)).value();
        if (!stored)
            return out;
        for (const auto &field : {"title", "venue"})
            if (const auto *reg = stored->fields.find(field))
                out[field] = reg->value.get().dump() + "@" + reg->hlc.toString();
        return out;
    }
    /// Until the organisation's client is connected and idle.
    bool idle()
    {
        const auto client =
            engine->cloudOrganisations() ? engine->cloudOrganisations()->client("org_a") : nullptr;
        return client && client->currentState() == SyncConnectionState::Connected &&
               !client->isActive();
    }
    void syncNow() { runTask(engine->syncNow()); }

    std::string nodeId;
    QTemporaryDir dir;
    ZavroDb db{dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao dao{db};
    LocalWriteGate gate;
    CrdtDocumentRepositoryImpl repo{dao, &gate};
    MissingDocumentRegistry missing;
    std::shared_ptr<FakeAuthStateRepository> auth = std::make_shared<FakeAuthStateRepository>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    std::unique_ptr<SyncManagerImpl> engine;
};

/// Spins the loop a moment, so that requests already sent are answered.
void settle()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds{100};
    runUntil([&] { return std::chrono::steady_clock::now() >= until; });
}

/// Lets the device's hello retry and polls run until its client is connected and idle again.
void reconnect(Device &device)
{
    // A failed send leaves a hello to do, maybe behind its retry's wait; the polls follow.
    for (int i = 0; i < 4; ++i) {
        device.timers->advance(std::chrono::seconds{5});
        settle();
    }
    ASSERT_TRUE(runUntil([&] { return device.idle(); }));
}

} // namespace

TEST(CloudConvergence, DevicesEditingOnBothSidesOfflineAndJoiningThroughASnapshotEndEqual)
{
    Server server;
    server.serveReference(2); // small pages, so that a pull takes several
    Device a("node_a", server.baseUrl());
    Device b("node_b", server.baseUrl());
    runTask(a.engine->initialize());
    runTask(b.engine->initialize());
    ASSERT_TRUE(runUntil([&] { return a.idle() && b.idle(); }));

    // Edits on both sides, sent as they are written and by the rounds.
    a.edit("s1", {{"title", "a1"}, {"venue", "hall"}}, 100);
    a.edit("s2", {{"title", "a2"}}, 110);
    a.edit("s3", {{"title", "a3"}}, 115);
    b.edit("s4", {{"title", "b4"}}, 120);
    // A send may still be on its way when the other device asks: a few rounds, bounded.
    for (int i = 0; i < 10 && !(b.fieldsOf("s3").size() == 1 && a.fieldsOf("s4").size() == 1);
         ++i) {
        a.syncNow();
        b.syncNow();
        settle();
    }
    ASSERT_EQ(b.fieldsOf("s1").size(), 2u);
    ASSERT_EQ(a.fieldsOf("s4").size(), 1u);

    // Offline, both edit the same field of one document and each one another document.
    server.offline = true;
    a.edit("s1", {{"title", "from a"}}, 300);
    b.edit("s1", {{"title", "from b"}}, 310);
    b.edit("s2", {{"venue", "pitch"}}, 320);
    a.edit("s5", {{"title", "a5"}}, 330);
    settle();
    server.offline = false;

    // Back online: b first, then a, which uploads what it wrote offline; b learns of it by the
    // cloud's pull hint.
    const auto inLog = [&](const std::string &documentId) {
        for (const auto &change : server.logOf("org_a"))
            if (change.value("document_id", "") == documentId)
                return true;
        return false;
    };
    reconnect(b);
    // b's rounds after its hello (its offline edits up, then a pull) end before a is back.
    for (int i = 0; i < 3; ++i) {
        settle();
        ASSERT_TRUE(runUntil([&] { return b.idle(); }));
    }
    reconnect(a);
    ASSERT_TRUE(runUntil([&] { return inLog("s5"); }));
    // On a loaded machine a round of b may still pull s5 by itself; the hint must pull anyway.
    const auto roundsOfB = [&] {
        std::ptrdiff_t rounds = 0;
        for (const auto *path : {Server::hello, Server::delta}) {
            const auto bodies = server.bodies(path);
            rounds += std::count_if(bodies.begin(), bodies.end(), [](const auto &body) {
                return body.value("peer_id", "") == "node_b";
            });
        }
        return rounds;
    };
    const auto before = roundsOfB();
    DizuvorarePushListener hint(nullptr, std::string("org_a"),
                                std::shared_ptr<SyncManager>(b.engine.get(), [](auto *) {}),
                                nullptr);
    hint.onEvent(PushEvent{"sync:pull-hint", {{"reason", "changes"}, {"change_count", 2}}});
    ASSERT_TRUE(runUntil([&] { return roundsOfB() > before && b.fieldsOf("s5").size() == 1; }));
    for (int i = 0; i < 10 && a.fieldsOf("s2") != b.fieldsOf("s2"); ++i) {
        a.syncNow();
        b.syncNow();
        settle();
    }

    for (const auto *id : {"s1", "s2", "s3", "s4", "s5"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(a.fieldsOf(id).empty());
        EXPECT_EQ(a.fieldsOf(id), b.fieldsOf(id));
    }
    const Hlc fromB{base + 310, 0, "node_b"};
    const Hlc pitch{base + 320, 0, "node_b"};
    EXPECT_EQ(a.fieldsOf("s1").at("title"), "\"from b\"@" + fromB.toString());
    EXPECT_EQ(a.fieldsOf("s2").at("venue"), "\"pitch\"@" + pitch.toString());

    // The cloud folds its log into a snapshot; an edit of a after that is the log's tail.
    ASSERT_TRUE(server.compact("org_a"));
    a.edit("s3", {{"venue", "court"}}, 400);
    ASSERT_TRUE(runUntil([&] {
        a.syncNow();
        return server.logOf("org_a").size() == 1;
    }));

    // A third device, empty but for an edit written before it first synced, lacks what the log
    // no longer holds: the cloud asks it to bootstrap, in pages of two documents.
    Device c("node_c", server.baseUrl());
    c.edit("s6", {{"title", "c6"}}, 410);
    runTask(c.engine->initialize());
    ASSERT_TRUE(runUntil([&] { return c.idle() && c.fieldsOf("s3").size() == 2; }));
    const auto pages = server.bodies(Server::bootstrap);
    ASSERT_EQ(pages.size(), 3u);
    for (const auto &page : pages)
        EXPECT_EQ(page["peer_id"], "node_c");
    EXPECT_EQ(c.fieldsOf("s6").size(), 1u) << "the own edit outlives the baseline";
    for (int i = 0; i < 10 && !(a.fieldsOf("s6").size() == 1 && b.fieldsOf("s6").size() == 1 &&
                                b.fieldsOf("s3") == a.fieldsOf("s3"));
         ++i) {
        c.syncNow();
        a.syncNow();
        b.syncNow();
        settle();
    }
    for (const auto *id : {"s1", "s2", "s3", "s4", "s5", "s6"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(c.fieldsOf(id).empty());
        EXPECT_EQ(c.fieldsOf(id), a.fieldsOf(id));
        EXPECT_EQ(b.fieldsOf(id), a.fieldsOf(id));
    }
    EXPECT_EQ(server.count(Server::bootstrap), 3) << "the others go on change by change";

    // A second fold: c, on the first generation at wire 7, is asked to bootstrap again and keeps
    // what it wrote meanwhile.
    ASSERT_TRUE(server.compact("org_a"));
    c.edit("s6", {{"venue", "gym"}}, 500);
    for (int i = 0; i < 10 && a.fieldsOf("s6") != c.fieldsOf("s6"); ++i) {
        c.syncNow();
        a.syncNow();
        b.syncNow();
        settle();
    }
    EXPECT_EQ(server.count(Server::bootstrap), 6) << "six documents in pages of two";
    for (const auto *id : {"s1", "s2", "s3", "s4", "s5", "s6"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(c.fieldsOf(id), a.fieldsOf(id));
        EXPECT_EQ(b.fieldsOf(id), a.fieldsOf(id));
    }
    const Hlc gym{base + 500, 0, "node_c"};
    EXPECT_EQ(a.fieldsOf("s6").at("venue"), "\"gym\"@" + gym.toString());

    // Each device uploaded its own changes only.
    ASSERT_EQ(server.uploadedNodes().size(), 3u);
    for (const auto &[peer, nodes] : server.uploadedNodes()) {
        SCOPED_TRACE(peer);
        EXPECT_FALSE(nodes.empty());
        for (const auto &node : nodes)
            EXPECT_EQ(node, peer);
    }
}

TEST(CloudConvergence, AChangeWhosePushFailedGoesWithTheLaterOneToTheOtherDevices)
{
    Server server;
    server.serveReference();
    Device a("node_a", server.baseUrl());
    Device b("node_b", server.baseUrl());
    runTask(a.engine->initialize());
    runTask(b.engine->initialize());
    ASSERT_TRUE(runUntil([&] { return a.idle() && b.idle(); }));
    const auto inLog = [&](const std::string &documentId) {
        for (const auto &change : server.logOf("org_a"))
            if (change.value("document_id", "") == documentId)
                return true;
        return false;
    };
    const auto carries = [](const nlohmann::ordered_json &body, const std::string &documentId) {
        for (const auto &change : body.value("changes", nlohmann::ordered_json::array()))
            if (change.value("document_id", "") == documentId)
                return true;
        return false;
    };
    // The server has seen this device, so its answers name the device's own clock.
    a.edit("s1", {{"title", "a1"}}, 100);
    ASSERT_TRUE(runUntil([&] { return inLog("s1") && a.idle(); }));
    a.syncNow();

    // The push of s2 is still waiting for its answer when s3 is written; the answer then fails.
    server.failHeld = [&](const nlohmann::ordered_json &body) { return carries(body, "s2"); };
    const auto deltas = server.count(Server::delta);
    a.edit("s2", {{"title", "a2"}}, 200);
    ASSERT_TRUE(runUntil([&] { return server.count(Server::delta) > deltas; }));
    server.failHeld = nullptr;
    a.edit("s3", {{"title", "a3"}}, 300);
    settle();
    EXPECT_FALSE(inLog("s3")) << "the later push waits for the earlier one's answer";
    server.peer().releaseHeld();
    settle();

    EXPECT_TRUE(runUntil([&] { return inLog("s2") && inLog("s3"); }))
        << "the change whose push failed goes again with the later one";
    ASSERT_TRUE(runUntil([&] {
        b.syncNow();
        return b.fieldsOf("s2").size() == 1 && b.fieldsOf("s3").size() == 1;
    }));
}

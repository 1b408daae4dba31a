/*
 * Feeds the sync engine with changes from other nodes and checks what ends up in the database, the
 * cursors, the sync holes and the visibility decisions. The tests build wire JSON and hand it over
 * by one of three routes: a message from a box, a page pulled from the server, or a batch given
 * directly to the change processing. The fixture supplies permissions, roster slots, visibility
 * and timers that the test controls, so a test can change rights or time between two calls. Engine
 * calls return tasks, which must be run to their end before the state is read back. Several tests
 * run a table of cases against one database, so ids, clocks and the order of the cases matter.
 */
#include "tests/data/repositories/sync/sync_engine_fixture.h"

#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "data/repositories/sync/recorder_ingress.h"
#include "data/services/zavro_db/dao/sync_hole_dao.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "tests/data/database_hold.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_my_roster_slots_repository.h"
#include "tests/fakes/fake_recorder_sync_client.h"

#include <chrono>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

using Json = nlohmann::ordered_json;

// Milliseconds since the epoch from the system clock. The tests place their change stamps around
// the real time because the engine defers a change that lies too far ahead of it.
std::int64_t remoteWallNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// A change of the wire from `node`, its document created by `creator`.
Json wireChange(const std::string &id, const std::string &type, Hlc hlc,
                const std::string &creator = "peer", std::optional<std::string> entity = {},
                std::optional<std::string> parent = {})
{
    // The creator travels as the node of createdAt, while hlc names the node that made this
    // change. The two can differ: a change by node A may belong to a document created by
    // dizuvorare_server. The operation gets the same hlc as the entry, so both agree on when the
    // field was set.
    ChangeEntry entry{.hlc = hlc,
                      .createdAt = Hlc{1, 0, creator},
                      .ownerId = "owner_2",
                      .documentId = id,
                      .documentType = type,
                      .operation = FieldSetOperation{"title", JsonValue(Json("t")), hlc},
                      .entityId = std::move(entity),
                      .parentDocumentId = std::move(parent)};
    return entry.toWireJson(true).value();
}

Json delta(std::vector<Json> changes, bool reoffers, std::optional<std::string> orgScope = {})
{
    Json payload = {
        {"changes", changes}, {"wire_version", 6}, {"reoffers_missing_changes", reoffers}};
    // Without a scope the key is left out altogether rather than sent as null.
    if (orgScope)
        payload["org_scope"] = *orgScope;
    return Json{{"type", "sync:delta"}, {"payload", payload}};
}

// Health report of a box that is authorised for org_a, the organisation that most sessions here
// sign in to. The id decides under which peer names the engine keeps the box's cursor and holes.
RecorderHealth box(std::string id, RecorderMode mode = RecorderMode::Community)
{
    RecorderHealth health;
    health.recorderBaseUrl = "http://127.0.0.1:9";
    health.recorderId = std::move(id);
    health.mode = mode;
    health.authorizedOrgIds = {"org_a"};
    return health;
}

class RemoteIngress : public SyncEngineFixture
{
protected:
    // Makes user_1 a trainer of team_1 in org_a. The context is filled before rebuild(), so an
    // engine that asks for rights while it is being built already finds the membership.
    RemoteIngress()
    {
        m_context->userId = "user_1";
        EntityMembership member;
        member.entityId = "team_1";
        member.orgId = "org_a";
        member.roles = {MemberRole::Trainer};
        m_context->memberships = {member};
        rebuild();
    }
    void rebuild()
    {
        // The permission context is read from m_context at each call, so a test can edit m_context
        // after the engine is built and the next call sees the edit. The fakes are captured as
        // shared pointers, so the engine works on the same objects that the test inspects.
        build([this](SyncManagerDeps &deps) {
            deps.permissionService = [p = m_permissions] { return p; };
            deps.permissionContext = [this] {
                return std::static_pointer_cast<PermissionContextSource>(
                    std::make_shared<FixedPermissionContextSource>(*m_context));
            };
            deps.rosterSlots = [r = m_roster] {
                return std::static_pointer_cast<MyRosterSlotsRepository>(r);
            };
            deps.timers = m_timers;
            deps.entityVisibility = [v = m_visibility] {
                return std::static_pointer_cast<EntityVisibilityRepository>(v);
            };
        });
    }

    // Attaches a client that is already connected, in community mode. The client is returned so
    // that a test can count the hellos it was asked to send.
    std::shared_ptr<FakeRecorderSyncClient> attachBox(const std::string &id)
    {
        auto client = std::make_shared<FakeRecorderSyncClient>(SyncConnectionState::Connected);
        m_engine->attachRecorderClient(client, box(id));
        return client;
    }
    // The assertion leaves only this helper when it fails, not the calling test, which goes on
    // with its own checks.
    void deliver(Json message)
    {
        ASSERT_TRUE(
            runTask(m_engine->handleRecorderMessage(std::move(message)), std::chrono::seconds{30}));
    }
    // The outer value() requires that the read itself worked; only the inner optional tells
    // whether the document exists.
    bool stored(const std::string &id)
    {
        return runTask(m_repo.getDocument(id)).value().has_value();
    }
    // Sorted by peer and then by document, so front() and back() mean something: "box_1" sorts
    // before any peer that starts with "recorder_parked:", which puts released holes ahead of
    // parked ones.
    std::vector<std::pair<std::string, std::string>> holes()
    {
        const auto rows =
            runTask(m_db.customSelect("SELECT remote_peer_id, document_id FROM sync_holes ORDER BY "
                                      "remote_peer_id, document_id"))
                .value();
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto &row : rows)
            out.emplace_back(std::get<std::string>(row.values()[0]),
                             std::get<std::string>(row.values()[1]));
        return out;
    }
    // Copies the stored cursor into a std::map so that it can be compared as a whole with an
    // expected vector. The default empty organisation is the one under which the skipped frontier
    // of a box is looked up.
    std::map<std::string, Hlc> cursor(const std::string &peer, const std::string &org = "")
    {
        std::map<std::string, Hlc> out;
        const auto stored = runTask(SyncPeerDao(m_db).getScanCursor(peer, org)).value();
        for (const auto &[node, hlc] : stored)
            out.insert_or_assign(node, hlc);
        return out;
    }

    std::shared_ptr<PermissionContext> m_context = std::make_shared<PermissionContext>();
    std::shared_ptr<PermissionServiceImpl> m_permissions =
        std::make_shared<PermissionServiceImpl>();
    std::shared_ptr<FakeMyRosterSlotsRepository> m_roster =
        std::make_shared<FakeMyRosterSlotsRepository>();
    std::shared_ptr<FakeEntityVisibilityRepository> m_visibility =
        std::make_shared<FakeEntityVisibilityRepository>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    // One minute in the past and fixed for the whole test. Offsets of a few milliseconds therefore
    // give an exact order of changes without any of them counting as being in the future.
    const std::int64_t m_now = remoteWallNow() - 60'000;
};

TEST_F(RemoteIngress, ABoxDeliverySkipsWhatItMustNotStoreAndParksWhatWiderRightsWouldTake)
{
    signIn(session("org_a", {{"team_1", "org_a"}}));
    struct Case
    {
        const char *box;
        bool reoffers;
        std::map<std::string, Hlc> frontier;
        std::vector<std::pair<std::string, std::string>> holes;
    };
    // Five changes of the same node in a strict order, so that a single clock value tells how far
    // the frontier came.
    const Hlc a1{m_now + 1, 0, "A"}, a2{m_now + 2, 0, "A"}, a3{m_now + 3, 0, "A"},
        a4{m_now + 4, 0, "A"}, a5{m_now + 5, 0, "A"};
    const Case cases[] = {
        // Parked: the scene (outside the community relay scope), below the frontier A = 4.
        {"box_1", true, {{"A", a4}}, {{"recorder_parked:box_1:", "box_1_sc"}}},
        // Without re-offers only the skipped-for-good count: the frontier stops below the scene.
        {"box_2", false, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        attachBox(c.box);
        // Both boxes write to the same database. Without the box name in the ids, the second case
        // would find the documents that the first one stored.
        const std::string p = c.box;
        deliver(delta({wireChange(p + "_s1", "session", a1),
                       wireChange(p + "_sc", "scene", a2, "peer", "team_1"),
                       wireChange(p + "_rs", "roster_slot", a3),
                       wireChange(p + "_s2", "session", a4, "dizuvorare_server"),
                       wireChange(p + "_s3", "session", a5)},
                      c.reoffers));
        EXPECT_TRUE(stored(p + "_s1"));
        EXPECT_TRUE(stored(p + "_s3"));
        // Three different reasons to skip: a scene outside the relay scope, a roster slot, and a
        // session created by dizuvorare_server. Only the scene leaves a hole, as the expected
        // holes show.
        for (const auto *skipped : {"_sc", "_rs", "_s2"})
            EXPECT_FALSE(stored(p + skipped)) << skipped;
        // With re-offers the frontier reaches a4, the last skipped change, because the scene at a2
        // is remembered as a hole. Without them nothing remembers a2, so passing it would lose the
        // scene and the frontier stays empty.
        EXPECT_EQ(cursor(RecorderIngress::skippedPeerId(c.box)), c.frontier);
        std::vector<std::pair<std::string, std::string>> parked;
        // The peer name of a parked hole goes on after the prefix, so the search tests only the
        // start of the name. The prefix alone is then kept for the comparison, since the rest
        // depends on the current rights.
        for (auto [peer, document] : holes())
            if (peer.rfind(RecorderIngress::parkedPrefix(c.box), 0) == 0)
                parked.emplace_back(RecorderIngress::parkedPrefix(c.box), document);
        EXPECT_EQ(parked, c.holes);
        // The hello advertises the raised vector, also for a node this device never saw.
        auto advertised = runTask(m_engine->recorderAdvertisedVector({{"A", a1}}, std::nullopt));
        // The larger clock for each node wins: a1 from the caller against a4 from the frontier
        // gives a4 for box_1. For box_2 the answer must stay a1, so the frontier of one box must
        // not leak into the vector of another.
        EXPECT_EQ(advertised.at("A"), c.frontier.empty() ? a1 : a4);
    }
}

TEST_F(RemoteIngress, ParkedChangesGoBackToTheBoxWhenTheRightsChangeOrTheirDocumentArrives)
{
    signIn(session("org_a", {{"team_1", "org_a"}}));
    attachBox("box_1");
    const Hlc a1{m_now + 1, 0, "A"}, a2{m_now + 2, 0, "A"}, a3{m_now + 3, 0, "A"};
    deliver(delta({wireChange("sc1", "scene", a1, "peer", "team_1"),
                   wireChange("sc2", "scene", a2, "peer", "team_1"),
                   wireChange("rs", "roster_slot", a3)},
                  true));
    // Three changes were delivered, but the roster slot is skipped without a hole, so only the two
    // scenes are parked.
    ASSERT_EQ(holes().size(), 2u);

    // A delivery that commits one of the parked documents releases its hole alone.
    ASSERT_TRUE(
        runTask(m_engine->releaseParkedRecorderChanges("box_1", std::vector<std::string>{"sc1"})));
    // A release does not delete the hole. It moves the row from the parked peer to the plain box
    // peer, so the number of holes stays at two.
    EXPECT_EQ(holes().front(), (std::pair<std::string, std::string>{"box_1", "sc1"}));

    // The first look at the rights finds nothing but the current fingerprint: nothing moves.
    ASSERT_TRUE(runTask(m_engine->releaseParkedRecorderChanges("box_1", std::nullopt)));
    ASSERT_EQ(holes().size(), 2u);
    // The hole of sc2 sorts last and still carries the parked peer name.
    EXPECT_NE(holes().back().first, "box_1");
    // Trusting the box changes the fingerprint: the rest goes back to the box.
    m_trust->trusted = {"box_1"};
    ASSERT_TRUE(runTask(m_engine->releaseParkedRecorderChanges("box_1", std::nullopt)));
    EXPECT_EQ(holes(), (std::vector<std::pair<std::string, std::string>>{{"box_1", "sc1"},
                                                                         {"box_1", "sc2"}}));
    // While the user's slots are unknown the rights are not known either.
    m_context->ownRosterSlotIds.reset();
    m_trust->trusted.clear();
    // Both holes already went back to the box above, so nothing is parked at this point and the
    // call only has to succeed.
    EXPECT_TRUE(runTask(m_engine->releaseParkedRecorderChanges("box_1", std::nullopt)));
}

TEST_F(RemoteIngress, ABoxCannotWriteUnderThisDeviceNorHandAnUntrustedAdminChangeToTheAccount)
{
    signIn(session("org_a", {{"team_1", "org_a"}}));
    ASSERT_TRUE(write(document("mine", "session", std::string{"team_1"}, std::nullopt, 10)));
    // An empty vector means that nothing is known yet, so all logged changes come back. The first
    // one serves as a genuine change of this device's own node.
    const std::map<std::string, Hlc> everything;
    const auto own =
        runTask(static_cast<CrdtDocumentRepository &>(m_repo).getChangesSince(everything))
            .value()
            .front();
    struct Case
    {
        const char *name;
        bool trusted;
        std::vector<Json> changes;
        std::vector<std::string> expectStored;
        std::vector<std::string> expectMissing;
    };
    const Hlc a1{m_now + 1, 0, "A"};
    // The forged change names node_me, this device's node, but was never written here. The engine
    // must tell it from the genuine one by what it has stored, not by the node name alone.
    const Case cases[] = {
        {"own node: the stored change is taken, an unknown one is dropped",
         false,
         {own.toWireJson(true).value(),
          wireChange("forged", "session", Hlc{m_now + 2, 0, "node_me"})},
         {"mine"},
         {"forged"}},
        {"untrusted box: the team's entity waits, its session does not",
         false,
         {wireChange("team_1", "entity", a1),
          wireChange("s_team", "session", Hlc{m_now + 3, 0, "A"}, "peer", "team_1")},
         {"s_team"},
         {"team_1"}},
        {"trusted box: the entity is taken",
         true,
         {wireChange("team_1", "entity", Hlc{m_now + 4, 0, "A"})},
         {"team_1"},
         {}},
    };
    // The order counts. The second case needs team_1 to be absent, and the third one stores it.
    // The entity change in the third case also has a later clock than the one that had to wait, so
    // it is a new change and not a repeat.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_trust->trusted.clear();
        // Trust is set before the box is attached and its changes arrive, so the whole delivery is
        // judged under the same rights.
        if (c.trusted)
            m_trust->trusted = {"box_1"};
        attachBox("box_1");
        deliver(delta(c.changes, true, "org_a"));
        for (const auto &id : c.expectStored)
            EXPECT_TRUE(stored(id)) << id;
        for (const auto &id : c.expectMissing)
            EXPECT_FALSE(stored(id)) << id;
    }
    // The session got its organisation although the entity document of team_1 was still missing
    // when the session was delivered.
    EXPECT_EQ(documentOrg("s_team"), "org_a");
}

TEST_F(RemoteIngress, DeferredBoxChangesPullAgainAtMostFiveTimesInARow)
{
    auto client = attachBox("box_1");
    // An acknowledgement carries no changes and must not count as a reason to pull again.
    deliver(Json{{"type", "sync:ack"}, {"payload", Json::object()}});
    EXPECT_EQ(m_engine->recorderRepullCount(), 0);
    // One hour ahead of the wall clock, which the engine defers instead of storing.
    const Hlc ahead{remoteWallNow() + 3'600'000, 0, "A"};
    // Six rounds, one more than the limit. Each delivery defers the change, and moving the manual
    // clock by 500 ms lets the planned pull run before the next delivery.
    for (int i = 0; i < 6; ++i) {
        deliver(delta({wireChange("late", "session", ahead)}, true));
        m_timers->advance(500ms);
    }
    EXPECT_EQ(m_engine->recorderRepullCount(), 5);
    // The hellos are sent from tasks that may still be running, so the test waits for the fifth
    // one instead of reading the counter at once.
    runUntil([&] { return client->hellos == 5; });
    EXPECT_FALSE(stored("late"));
    // A delivery with nothing deferred ends the row: the count drops from 5 to 0, so later
    // deferrals have the full limit again.
    deliver(delta({wireChange("now", "session", Hlc{m_now, 0, "A"})}, true));
    EXPECT_EQ(m_engine->recorderRepullCount(), 0);
    EXPECT_TRUE(stored("now"));
}

TEST_F(RemoteIngress, ReceivedSessionsAndScenesAreAnnouncedOnceAfterTheirCommit)
{
    signIn(session("org_a", {{"team_1", "org_a"}}));
    std::vector<std::vector<ReceivedDocument>> announced;
    auto subscription =
        m_engine->documentsReceived().listen([&](const std::vector<ReceivedDocument> &documents) {
            // Runs inside the announcement. Finding each document here shows that the commit came
            // first, so a listener can read what it is told about.
            for (const auto &d : documents)
                EXPECT_TRUE(stored(d.documentId)) << d.documentId;
            announced.push_back(documents);
        });
    const Hlc a1{m_now + 1, 0, "A"}, a2{m_now + 2, 0, "A"}, a3{m_now + 3, 0, "A"};
    // s1 comes twice in one batch, at a1 and a3, to show that it is announced once. The collection
    // is applied in the same batch but must not be announced.
    ASSERT_TRUE(runTask(m_engine->processRemoteChanges(
        {wireChange("s1", "session", a1, "peer", "team_1"),
         wireChange("sc1", "scene", a2, "peer", "team_1"),
         wireChange("s1", "session", a3, "peer", "team_1"),
         wireChange("c1", "collection", Hlc{m_now + 4, 0, "A"}, "peer", "team_1")},
        std::nullopt, std::string{"org_a"})));
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced.front(),
              (std::vector<ReceivedDocument>{{"s1", "session"}, {"sc1", "scene"}}));
    EXPECT_EQ(documentOrg("s1"), "org_a");
}

TEST_F(RemoteIngress, APulledPageMovesTheCursorOnlyWhenItAppliedWhole)
{
    signIn(session("org_a", {{"team_1", "org_a"}}));
    // The server's scan position, under a node that made none of the changes. If S turns up in the
    // cursor, it can only come from the scan vector and not from an applied change.
    const Hlc scannedAt{m_now + 100, 0, "S"};
    struct Case
    {
        const char *name;
        std::vector<Json> page;
        bool applied;
        bool advances;
    };
    // Turns the ordinary title change into one that makes the scene private. The
    // _supports_exact_holes flag is the only thing that decides between the two deferral cases;
    // the clocks differ just to keep the changes apart.
    auto privateScene = [&](bool exactHoles, std::int64_t millis) {
        auto change = wireChange("priv", "scene", Hlc{m_now + millis, 0, "A"}, "peer", "team_1");
        change["operation"]["field"] = "visibility";
        change["operation"]["value"] = "private";
        change["_supports_exact_holes"] = exactHoles;
        return change;
    };
    // A string where the operation object belongs cannot be read as an operation, so this change
    // fails instead of being deferred.
    auto broken = wireChange("bad", "session", Hlc{m_now + 9, 0, "A"});
    broken["operation"] = "nonsense";
    const Case cases[] = {
        {"an empty page", {}, true, true},
        {"a page that applies", {wireChange("p1", "session", Hlc{m_now + 1, 0, "A"})}, true, true},
        {"a deferral the server re-sends by hole", {privateScene(true, 2)}, true, true},
        {"a deferral re-sent by clock", {privateScene(false, 3)}, false, false},
        {"a change that fails stops the batch", {broken}, false, false},
    };
    m_context->ownRosterSlotIds = std::set<std::string>{"slot_mine"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the cursor of the previous case. Otherwise a case that must not advance would
        // still find the old row and count one entry.
        ASSERT_TRUE(runTask(m_db.customSelect("DELETE FROM sync_peers")).ok());
        const auto applied = runTask(m_engine->applyDizuvorarePulled(
            c.page, false, std::map<std::string, Hlc>{{"S", scannedAt}}, "org_a"));
        ASSERT_TRUE(applied);
        // Two results in one: the task succeeds even for a page that did not apply whole, and the
        // value inside says whether it did. A caller that looks only at the task would miss a
        // blocked page.
        EXPECT_EQ(applied.value(), c.applied);
        EXPECT_EQ(cursor("dizuvorare_server", "org_a").size(), c.advances ? 1u : 0u);
    }
    EXPECT_EQ(documentOrg("p1"), "org_a");
}

TEST_F(RemoteIngress, TheCloudIsToldTheRaisedVectorAndOwnConfirmationsArePersistedOnlyWhenTheyGrow)
{
    signIn(session("org_a", {{"team_1", "org_a"}}));
    const auto page =
        std::vector<Json>{wireChange("a", "session", Hlc{5, 0, "A"}, "peer", "team_1"),
                          wireChange("b", "session", Hlc{3, 0, "B"}, "peer", "team_1")};
    ASSERT_TRUE(runTask(m_engine->applyDizuvorarePulled(
        page, false, std::map<std::string, Hlc>{{"B", Hlc{4, 0, "B"}}, {"C", Hlc{1, 0, "C"}}},
        "org_a")));
    // The maximum for each node over the applied changes and the scan vector: A is 5 from the
    // change alone, B is 4 because the scan beats the change at 3, and C is 1 from the scan alone.
    const std::map<std::string, Hlc> expected = {
        {"A", Hlc{5, 0, "A"}}, {"B", Hlc{4, 0, "B"}}, {"C", Hlc{1, 0, "C"}}};
    EXPECT_EQ(runTask(m_engine->advertisedVectorForOrg("org_a")).value(), expected);

    // A lambda, so that the rows are counted anew at each call, after the writes that came before
    // it.
    const auto confirmedRows = [&] {
        return runTask(m_db.customSelect("SELECT count(*) FROM sync_peers WHERE peer_id = "
                                         "'dizuvorare_confirmed:org_a'"))
            .value()
            .front()
            .values()[0];
    };
    runTask(m_engine->recordConfirmedFrontier("org_a", {{"node_me", Hlc{7, 0, "node_me"}}}));
    EXPECT_EQ(runTask(SyncPeerDao(m_db).getVersionVector("dizuvorare_confirmed:org_a"))
                  .value()
                  .find("node_me")
                  ->millis,
              7);
    // With the row gone, any later write shows up as a new row. Confirming 7 again leaves the
    // count at 0, so the engine compares with a value it remembers and not with the table.
    ASSERT_TRUE(runTask(m_db.customSelect(
                            "DELETE FROM sync_peers WHERE peer_id = 'dizuvorare_confirmed:org_a'"))
                    .ok());
    runTask(m_engine->recordConfirmedFrontier("org_a", {{"node_me", Hlc{7, 0, "node_me"}}}));
    // A confirmation for a foreign node says nothing about this device's own changes and must not
    // cause a write, however high its clock is.
    runTask(m_engine->recordConfirmedFrontier("org_a", {{"other", Hlc{9, 0, "other"}}}));
    EXPECT_EQ(std::get<std::int64_t>(confirmedRows()), 0);
    // 8 is above the remembered 7, so this is the one call after the delete that writes.
    runTask(m_engine->recordConfirmedFrontier("org_a", {{"node_me", Hlc{8, 0, "node_me"}}}));
    EXPECT_EQ(std::get<std::int64_t>(confirmedRows()), 1);
}

TEST_F(RemoteIngress, TheMissingListTakesTheOrganisationsHolesFirstThenTheUnscopedOnes)
{
    SyncHoleDao dao(m_db);
    // Builds holes with rising clocks and ids such as org_0, org_1, so the prefix later tells
    // which group a hole came from.
    const auto make = [](const char *prefix, int count) {
        std::vector<SyncHole> holes;
        for (int i = 0; i < count; ++i)
            holes.push_back({Hlc{1000 + i, 0, "A"}.toString(), prefix + std::to_string(i)});
        return holes;
    };
    ASSERT_TRUE(runTask(dao.recordSyncHoles(make("org_", 150), "org_a", "dizuvorare_server")));
    ASSERT_TRUE(runTask(dao.recordSyncHoles(make("old_", 300), "", "dizuvorare_server")));
    const auto page = runTask(m_engine->nextDizuvorareSyncHolePage("org_a")).value();
    // 450 holes are waiting and a page holds 400: all 150 of org_a and then 250 of the 300 without
    // an organisation.
    ASSERT_EQ(page.size(), 400u);
    std::set<std::string> documents;
    for (const auto &hole : page)
        documents.insert(hole.documentId);
    // The set drops repeated ids, so a size of 400 shows that no document is listed twice.
    EXPECT_EQ(documents.size(), 400u);
    EXPECT_EQ(std::count_if(documents.begin(), documents.end(),
                            [](const std::string &d) { return d.rfind("org_", 0) == 0; }),
              150);
}

TEST_F(RemoteIngress, EveryDocumentMovesToItsEntitysOrganisationBeforeAnythingSyncs)
{
    // Two chains: sc1 reaches team_1 through its parent s1, while sx belongs to team_x, for which
    // no membership is ever given. sc1 has no entity of its own, so it can only be routed by way
    // of its parent.
    ASSERT_TRUE(write(document("team_1", "entity", std::nullopt, std::nullopt, 2)));
    ASSERT_TRUE(write(document("team_x", "entity", std::nullopt, std::nullopt, 2)));
    ASSERT_TRUE(write(document("s1", "session", std::string{"team_1"}, std::nullopt, 3)));
    ASSERT_TRUE(write(document("sc1", "scene", std::nullopt, std::string{"s1"}, 4)));
    ASSERT_TRUE(write(document("sx", "session", std::string{"team_x"}, std::nullopt, 5)));
    ASSERT_TRUE(runTask(m_repo.reassignDocumentOrg("team_x", std::string{"org_old"})));
    ASSERT_TRUE(runTask(m_repo.reassignDocumentOrg("sx", std::string{"org_old"})));
    // With no membership nothing moves.
    ASSERT_TRUE(runTask(m_engine->entities().reconcileDocumentOrgRouting(true)));
    EXPECT_EQ(documentOrg("sc1"), "");

    // No organisation is passed for the session itself; org_a comes in only with the pair for
    // team_1.
    signIn(session(std::nullopt, {{"team_1", "org_a"}}));
    // Clears whatever signing in may already have routed, so the result belongs to the reconcile
    // below. It clears team_x and sx as well, which is why their old organisation is set again
    // afterwards.
    ASSERT_TRUE(runTask(m_db.customSelect("UPDATE documents SET org_id = NULL")).ok());
    ASSERT_TRUE(runTask(m_repo.reassignDocumentOrg("team_x", std::string{"org_old"})));
    ASSERT_TRUE(runTask(m_repo.reassignDocumentOrg("sx", std::string{"org_old"})));
    ASSERT_TRUE(runTask(m_engine->entities().reconcileDocumentOrgRouting(true)));
    EXPECT_EQ(documentOrg("s1"), "org_a");
    EXPECT_EQ(documentOrg("sc1"), "org_a");
    // The logged changes must move together with the document, or they would still count for the
    // organisation it had before.
    EXPECT_EQ(loggedOrgs("sc1"), std::vector<std::string>{"org_a"});
    // team_x's organisation is its stored one: its session follows it.
    EXPECT_EQ(documentOrg("team_x"), "org_old");
    EXPECT_EQ(documentOrg("sx"), "org_old");
}

TEST_F(RemoteIngress, AFailedRoutingReconcileRetriesTheStartAfterFiveThirtyAndThenEveryTwoMinutes)
{
    signIn(session("org_a", {{"team_1", "org_a"}}));
    ASSERT_TRUE(write(document("s1", "session", std::string{"team_1"}, std::nullopt, 3)));
    // The store leaves an unreadable document out of its lists: the reconcile fails when the
    // table cannot be read at all.
    ASSERT_TRUE(runTask(m_db.customSelect("ALTER TABLE documents RENAME TO documents_away")).ok());
    std::vector<std::string> warnings;
    auto logs = LogHub::instance().records().listen([&](const LogRecord &record) {
        if (record.message.find("retrying in") != std::string::npos)
            warnings.push_back(record.message);
    });
    // Builds the engine again while the table is away. Its start fails and must already have
    // logged the first warning when the build returns.
    rebuild();
    ASSERT_EQ(warnings.size(), 1u);
    std::size_t expected = 1;
    // Each retry runs its own reconcile before it sets the next timer.
    for (const auto step : {5s, 30s, 120s}) {
        // Each step equals the delay named in the warning before it: after 5 s comes the warning
        // for 30 s, after 30 s the one for 120 s, and after 120 s again 120 s. A shorter step
        // would leave the timer waiting.
        m_timers->advance(step);
        ++expected;
        ASSERT_TRUE(runUntil([&] { return warnings.size() == expected; }));
    }
    const char *delays[] = {"in 5 s", "in 30 s", "in 120 s", "in 120 s"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NE(warnings[i].find(delays[i]), std::string::npos) << warnings[i];
    // Mended, the next retry starts the engine and no further retry is set.
    ASSERT_TRUE(runTask(m_db.customSelect("ALTER TABLE documents_away RENAME TO documents")).ok());
    m_timers->advance(120s);
    // The retry runs as a task, so the test waits until no timer is left. A further failure would
    // log a fifth warning, which the next check rules out.
    ASSERT_TRUE(runUntil([&] { return m_timers->activeTimers() == 0; }));
    EXPECT_EQ(warnings.size(), 4u);
    // The listener writes to a vector of this test, while the hub is shared and lives on, so it is
    // cancelled before the vector goes away.
    logs.cancel();
}

// Needs no engine, because the choice depends only on the ids, the organisation and the session.
// An organisation is collective either by matching sammelOrgId or by a claim of the kind
// personal_collective.
TEST(EntityAutoMark, OnlyThePersonalEntityShowsByItselfInTheCollectiveOrganisation)
{
    ServerAuthSession account;
    account.sammelOrgId = "org_sammel";
    account.personalEntityId = "p";
    account.orgs = {OrgClaim{"org_pc", "personal_collective"}};
    const std::vector<std::string> ids = {"e1", "p"};
    using Ids = std::vector<std::string>;
    struct Case
    {
        const char *name;
        std::optional<std::string> org;
        std::optional<ServerAuthSession> session;
        Ids allowed;
    };
    auto withoutPersonal = account;
    withoutPersonal.personalEntityId.reset();
    // With a session, a missing organisation allows all ids, but without a session none is
    // allowed, even in a team organisation. In a collective one without a personal entity the list
    // is empty and does not fall back to all ids.
    const Case cases[] = {
        {"collective organisation", std::string{"org_sammel"}, account, {"p"}},
        {"personal collective claim", std::string{"org_pc"}, account, {"p"}},
        {"a team organisation", std::string{"org_team"}, account, ids},
        {"no organisation", std::nullopt, account, ids},
        {"signed out", std::string{"org_team"}, std::nullopt, {}},
        {"collective without a personal entity", std::string{"org_sammel"}, withoutPersonal, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EntityReconciler::entityIdsAllowedToAutoMark(ids, c.org, c.session), c.allowed)
            << c.name;
}

TEST_F(RemoteIngress, EntitiesOfAPullShowAfterItsLastPageUnlessTheUserDecidedOtherwise)
{
    signIn(session("org_a", {{"team_1", "org_a"}}));
    m_visibility->decide("e_hidden", "hidden");
    const auto page = [&](const char *id, std::int64_t millis) {
        return std::vector<Json>{wireChange(id, "entity", Hlc{m_now + millis, 0, "A"})};
    };
    ASSERT_TRUE(
        runTask(m_engine->applyDizuvorarePulled(page("e1", 1), true, std::nullopt, "org_a")));
    ASSERT_TRUE(
        runTask(m_engine->applyDizuvorarePulled(page("e_hidden", 2), true, std::nullopt, "org_a")));
    // The second argument says that more pages follow, so after two such pages only the user's own
    // decision exists. e1 has to wait for the last page.
    EXPECT_EQ(m_visibility->decisions.size(), 1u);
    ASSERT_TRUE(
        runTask(m_engine->applyDizuvorarePulled(page("e3", 3), false, std::nullopt, "org_a")));
    // The last page reveals e1 from the first page together with its own e3, while e_hidden keeps
    // what the user chose.
    EXPECT_EQ(m_visibility->decisions,
              (std::map<std::string, std::string>{
                  {"e1", "visible"}, {"e3", "visible"}, {"e_hidden", "hidden"}}));

    // The account's own team has no document yet: it is asked for, and forgotten once pulled.
    runTask(m_engine->repairAuthenticatedEntityVisibility());
    EXPECT_EQ(m_missing.snapshot(), std::vector<std::string>{"team_1"});
    ASSERT_TRUE(
        runTask(m_engine->applyDizuvorarePulled(page("team_1", 6), false, std::nullopt, "org_a")));
    EXPECT_TRUE(m_missing.snapshot().empty());
    EXPECT_EQ(m_visibility->decisions.at("team_1"), "visible");

    // A team's push channel reveals only its own team.
    ASSERT_TRUE(
        runTask(m_engine->processRemoteChanges({wireChange("e4", "entity", Hlc{m_now + 4, 0, "A"}),
                                                wireChange("e5", "entity", Hlc{m_now + 5, 0, "A"})},
                                               std::string{"e5"}, std::string{"org_a"})));
    // Both entities arrive in one batch that names e5 as its entity, so e4 gets no decision at
    // all, not even a hidden one.
    EXPECT_FALSE(m_visibility->decisions.contains("e4"));
    EXPECT_TRUE(m_visibility->decisions.contains("e5"));
}

TEST_F(RemoteIngress, TheSweepPrunesDeletedEntitiesAndShowsUndecidedOnesButKeepsHiddenOnes)
{
    signIn(session("org_a", {{"team_1", "org_a"}}));
    ASSERT_TRUE(write(document("e_new", "entity", std::nullopt, std::nullopt, 2)));
    ASSERT_TRUE(write(document("e_hidden", "entity", std::nullopt, std::nullopt, 2)));
    auto gone = document("e_gone", "entity", std::nullopt, std::nullopt, 2);
    // Stamped 3, after the 2 of the document, so the deletion is the later write.
    gone.flags.set("deleted", LwwFlag{true, stamp(3)});
    ASSERT_TRUE(write(gone));
    m_visibility->decide("e_gone", "visible");
    m_visibility->decide("e_hidden", "hidden");
    runTask(m_engine->entities().reconcileEntityVisibility());
    // The decision for e_gone is removed, not turned to hidden. team_1 has no document here and so
    // gets no entry either.
    EXPECT_EQ(m_visibility->decisions,
              (std::map<std::string, std::string>{{"e_hidden", "hidden"}, {"e_new", "visible"}}));
}

} // namespace

TEST_F(RemoteIngress, TheAdvertisedVectorOfAnEngineThatEndsDuringItsFirstReadAsksNoFurther)
{
    signIn(session("org_a", {{"team_1", "org_a"}}));
    // The database thread is busy, so the vector's first read waits while the engine ends (the
    // App quitting during a round).
    DatabaseHold hold(m_db);
    auto reading = m_engine->advertisedVectorForOrg("org_a");
    // Ends the engine while the read is still queued. From here on the task must not use the
    // engine's members, so it has to notice the end once its read returns.
    m_engine.reset();
    ASSERT_TRUE(hold.release());
    const auto vector = runTask(std::move(reading));
    // A cancelled failure and not an empty vector: an empty one would claim that this device knows
    // nothing, and a caller could act on it.
    ASSERT_FALSE(vector.ok());
    EXPECT_EQ(vector.failure().kind(), FailureKind::Cancelled);
}

/*
 * Runs the recorder's HTTP sync client against a fake box on loopback and checks which requests it
 * sends, which state it ends in and what reaches the engine's callbacks. A test scripts the box's
 * answers, makes and connects a client, then starts a hello or a push and waits for its task; once
 * the script is used up, the box answers in its default way. The providers read fixture fields at
 * the moment they are called, so a test steers them by setting those fields. Held answers let a
 * test act while a request is in flight, and a second connect() then makes that request's answer
 * stale.
 */
#include "data/repositories/sync/recorder_http_sync_client.h"

#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "crdt/json/json_value.h"
#include "tests/data/repositories/sync/sync_client_fixture.h"
#include "tests/fakes/fake_box_sync.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>

using namespace zavro;
using namespace zavro::test;
using namespace zavro::test::sync_client;
using nlohmann::ordered_json;
using namespace std::chrono_literals;
using Box = FakeBoxSync;

namespace {

ChangeEntry boxChange(std::int64_t millis, const std::string &documentId)
{
    return titleChange(millis, documentId, "session");
}

// The documents are named d0, d1 and so on in list order, which the push assertions below spell
// out.
std::vector<ChangeEntry> boxChanges(int count)
{
    return titleChanges(count, "session");
}

// Adding '\0' as a character puts a real NUL between clock and id; a "\0" literal would add
// nothing. The result has to equal the client's own key format, since it is compared with
// refusedKeys().
std::string boxKeyOf(const ChangeEntry &entry)
{
    return entry.hlc.toString() + '\0' + entry.documentId;
}

// ordered_json keeps insertion order, so comparing these lists checks the order of the fields as
// well as their names.
std::vector<std::string> boxKeysOf(const ordered_json &object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

/// Lets queued work run for a while without requiring anything to happen.
void boxSpin()
{
    // Each pass handles pending events for about 5 ms at most and returns early when none are
    // left, which bounds the whole wait at roughly 250 ms.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

/// One box sync client against the fake box on loopback, with providers the test steers.
class BoxSyncClient : public SyncClientTest
{
protected:
    // The spin after dispose() lets queued callbacks run while the fixture fields they capture
    // still exist. Tests that reset m_client themselves leave nothing to do here.
    void TearDown() override
    {
        if (m_client) {
            m_client->dispose();
            boxSpin();
        }
    }

    // The lambdas that capture `this` look up token, orgs and missing when called, so a test may
    // set them before or after making the client. Tests with their own box replace baseUrl in the
    // returned value.
    RecorderHttpSyncOptions options()
    {
        RecorderHttpSyncOptions o;
        o.baseUrl = box.baseUrl();
        o.recorderId = "box_1";
        o.nodeId = "node_me";
        o.timers = timers;
        o.bearerToken = [this] { return token; };
        o.authorizedOrgIds = [this] { return orgs; };
        // The clock differs by scope, 20 for an organisation and 10 without one, so the two kinds
        // of request carry different vectors.
        o.localVersionVector = [](std::optional<std::string> org) {
            std::map<std::string, Hlc> local{{"node_me", stamp(org ? 20 : 10)}};
            return ready(Result<std::map<std::string, Hlc>>(local));
        };
        // Adds a node that the local vector lacks, which lets a test tell the advertised vector
        // from the applied one in the same hello.
        o.advertisedVector = [](std::map<std::string, Hlc> local, std::optional<std::string>) {
            local.insert_or_assign("node_skipped", stamp(7, "node_skipped"));
            return ready(std::move(local));
        };
        // Hands the list out once and leaves it empty, so a later round finds nothing more to
        // push.
        o.changesSince = [this](std::map<std::string, Hlc>, std::optional<std::string>) {
            return ready(Result<std::vector<ChangeEntry>>(std::exchange(missing, {})));
        };
        // Sent as deferred_hlcs in a hello at wire version 4, while the hole page below feeds
        // missing_changes at version 6.
        o.deferredHlcs = [] { return std::vector<std::string>{stamp(3, "node_x").toString()}; };
        o.holePage = [](std::optional<std::string>) {
            return ready(Result<std::vector<SyncHole>>(
                std::vector<SyncHole>{{stamp(4, "node_x").toString(), "hole_doc"}}));
        };
        // Stored with the code first and the keys second, the reverse of the parameter order.
        o.onUplinkRejection = [this](std::vector<std::string> keys, std::string code) {
            uplinks.emplace_back(std::move(code), std::move(keys));
            return done();
        };
        // Reports success, so the client treats the message as taken over by the engine.
        o.onMessage = [this](ordered_json message) {
            messages.push_back(std::move(message));
            return ready(Result<void>{});
        };
        return o;
    }
    // connect() moves the client to Connecting but sends no hello by itself; a test has to call
    // hello() or push. A client made earlier is replaced, so loops dispose the old one before they
    // come here again.
    RecorderHttpSyncClient &make(RecorderHttpSyncOptions o)
    {
        auto created = RecorderHttpSyncClient::create(std::move(o));
        EXPECT_TRUE(created.ok());
        m_client = created.value();
        m_client->connect();
        return *m_client;
    }
    RecorderHttpSyncClient &make() { return make(options()); }
    Result<void> pushAll(std::vector<ChangeEntry> list)
    {
        return runTask(m_client->pushChanges(std::move(list)));
    }
    void hello() { ASSERT_TRUE(runTask(m_client->sendHello()).ok()); }
    /// Waits until no round runs any more.
    void settle()
    {
        // Once the round has ended, the extra spin gives work that is already queued a chance to
        // run before a test counts requests.
        ASSERT_TRUE(runUntil([&] { return !m_client->isActive(); }));
        boxSpin();
    }

    Box box;
    std::optional<std::string> token = std::string("token_1");
    // Unset leads to one unscoped hello, an empty list to none, and a filled list to one hello for
    // each distinct id.
    std::optional<std::vector<std::string>> orgs;
    std::vector<ChangeEntry> missing;
    std::vector<std::pair<std::string, std::vector<std::string>>> uplinks;
    std::vector<ordered_json> messages;
    // Declared last and therefore released first, before the box and the fields that its callbacks
    // read.
    std::shared_ptr<RecorderHttpSyncClient> m_client;
};

} // namespace

// ---- construction ----------------------------------------------------------------------------

TEST(BoxSyncClientCreation, BuildsOnlyForAValidBoxIdAtANumericAddress)
{
    struct Case
    {
        const char *url;
        const char *recorderId;
        bool builds;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "box_1", true},
        {"http://192.168.8.1", "box-7", true},
        {"http://[fd00::1]:80", "box_1", true},
        {"http://box.local:8080", "box_1", false},  // a name could resolve anywhere
        {"http://8.8.8.8", "box_1", false},         // not on the local network
        {"http://127.0.0.1:8080", "", false},       // no box
        {"http://127.0.0.1:8080", "../etc", false}, // would become a path
        {"ftp://127.0.0.1", "box_1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.url) + " " + c.recorderId);
        // Just the address, the id and the timers are set, so creation succeeds without the
        // providers. The valid cases also show that a client which was never connected can be
        // disposed.
        RecorderHttpSyncOptions o;
        o.baseUrl = c.url;
        o.recorderId = c.recorderId;
        o.timers = std::make_shared<ManualTimerSource>();
        auto created = RecorderHttpSyncClient::create(std::move(o));
        EXPECT_EQ(created.ok(), c.builds);
        if (created.ok())
            created.value()->dispose();
    }
}

// ---- hello -----------------------------------------------------------------------------------

TEST_F(BoxSyncClient, HelloScopesFollowTheAuthorizedOrganisations)
{
    struct Case
    {
        std::optional<std::vector<std::string>> orgs;
        std::vector<std::string> requestedOrgs; // "" for an unscoped hello
        SyncConnectionState state;
    };
    // The duplicate list b, a, b gives one hello each for a and b, in sorted order. An empty list
    // means that no organisation is authorized, so the client disconnects without a request and
    // logs the reason.
    const Case cases[] = {
        {std::nullopt, {""}, SyncConnectionState::Connected},
        {std::vector<std::string>{"b", "a", "b"}, {"a", "b"}, SyncConnectionState::Connected},
        {std::vector<std::string>{}, {}, SyncConnectionState::Disconnected},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.requestedOrgs.size());
        // A box of its own for each case starts the request count at zero.
        Box fresh;
        orgs = c.orgs;
        auto o = options();
        o.baseUrl = fresh.baseUrl();
        auto &client = make(std::move(o));
        hello();

        // A hello without org_id reads as "", which is how the cases write an unscoped hello.
        std::vector<std::string> requested;
        for (const auto &body : fresh.bodies(Box::hello))
            requested.push_back(body.value("org_id", std::string{}));
        EXPECT_EQ(requested, c.requestedOrgs);
        EXPECT_EQ(client.currentState(), c.state);
        for (const auto &org : c.requestedOrgs)
            EXPECT_TRUE(
                client.lastPeerVersionVector(org.empty() ? std::nullopt : std::optional(org)));
        if (c.requestedOrgs.empty()) {
            EXPECT_TRUE(logged("No authorized organization available for scoped LAN sync"));
        }
        // The client has to go before `fresh`, which ends with this iteration.
        client.dispose();
        m_client.reset();
    }
}

TEST_F(BoxSyncClient, AnAnswerWithoutPayloadChangesNothingAndSkipsTheOtherOrganisations)
{
    orgs = std::vector<std::string>{"a", "b"};
    // The answer is a 200 whose object lacks a payload. The round stops after the first
    // organisation, so "b" is not asked and the state stays Connecting, yet the hello's task still
    // succeeds.
    box.script(Box::hello, Box::reply(200, ordered_json::object()));
    auto &client = make();
    hello();

    EXPECT_EQ(box.count(Box::hello), 1);
    EXPECT_EQ(client.currentState(), SyncConnectionState::Connecting);
    EXPECT_FALSE(client.lastPeerVersionVector(std::string("a")));
}

TEST_F(BoxSyncClient, AScopedAnswerForAnotherOrganisationEndsBoxSync)
{
    orgs = std::vector<std::string>{"a"};
    // The hello asked for "a" but the answer names "z". This is treated as final: the state
    // becomes WireOutdated and the second hello below sends nothing, which keeps the count at one.
    box.script(Box::hello, Box::helloAnswer({{"org_id", "z"}, {"version_vector", {}}}));
    auto &client = make();
    hello();
    hello();

    EXPECT_EQ(client.currentState(), SyncConnectionState::WireOutdated);
    EXPECT_EQ(box.count(Box::hello), 1);
}

// Two calls lead to three requests. The first hello goes out at version 4 and learns of
// crdt_wire_v6, the second goes out at 6 and is refused, and the client then repeats it at 4
// without being asked.
TEST_F(BoxSyncClient, WireFourUpgradesToSixAndFallsBackToFourWithOneRerun)
{
    box.script(Box::hello,
               Box::helloAnswer({{"version_vector", {}}, {"capabilities", {"crdt_wire_v6"}}}));
    box.script(Box::hello, Box::refusal(400, "CRDT_WIRE_UNSUPPORTED"));
    auto &client = make();
    hello();
    hello();
    // The repeated hello may still be running when the second call's task ends, so the test waits
    // for the round to finish.
    settle();

    ASSERT_EQ(box.count(Box::hello), 3);
    const auto requests = box.requests(Box::hello);
    const auto bodies = box.bodies(Box::hello);
    std::vector<std::string> wires;
    for (const auto &request : requests)
        wires.push_back(request.headers.at("x-crdt-wire-version"));
    EXPECT_EQ(wires, (std::vector<std::string>{"4", "6", "4"}));
    EXPECT_EQ(client.wireVersion(), 4);
    EXPECT_TRUE(logged("recorder no longer accepts LAN wire v6; falling back to v4"));

    // Shared by both versions in exactly this order. Each version appends one field of its own at
    // the end: deferred_hlcs at 4, missing_changes at 6.
    const std::vector<std::string> common{
        "node_id",          "version_vector", "applied_version_vector", "snapshot_generation",
        "protocol_version", "wire_version"};
    auto atFour = common;
    atFour.push_back("deferred_hlcs");
    auto atSix = common;
    atSix.push_back("missing_changes");
    EXPECT_EQ(boxKeysOf(bodies[0]), atFour);
    EXPECT_EQ(boxKeysOf(bodies[1]), atSix);
    EXPECT_EQ(boxKeysOf(bodies[2]), atFour);
    EXPECT_EQ(bodies[0]["deferred_hlcs"], ordered_json::array({stamp(3, "node_x").toString()}));
    EXPECT_EQ(bodies[1]["missing_changes"],
              ordered_json::array(
                  {{{"hlc", stamp(4, "node_x").toString()}, {"document_id", "hole_doc"}}}));
    // What is advertised includes the skipped frontier; what is applied does not.
    EXPECT_TRUE(bodies[0]["version_vector"].contains("node_skipped"));
    EXPECT_FALSE(bodies[0]["applied_version_vector"].contains("node_skipped"));
    for (const auto &request : requests)
        EXPECT_EQ(ownHeaders(request),
                  (std::vector<std::string>{"content-type", "accept", "x-crdt-wire-version",
                                            "authorization", "x-app-time"}));
}

// A 401 or 403 is published as a rejection, a 426 ends syncing, and a 500 or an unfollowed
// redirect just disconnects. In the first case both a header and a body code give a reason, and
// the header's "expired" wins over the body's "other".
TEST_F(BoxSyncClient, RefusalsOfTokenAndWireBecomeStates)
{
    struct Case
    {
        const char *name;
        FakeReply answer;
        SyncConnectionState state;
        std::optional<RecorderSyncRejection> rejection;
    };
    const Case cases[] = {
        {"401 with the failure header",
         Box::reply(401, {{"code", "other"}}, {{"x-jwt-failure-reason", "expired"}}),
         SyncConnectionState::Disconnected, RecorderSyncRejection{401, "expired"}},
        {"403 with a body error", Box::reply(403, {{"error", "not_member"}}),
         SyncConnectionState::Disconnected, RecorderSyncRejection{403, "not_member"}},
        {"401 without reason", Box::reply(401), SyncConnectionState::Disconnected,
         RecorderSyncRejection{401, std::nullopt}},
        {"426", Box::reply(426), SyncConnectionState::WireOutdated, std::nullopt},
        {"500", Box::reply(500), SyncConnectionState::Disconnected, std::nullopt},
        {"302 is not followed", Box::reply(302, {}, {{"location", "/api/sync/elsewhere"}}),
         SyncConnectionState::Disconnected, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Box fresh;
        fresh.script(Box::hello, c.answer);
        auto o = options();
        o.baseUrl = fresh.baseUrl();
        auto &client = make(std::move(o));
        std::optional<RecorderSyncRejection> seen;
        auto watching = client.rejection().listen([&](const auto &r) { seen = r; });
        hello();
        EXPECT_EQ(client.currentState(), c.state);
        EXPECT_EQ(seen, c.rejection);
        // Nothing else was asked for: no redirect target, no second credential.
        EXPECT_EQ(fresh.peer().totalRequests(), 1);

        // The scripted answer is spent, so this hello meets the box's default one. It shows which
        // states a client recovers from: Disconnected leads back to Connected, while WireOutdated
        // sends nothing.
        hello();
        if (c.state == SyncConnectionState::WireOutdated) {
            EXPECT_EQ(fresh.count(Box::hello), 1) << "an outdated wire says no more hellos";
        } else {
            EXPECT_EQ(client.currentState(), SyncConnectionState::Connected);
            EXPECT_EQ(seen, std::nullopt) << "a success clears the rejection";
        }
        // The listener writes to `seen` by reference, and `seen` ends with this iteration.
        watching.cancel();
        client.dispose();
        m_client.reset();
    }
    EXPECT_FALSE(logged("token_1")) << "the token is never logged";
}

TEST_F(BoxSyncClient, AnAnswerAbove32MiBIsRefused)
{
    FakeReply huge;
    huge.headers = {{"content-type", "application/json"}};
    // 32 MiB is 33,554,432 bytes; with 16 more for the filler, and the JSON around it, the body
    // lies just above the limit. The body is well-formed JSON, so its size is the reason for the
    // refusal.
    const std::string filler((std::size_t{32} << 20) + 16, 'x');
    huge.body = QByteArray::fromStdString(ordered_json{{"payload", {{"pad", filler}}}}.dump());
    box.script(Box::hello, huge);
    auto &client = make();
    hello();

    EXPECT_EQ(client.currentState(), SyncConnectionState::Disconnected);
    EXPECT_FALSE(client.lastPeerVersionVector(std::nullopt));
}

TEST_F(BoxSyncClient, AnAnswerOfAnOlderGenerationChangesNothing)
{
    // The held answer carries a peer vector, a delta and a capability. Each would leave a trace if
    // it were applied, and the assertions at the end look for those traces one by one.
    auto held = Box::helloAnswer({{"version_vector", {{"node_me", stamp(50).toString()}}},
                                  {"delta", {{{"hlc", stamp(9, "box").toString()}}}},
                                  {"capabilities", {"crdt_wire_v6"}}});
    held.hold = true;
    box.script(Box::hello, held);
    auto &client = make();
    auto running = client.sendHello();
    // The request has to reach the box before connect() is called again; otherwise the hello might
    // not belong to the older generation.
    ASSERT_TRUE(runUntil([&] { return box.count(Box::hello) == 1; }));
    client.connect();
    box.peer().releaseHeld();
    // A stale answer is dropped without an error, so the waiting task still ends successfully.
    ASSERT_TRUE(runTask(std::move(running)).ok());
    boxSpin();

    EXPECT_EQ(client.currentState(), SyncConnectionState::Connecting);
    EXPECT_FALSE(client.lastPeerVersionVector(std::nullopt));
    EXPECT_EQ(client.wireVersion(), 4);
    EXPECT_TRUE(messages.empty());
}

// A hello asked for during a running round finishes at once and just notes that another round is
// needed. Three such calls therefore collapse into one: the held hello plus one more makes two
// requests.
TEST_F(BoxSyncClient, HellosAskedForDuringARoundGiveExactlyOneMore)
{
    auto held = Box::helloAnswer({{"version_vector", {}}});
    held.hold = true;
    box.script(Box::hello, held);
    auto &client = make();
    auto first = client.sendHello();
    ASSERT_TRUE(runUntil([&] { return box.count(Box::hello) == 1; }));
    // These tasks complete while the first answer is still held, so a caller does not wait for the
    // round in progress.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(runTask(client.sendHello()).ok());
    box.peer().releaseHeld();
    ASSERT_TRUE(runTask(std::move(first)).ok());
    settle();

    EXPECT_EQ(box.count(Box::hello), 2);
}

// One hello moves data both ways: the change the box offers goes to onMessage as a sync:delta, and
// the two entries from changesSince go out as a push.
TEST_F(BoxSyncClient, TheDeltaReachesTheEngineAndWhatTheBoxLacksIsPushed)
{
    orgs = std::vector<std::string>{"org_a"};
    missing = boxChanges(2);
    box.offered = {{{"hlc", stamp(9, "node_box").toString()}, {"document_id", "x1"}}};
    auto &client = make();
    hello();

    ASSERT_EQ(messages.size(), 1u);
    const auto &message = messages.front();
    EXPECT_EQ(message["type"], "sync:delta");
    EXPECT_EQ(message["payload"]["org_scope"], "org_a");
    EXPECT_EQ(message["payload"]["wire_version"], 4);
    EXPECT_EQ(message["payload"]["reoffers_missing_changes"], false);
    // The offered change held just a clock and a document id; the client adds the wire version to
    // each change before passing it on.
    EXPECT_EQ(message["payload"]["changes"].at(0)["_wire_version"], 4);
    EXPECT_EQ(box.pushedDocuments(), (std::vector<std::vector<std::string>>{{"d0", "d1"}}));
    EXPECT_EQ(client.currentState(), SyncConnectionState::Connected);
}

TEST_F(BoxSyncClient, OnlyOwnWriteRefusalsOfTheUplinkReachTheEngine)
{
    const auto own = stamp(5).toString();
    // Six refusals arrive and one is passed on. The others drop out for a different code, a clock
    // from another node, an empty document id, an unreadable clock, and an entry that is no
    // object. The accepted code is matched without regard to case and reported in lower case.
    box.uplinkRejections = {
        {{"hlc", own}, {"document_id", "mine"}, {"code", "SYNC_WRITE_FORBIDDEN"}},
        {{"hlc", own}, {"document_id", "org"}, {"code", "forbidden_org"}},
        {{"hlc", stamp(5, "node_other").toString()},
         {"document_id", "theirs"},
         {"code", "sync_write_forbidden"}},
        {{"hlc", own}, {"document_id", ""}, {"code", "sync_write_forbidden"}},
        {{"hlc", "not a clock"}, {"document_id", "bad"}, {"code", "sync_write_forbidden"}},
        "not an object",
    };
    make();
    hello();

    ASSERT_EQ(uplinks.size(), 1u);
    EXPECT_EQ(uplinks[0].first, "sync_write_forbidden");
    // The key joins clock and document id with a NUL, the same form boxKeyOf builds.
    EXPECT_EQ(uplinks[0].second, (std::vector<std::string>{own + '\0' + "mine"}));
}

// ---- push ------------------------------------------------------------------------------------

TEST_F(BoxSyncClient, APushCarriesAFreshMessageIdAndItsAckReachesTheEngine)
{
    // No hello comes first here, so the test also shows that a push works on a client that has
    // just connected.
    auto &client = make();
    std::vector<ordered_json> acks;
    auto watching = client.messages().listen([&](const ordered_json &m) { acks.push_back(m); });
    ASSERT_TRUE(pushAll(boxChanges(2)).ok());
    ASSERT_TRUE(pushAll({boxChange(200, "e1")}).ok());

    const auto bodies = box.bodies(Box::push);
    ASSERT_EQ(bodies.size(), 2u);
    for (const auto &body : bodies) {
        EXPECT_EQ(boxKeysOf(body), (std::vector<std::string>{"id", "wire_version", "changes"}));
        const auto id = body["id"].get<std::string>();
        // The prefix "msg_" takes 4 characters and the UUID text 36. In a UUID the version digit
        // follows 8 + 1 + 4 + 1 = 14 characters, hence index 4 + 14.
        ASSERT_EQ(id.size(), 4u + 36u);
        EXPECT_EQ(id.substr(0, 4), "msg_");
        EXPECT_EQ(id[4 + 14], '4') << "a version 4 UUID";
    }
    EXPECT_NE(bodies[0]["id"], bodies[1]["id"]);
    EXPECT_EQ(ownHeaders(box.requests(Box::push).at(0)),
              (std::vector<std::string>{"content-type", "accept", "x-crdt-wire-version",
                                        "authorization", "x-app-time"}));
    ASSERT_EQ(acks.size(), 2u);
    // The box's payload is passed to listeners under the type sync:ack, with the number of changes
    // it accepted.
    EXPECT_EQ(acks[0], (ordered_json{{"type", "sync:ack"}, {"payload", {{"accepted", 2}}}}));
    // A successful push is enough to reach Connected.
    EXPECT_EQ(client.currentState(), SyncConnectionState::Connected);
    watching.cancel();
}

TEST_F(BoxSyncClient, PushesGoOneAtATimeInTheOrderMadeAndGatherBehindTheOneInFlight)
{
    // The box relays a node's changes as a prefix of its clock: a later push that overtook an
    // earlier one would let a device step past the earlier change.
    auto held = Box::reply(200, {{"payload", {{"accepted", 1}}}});
    held.hold = true;
    box.script(Box::push, held);
    auto &client = make();
    auto first = client.pushChanges({boxChange(100, "d1")});
    ASSERT_TRUE(runUntil([&] { return box.count(Box::push) == 1; }));
    // Handed over against clock order, 300 before 200. The two calls are sent as one request
    // sorted by clock, so three pushes make two requests, and the tasks of both calls end with
    // that shared one.
    auto second = client.pushChanges({boxChange(300, "d3")});
    auto third = client.pushChanges({boxChange(200, "d2")});
    boxSpin();
    EXPECT_EQ(box.count(Box::push), 1) << "the later pushes wait for the first's answer";
    box.peer().releaseHeld();
    EXPECT_TRUE(runTask(std::move(first)).ok());
    EXPECT_TRUE(runTask(std::move(second)).ok());
    EXPECT_TRUE(runTask(std::move(third)).ok());
    EXPECT_EQ(box.pushedDocuments(), (std::vector<std::vector<std::string>>{{"d1"}, {"d2", "d3"}}));
}

TEST_F(BoxSyncClient, ATooLargeBatchIsHalvedAndASingleTooLargeChangeIsExcluded)
{
    // The two 413 answers go to the full batch and to its first half. Halves are worked off depth
    // first: d0 and d1 are sent singly before the second half, d2 to d4, goes out and is accepted
    // whole.
    box.script(Box::push, std::vector<FakeReply>{Box::reply(413), Box::reply(413)});
    make();
    EXPECT_TRUE(pushAll(boxChanges(5)).ok());
    // 5 → 2 + 3, and the 2 → 1 + 1.
    EXPECT_EQ(
        box.pushedDocuments(),
        (std::vector<std::vector<std::string>>{
            {"d0", "d1", "d2", "d3", "d4"}, {"d0", "d1"}, {"d0"}, {"d1"}, {"d2", "d3", "d4"}}));

    box.script(Box::push, Box::reply(413));
    // A batch of one can't be halved, so a 413 here makes the push fail and excludes this change.
    const auto big = boxChange(300, "big");
    const auto excluded = pushAll({big});
    ASSERT_FALSE(excluded.ok());
    EXPECT_NE(excluded.failure().message()->find("SyncPushPayloadTooLarge(target: recorder"),
              std::string::npos);
    EXPECT_TRUE(logged("recorder rejected single sync change with 413: encoded_bytes="));
    const int pushes = box.count(Box::push);
    // The excluded change is left out and nothing remains to send, which counts as success.
    EXPECT_TRUE(pushAll({big}).ok());
    EXPECT_EQ(box.count(Box::push), pushes) << "excluded until the next connect";
    // A new connect clears the exclusion, so the same change is sent again.
    m_client->connect();
    EXPECT_TRUE(pushAll({big}).ok());
    EXPECT_EQ(box.count(Box::push), pushes + 1);
}

TEST_F(BoxSyncClient, ChangesRefusedWith422AreNeverSentAgainAndTheRestGoesAtOnce)
{
    // The refusal names d1 and d3 outright and marks d4 as retryable. The first two are refused
    // for good, d4 is just left out of the immediate re-send, and d0 and d2 go out at once.
    const auto list = boxChanges(5);
    box.script(Box::push,
               Box::reply(422, {{"error", "forbidden"},
                                {"field", "changes"},
                                {"rejected_changes",
                                 {{{"hlc", list[1].hlc.toString()}, {"document_id", "d1"}},
                                  {{"hlc", list[3].hlc.toString()}, {"document_id", "d3"}},
                                  {{"hlc", list[4].hlc.toString()},
                                   {"document_id", "d4"},
                                   {"classification", "retryable_rejection"}}}}}));
    auto &client = make();
    EXPECT_TRUE(pushAll(list).ok());
    EXPECT_EQ(box.pushedDocuments(), (std::vector<std::vector<std::string>>{
                                         {"d0", "d1", "d2", "d3", "d4"}, {"d0", "d2"}}));
    EXPECT_EQ(client.refusedKeys(), (std::set<std::string>{boxKeyOf(list[1]), boxKeyOf(list[3])}));
    EXPECT_TRUE(logged("recorder refused 2 of 5 change(s) with HTTP 422 forbidden (changes); "
                       "they stay local and keep syncing to the Dizuvorare, the rest is re-sent. "
                       "Changes: d1@" +
                       list[1].hlc.toString() + ", d3@" + list[3].hlc.toString()));

    // On the next push d4 is included again, while d1 and d3 stay out because their keys are in
    // refusedKeys().
    EXPECT_TRUE(pushAll(list).ok());
    EXPECT_EQ(box.pushedDocuments().back(), (std::vector<std::string>{"d0", "d2", "d4"}));

    // A refusal that names none of the batch refuses the batch as a whole, and nothing for good.
    box.script(Box::push, Box::reply(422, {{"message", "nope"}}));
    const auto whole = pushAll({boxChange(400, "w")});
    ASSERT_FALSE(whole.ok());
    EXPECT_EQ(*whole.failure().message(), "RecorderPushRefused(HTTP 422, nope)");
    // Still the two keys from before: "w" was not recorded, so a later push may send it again.
    EXPECT_EQ(client.refusedKeys().size(), 2u);
}

TEST_F(BoxSyncClient, PushRefusalsOfTokenAndWire)
{
    struct Case
    {
        const char *name;
        FakeReply answer;
        bool fails;
        SyncConnectionState state;
        std::optional<RecorderSyncRejection> rejection;
    };
    // On a push just the 401 publishes a rejection, whereas a hello also publishes one for a 403.
    // The 426 does not fail the push's task, although the change was not accepted; it is the state
    // that tells the caller.
    const Case cases[] = {
        {"401 publishes a rejection", Box::reply(401, {{"code", "expired"}}), true,
         SyncConnectionState::Disconnected, RecorderSyncRejection{401, "expired"}},
        {"403 only disconnects", Box::reply(403, {{"code", "x"}}), true,
         SyncConnectionState::Disconnected, std::nullopt},
        {"426 is final", Box::reply(426), false, SyncConnectionState::WireOutdated, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Box fresh;
        fresh.script(Box::push, c.answer);
        auto o = options();
        o.baseUrl = fresh.baseUrl();
        auto &client = make(std::move(o));
        std::optional<RecorderSyncRejection> seen;
        auto watching = client.rejection().listen([&](const auto &r) { seen = r; });
        EXPECT_EQ(!pushAll(boxChanges(1)).ok(), c.fails);
        EXPECT_EQ(client.currentState(), c.state);
        EXPECT_EQ(seen, c.rejection);
        if (c.state == SyncConnectionState::WireOutdated) {
            // After WireOutdated both calls return without a request, so the total stays at the
            // one push that met the 426.
            EXPECT_TRUE(pushAll(boxChanges(1)).ok());
            hello();
            EXPECT_EQ(fresh.peer().totalRequests(), 1) << "nothing goes out any more";
        }
        watching.cancel();
        client.dispose();
        m_client.reset();
    }
}

TEST_F(BoxSyncClient, APushAtWireSixRefusedAsUnsupportedIsRepeatedAtFour)
{
    box.script(Box::hello,
               Box::helloAnswer({{"version_vector", {}}, {"capabilities", {"crdt_wire_v6"}}}));
    auto &client = make();
    // This hello raises the client to version 6; without it the push would go out at 4 and there
    // would be nothing to fall back from.
    hello();
    ASSERT_EQ(client.wireVersion(), 6);
    box.script(Box::push, Box::refusal(400, "CRDT_WIRE_UNSUPPORTED"));
    EXPECT_TRUE(pushAll(boxChanges(1)).ok());

    const auto requests = box.requests(Box::push);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].headers.at("x-crdt-wire-version"), "6");
    EXPECT_EQ(requests[1].headers.at("x-crdt-wire-version"), "4");
    const auto bodies = box.bodies(Box::push);
    // The repeat is encoded anew and not just sent under another header: toWireJson(true) gives
    // the version 6 form and toWireJson(false) the version 4 form of the same change.
    EXPECT_EQ(bodies[0]["changes"][0], boxChanges(1)[0].toWireJson(true).value());
    EXPECT_EQ(bodies[1]["changes"][0], boxChanges(1)[0].toWireJson(false).value());
    EXPECT_EQ(client.wireVersion(), 4);
}

TEST_F(BoxSyncClient, APushOfAnOlderGenerationChangesNothing)
{
    // This answer would normally yield an ack and the state Connected. After the second connect()
    // it yields neither, though the push's task still ends successfully.
    auto held = Box::reply(200, {{"payload", {{"accepted", 1}}}});
    held.hold = true;
    box.script(Box::push, held);
    auto &client = make();
    std::vector<ordered_json> acks;
    auto watching = client.messages().listen([&](const ordered_json &m) { acks.push_back(m); });
    auto pushing = client.pushChanges(boxChanges(1));
    // The push must be in flight before connect() starts the next generation, or it would not be
    // the older one.
    ASSERT_TRUE(runUntil([&] { return box.count(Box::push) == 1; }));
    client.connect();
    box.peer().releaseHeld();
    EXPECT_TRUE(runTask(std::move(pushing)).ok());
    boxSpin();

    EXPECT_EQ(client.currentState(), SyncConnectionState::Connecting);
    EXPECT_TRUE(acks.empty());
    watching.cancel();
}

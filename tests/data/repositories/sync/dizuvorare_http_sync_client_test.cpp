/*
 * Exercises the HTTP sync client against a scripted loopback server: the hello and its retries,
 * pushes and pulls, the size budget, refusals, and acknowledgements. Most tests set hooks in the
 * options, let connected() carry out an accepted hello, script the delta and ack replies, then
 * call pushChanges or sendDelta and read back the recorded requests. The fixture's members feed
 * the hooks or collect what they report, so a test steers the client by changing them between
 * steps. The client's retry and poll delays run on a manual clock moved by timers->advance, while
 * runUntil, idle and runTask turn the real event loop.
 */
#include "data/repositories/sync/dizuvorare_http_sync_client.h"

#include "core/async/timer_source.h"
#include "core/config/base_globals.h"
#include "core/log/log_hub.h"
#include "crdt/json/json_value.h"
#include "data/repositories/sync/sync_payload_budget.h"
#include "tests/data/repositories/sync/sync_client_fixture.h"
#include "tests/fakes/fake_cloud_sync_server.h"
#include "tests/support/run_task.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace zavro::test::sync_client;
using nlohmann::ordered_json;
using namespace std::chrono_literals;
using Server = FakeCloudSyncServer;

namespace {

// `fill` sizes the title. The budget tests count on each further unit adding exactly one byte to
// the encoded request.
ChangeEntry cloudChange(std::int64_t millis, const std::string &documentId = "d1",
                        std::size_t fill = 1)
{
    return titleChange(millis, documentId, "scene", fill);
}

// The first change belongs to document `d0`, which the quarantine test relies on when it builds
// the key of seven[0] by hand.
std::vector<ChangeEntry> changes(int count)
{
    return titleChanges(count, "scene");
}

/// A wire change the server sends, of generation `generation` (none when negative).
ordered_json serverChange(int i, std::int64_t generation = -1)
{
    // The operation has no `hlc` of its own; just the envelope has one.
    // PulledChangesArePreparedForTheEngine depends on that gap.
    ordered_json json = {{"hlc", stamp(1000 + i, "node_other").toString()},
                         {"document_id", "s" + std::to_string(i)},
                         {"operation", {{"type", "field_set"}, {"field", "title"}}}};
    if (generation >= 0)
        json["snapshot_generation"] = generation;
    return json;
}

/// Lets queued work run for a moment without requiring anything to happen.
void spinAWhile()
{
    // A test that expects no request has no condition to wait for. These 150 ms of real time give
    // a wrong request the chance to reach the server before the count is checked.
    QElapsedTimer spin;
    spin.start();
    while (spin.elapsed() < 150)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

ordered_json page(int count, std::int64_t generation = -1)
{
    auto body = Server::helloPage(6);
    body.erase("capabilities");
    for (int i = 0; i < count; ++i)
        body["changes"].push_back(serverChange(i, generation));
    // 5000 lies above every change stamp of a page, which run from 1000 to 1499 for 500 changes,
    // so the server's vector cannot be mistaken for one worked out from the changes.
    body["version_vector"] = {{"node_other", stamp(5000, "node_other").toString()}};
    if (generation >= 0)
        body["snapshot_generation"] = generation;
    return body;
}

// Holds one client at a time, while the server and its request counts last for the whole test.
// Tests with several clients therefore compare against a count taken beforehand, and dispose each
// client before making the next.
class CloudSyncClient : public SyncClientTest
{
protected:
    // The hooks point into this fixture and into locals of the test. Disposing first and then
    // running queued events lets pending work wind down while the fixture's members still exist.
    void TearDown() override
    {
        if (m_client) {
            m_client->dispose();
            QCoreApplication::processEvents();
        }
    }

    // The hooks read `token`, `local` and the others when they are called, so a change to a member
    // takes effect with the next request. `onPulledDelta` stays unset here; tests that need an
    // engine behind the client add it.
    DizuvorareHttpSyncOptions options()
    {
        DizuvorareHttpSyncOptions o;
        o.baseUrl = server.baseUrl();
        o.nodeId = "node_me";
        o.orgId = "org1";
        o.timers = timers;
        o.tokenProvider = [this] { return ready<std::optional<std::string>>(token); };
        o.localVersionVectorProvider = [this] {
            return ready<std::optional<SyncVersionVector>>(local);
        };
        o.onUnauthorized = [this] { return unauthorized(); };
        o.onQuarantine = [this](std::vector<std::string> keys) {
            durable.push_back(std::move(keys));
            return done();
        };
        return o;
    }
    // The reference holds until the next make(), which replaces m_client. The options must be
    // valid, as the result is unwrapped without a check.
    DizuvorareHttpSyncClient &make(DizuvorareHttpSyncOptions o)
    {
        m_client = DizuvorareHttpSyncClient::create(std::move(o)).value();
        return *m_client;
    }
    DizuvorareHttpSyncClient &make() { return make(options()); }
    /// Connected after an accepted hello of this wire version.
    DizuvorareHttpSyncClient &connected(int wire = 6) { return connected(options(), wire); }
    DizuvorareHttpSyncClient &connected(DizuvorareHttpSyncOptions o, int wire)
    {
        server.answer(Server::hello, 200, Server::helloPage(wire));
        auto &client = make(std::move(o));
        // The server may have counted hellos of earlier clients, so this one's hello is expected
        // as exactly one more.
        const int before = server.count(Server::hello);
        client.connect();
        idle(Server::hello, before + 1);
        // An EXPECT is needed here: googletest's ASSERT macros return without a value, which a
        // function returning a reference does not allow.
        EXPECT_EQ(client.currentState(), SyncConnectionState::Connected);
        return client;
    }
    /// Waits until `path` was called `count` times and no round is in flight.
    void idle(const std::string &path, int count)
    {
        // The wait accepts more calls than asked for, and the exact comparison after it reports
        // the surplus. A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_TRUE(runUntil([&] { return server.count(path) >= count && !m_client->isActive(); }));
        EXPECT_EQ(server.count(path), count) << path;
    }
    QCoro::Task<> unauthorized()
    {
        // Start and end are counted apart, so a test can tell a re-establishment under way from a
        // finished one. The loop gives up after 2000 waits of 5 ms, about 10 s, so a flag left set
        // cannot hang the run.
        ++unauthorizedCalls;
        for (int i = 0; i < 2000 && holdUnauthorized; ++i)
            co_await QCoro::sleepFor(5ms);
        ++unauthorizedDone;
    }
    void withHardening()
    {
        // Acts on the current m_client, so a client must have been made before. With these hooks
        // `onRejectedChanges` receives refused keys in place of `onQuarantine`, and `durable`
        // stays empty.
        DizuvorareHttpSyncHardening hooks;
        hooks.ackVersionVectorProvider = [this] {
            return ready<std::optional<SyncVersionVector>>(ackVector);
        };
        hooks.onAcceptedChanges = [this](const std::vector<ChangeEntry> &list) {
            accepted.push_back(list);
        };
        hooks.onRejectedChanges = [this](std::vector<std::string> keys,
                                         std::optional<std::string> code) {
            rejected.emplace_back(std::move(keys), code.value_or(""));
            return done();
        };
        m_client->configureHardening(std::move(hooks));
    }
    /// Attaches an engine hook that accepts every page and records it.
    static void pulling(DizuvorareHttpSyncOptions &o, std::vector<std::size_t> &pages)
    {
        // `pages` is captured by reference and must outlive the client's work. The accepted hello
        // delivers its page through this hook too, so after connected() entry 0 belongs to the
        // hello and entry 1 to the first delta.
        o.onPulledDelta = [&pages](std::vector<ordered_json> list, bool,
                                   std::optional<SyncVersionVector>) {
            pages.push_back(list.size());
            return ready<Result<bool>>(true);
        };
    }
    Result<void> push(std::vector<ChangeEntry> list)
    {
        return runTask(m_client->pushChanges(std::move(list)));
    }
    static std::vector<std::size_t> sentCounts(const std::vector<ordered_json> &bodies)
    {
        std::vector<std::size_t> counts;
        for (const auto &body : bodies)
            counts.push_back(body["changes"].size());
        return counts;
    }

    Server server;
    std::optional<std::string> token = "tok-1";
    SyncVersionVector local{{"node_me", stamp(10)}};
    // Differs from `local` on purpose, 20 against 10, so that a test can tell which of the two
    // vectors a request carried.
    std::optional<SyncVersionVector> ackVector = SyncVersionVector{{"node_me", stamp(20)}};
    int unauthorizedCalls = 0;
    int unauthorizedDone = 0;
    bool holdUnauthorized = false;
    // One inner list for each call of the hook: the outer size counts the calls, the inner sizes
    // count the keys.
    std::vector<std::vector<std::string>> durable;
    std::vector<std::vector<ChangeEntry>> accepted;
    std::vector<std::pair<std::vector<std::string>, std::string>> rejected;
    // Declared last and so destroyed first, before the server and the members that the hooks refer
    // to.
    std::shared_ptr<DizuvorareHttpSyncClient> m_client;
};

// ---- hello and connection state ---------------------------------------------------------------

TEST_F(CloudSyncClient, HelloSendsHeadersAndBodyInOrder)
{
    auto globals = std::make_shared<BaseGlobals>();
    globals->setMarketingVersion("3.2.1");
    globals->setAppBuildNumber(77);
    auto o = options();
    o.globals = globals;
    connected(o, 6);

    const auto request = server.requests(Server::hello).at(0);
    EXPECT_EQ(ownHeaders(request),
              (std::vector<std::string>{"content-type", "accept", "x-crdt-wire-version",
                                        "x-crdt-cross-org-collision-recovery", "x-app-version",
                                        "x-app-build", "x-app-platform", "authorization"}));
    // The hello itself goes out as version 6 and offers 7 among its capabilities; the server's
    // answer settles which one is used afterwards.
    EXPECT_EQ(request.headers.at("x-crdt-wire-version"), "6");
    EXPECT_EQ(request.headers.at("x-app-platform"), "macos");
    EXPECT_EQ(request.headers.at("x-app-build"), "77");
    EXPECT_EQ(request.headers.at("authorization"), "Bearer tok-1");

    const auto body = server.bodies(Server::hello).at(0);
    std::vector<std::string> keys;
    // ordered_json keeps the keys as they stood in the request, so this comparison pins their
    // order as well as their presence.
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"wire_version", "peer_id", "org_id", "version_vector",
                                              "applied_version_vector", "snapshot_generation",
                                              "capabilities"}));
    EXPECT_EQ(body["version_vector"]["node_me"], stamp(10).toString());
    EXPECT_EQ(body["capabilities"], ordered_json::array({"crdt_wire_v7"}));
}

TEST_F(CloudSyncClient, EmptyTokenAndNoVersionDataLeaveTheirHeadersOut)
{
    // The optional holds an empty text here, not nothing. The client has to treat that like a
    // missing token rather than send a bare `Bearer`.
    token = "";
    connected();
    const auto headers = server.requests(Server::hello).at(0).headers;
    EXPECT_FALSE(headers.contains("authorization"));
    EXPECT_FALSE(headers.contains("x-app-version"));
    EXPECT_FALSE(headers.contains("x-app-platform"));
}

TEST_F(CloudSyncClient, BaseUrlMustBeHttpsOrLoopback)
{
    // Each address breaks another rule: plain http to a host that is not loopback, a scheme other
    // than http or https even on loopback, and user information before the host. Plain http to
    // loopback is what the other tests connect with.
    for (const auto *url : {"http://example.com", "ftp://127.0.0.1", "https://user@x.org"}) {
        auto o = options();
        o.baseUrl = url;
        EXPECT_FALSE(DizuvorareHttpSyncClient::create(std::move(o))) << url;
    }
    auto o = options();
    o.baseUrl = "https://sync.example.org";
    EXPECT_TRUE(DizuvorareHttpSyncClient::create(std::move(o)));
}

TEST_F(CloudSyncClient, HelloNegotiatesTheWireVersion)
{
    struct Case
    {
        ordered_json capabilities;
        int wire;
    };
    // Version 7 needs an array of texts that names it. One entry that is no text spoils the whole
    // list and gives 6, as does a bare string in place of the array. The null case stands for an
    // absent field, which the loop erases.
    const std::vector<Case> cases = {
        {ordered_json::array({"crdt_wire_v7"}), 7},
        {ordered_json::array({"crdt_wire_v6", "other"}), 6},
        {ordered_json::array({"crdt_wire_v7", 7}), 6},
        {ordered_json("crdt_wire_v7"), 6},
        {ordered_json(), 6},
    };
    for (const auto &c : cases) {
        auto body = Server::helloPage(6);
        if (c.capabilities.is_null())
            body.erase("capabilities");
        else
            body["capabilities"] = c.capabilities;
        server.answer(Server::hello, 200, body);
        auto &client = make();
        const int before = server.count(Server::hello);
        client.connect();
        idle(Server::hello, before + 1);
        EXPECT_EQ(client.wireVersion(), c.wire) << c.capabilities.dump();
        // Ends this client before the next pass replaces it, so that its timers and requests
        // cannot add to the next case's counts.
        client.dispose();
    }
}

TEST_F(CloudSyncClient, RedirectIsNoAcceptedHello)
{
    FakeReply redirect = Server::reply(302);
    // The target is the same server, so a client that followed the redirect would raise the total
    // above 1.
    redirect.headers.emplace_back("location", server.baseUrl() + "/elsewhere");
    server.answer(Server::hello, redirect);
    auto &client = make();
    client.connect();
    idle(Server::hello, 1);
    EXPECT_NE(client.currentState(), SyncConnectionState::Connected);
    EXPECT_TRUE(client.helloRequired());
    EXPECT_EQ(server.peer().totalRequests(), 1);
}

TEST_F(CloudSyncClient, ActivityIsTrueWhileTheHelloRuns)
{
    FakeReply held = Server::reply(200, Server::helloPage(6));
    // The server records the request at once but answers when releaseHeld() is called, which gives
    // the test a steady moment in the middle of the hello.
    held.hold = true;
    server.answer(Server::hello, held);
    auto &client = make();
    std::vector<bool> seen;
    auto subscription = client.activity().listen([&](bool value) { seen.push_back(value); });
    client.connect();
    ASSERT_TRUE(runUntil([&] { return server.count(Server::hello) == 1; }));
    EXPECT_TRUE(client.isActive());
    EXPECT_EQ(client.currentState(), SyncConnectionState::Connecting);
    server.peer().releaseHeld();
    ASSERT_TRUE(runUntil([&] { return !client.isActive(); }));
    // The first `false` is the current value, delivered on listening before connect() was called.
    // The other two are the start and the end of the hello.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(client.currentState(), SyncConnectionState::Connected);
}

TEST_F(CloudSyncClient, DisposeDuringAHelloEndsItQuietly)
{
    // The held answer offers version 7, so a disposed client that still read it would show 7
    // instead of the initial 6.
    FakeReply held = Server::reply(200, Server::helloPage(7));
    held.hold = true;
    server.answer(Server::hello, held);
    auto &client = make();
    DizuvorareHttpSyncHardening hooks;
    hooks.missingDocumentsProvider = [] { return std::vector<std::string>{"m1", "m2"}; };
    client.configureHardening(std::move(hooks));
    client.connect();
    ASSERT_TRUE(runUntil([&] { return server.count(Server::hello) == 1; }));
    EXPECT_EQ(server.bodies(Server::hello).at(0)["missing_documents"],
              ordered_json::array({"m1", "m2"}));
    client.dispose();
    server.peer().releaseHeld();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // Disposal leaves the state as it stood, here in the middle of connecting. A push made
    // afterwards reports success and sends nothing.
    EXPECT_EQ(client.currentState(), SyncConnectionState::Connecting);
    EXPECT_EQ(client.wireVersion(), 6) << "a disposed client reads no answer";
    EXPECT_FALSE(client.helloRetryPending());
    EXPECT_TRUE(runTask(client.pushChanges(changes(1))));
    EXPECT_EQ(server.peer().totalRequests(), 1);
}

TEST_F(CloudSyncClient, ADeltaWhoseStoreReadOutlivesTheAppSendsNothing)
{
    // The App quits while a delta round waits on the store for its sync holes: the engine
    // disposes the client and the App's globals go before the read comes back.
    auto globals = std::make_shared<BaseGlobals>();
    globals->setMarketingVersion("3.2.1");
    globals->setAppBuildNumber(77);
    auto o = options();
    o.globals = globals;
    auto &client = connected(std::move(o), 6);
    bool holdHoles = true;
    bool holesAsked = false;
    DizuvorareHttpSyncHardening hooks;
    // Stands for a slow store read: the round is suspended in this provider until the test clears
    // `holdHoles`, or for about 10 s at most.
    hooks.missingChangesProvider = [&]() -> QCoro::Task<std::optional<std::vector<SyncHole>>> {
        holesAsked = true;
        for (int i = 0; i < 2000 && holdHoles; ++i)
            co_await QCoro::sleepFor(5ms);
        co_return std::vector<SyncHole>{};
    };
    client.configureHardening(std::move(hooks));
    // The total over all paths is compared, so a late hello or ack would be noticed as well as a
    // delta.
    const int before = server.peer().totalRequests();
    auto delta = client.sendDelta();
    // The round must already be inside the provider. Disposing earlier would end it before the
    // read and leave the resumption untested.
    ASSERT_TRUE(runUntil([&] { return holesAsked; }));
    client.dispose();
    globals.reset();
    holdHoles = false;
    EXPECT_TRUE(runTask(std::move(delta))) << "a disposed round ends quietly";
    EXPECT_EQ(server.peer().totalRequests(), before);
}

// The App quits while a pulled page is being applied: the engine behind the hooks goes and
// disposes the client. When the application comes back, nothing more reaches the engine: not the
// server's vector, not the acknowledgement's vector, not the ack itself.
TEST_F(CloudSyncClient, APulledPageWhoseApplicationOutlivesTheEngineReachesBackIntoNothing)
{
    // The connection's own first pull goes through unheld.
    bool holdApply = false;
    bool applying = false;
    // Counts three ways back into the engine: the local vector, the server's vector and the vector
    // for the acknowledgement.
    int engineCalls = 0;
    auto o = options();
    o.onPulledDelta = [&](std::vector<ordered_json>, bool,
                          std::optional<SyncVersionVector>) -> QCoro::Task<Result<bool>> {
        applying = true;
        for (int i = 0; i < 2000 && holdApply; ++i)
            co_await QCoro::sleepFor(5ms);
        co_return true;
    };
    o.localVersionVectorProvider = [&] {
        ++engineCalls;
        return ready<std::optional<SyncVersionVector>>(local);
    };
    auto &client = connected(std::move(o), 6);
    DizuvorareHttpSyncHardening hooks;
    hooks.onServerVersionVector = [&](SyncVersionVector) -> QCoro::Task<> {
        ++engineCalls;
        co_return;
    };
    hooks.ackVersionVectorProvider = [&] {
        ++engineCalls;
        return ready<std::optional<SyncVersionVector>>(std::nullopt);
    };
    client.configureHardening(std::move(hooks));
    server.answer(Server::delta, 200, page(2));
    server.answer(Server::ack, 200, ordered_json::object());
    const int acks = server.count(Server::ack);
    holdApply = true;
    // The hello's page has already set this flag, so it is cleared for the wait below to mean the
    // delta's page.
    applying = false;
    auto delta = client.sendDelta();
    ASSERT_TRUE(runUntil([&] { return applying; }));
    // Building the delta already asked for the local vector. Resetting right before dispose()
    // leaves just the calls that come after it.
    engineCalls = 0;
    client.dispose();
    holdApply = false;
    // The result is dropped because this test pins what the round touches after disposal, not what
    // it returns.
    static_cast<void>(runTask(std::move(delta)));
    EXPECT_EQ(engineCalls, 0) << "a disposed client reached back into the engine";
    EXPECT_EQ(server.count(Server::ack), acks);
}

TEST_F(CloudSyncClient, HelloRetriesBackOffAndConnectResetsThem)
{
    server.answer(Server::hello, 500);
    auto &client = make();
    client.connect();
    idle(Server::hello, 1);
    EXPECT_EQ(client.currentState(), SyncConnectionState::Disconnected);
    int calls = 1;
    // Each delay is checked on both sides: 1 ms before its end the count stands still, and the
    // last millisecond brings the next hello. The repeated 60 s shows that the delay stops growing
    // there.
    for (const auto delay : {2s, 5s, 15s, 30s, 60s, 60s}) {
        ASSERT_TRUE(client.helloRetryPending());
        timers->advance(delay - 1ms);
        QCoreApplication::processEvents();
        EXPECT_EQ(server.count(Server::hello), calls) << delay.count();
        timers->advance(1ms);
        idle(Server::hello, ++calls);
    }
    // The loop has taken the count from 1 to 7. connect() sends the 8th at once instead of waiting
    // out 60 s, and the 9th follows after 2 s, so the delays have started over.
    client.connect();
    idle(Server::hello, ++calls);
    timers->advance(2s);
    idle(Server::hello, ++calls);
}

TEST_F(CloudSyncClient, DeltaWhileARetryWaitsSendsNothing)
{
    server.answer(Server::hello, 503);
    auto &client = make();
    client.connect();
    idle(Server::hello, 1);
    ASSERT_TRUE(client.helloRetryPending());
    // Reports success although nothing went out: while a hello retry is pending, the exchange is
    // left to that retry.
    EXPECT_TRUE(runTask(client.sendDelta()));
    EXPECT_EQ(server.peer().totalRequests(), 1);
}

TEST_F(CloudSyncClient, TwoUnauthorizedAnswersStartOneReestablishment)
{
    // Keeps the first re-establishment running, so that the second 401 arrives in the middle of it
    // and must not start another. Once it has finished, the third 401 starts a new one.
    holdUnauthorized = true;
    server.answer(Server::hello, 401);
    auto &client = make();
    client.connect();
    idle(Server::hello, 1);
    runTask(client.reconnect());
    EXPECT_EQ(server.count(Server::hello), 2);
    EXPECT_EQ(unauthorizedCalls, 1);
    EXPECT_EQ(client.currentState(), SyncConnectionState::Disconnected);
    EXPECT_TRUE(logged("dizuvorare 401"));
    holdUnauthorized = false;
    ASSERT_TRUE(runUntil([&] { return unauthorizedDone == 1; }));
    runTask(client.reconnect());
    EXPECT_EQ(unauthorizedCalls, 2);
}

TEST_F(CloudSyncClient, UpgradeRequiredIsFinal)
{
    server.answer(Server::hello, 426);
    auto &client = make();
    client.connect();
    idle(Server::hello, 1);
    EXPECT_EQ(client.currentState(), SyncConnectionState::WireOutdated);
    EXPECT_FALSE(client.helloRetryPending());
    client.connect();
    runTask(client.reconnect());
    EXPECT_TRUE(runTask(client.sendDelta()));
    // 120 s is longer than the longest retry delay of 60 s and covers several poll intervals of 15
    // s, so a timer left running would show as a second request.
    timers->advance(120s);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.peer().totalRequests(), 1);
    EXPECT_EQ(client.currentState(), SyncConnectionState::WireOutdated);
}

// ---- delta exchange ---------------------------------------------------------------------------

TEST_F(CloudSyncClient, UnsupportedWireFallsBackAndResendsTheDelta)
{
    server.acceptAll(7);
    auto &client = connected(7);
    // The refused push is repeated inside the same call, so the caller sees plain success.
    server.answerSequence(Server::delta, {Server::refusal(400, "CRDT_WIRE_UNSUPPORTED"),
                                          Server::reply(200, ordered_json::object())});
    ASSERT_TRUE(push({cloudChange(100)}));
    const auto deltas = server.requests(Server::delta);
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_EQ(deltas[0].headers.at("x-crdt-wire-version"), "7");
    EXPECT_EQ(deltas[1].headers.at("x-crdt-wire-version"), "6");
    const auto bodies = server.bodies(Server::delta);
    // The envelope is encoded anew for the lower version and not sent again as it was: version 7
    // gives each change its generation, version 6 has no such field.
    EXPECT_EQ(bodies[0]["changes"][0]["snapshot_generation"], 0);
    EXPECT_FALSE(bodies[1]["changes"][0].contains("snapshot_generation"));
    std::vector<std::string> keys;
    for (auto it = bodies[1].begin(); it != bodies[1].end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"wire_version", "peer_id", "org_id", "version_vector",
                                              "applied_version_vector", "snapshot_generation",
                                              "capabilities", "missing_changes", "changes"}));
    EXPECT_EQ(client.wireVersion(), 6);
}

TEST_F(CloudSyncClient, UnsupportedWireOnTheAckIsNotRepeated)
{
    auto o = options();
    auto &client = connected(o, 7);
    server.answer(Server::delta, 200, page(2, 0));
    // The fallback to version 6 still takes effect, but unlike a refused delta the ack is not sent
    // a second time. No `onPulledDelta` is set, so the page shows up on messages() instead.
    server.answer(Server::ack, Server::refusal(400, "CRDT_WIRE_UNSUPPORTED"));
    std::vector<DizuvorareSyncMessage> messages;
    auto subscription =
        client.messages().listen([&](const DizuvorareSyncMessage &m) { messages.push_back(m); });
    ASSERT_TRUE(runTask(client.sendDelta()));
    EXPECT_EQ(server.count(Server::ack), 1);
    EXPECT_EQ(server.count(Server::delta), 1);
    EXPECT_EQ(client.wireVersion(), 6);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, "sync:delta");
}

TEST_F(CloudSyncClient, EnvelopeBudgetIsInclusive)
{
    server.acceptAll(6);
    connected();
    ASSERT_TRUE(push({cloudChange(100, "d1", 1000)}));
    // Measures the envelope at a title of 1000 and gives the rest of the budget to the title. If
    // it measured 1400 bytes, for example, `exact` would be 1000 + (524288 - 1400) = 523888. The
    // sum holds because the later pushes use stamps and ids of the same length.
    const auto measured =
        static_cast<std::int64_t>(server.requests(Server::delta).at(0).body.size());
    const auto exact = static_cast<std::size_t>(1000 + (syncPayloadBudget - measured));

    ASSERT_TRUE(push({cloudChange(101, "d1", exact)}));
    EXPECT_EQ(server.requests(Server::delta).at(1).body.size(), syncPayloadBudget);

    EXPECT_TRUE(push({cloudChange(102, "d1", exact)})) << "the same size again fits";
    // One byte more makes 524289, and the change is refused before any request: the count stays at
    // the three pushes that fitted. Its fingerprint is remembered.
    const auto over = push({cloudChange(103, "d1", exact + 1)});
    ASSERT_FALSE(over);
    EXPECT_NE(over.failure().toString().find("encodedBytes: 524289"), std::string::npos)
        << over.failure().toString();
    EXPECT_EQ(server.count(Server::delta), 3);
    EXPECT_EQ(m_client->oversizedFingerprints().size(), 1u);

    // Several changes that fit one by one go in several envelopes.
    const auto half = exact / 2;
    ASSERT_TRUE(push({cloudChange(104, "d1", half), cloudChange(105, "d2", half),
                      cloudChange(106, "d3", half)}));
    EXPECT_EQ(server.count(Server::delta), 6);
    EXPECT_EQ(sentCounts(server.bodies(Server::delta)).back(), 1u);
}

TEST_F(CloudSyncClient, SeveralOrNoChangesMeetTheBudgetToTheByte)
{
    struct Case
    {
        const char *name;
        int changes;
        std::int64_t overBudget;
        std::vector<std::size_t> sent;
    };
    // `sent` lists the number of changes in each expected request. One byte too many splits three
    // changes into 2 and 1, while an envelope without changes has nothing to split, so it is
    // refused and no request is made.
    const std::vector<Case> cases = {
        {"several at the budget go in one envelope", 3, 0, {3}},
        {"several a byte over are split", 3, 1, {2, 1}},
        {"none at the budget is pulled", 0, 0, {0}},
        {"none a byte over is refused", 0, 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.acceptAll(6);
        auto &client = connected();
        // The pull's envelope grows by one missing document's id.
        std::size_t padding = 0;
        DizuvorareHttpSyncHardening hooks;
        hooks.missingDocumentsProvider = [&padding] {
            return padding == 0 ? std::vector<std::string>{}
                                : std::vector<std::string>{std::string(padding, 'm')};
        };
        client.configureHardening(std::move(hooks));
        const auto send = [&](std::int64_t millis, std::size_t grow) {
            if (c.changes == 0) {
                padding = 1000 + grow;
                return runTask(client.sendDelta());
            }
            std::vector<ChangeEntry> list;
            // Just the last change takes the extra bytes, so the envelope grows by exactly `grow`
            // whatever the number of changes.
            for (int i = 0; i < c.changes; ++i)
                list.push_back(cloudChange(millis + i, "d" + std::to_string(i),
                                           i + 1 == c.changes ? 1000 + grow : 1000));
            return push(std::move(list));
        };
        ASSERT_TRUE(send(100, 0));
        const auto measured =
            static_cast<std::int64_t>(server.requests(Server::delta).back().body.size());
        const auto before = server.requests(Server::delta).size();

        // The first send measured the envelope with no growth. The missing bytes bring the second
        // one exactly to the budget, and `overBudget` adds the one byte too many. Both sends use
        // three-digit stamps, which keeps the fixed part equal.
        const auto grow = static_cast<std::size_t>(syncPayloadBudget - measured + c.overBudget);
        const auto sent = send(200, grow);
        const auto requests = server.requests(Server::delta);
        const std::vector<RecordedRequest> fresh(requests.begin() + before, requests.end());
        std::vector<std::size_t> counts;
        for (const auto &request : fresh) {
            EXPECT_LE(request.body.size(), syncPayloadBudget);
            counts.push_back(ordered_json::parse(request.body.toStdString())["changes"].size());
        }
        EXPECT_EQ(counts, c.sent);
        // A single request must fill the budget to the byte, which proves that the limit itself is
        // allowed. For the split case just the upper bound is checked.
        if (c.sent.size() == 1) {
            EXPECT_EQ(fresh[0].body.size(), syncPayloadBudget);
        }
        if (c.sent.empty()) {
            ASSERT_FALSE(sent);
            EXPECT_NE(sent.failure().toString().find("SyncPushEnvelopeTooLarge(encodedBytes: "
                                                     "524289"),
                      std::string::npos)
                << sent.failure().toString();
        } else {
            EXPECT_TRUE(sent);
        }
        client.dispose();
    }
}

TEST_F(CloudSyncClient, EnvelopeWithoutChangesOverBudgetFails)
{
    server.acceptAll(6);
    auto &client = connected();
    DizuvorareHttpSyncHardening hooks;
    hooks.missingDocumentsProvider = [] {
        // 30000 ids of 20 characters make 600000 bytes before quotes and commas, well over the
        // budget of 524288, and there are no changes that could go in another envelope.
        return std::vector<std::string>(30000, std::string(20, 'm'));
    };
    client.configureHardening(std::move(hooks));
    const auto pull = runTask(client.sendDelta());
    ASSERT_FALSE(pull);
    EXPECT_NE(pull.failure().toString().find("SyncPushEnvelopeTooLarge"), std::string::npos);
    EXPECT_EQ(server.count(Server::delta), 0);
    EXPECT_FALSE(client.isActive());
}

TEST_F(CloudSyncClient, TooLargeAnswerHalvesTheBatch)
{
    server.acceptAll(6);
    auto &client = connected();
    server.answerSequence(Server::delta,
                          {Server::reply(413), Server::reply(200, ordered_json::object())});
    // The batch of five is refused and goes again as 5 / 2 = 2 changes and then the remaining 3,
    // within the one call.
    ASSERT_TRUE(push(changes(5)));
    EXPECT_EQ(sentCounts(server.bodies(Server::delta)), (std::vector<std::size_t>{5, 2, 3}));

    // A single change answered 413 is excluded with its own size until the next connect.
    server.answer(Server::delta, 413);
    const auto single = push({cloudChange(900, "big")});
    ASSERT_FALSE(single);
    // The failure names the encoded size of the change alone, without the envelope around it.
    const auto own = encodedJsonBytes(cloudChange(900, "big").toWireJson(true).value());
    EXPECT_NE(single.failure().toString().find("encodedBytes: " + std::to_string(own)),
              std::string::npos);
    const int before = server.count(Server::delta);
    // The excluded change is passed over with success and without a request. The new connect below
    // lifts the exclusion, and the same change goes out again.
    EXPECT_TRUE(push({cloudChange(900, "big")}));
    EXPECT_EQ(server.count(Server::delta), before);
    server.acceptAll(6);
    client.connect();
    idle(Server::hello, 2);
    EXPECT_TRUE(push({cloudChange(900, "big")}));
    EXPECT_EQ(server.count(Server::delta), before + 1);
}

TEST_F(CloudSyncClient, PullIsSkippedWhileARoundRunsButAPushGoesAhead)
{
    auto &client = connected();
    FakeReply held = Server::reply(200, ordered_json::object());
    held.hold = true;
    // The first reply is held and the second is free, so the pull stays in flight while the push
    // sent after it gets its answer. The second pull returns success without a request.
    server.answerSequence(Server::delta, {held, Server::reply(200, ordered_json::object())});
    auto pull = client.sendDelta();
    ASSERT_TRUE(runUntil([&] { return server.count(Server::delta) == 1; }));
    EXPECT_TRUE(runTask(client.sendDelta()));
    EXPECT_EQ(server.count(Server::delta), 1);
    EXPECT_TRUE(push({cloudChange(100)}));
    EXPECT_EQ(server.count(Server::delta), 2);
    server.peer().releaseHeld();
    EXPECT_TRUE(runTask(std::move(pull)));
}

TEST_F(CloudSyncClient, PushesGoOneAtATimeInTheOrderMadeAndGatherBehindTheOneInFlight)
{
    // Peers take a node's changes as a prefix of its clock: had a later push overtaken an
    // earlier one, a device pulling in between would skip the earlier change for good.
    auto &client = connected();
    FakeReply held = Server::reply(200, ordered_json::object());
    held.hold = true;
    server.answerSequence(Server::delta, {held, Server::reply(200, ordered_json::object())});
    auto first = client.pushChanges({cloudChange(100, "d1")});
    ASSERT_TRUE(runUntil([&] { return server.count(Server::delta) == 1; }));
    // The later stamp is pushed first, so it takes a sort of the gathered changes to put d2 before
    // d3 in the request.
    auto second = client.pushChanges({cloudChange(300, "d3")});
    auto third = client.pushChanges({cloudChange(200, "d2")});
    spinAWhile();
    EXPECT_EQ(server.count(Server::delta), 1) << "the later pushes wait for the first's answer";
    server.peer().releaseHeld();
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_TRUE(runTask(std::move(second)));
    EXPECT_TRUE(runTask(std::move(third)));
    const auto bodies = server.bodies(Server::delta);
    ASSERT_EQ(bodies.size(), 2U) << "the two that waited went in one request";
    const auto documents = [](const ordered_json &body) {
        std::vector<std::string> ids;
        for (const auto &change : body["changes"])
            ids.push_back(change["document_id"].get<std::string>());
        return ids;
    };
    EXPECT_EQ(documents(bodies[0]), (std::vector<std::string>{"d1"}));
    EXPECT_EQ(documents(bodies[1]), (std::vector<std::string>{"d2", "d3"})) << "in clock order";
}

TEST_F(CloudSyncClient, PushesThatGatheredShareTheirRequestsFailure)
{
    auto &client = connected();
    FakeReply held = Server::reply(200, ordered_json::object());
    held.hold = true;
    // The held 200 belongs to the first push alone. The two that waited behind it go in the second
    // request, so its 500 fails both of their callers while the first still succeeds.
    server.answerSequence(Server::delta, {held, Server::reply(500)});
    auto first = client.pushChanges({cloudChange(100, "d1")});
    ASSERT_TRUE(runUntil([&] { return server.count(Server::delta) == 1; }));
    auto second = client.pushChanges({cloudChange(200, "d2")});
    auto third = client.pushChanges({cloudChange(300, "d3")});
    server.peer().releaseHeld();
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_FALSE(runTask(std::move(second)));
    EXPECT_FALSE(runTask(std::move(third)));
    EXPECT_EQ(server.count(Server::delta), 2);
}

TEST_F(CloudSyncClient, PollTickDuringARoundSendsNothing)
{
    auto &client = connected();
    FakeReply held = Server::reply(200, ordered_json::object());
    held.hold = true;
    server.answerSequence(Server::delta, {held, Server::reply(200, ordered_json::object())});
    auto pull = client.sendDelta();
    ASSERT_TRUE(runUntil([&] { return server.count(Server::delta) == 1; }));
    // The request's connect deadline runs on the test's clock until the client learns that the
    // request went out, which may come a moment after the server read it; a tick advanced before
    // then would end the round as a connect time-out.
    spinAWhile();
    timers->advance(15s);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.count(Server::delta), 1);
    EXPECT_EQ(server.count(Server::hello), 1);
    server.peer().releaseHeld();
    EXPECT_TRUE(runTask(std::move(pull)));
    // The round ends after its task: a tick while it still winds down would be skipped as well.
    ASSERT_TRUE(runUntil([&] { return !client.isActive(); }));
    // One further interval brings exactly one more delta: the tick skipped during the round is not
    // made up for later.
    timers->advance(15s);
    idle(Server::delta, 2);
}

TEST_F(CloudSyncClient, TransportFailureRequiresAHello)
{
    auto &client = connected();
    server.answer(Server::delta, 500);
    // A failed pull still returns success; it shows in the log, in the state and in the need for a
    // hello. The push below gets the same 500 and does return the failure, since its caller has to
    // know that the changes did not arrive.
    EXPECT_TRUE(runTask(client.sendDelta()));
    EXPECT_TRUE(client.helloRequired());
    EXPECT_EQ(client.currentState(), SyncConnectionState::Disconnected);
    EXPECT_TRUE(logged("delta failed"));
    // A push's transport failure reaches its caller.
    server.answer(Server::hello, 200, Server::helloPage(6));
    runTask(client.reconnect());
    EXPECT_FALSE(push({cloudChange(100)}));
    EXPECT_TRUE(client.helloRequired());
    EXPECT_FALSE(logged("tok-1")) << "the token never reaches a log";
}

TEST_F(CloudSyncClient, PollTickPullsAndTurnsIntoAHelloAfterAFailure)
{
    server.acceptAll(6);
    auto &client = connected();
    timers->advance(15s);
    idle(Server::delta, 1);
    server.answer(Server::delta, 502);
    // This tick's delta fails and no retry timer is set. The next tick then sends a hello in place
    // of a delta, so hellos go from 1 to 2 while deltas stay at 2.
    timers->advance(15s);
    idle(Server::delta, 2);
    EXPECT_TRUE(client.helloRequired());
    EXPECT_FALSE(client.helloRetryPending()) << "a failed delta leaves the hello to the poll";
    timers->advance(15s);
    idle(Server::hello, 2);
    EXPECT_FALSE(client.helloRequired());
    EXPECT_EQ(server.count(Server::delta), 2);
}

// ---- refusals and quarantine ------------------------------------------------------------------

TEST_F(CloudSyncClient, PerChangeRefusalCodesQuarantine)
{
    struct Case
    {
        std::string code;
        bool quarantines;
    };
    // The first eight codes quarantine their change. The last two do not, and they also cost the
    // connection, so the loop has to connect again after them.
    const std::vector<Case> cases = {
        {"action_source_managed", true}, {"document_identity_mismatch", true},
        {"entity_org_mismatch", true},   {"identity_conflict", true},
        {"unknown_operation", true},     {"parent_org_mismatch", true},
        {"session_org_mismatch", true},  {"SYNC_WRITE_FORBIDDEN", true},
        {"future_hlc", false},           {"other_code", false},
    };
    server.acceptAll(6);
    auto &client = connected();
    withHardening();
    std::int64_t millis = 100;
    for (const auto &c : cases) {
        // Each case needs a stamp of its own: a change with an already quarantined key would be
        // left out of the push and never reach the refusal.
        const auto sent = cloudChange(++millis, "q");
        ordered_json body = {
            {"rejected_changes",
             {{{"hlc", sent.hlc.toString()}, {"document_id", "q"}, {"code", c.code}}}}};
        server.answer(Server::delta, 422, body);
        // The push succeeds even when its change was refused, as the refusal is reported through
        // the hooks and not to the caller.
        EXPECT_TRUE(push({sent})) << c.code;
        const auto key = DizuvorareHttpSyncClient::quarantineKey(sent.hlc.toString(), "q");
        EXPECT_EQ(client.quarantined().contains(key), c.quarantines) << c.code;
        if (c.quarantines) {
            EXPECT_EQ(client.currentState(), SyncConnectionState::Connected) << c.code;
            ASSERT_FALSE(rejected.empty());
            // The hook gets the code in lower case whatever the server wrote, which the case in
            // capitals shows.
            EXPECT_EQ(rejected.back().second, [&] {
                auto code = c.code;
                for (auto &ch : code)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                return code;
            }());
        } else {
            EXPECT_EQ(client.currentState(), SyncConnectionState::Disconnected) << c.code;
            const int hellos = server.count(Server::hello);
            client.connect();
            idle(Server::hello, hellos + 1);
        }
    }
    EXPECT_EQ(rejected.size(), 8u);
    EXPECT_TRUE(durable.empty()) << "the rejection hook takes the durable record";
    EXPECT_FALSE(client.clockHold().current().empty()) << "future_hlc is held, not quarantined";
}

TEST_F(CloudSyncClient, AcceptedReportLeavesOutEveryRefusedChange)
{
    server.acceptAll(6);
    connected();
    withHardening();
    const auto refused = cloudChange(100, "a");
    const auto held = cloudChange(101, "b");
    const auto taken = cloudChange(102, "c");
    // One push with three fates under a single 422: the first change is quarantined, the second is
    // held for its clock, and the third, which the reply does not name, counts as accepted.
    ordered_json body = {
        {"rejected_changes",
         {{{"hlc", refused.hlc.toString()}, {"document_id", "a"}, {"code", "identity_conflict"}},
          {{"hlc", held.hlc.toString()}, {"document_id", "b"}, {"code", "future_hlc"}}}}};
    server.answer(Server::delta, 422, body);
    ASSERT_TRUE(push({refused, held, taken}));
    ASSERT_EQ(accepted.size(), 1u);
    ASSERT_EQ(accepted[0].size(), 1u);
    EXPECT_EQ(accepted[0][0].documentId, "c");
    EXPECT_EQ(m_client->clockHold().current().size(), 1u);
}

TEST_F(CloudSyncClient, WholeRequestCodesQuarantineByStatus)
{
    struct Case
    {
        int status;
        std::string code;
        bool quarantines;
    };
    // Here the refusal names no changes, and its meaning depends on the status: `no_org`
    // quarantines with 422 but not with 403, `forbidden_org` the other way round. Capitals make no
    // difference.
    const std::vector<Case> cases = {
        {422, "entity_org_mismatch", true},
        {422, "session_org_mismatch", true},
        {422, "NO_ORG", true},
        {403, "no_org", false},
        {403, "forbidden_org", true},
        {422, "forbidden_org", false},
        {403, "sync_write_forbidden", true},
        {400, "sync_write_forbidden", false},
    };
    std::int64_t millis = 100;
    for (const auto &c : cases) {
        server.acceptAll(6);
        auto &client = connected();
        const auto sent = cloudChange(++millis, "w");
        server.answer(Server::delta, Server::refusal(c.status, c.code));
        EXPECT_TRUE(push({sent}));
        const auto key = DizuvorareHttpSyncClient::quarantineKey(sent.hlc.toString(), "w");
        EXPECT_EQ(client.quarantined().contains(key), c.quarantines) << c.status << c.code;
        // Every one of these cases drops the connection, quarantined or not, unlike a quarantining
        // refusal that lists its changes. The loop therefore makes a new client for each case.
        EXPECT_EQ(client.currentState(), SyncConnectionState::Disconnected);
        client.dispose();
    }
    EXPECT_EQ(durable.size(), 5u) << "without hardening the change log's hook records them";
}

TEST_F(CloudSyncClient, QuarantineIsRecordedOnceAndLogsFiveKeys)
{
    server.acceptAll(6);
    auto &client = connected();
    // Scripts a 422 that refuses exactly the given changes, so the next push must contain them for
    // the reply to match.
    auto refuse = [&](const std::vector<ChangeEntry> &list) {
        ordered_json entries = ordered_json::array();
        for (const auto &c : list)
            entries.push_back({{"hlc", c.hlc.toString()},
                               {"document_id", c.documentId},
                               {"code", "unknown_operation"}});
        server.answer(Server::delta, 422, ordered_json{{"rejected_changes", entries}});
    };
    const auto seven = changes(7);
    refuse(seven);
    ASSERT_TRUE(push(seven));
    ASSERT_EQ(durable.size(), 1u);
    EXPECT_EQ(durable[0].size(), 7u);
    // Seven keys are more than the five that the log line shows, hence the ellipsis after them.
    // The four keys refused later fit and must come without one.
    EXPECT_TRUE(logged("rejected 7 change(s) with <envelope> unknown_operation"));
    EXPECT_TRUE(logged(" …"));

    // The quarantined changes are not sent again: a pull goes instead.
    const int before = server.count(Server::delta);
    ASSERT_TRUE(push(seven));
    EXPECT_EQ(server.count(Server::delta), before + 1);
    EXPECT_TRUE(server.bodies(Server::delta).back()["changes"].empty());

    // Refused again under another client's seed: neither recorded nor logged again.
    client.dispose();
    auto &next = connected();
    next.quarantineKeys({DizuvorareHttpSyncClient::quarantineKey(seven[0].hlc.toString(), "d0")});
    // Five changes, one of them already seeded as quarantined, leave 5 - 1 = 4 new keys for the
    // record and for the log line.
    std::vector<ChangeEntry> five(seven.begin(), seven.begin() + 5);
    refuse(five);
    ASSERT_TRUE(push(five));
    ASSERT_EQ(durable.size(), 2u);
    EXPECT_EQ(durable[1].size(), 4u);
    bool fourWithoutEllipsis = false;
    for (const auto &record : LogHub::instance().history())
        if (record.message.find("rejected 4 change(s)") != std::string::npos)
            fourWithoutEllipsis = record.message.find(" …") == std::string::npos;
    EXPECT_TRUE(fourWithoutEllipsis);
}

// ---- pull pages and acknowledgement -----------------------------------------------------------

TEST_F(CloudSyncClient, HasMoreDefaultsToAFullPage)
{
    // 500 is a full page: the client asks again, gets the empty second page and stops, which makes
    // two deltas. One change fewer counts as the last page and makes one.
    for (const int count : {500, 499}) {
        std::vector<std::size_t> pages;
        auto o = options();
        pulling(o, pages);
        auto &client = connected(o, 6);
        server.answerSequence(Server::delta,
                              {Server::reply(200, page(count)), Server::reply(200, page(0))});
        server.answer(Server::ack, 200, ordered_json::object());
        const int before = server.count(Server::delta);
        ASSERT_TRUE(runTask(client.sendDelta()));
        EXPECT_EQ(server.count(Server::delta) - before, count == 500 ? 2 : 1) << count;
        EXPECT_EQ(pages.at(1), static_cast<std::size_t>(count));
        client.dispose();
    }
}

TEST_F(CloudSyncClient, AckRequiredDefaultsToThePageHoldingChanges)
{
    struct Case
    {
        int changes;
        std::optional<bool> ackRequired;
        bool acked;
    };
    // Without the field, a page is acknowledged when it holds changes. An explicit value wins both
    // ways: `false` suppresses the ack for two changes, and `true` asks for one on an empty page.
    const std::vector<Case> cases = {
        {2, std::nullopt, true}, {0, std::nullopt, false}, {2, false, false}, {0, true, true}};
    for (const auto &c : cases) {
        std::vector<std::size_t> pages;
        auto o = options();
        pulling(o, pages);
        auto &client = connected(o, 6);
        withHardening();
        auto body = page(c.changes);
        if (c.ackRequired)
            body["ack_required"] = *c.ackRequired;
        server.answer(Server::delta, 200, body);
        server.answer(Server::ack, 200, ordered_json::object());
        const int before = server.count(Server::ack);
        ASSERT_TRUE(runTask(client.sendDelta()));
        EXPECT_EQ(server.count(Server::ack) - before, c.acked ? 1 : 0)
            << c.changes << " " << c.ackRequired.value_or(false);
        client.dispose();
    }
}

TEST_F(CloudSyncClient, AckCarriesTheOrganisationsLocalVector)
{
    std::vector<std::size_t> pages;
    auto o = options();
    pulling(o, pages);
    auto &client = connected(o, 6);
    withHardening();
    server.answer(Server::delta, 200, page(3));
    server.answer(Server::ack, 200, ordered_json{{"ok", true}});
    ASSERT_TRUE(runTask(client.sendDelta()));
    const auto ack = server.bodies(Server::ack).at(0);
    // Stamp 20 comes from `ackVector`. Had the ack taken the vector that opens the hello, it would
    // carry 10.
    const ordered_json ours = {{"node_me", stamp(20).toString()}};
    EXPECT_EQ(ack["version_vector"], ours);
    EXPECT_EQ(ack["applied_version_vector"], ours);
    std::vector<std::string> keys;
    for (auto it = ack.begin(); it != ack.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"wire_version", "peer_id", "org_id", "version_vector",
                                              "applied_version_vector", "snapshot_generation",
                                              "capabilities"}));
}

TEST_F(CloudSyncClient, PageThatTheEngineRefusesIsNotAcknowledged)
{
    auto o = options();
    o.onPulledDelta = [](std::vector<ordered_json>, bool, std::optional<SyncVersionVector>) {
        // This is a successful result holding `false`: the engine did not fail, it declined the
        // page. The pull still succeeds, but an ack would tell the server that changes were taken
        // in which the engine does not have.
        return ready<Result<bool>>(false);
    };
    auto &client = connected(o, 6);
    server.answer(Server::delta, 200, page(3));
    ASSERT_TRUE(runTask(client.sendDelta()));
    EXPECT_EQ(server.count(Server::ack), 0);
}

TEST_F(CloudSyncClient, PulledChangesArePreparedForTheEngine)
{
    std::vector<ordered_json> received;
    auto o = options();
    o.onPulledDelta = [&received](std::vector<ordered_json> list, bool,
                                  std::optional<SyncVersionVector>) {
        // Assigned and not appended, so the hello's page, which comes through the same hook, is
        // replaced by the delta's.
        received = list;
        return ready<Result<bool>>(true);
    };
    auto &client = connected(o, 6);
    auto body = page(1);
    // An entry that is no object is dropped before the engine sees the page, which is why one
    // change arrives and not two.
    body["changes"].push_back(17);
    server.answer(Server::delta, 200, body);
    server.answer(Server::ack, 200, ordered_json::object());
    ASSERT_TRUE(runTask(client.sendDelta()));
    ASSERT_EQ(received.size(), 1u);
    // The operation came without a stamp and takes over the envelope's. The two flags below keep
    // the fact that it was filled in, so the engine can still tell it from one that was sent.
    EXPECT_EQ(received[0]["operation"]["hlc"], received[0]["hlc"]);
    EXPECT_EQ(received[0]["_wire_operation_hlc_present"], false);
    EXPECT_EQ(received[0]["_wire_envelope_only_hlc"], true);
    EXPECT_EQ(received[0]["_wire_version"], 6);
}

TEST_F(CloudSyncClient, WireSevenPagesMustMatchTheGeneration)
{
    struct Case
    {
        ordered_json body;
        std::string error;
    };
    auto textGeneration = page(1, 0);
    textGeneration["snapshot_generation"] = "0";
    auto mixed = page(1, 0);
    mixed["changes"].push_back(serverChange(5));
    // The client is at generation 0. A page of generation 3 is stale, and so is one whose
    // generation is the text "0" instead of a number. The third page matches, but one of its
    // changes has no generation.
    const std::vector<Case> cases = {{page(1, 3), "stale snapshot generation"},
                                     {textGeneration, "stale snapshot generation"},
                                     {mixed, "mixed snapshot generation"}};
    for (const auto &c : cases) {
        std::vector<std::size_t> pages;
        auto o = options();
        pulling(o, pages);
        auto &client = connected(o, 7);
        server.answer(Server::delta, 200, c.body);
        server.answer(Server::ack, 200, ordered_json::object());
        ASSERT_TRUE(runTask(client.sendDelta()));
        // The one entry is the hello's page. A refused delta page reaches neither the engine nor
        // the ack, although sendDelta itself reports success.
        EXPECT_TRUE(pages.size() == 1) << "the engine gets nothing of a refused page";
        EXPECT_EQ(server.count(Server::ack), 0);
        EXPECT_EQ(client.currentState(), SyncConnectionState::Disconnected);
        EXPECT_TRUE(logged(c.error)) << c.error;
        client.dispose();
    }
}

TEST_F(CloudSyncClient, EmptyPagePushesLocalChangesTheServerLacks)
{
    std::vector<SyncVersionVector> asked;
    auto o = options();
    // The parameter hides the fixture's `server`. The call is recorded before the size is tested,
    // so the changes are offered on the second call, and then just when the given vector knows
    // `node_other`.
    o.localChangesProvider = [&asked](SyncVersionVector server) {
        asked.push_back(server);
        return ready(server.contains("node_other") && asked.size() == 2
                         ? changes(2)
                         : std::vector<ChangeEntry>{});
    };
    auto &client = connected(o, 6);
    ASSERT_EQ(asked.size(), 1u) << "the hello's accepted empty page offers too";
    EXPECT_EQ(server.count(Server::delta), 0);
    server.answer(Server::delta, 200, page(0));
    ASSERT_TRUE(runTask(client.sendDelta()));
    // The empty page of the pull causes the second question and the push of two changes. That push
    // is answered with the same empty page; asking again there could go on without end.
    ASSERT_EQ(asked.size(), 2u) << "the push's own answer offers nothing more";
    EXPECT_EQ(asked[1].at("node_other"), stamp(5000, "node_other"));
    EXPECT_EQ(sentCounts(server.bodies(Server::delta)), (std::vector<std::size_t>{0, 2}));
}

} // namespace

/*
 * Drives a cloud sync client through a snapshot bootstrap against a fake server: a delta answered
 * 409 makes it download pages, join them into one baseline, hand that to an install hook and say
 * hello again at wire 7. The fixture records what the hooks and the stall stream report, and its
 * install hook moves the local generation that the next hello sends. Timeouts and back-off run on
 * a manual timer source, so the tests step the clock themselves. Each test calls connected() first
 * and scripts the refusal afterwards, because connected() sets a hello answer of its own.
 */
#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "crdt/json/json_value.h"
#include "data/repositories/crdt/snapshot_baseline_decoder.h"
#include "data/repositories/sync/dizuvorare_http_sync_client.h"
#include "tests/fakes/fake_cloud_sync_server.h"
#include "tests/support/run_task.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using nlohmann::ordered_json;
using namespace std::chrono_literals;
using Server = FakeCloudSyncServer;

namespace {

// The value is taken by copy because a coroutine keeps its parameters in its own frame; a
// reference could dangle if the task outlived the caller's expression.
template <typename T> QCoro::Task<T> ready(T value)
{
    co_return value;
}

// Without a generation the key is left out altogether rather than sent as null, which is the form
// the two-page test needs.
ordered_json rebootstrap(std::optional<std::int64_t> generation)
{
    ordered_json body = {{"code", "CRDT_REBOOTSTRAP_REQUIRED"}};
    if (generation)
        body["snapshot_generation"] = *generation;
    return body;
}

ordered_json document(const std::string &id)
{
    return {{"id", id}, {"type", "scene"}, {"crdt_state_canonical", "{}"}};
}

// `generation` is a JSON value rather than a number so that a case can pass nullptr and get a tag
// that is present but null. With i = 1 the change is stamped at 2001 ms and belongs to document
// "t1".
ordered_json tailChange(int i, ordered_json generation)
{
    return {{"hlc", Hlc{2000 + i, 0, "node_other"}.toString()},
            {"document_id", "t" + std::to_string(i)},
            {"operation", {{"type", "field_set"}, {"field", "title"}}},
            {"snapshot_generation", std::move(generation)}};
}

/// A bootstrap page of generation 4 with the hash "h4" and a one-entry frontier.
ordered_json bootstrapPage(std::vector<std::string> ids, std::optional<std::string> cursor)
{
    ordered_json page = {{"snapshot_generation", 4},
                         {"snapshot_hash", "h4"},
                         {"snapshot_frontier", {{"node_other", "f1"}}},
                         {"documents", ordered_json::array()},
                         {"changes", ordered_json::array()}};
    for (const auto &id : ids)
        page["documents"].push_back(document(id));
    // `cursor` and `has_more` agree here: "c1" gives has_more true, nullopt gives no cursor key
    // and has_more false. Tests that need the two to contradict each other edit the finished page.
    if (cursor)
        page["cursor"] = *cursor;
    page["has_more"] = cursor.has_value();
    return page;
}

ChangeEntry ownChange()
{
    const Hlc hlc{100, 0, "node_me"};
    return ChangeEntry{.hlc = hlc,
                       .createdAt = hlc,
                       .ownerId = "u1",
                       .documentId = "d1",
                       .documentType = "scene",
                       .operation = FieldSetOperation{"title", JsonValue(ordered_json("x")), hlc}};
}

// Looks in the message and in the text of the error a record carries, because an expected fragment
// may stand in either.
bool bootstrapLogged(const std::string &part)
{
    for (const auto &record : LogHub::instance().history())
        if (record.message.find(part) != std::string::npos ||
            (record.exception && record.exception->text.find(part) != std::string::npos))
            return true;
    return false;
}

// ordered_json iterates in insertion order, so comparing this list pins the order of the keys as
// well as their names.
std::vector<std::string> keysOf(const ordered_json &object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

class SnapshotBootstrap : public ::testing::Test
{
protected:
    // The hooks and the clock capture the fixture, so the client is disposed while the fixture's
    // members still exist, and events already queued get a chance to run. m_client is null when a
    // test has already reset it.
    void TearDown() override
    {
        if (m_client) {
            m_client->dispose();
            QCoreApplication::processEvents();
        }
    }

    /// A client connected at wire 6, with the snapshot hooks attached.
    DizuvorareHttpSyncClient &connected()
    {
        DizuvorareHttpSyncOptions o;
        o.baseUrl = server.baseUrl();
        o.nodeId = "node_me";
        o.orgId = "org1";
        o.timers = timers;
        // The client's wall clock is the epoch plus the manual timers' elapsed time, which makes
        // retry times exact: a 30 s wait from the start ends at 1970-01-01T00:00:30.
        o.clock = [this] { return std::chrono::system_clock::time_point{} + timers->elapsed(); };
        o.tokenProvider = [] { return ready<std::optional<std::string>>("tok-1"); };
        o.localVersionVectorProvider = [] {
            return ready<std::optional<SyncVersionVector>>(
                SyncVersionVector{{"node_me", Hlc{10, 0, "node_me"}}});
        };
        m_client = DizuvorareHttpSyncClient::create(std::move(o)).value();
        DizuvorareSnapshotProtocol hooks;
        // Reads `generation` at the moment of the call, so a request made before the install
        // reports the old value and one made after it reports 4.
        hooks.snapshotGenerationProvider = [this] {
            return ready<std::optional<std::int64_t>>(generation);
        };
        hooks.installBaseline = [this](ordered_json baseline) { return install(baseline); };
        hooks.onBootstrapProgress = [this](std::optional<std::size_t> count) {
            progress.push_back(count);
        };
        m_client->configureSnapshotProtocol(std::move(hooks));
        // Listening starts before the connect. The tests count on one nullopt entry, meaning no
        // stall, ahead of any real one.
        m_stallSubscription = m_client->snapshotBootstrapRetry().stall().listen(
            [this](const std::optional<SyncBaselineStall> &stall) { stalls.push_back(stall); });
        // The first hello settles on wire 6, so a later wire version of 7 can only come from the
        // bootstrap.
        server.answer(Server::hello, 200, Server::helloPage(6));
        m_client->connect();
        // Being connected is not enough: the client must also be idle, or requests of the connect
        // round could meet the answers a test scripts next.
        EXPECT_TRUE(runUntil([&] {
            return m_client->currentState() == SyncConnectionState::Connected &&
                   !m_client->isActive();
        }));
        return *m_client;
    }
    // Stands in for the store. It records the baseline before any waiting, so a test can see in
    // `installed` that a held install has begun.
    QCoro::Task<Result<void>> install(ordered_json baseline)
    {
        installed.push_back(baseline);
        // The hold polls in real time, not on the manual timers, and gives up after 2000 rounds of
        // 5 ms, about 10 s, so a flag left set cannot hang the run.
        for (int i = 0; i < 2000 && holdInstall; ++i)
            co_await QCoro::sleepFor(5ms);
        // A failing install leaves `generation` as it was; the move to 4 below happens on success
        // alone.
        if (installFailure)
            co_return *installFailure;
        generation = 4;
        co_return Result<void>{};
    }
    /// The delta meets a 409 and the bootstrap answers `pages`; the reactivation hello `hello`.
    void scriptBootstrap(std::vector<FakeReply> pages, FakeReply hello = Server::reply(200))
    {
        // The 409 is a standing answer that each further delta meets too, while the bootstrap
        // pages are handed out one after another. The new hello answer is for the reactivation, as
        // the connect's hello is already over.
        server.answer(Server::delta, 409, rebootstrap(4));
        server.answerSequence(Server::bootstrap, std::move(pages));
        server.answer(Server::hello, std::move(hello));
    }

    // Members are destroyed in reverse order, so the subscription and the client go before the
    // recorded lists, the timers and the server they use.
    Server server;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    std::int64_t generation = 0;
    bool holdInstall = false;
    // When set, install() returns this failure instead of succeeding.
    std::optional<Failure> installFailure;
    std::vector<ordered_json> installed;
    // Running document counts of a download; nullopt marks its end, whether it succeeded or not.
    std::vector<std::optional<std::size_t>> progress;
    std::vector<std::optional<SyncBaselineStall>> stalls;
    std::shared_ptr<DizuvorareHttpSyncClient> m_client;
    Subscription m_stallSubscription;
};

TEST_F(SnapshotBootstrap, TwoPagesAreAssembledInstalledAndReactivated)
{
    auto &client = connected();
    auto first = bootstrapPage({"d1"}, "c1");
    // Entries that are not objects, this text and the 7 among the second page's changes, must be
    // dropped without failing the bootstrap.
    first["documents"].push_back("not a map");
    first["changes"].push_back(tailChange(1, 4));
    auto second = bootstrapPage({"d2", "d3"}, std::nullopt);
    second["changes"].push_back(tailChange(2, 4));
    second["changes"].push_back(7);
    scriptBootstrap({Server::reply(200, first), Server::reply(200, second)});
    // Has to follow scriptBootstrap: the latest answer for a route wins, and this one replaces the
    // 409 that names generation 4.
    server.answer(Server::delta, 409, rebootstrap(std::nullopt));

    EXPECT_TRUE(runTask(client.sendDelta()));

    const auto requests = server.bodies(Server::bootstrap);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(keysOf(requests[0]), (std::vector<std::string>{"wire_version", "peer_id", "org_id",
                                                             "snapshot_generation"}));
    EXPECT_EQ(requests[0]["snapshot_generation"], 0) << "a 409 without a generation asks for 0";
    EXPECT_EQ(requests[1]["cursor"], "c1");
    // The bootstrap request already goes out at wire 7, although the client connected at 6 and has
    // not yet been reactivated.
    EXPECT_EQ(server.requests(Server::bootstrap)[0].headers.at("x-crdt-wire-version"), "7");

    ASSERT_EQ(installed.size(), 1u);
    const auto &baseline = installed[0];
    EXPECT_EQ(baseline["snapshot_hash"], "h4");
    EXPECT_EQ(baseline["documents"],
              (ordered_json::array({document("d1"), document("d2"), document("d3")})));
    ASSERT_EQ(baseline["changes"].size(), 2u);
    EXPECT_EQ(baseline["changes"][1]["document_id"], "t2");
    // tailChange() sets no `_wire_version`; the client adds it to the tail changes before the
    // baseline reaches the hook.
    EXPECT_EQ(baseline["changes"][1]["_wire_version"], 7);
    // The count is cumulative and skips the text entry: 1 after the first page (d1), 3 after the
    // second (d1, d2, d3), then nullopt for the end.
    EXPECT_EQ(progress, (std::vector<std::optional<std::size_t>>{1, 3, std::nullopt}));

    // The first hello is the one from connected(), the second the reactivation after the install.
    const auto hellos = server.bodies(Server::hello);
    ASSERT_EQ(hellos.size(), 2u);
    EXPECT_EQ(keysOf(hellos[1]),
              (std::vector<std::string>{"wire_version", "peer_id", "org_id", "version_vector",
                                        "applied_version_vector", "snapshot_generation",
                                        "capabilities"}));
    EXPECT_EQ(hellos[1]["wire_version"], 7);
    EXPECT_EQ(hellos[1]["snapshot_generation"], 4) << "the generation read after the install";
    EXPECT_EQ(server.requests(Server::hello)[1].headers.at("x-crdt-wire-version"), "7");
    EXPECT_EQ(client.wireVersion(), 7);
    EXPECT_FALSE(client.helloRequired());
    EXPECT_EQ(client.currentState(), SyncConnectionState::Connected);
    // A bootstrap that succeeds at the first attempt adds nothing to the one initial entry.
    EXPECT_EQ(stalls, (std::vector<std::optional<SyncBaselineStall>>{std::nullopt}));
}

// Runs each case on a fresh client and checks how its outcome is classified. Wrong statuses, mixed
// generations and a missing cursor count as ServerRejected; fields of the wrong JSON type,
// `documents` or `cursor`, and errors from the hook count as InstallFailed, except a checksum
// mismatch, which has a kind of its own.
TEST_F(SnapshotBootstrap, FailedAttemptsAreClassifiedAndStall)
{
    struct Case
    {
        std::string name;
        std::vector<FakeReply> pages;
        FakeReply hello = Server::reply(200);
        std::optional<Failure> install;
        // Unset means the case must end with an installed baseline; `log` is then not looked at.
        std::optional<SyncBaselineFailure> failure;
        std::string log;
    };
    // Erases the key instead of setting it to null, so the page looks like one from a server that
    // sends no frontier.
    auto noFrontier = [](std::optional<std::string> cursor) {
        auto page = bootstrapPage({"d1"}, std::move(cursor));
        page.erase("snapshot_frontier");
        return page;
    };
    // Each of these variants departs from a valid page in one field, so the refusal can be traced
    // to that field. The d2 pages follow a first page with cursor "c1", whose hash is "h4" and
    // frontier "f1".
    auto otherHash = bootstrapPage({"d2"}, std::nullopt);
    otherHash["snapshot_hash"] = "h5";
    auto otherFrontier = bootstrapPage({"d2"}, std::nullopt);
    otherFrontier["snapshot_frontier"] = {{"node_other", "f2"}};
    auto numberFrontier = bootstrapPage({"d2"}, std::nullopt);
    numberFrontier["snapshot_frontier"] = {{"node_other", 1}};
    // The tail is tagged with generation 3 inside a page of generation 4; the next variant carries
    // a null tag and must be refused in the same way.
    auto staleTail = bootstrapPage({"d1"}, std::nullopt);
    staleTail["changes"].push_back(tailChange(1, 3));
    auto untaggedTail = bootstrapPage({"d1"}, std::nullopt);
    untaggedTail["changes"].push_back(tailChange(1, nullptr));
    auto noCursor = bootstrapPage({"d1"}, std::nullopt);
    noCursor["has_more"] = true;
    // The reverse contradiction of the one above: a cursor is present though has_more says false.
    // The client follows the cursor, so this page is not the last.
    auto cursorAndDone = bootstrapPage({"d1"}, "c1");
    cursorAndDone["has_more"] = false;
    auto documentsMap = bootstrapPage({}, std::nullopt);
    documentsMap["documents"] = ordered_json::object();
    auto numberCursor = bootstrapPage({"d1"}, std::nullopt);
    numberCursor["cursor"] = 5;
    const auto page = [](const ordered_json &body) { return Server::reply(200, body); };
    // A valid closing page. It ends two-page downloads and also serves alone where the case is
    // about a later step, the install or the reactivation.
    const auto last = bootstrapPage({"d2"}, std::nullopt);
    const auto rejected = SyncBaselineFailure::ServerRejected;

    // Rows are filled by position, so a failure row must spell out the hello and the install
    // result even when they are the defaults. The first page sets the terms for the frontier: a
    // later page may leave it out, but may not bring one that the first page lacked or a different
    // one.
    const std::vector<Case> cases = {
        {"one page without a frontier installs", {page(noFrontier(std::nullopt))}},
        {"a cursor with has_more false still continues", {page(cursorAndDone), page(last)}},
        // Pages without a frontier continue their generation: the organisation gets its
        // baseline instead of a refusal on every attempt.
        {"two pages without a frontier install",
         {page(noFrontier("c1")), page(noFrontier(std::nullopt))}},
        {"a later page without a frontier continues the first one's",
         {page(bootstrapPage({"d1"}, "c1")), page(noFrontier(std::nullopt))}},
        {"a frontier that only a later page names",
         {page(noFrontier("c1")), page(last)},
         Server::reply(200),
         std::nullopt,
         rejected,
         "switched generation between pages"},
        {"another hash",
         {page(bootstrapPage({"d1"}, "c1")), page(otherHash)},
         Server::reply(200),
         std::nullopt,
         rejected,
         "switched generation between pages"},
        {"another frontier",
         {page(bootstrapPage({"d1"}, "c1")), page(otherFrontier)},
         Server::reply(200),
         std::nullopt,
         rejected,
         "switched generation between pages"},
        {"a frontier stamp that is no text",
         {page(bootstrapPage({"d1"}, "c1")), page(numberFrontier)},
         Server::reply(200),
         std::nullopt,
         rejected,
         "switched generation between pages"},
        {"a stale log tail",
         {page(staleTail)},
         Server::reply(200),
         std::nullopt,
         rejected,
         "log tail has a stale snapshot generation"},
        {"an untagged log tail",
         {page(untaggedTail)},
         Server::reply(200),
         std::nullopt,
         rejected,
         "log tail has a stale snapshot generation"},
        {"more without a cursor",
         {page(noCursor)},
         Server::reply(200),
         std::nullopt,
         rejected,
         "cursor is missing"},
        {"a refused download",
         {Server::reply(403, ordered_json::object())},
         Server::reply(200),
         std::nullopt,
         rejected,
         "Snapshot bootstrap failed (403)."},
        {"a download without a body",
         {Server::reply(200)},
         Server::reply(200),
         std::nullopt,
         rejected,
         "Snapshot bootstrap failed (200)."},
        {"a server error", {Server::reply(503)}, Server::reply(200), std::nullopt, rejected, "503"},
        {"documents that are no list",
         {page(documentsMap)},
         Server::reply(200),
         std::nullopt,
         SyncBaselineFailure::InstallFailed,
         "documents are not a list"},
        {"a cursor that is no text",
         {page(numberCursor)},
         Server::reply(200),
         std::nullopt,
         SyncBaselineFailure::InstallFailed,
         "cursor is not a text"},
        {"a reactivation answered 204",
         {page(last)},
         Server::reply(204),
         std::nullopt,
         rejected,
         "Snapshot reactivation failed (204)."},
        {"a checksum mismatch",
         {page(last)},
         Server::reply(200),
         Failure::decoding(snapshotChecksumMismatchText("h4", "c0ffee")),
         SyncBaselineFailure::ChecksumMismatch,
         "checksum mismatch"},
        {"a failing install",
         {page(last)},
         Server::reply(200),
         Failure::unknown("disk full"),
         SyncBaselineFailure::InstallFailed,
         "disk full"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are emptied before connected(), because the new subscription adds the initial
        // nullopt that the size check below counts.
        stalls.clear();
        progress.clear();
        installed.clear();
        installFailure = c.install;
        auto &client = connected();
        scriptBootstrap(c.pages, c.hello);
        // The round itself succeeds even when the bootstrap fails; the failure shows in the
        // connection state, the stall and the log.
        EXPECT_TRUE(runTask(client.sendDelta()));
        EXPECT_EQ(progress.back(), std::nullopt);
        EXPECT_FALSE(client.helloRequired());
        if (!c.failure) {
            EXPECT_EQ(installed.size(), 1u);
            EXPECT_EQ(client.currentState(), SyncConnectionState::Connected);
            EXPECT_EQ(stalls.back(), std::nullopt);
        } else {
            EXPECT_EQ(client.currentState(), SyncConnectionState::Error);
            // Entry 0 is the initial nullopt and entry 1 the stall of this case. Its attempt is 1
            // because the count belongs to the client, which is new for each case.
            ASSERT_EQ(stalls.size(), 2u);
            ASSERT_TRUE(stalls[1]);
            EXPECT_EQ(stalls[1]->failure, *c.failure);
            EXPECT_EQ(stalls[1]->attempt, 1);
            EXPECT_TRUE(bootstrapLogged(c.log)) << c.log;
            // Among the failures, only the refused reactivation leaves the client at wire 7: the
            // switch comes after the install but before the hello's answer is judged. A failure in
            // the download or the install leaves it at 6.
            EXPECT_EQ(client.wireVersion() == 7, c.failure == rejected && c.hello.status == 204);
        }
        client.dispose();
        m_client.reset();
    }
}

// Walks the whole back-off. Attempts 1 to 4 fail and are followed by waits of 30, 120, 600 and
// 1800 s; the fifth attempt succeeds and clears the stall.
TEST_F(SnapshotBootstrap, FailuresBackOffAndASuccessResumes)
{
    auto &client = connected();
    server.answer(Server::delta, 409, rebootstrap(4));
    server.answer(Server::bootstrap, 500);
    server.answer(Server::ack, 200, ordered_json::object());
    // The same zero point the client's clock counts from, so retryAt can be compared exactly.
    const std::chrono::system_clock::time_point epoch{};
    EXPECT_TRUE(runTask(client.sendDelta()));
    int attempts = 1;
    for (const auto wait : {30s, 120s, 600s, 1800s}) {
        ASSERT_TRUE(stalls.back());
        EXPECT_EQ(stalls.back()->attempt, attempts);
        EXPECT_EQ(stalls.back()->retryAt, epoch + timers->elapsed() + wait);
        EXPECT_EQ(client.currentState(), SyncConnectionState::Error);

        // While it waits, nothing goes out, and a failed round keeps the error state.
        const auto before = server.calls().size();
        // Both a pull and a push report success during the wait without reaching the server; the
        // unchanged call count below proves it, up to 1 ms before the wait ends.
        EXPECT_TRUE(runTask(client.sendDelta()));
        EXPECT_TRUE(runTask(client.pushChanges({ownChange()})));
        timers->advance(wait - 1ms);
        QCoreApplication::processEvents();
        EXPECT_EQ(server.calls().size(), before);
        // The server recovers during the last wait, so the answers must be in place before the
        // final millisecond starts the next attempt.
        if (wait == 1800s) {
            server.answer(Server::bootstrap, 200, bootstrapPage({"d1"}, std::nullopt));
            server.answer(Server::hello, 200);
        }
        // The poll tick once the wait is over meets the 409 again.
        timers->advance(1ms);
        // Counted up before waiting because the condition compares it with the bootstrap requests
        // seen so far: after the 30 s wait the second request must have arrived.
        ++attempts;
        ASSERT_TRUE(runUntil(
            [&] { return server.count(Server::bootstrap) == attempts && !client.isActive(); }));
    }
    // The four 500 answers failed in the download, so the hook saw a single baseline.
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(client.currentState(), SyncConnectionState::Connected);
    EXPECT_EQ(stalls.back(), std::nullopt);
    EXPECT_TRUE(bootstrapLogged("resumed after 4 failed baseline attempt(s) (org=org1)"));
    EXPECT_TRUE(
        bootstrapLogged("Snapshot baseline installation failed (serverRejected, org=org1, attempt "
                        "1). Dizuvorare sync of this organization pauses until the retry at "
                        "1970-01-01T00:00:30.000Z; recorder sync is not affected."));
}

// A second 409 that arrives while a baseline is being installed must join the running attempt
// instead of starting another download.
TEST_F(SnapshotBootstrap, ConcurrentRefusalsShareOneAttempt)
{
    auto &client = connected();
    holdInstall = true;
    scriptBootstrap({Server::reply(200, bootstrapPage({"d1"}, std::nullopt))});
    // A QCoro task starts running when it is called, so the pull advances inside runUntil and
    // stops in the held install.
    auto pull = client.sendDelta();
    ASSERT_TRUE(runUntil([&] { return installed.size() == 1; }));
    auto push = client.pushChanges({ownChange()});
    // The install is released once the push's delta has reached the server too, which makes the
    // two refusals overlap.
    ASSERT_TRUE(runUntil([&] { return server.count(Server::delta) == 2; }));
    holdInstall = false;
    EXPECT_TRUE(runTask(std::move(pull)));
    EXPECT_TRUE(runTask(std::move(push)));
    EXPECT_EQ(server.count(Server::bootstrap), 1);
    EXPECT_EQ(installed.size(), 1u);
    EXPECT_EQ(client.currentState(), SyncConnectionState::Connected);
}

// A download that gets no answer is a connection problem: no stall and no back-off, but the client
// drops to Disconnected and needs a new hello, unlike after a 503.
TEST_F(SnapshotBootstrap, TransportFailureDuringTheDownloadIsNoBaselineFailure)
{
    auto &client = connected();
    FakeReply held = Server::reply(200, bootstrapPage({"d1"}, std::nullopt));
    held.hold = true;
    scriptBootstrap({held});
    auto pull = client.sendDelta();
    ASSERT_TRUE(runUntil([&] { return server.count(Server::bootstrap) == 1; }));
    // The answer's wait is armed once the client hears its request went out, which can come
    // after the server has it: move the clock in steps until the pull gives up, well short of
    // the next attempt's back-off.
    ASSERT_TRUE(runUntil([&] {
        // Checked before each step so that the clock stands still as soon as the pull has given
        // up.
        if (pull.isReady())
            return true;
        timers->advance(1s);
        return false;
    }));
    EXPECT_TRUE(runTask(std::move(pull)));
    EXPECT_TRUE(installed.empty());
    EXPECT_TRUE(client.helloRequired());
    EXPECT_EQ(client.currentState(), SyncConnectionState::Disconnected);
    EXPECT_EQ(stalls, (std::vector<std::optional<SyncBaselineStall>>{std::nullopt}));
    // No page arrived, so no count was reported, yet the end marker still comes.
    EXPECT_EQ(progress, (std::vector<std::optional<std::size_t>>{std::nullopt}));
    server.peer().releaseHeld();
}

// Without the means to bootstrap, a 409 leads to Disconnected rather than Error, and no bootstrap
// request goes out. The first refusal has a body but meets no hooks; the second has no body, with
// the hooks still removed.
TEST_F(SnapshotBootstrap, RefusalWithoutABodyOrHooksOnlyDisconnects)
{
    auto &client = connected();
    server.answer(Server::delta, 409, rebootstrap(4));
    client.configureSnapshotProtocol({});
    EXPECT_TRUE(runTask(client.sendDelta()));
    server.answer(Server::delta, Server::reply(409));
    EXPECT_TRUE(runTask(client.sendDelta()));
    EXPECT_EQ(server.count(Server::bootstrap), 0);
    EXPECT_EQ(client.currentState(), SyncConnectionState::Disconnected);
}

} // namespace

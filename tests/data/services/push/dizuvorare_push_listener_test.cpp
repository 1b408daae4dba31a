#include "data/services/push/dizuvorare_push_listener.h"

#include "data/services/push/session_engine_push_listener.h"
#include "data/services/push/sync_push_listeners_impl.h"
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"
#include "domain/features/downloads/upload_progress_bus.h"
#include "domain/features/sync/dizuvorare_session_confirmation_notifier.h"
#include "tests/data/repositories/sync/sync_engine_fixture.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_push_server.h"
#include "tests/fakes/fake_sync_manager.h"

#include "core/async/timer_source.h"

#include <QCoreApplication>

using namespace zavro;
using namespace zavro::test;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char *authPath = "/api/v1/broadcasting/auth";

QCoro::Task<std::string> listenerToken()
{
    co_return std::string("token_1");
}

/// The engine over a real store, reached through a push channel to the fake push server.
class DizuvorarePushListenerTest : public SyncEngineFixture
{
protected:
    DizuvorarePushListenerTest() { m_cloudApi.scriptJson(authPath, 200, R"({"auth":"k:sig"})"); }
    ~DizuvorarePushListenerTest() override
    {
        m_listener.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    std::shared_ptr<ReverbPushChannel> channel(const std::string &name)
    {
        PushChannelConfig config;
        config.authEndpoint = m_cloudApi.baseUrl() + authPath;
        config.channelName = name;
        config.host = "127.0.0.1";
        config.port = m_push.port();
        config.appKey = "0123456789abcdef0123456789abcdef";
        config.tokenProvider = [] { return listenerToken(); };
        PushChannelSeams seams;
        seams.timers = m_timers;
        seams.ssl = FakePushServer::clientSsl();
        return ReverbPushChannel::create(std::move(config), seams);
    }

    void sendEvent(const std::string &name, const Json &data)
    {
        const Json frame = {
            {"event", name}, {"channel", "private-org.org_a"}, {"data", data.dump()}};
        m_push.sendText(QString::fromStdString(frame.dump()));
    }

    static Json change(const std::string &id, std::int64_t millis)
    {
        const Hlc hlc{millis, 0, "node_peer"};
        ChangeEntry entry{.hlc = hlc,
                          .createdAt = Hlc{1, 0, "node_peer"},
                          .ownerId = "owner_2",
                          .documentId = id,
                          .documentType = "session",
                          .operation = FieldSetOperation{"title", JsonValue(Json("t")), hlc}};
        return entry.toWireJson(true).value();
    }
    bool stored(const std::string &id)
    {
        const auto found = runTask(m_repo.getDocument(id));
        return found.ok() && found.value().has_value();
    }

    FakeHttpPeer m_cloudApi;
    FakePushServer m_push;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<UploadProgressBus> m_uploads = std::make_shared<UploadProgressBus>();
    std::shared_ptr<SyncPushListener> m_listener;
};

/// Events handed straight to a listener over a fake engine.
struct DirectListener
{
    std::shared_ptr<FakeSyncManager> manager = std::make_shared<FakeSyncManager>();
    std::shared_ptr<UploadProgressBus> uploads = std::make_shared<UploadProgressBus>();
    DizuvorarePushListener listener{nullptr, std::string("org_a"), manager, uploads};
};

/// A minute ago: remote stamps from the past apply at once.
const std::int64_t listenerNow = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count() -
                                 60'000;

} // namespace

TEST_F(DizuvorarePushListenerTest, PushedDeltasReachTheStoreAndOtherWiresCatchUp)
{
    signIn(session("org_a", {{"team_1", "org_a"}}));
    SyncPushListenersImpl listeners(
        [engine = m_engine.get()] { return std::shared_ptr<SyncManager>(engine, [](auto *) {}); },
        [uploads = m_uploads] { return uploads; }, {});
    const auto orgChannel = channel("private-org.org_a");
    m_listener = listeners.forSyncChannel(orgChannel, {"org_a", std::nullopt});
    runTask(m_listener->start());
    ASSERT_TRUE(runUntil([&] { return orgChannel->isSubscribed(); }));

    sendEvent("sync:delta", {{"changes", {change("s1", listenerNow)}}, {"source", "box"}});
    ASSERT_TRUE(runUntil([&] { return stored("s1"); }));

    struct Case
    {
        const char *name;
        Json data;
        bool applied;
    };
    const Case cases[] = {
        {"wire 6", {{"wire_version", 6}, {"changes", {change("s2", listenerNow + 1)}}}, true},
        {"wire 7", {{"wire_version", 7}, {"changes", {change("s3", listenerNow + 2)}}}, false},
        {"a text 6", {{"wire_version", "6"}, {"changes", {change("s4", listenerNow + 3)}}}, false},
        {"no wire", {{"changes", {change("s5", listenerNow + 4)}}}, false},
    };
    for (const auto &c : cases)
        sendEvent("sync:delta.v6", c.data);
    // The last event goes through the same channel after all of them.
    sendEvent("sync:delta", {{"changes", {change("last", listenerNow + 9)}}});
    ASSERT_TRUE(runUntil([&] { return stored("last"); }));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stored(c.data["changes"][0]["document_id"].get<std::string>()), c.applied);
    }
    runTask(m_listener->stop());
}

TEST(DizuvorarePushListener, RoutesEachEventToItsWork)
{
    struct Case
    {
        const char *event;
        Json data;
        int syncPasses;
    };
    const Case cases[] = {
        {"sync:pull-hint", Json::object(), 1},
        {"sync:pull-hint", {{"reason", "box"}, {"change_count", 3}}, 1},
        {"sync:delta.v6", {{"wire_version", 7}, {"changes", Json::array()}}, 1},
        {"sync:delta", {{"changes", "not a list"}}, 0},
        {"sync:delta", Json::object(), 0},
        {"collection:updated", {{"collection_id", "k1"}}, 0},
        {"something:else", Json::object(), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.event + c.data.dump());
        DirectListener direct;
        direct.listener.onEvent(PushEvent{c.event, c.data});
        ASSERT_TRUE(runUntil([&] { return direct.manager->syncPasses >= c.syncPasses; }));
        EXPECT_EQ(direct.manager->syncPasses, c.syncPasses);
        EXPECT_EQ(direct.uploads->current(), UploadProgressState{});
    }
}

TEST(DizuvorarePushListener, VideoStatusBecomesUploadProgressWithItsShareClamped)
{
    struct Case
    {
        Json data;
        std::optional<UploadProgress> expected;
    };
    const Json base = {{"video_id", "v1"}, {"session_id", "s1"}};
    const auto with = [&](Json extra) {
        Json data = base;
        for (auto it = extra.begin(); it != extra.end(); ++it)
            data[it.key()] = it.value();
        return data;
    };
    const Case cases[] = {
        {with({{"status", "uploaded"}}), UploadProgress{UploadPhase::Uploaded, 1.0, 0, {}}},
        {with({{"status", "uploading"}}), UploadProgress{UploadPhase::Uploading, 0.0, 0, {}}},
        {with({{"status", "uploading"},
               {"progress", 1.7},
               {"segments_uploaded", 4},
               {"segments_total", 9}}),
         UploadProgress{UploadPhase::Uploading, 1.0, 4, 9}},
        {with({{"status", "failed"}, {"progress", -0.5}}),
         UploadProgress{UploadPhase::Error, 0.0, 0, {}}},
        {with({{"status", "excluded"}, {"progress", "half"}}),
         UploadProgress{UploadPhase::Excluded, 0.0, 0, {}}},
        {with({{"status", "queued"}, {"progress", 0.25}}),
         UploadProgress{UploadPhase::Pending, 0.25, 0, {}}},
        {{{"video_id", "v1"}, {"status", "uploaded"}}, std::nullopt},
        {with({{"status", 3}}), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data.dump());
        DirectListener direct;
        direct.listener.onEvent(PushEvent{"video:status:changed", c.data});
        const auto &state = direct.uploads->current();
        if (!c.expected) {
            EXPECT_TRUE(state.progressByKey.empty());
            continue;
        }
        ASSERT_EQ(state.progressByKey.count("v1"), 1u);
        EXPECT_EQ(state.progressByKey.at("v1"), *c.expected);
        EXPECT_EQ(state.keysBySession.at("s1"), std::set<std::string>{"v1"});
    }
}

TEST_F(DizuvorarePushListenerTest, AnOlderOrForeignSportEngineStateKeepsTheStoredRow)
{
    auto states = std::make_shared<SportSessionEngineStateDao>(m_db);
    SessionEnginePushListener listener(nullptr, states, "s1");
    const auto event = [](Json data) { return PushEvent{"sport-engine:state", std::move(data)}; };
    const auto row = [&] { return runTask(states->findBySession("s1")).value(); };

    listener.onEvent(event({{"session_id", "s1"},
                            {"engine_state_version", 5},
                            {"engine_status", "running"},
                            {"engine_state", {{"score", 2}}}}));
    ASSERT_TRUE(runUntil([&] { return row().has_value(); }));
    EXPECT_EQ(row()->engineStateJson, R"({"score":2})");

    struct Case
    {
        const char *name;
        Json data;
    };
    const Case ignored[] = {
        {"older",
         {{"session_id", "s1"},
          {"engine_state_version", 4},
          {"engine_status", "x"},
          {"engine_state", "old"}}},
        {"another session",
         {{"session_id", "s2"},
          {"engine_state_version", 9},
          {"engine_status", "x"},
          {"engine_state", "other"}}},
        {"no status", {{"session_id", "s1"}, {"engine_state_version", 9}, {"engine_state", "a"}}},
        {"a text version",
         {{"session_id", "s1"},
          {"engine_state_version", "9"},
          {"engine_status", "x"},
          {"engine_state", "a"}}},
    };
    for (const auto &c : ignored)
        listener.onEvent(event(c.data));
    // The store writes in order: once a later state of another session is in, the ignored ones
    // had their turn.
    SessionEnginePushListener other(nullptr, states, "s3");
    other.onEvent(event({{"session_id", "s3"},
                         {"engine_state_version", 1},
                         {"engine_status", "x"},
                         {"engine_state", "b"}}));
    ASSERT_TRUE(runUntil([&] { return runTask(states->findBySession("s3")).value().has_value(); }));
    EXPECT_EQ(row()->engineStateVersion, 5);
    EXPECT_EQ(row()->engineStateJson, R"({"score":2})");

    listener.onEvent(event({{"session_id", "s1"},
                            {"engine_state_version", 6},
                            {"engine_status", "done"},
                            {"engine_state", "final"}}));
    ASSERT_TRUE(runUntil([&] { return row()->engineStateVersion == 6; }));
    EXPECT_EQ(row()->engineStateJson, "final");
    EXPECT_EQ(row()->engineStatus, "done");
    EXPECT_FALSE(runTask(states->findBySession("s2")).value().has_value());
}

TEST(DizuvorareSessionConfirmationNotifier, EmitsEachNonEmptySessionOnceInFirstSeenOrder)
{
    DizuvorareSessionConfirmationNotifier notifier;
    std::vector<std::string> confirmed;
    auto subscription = notifier.confirmedSessionIds().listen(
        [&](const std::string &id) { confirmed.push_back(id); });
    notifier.confirm({"s1", "", "s1", "s2"});
    EXPECT_EQ(confirmed, (std::vector<std::string>{"s1", "s2"}));
    notifier.close();
    notifier.confirm({"s3"});
    EXPECT_EQ(confirmed.size(), 2u);
}

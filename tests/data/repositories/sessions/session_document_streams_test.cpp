#include "data/repositories/sessions/session_document_streams.h"

#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "tests/domain/crdt/document_builder.h"
#include "tests/fakes/fake_media_server.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/support/run_task.h"

#include "core/async/timer_source.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

using namespace zavro;
using zavro::test::DocumentBuilder;
using zavro::test::runTask;
using zavro::test::runUntil;

namespace {

class SessionDocumentStreamsTest : public testing::Test
{
protected:
    SessionDocumentStreamsTest()
    {
        m_repo.setLocalChangeHandlers(
            [](const CommittedLocalWrite &, std::vector<ChangeEntry>) -> QCoro::Task<Result<void>> {
                co_return Result<void>{};
            },
            [] {
                return LocalPersist([](LocalWriteTransaction &transaction,
                                       const std::vector<ChangeEntry> &changes) {
                    return transaction.appendLocalChanges(changes, "o1");
                });
            });
        WatchSessionInputs inputs;
        bindSessionDocumentStreams(inputs, m_repo);
        inputs.watchTagCategories = [this](const std::string &) { return m_categories.stream(); };
        inputs.watchTagDefinitions = [this](const std::string &) { return m_definitions.stream(); };
        inputs.watchToken = [this] { return m_token.stream(); };
        WatchSessionServices services;
        services.mediaServer = &m_mediaServer;
        services.onlineState = &m_online;
        services.timers = m_timers;
        m_watch = std::make_unique<WatchSessionUseCase>(std::move(inputs), services);
    }

    void write(const CrdtDocument &document)
    {
        ASSERT_TRUE(runTask(m_repo.upsertDocument(document)).ok());
    }

    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    CrdtDocumentRepositoryImpl m_repo{m_dao};
    BehaviorSubject<std::vector<SceneTagCategory>> m_categories{std::vector<SceneTagCategory>{}};
    BehaviorSubject<std::vector<SceneTagDefinition>> m_definitions{
        std::vector<SceneTagDefinition>{}};
    BehaviorSubject<std::optional<std::string>> m_token{std::optional<std::string>{}};
    FakeMediaServer m_mediaServer;
    FakeOnlineStateRepository m_online;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::unique_ptr<WatchSessionUseCase> m_watch;
};

} // namespace

TEST_F(SessionDocumentStreamsTest, TheWatchFollowsTheStoredSessionAndItsScenes)
{
    const std::string sessionId = "session_abcdefghijkl";
    std::vector<Result<Session>> results;
    auto subscription = m_watch->call({"e1", sessionId}).listen([&](const Result<Session> &r) {
        results.push_back(r);
    });
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }));
    ASSERT_FALSE(results.back().ok()); // no document yet
    EXPECT_EQ(results.back().failure().message(), "Session not found");

    write(DocumentBuilder(sessionId, "session")
              .entity("e1")
              .field("title", "Derby")
              .video("v1", nlohmann::ordered_json{{"id", "v1"},
                                                  {"cameraId", "cam-1"},
                                                  {"startedAt", "2024-03-01T10:00:00Z"},
                                                  {"storageState", "local"}}));
    ASSERT_TRUE(runUntil([&] { return results.back().ok(); }));
    EXPECT_EQ(results.back().value().name, "Derby");
    ASSERT_EQ(results.back().value().media.size(), 1u);
    EXPECT_EQ(results.back().value().media[0].uuid, "v1");

    write(DocumentBuilder("scene_abcdefghijkl", "scene")
              .entity("e1")
              .parent(sessionId)
              .field("timestamp", "2024-03-01T10:00:30Z"));
    ASSERT_TRUE(
        runUntil([&] { return results.back().ok() && results.back().value().events.size() == 1; }));
    EXPECT_EQ(sessionEventUuid(results.back().value().events[0]), "scene_abcdefghijkl");
}

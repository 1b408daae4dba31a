#pragma once

#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/sport_engine/sport_engine_api.h"
#include "data/services/remote/zavro_server_api.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/sport_mode_spec_cache_dao.h"
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/sessions/use_cases/create_session_action_use_case.h"
#include "domain/features/sessions/use_cases/set_session_action_metadata_field_use_case.h"
#include "domain/features/sessions/use_cases/tombstone_session_action_use_case.h"
#include "tests/domain/crdt/document_builder.h"
#include "tests/support/run_task.h"

#include "crdt/clock/hlc_clock.h"

#include "core/log/log_hub.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zavro::test {

/// The document store, the engine-state access objects and the inputs repository on a real
/// database, signed out unless a test hands in an API; with the session action use cases.
class SportEngineStoreFixture : public testing::Test
{
protected:
    using Json = nlohmann::ordered_json;

    /// Two roles and a goal counter: enough for a manifest that changes with each goal.
    static constexpr const char *definition =
        R"({"vocabulary":{"parties":{"roles":["home","away"]}},
        "capabilities":[{"id":"score","type":"IntegerScoreSlot"}],
        "wiring":[{"on":"GOAL","apply":"score","op":"increment"}]})";

    SportEngineStoreFixture() { LogHub::instance().clearHistory(); }
    /// Work that nobody awaited (manifest writes, naming steps) finishes while the store lives:
    /// each round trip lets one more await of such a chain resume.
    ~SportEngineStoreFixture() override
    {
        for (int i = 0; i < 8; ++i)
            (void)runTask(m_states.findBySession("drain"));
    }

    void write(const CrdtDocument &document)
    {
        ASSERT_TRUE(runTask(m_documents.upsertDocument(document)).ok());
    }
    /// A game of the sport mode "handball" against `opponent`.
    static DocumentBuilder session(const std::string &id, const std::string &opponent = "Falken")
    {
        DocumentBuilder builder(id, "session");
        builder.entity("team-1").field("sessionType", "game").field("opponentName", opponent);
        builder.field("sportModeId", "handball");
        return builder;
    }
    std::string createAction(const std::string &sessionId, const std::string &eventType,
                             Json metadata = Json::object())
    {
        CreateSessionActionRequest request;
        request.sessionId = sessionId;
        request.eventType = eventType;
        request.ownerId = "user-1";
        request.timestamp = std::chrono::system_clock::now();
        request.metadata = JsonValue{std::move(metadata)};
        auto created = runTask(m_create.call(std::move(request)));
        EXPECT_TRUE(created.ok());
        return created.ok() ? created.value() : std::string();
    }
    /// The session's child documents as the runner watches them.
    Stream<std::vector<CrdtDocument>> children(const std::string &sessionId)
    {
        return static_cast<DocumentRepository &>(m_documents).watchDocumentsByParent(sessionId);
    }
    std::optional<DbSportSessionEngineState> row(const std::string &sessionId)
    {
        return runTask(m_states.findBySession(sessionId)).value();
    }
    /// Waits until the session's row (none while missing) satisfies `holds`.
    void
    waitForRow(const std::string &sessionId,
               const std::function<bool(const std::optional<DbSportSessionEngineState> &)> &holds)
    {
        bool seen = false;
        auto watch = m_states.watchBySession(sessionId).listen([&](const auto &rows) {
            seen = seen || holds(rows.empty() ? std::nullopt : std::optional(rows.front()));
        });
        ASSERT_TRUE(runUntil([&] { return seen; }));
    }
    std::vector<std::string> logLines(const std::string &key) const
    {
        std::vector<std::string> lines;
        for (const auto &record : LogHub::instance().history()) {
            if (record.key == key)
                lines.push_back(record.message);
        }
        return lines;
    }

    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    CrdtDocumentRepositoryImpl m_documents{m_dao};
    SportSessionEngineStateDao m_states{m_db};
    SportModeSpecCacheDao m_specs{m_db};
    HlcClock m_clock = HlcClock::create("node-a").value();
    CreateSessionActionUseCase m_create{m_documents, m_clock};
    TombstoneSessionActionUseCase m_tombstone{m_documents, m_clock};
    SetSessionActionMetadataFieldUseCase m_setField{m_documents, m_clock};
    /// Every time the inputs repository asked for the cloud API.
    int m_apiCalls = 0;
    SportEngineApi m_api{[this]() -> QCoro::Task<std::shared_ptr<const ZavroServerApi>> {
                             ++m_apiCalls;
                             return noApi();
                         },
                         m_states, m_specs};

private:
    static QCoro::Task<std::shared_ptr<const ZavroServerApi>> noApi()
    {
        co_return std::shared_ptr<const ZavroServerApi>();
    }
};

} // namespace zavro::test

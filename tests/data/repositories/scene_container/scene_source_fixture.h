#pragma once

#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"

#include "domain/crdt/crdt_materializer.h"

#include "tests/domain/crdt/document_builder.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace zavro::test {

/// The document store on a real database, with builders of the documents the sources read.
class SceneSourceFixture : public testing::Test
{
protected:
    using Json = nlohmann::ordered_json;

    void write(const CrdtDocument &document)
    {
        ASSERT_TRUE(runTask(m_documents.upsertDocument(document)).ok());
    }

    /// A session of `entityId` whose one video "v-<id>" started at 10:00:00.
    static DocumentBuilder session(const std::string &id, const std::string &entityId)
    {
        DocumentBuilder builder(id, "session");
        builder.entity(entityId).field("title", "Spiel " + id);
        builder.video(
            "v-" + id,
            Json{{"id", "v-" + id}, {"cameraId", "cam"}, {"startedAt", "2024-03-01T10:00:00Z"}});
        return builder;
    }
    /// A scene of `sessionId` 30 s into its video.
    static DocumentBuilder scene(const std::string &id, const std::string &sessionId,
                                 const std::string &entityId)
    {
        DocumentBuilder builder(id, "scene");
        builder.entity(entityId).parent(sessionId);
        builder.field("title", "Szene " + id).field("timestamp", "2024-03-01T10:00:30Z");
        builder.field("durationMs", 8000);
        return builder;
    }

    /// The first value of a fresh subscription, or the error it delivered first.
    template <typename T>
    std::optional<T> first(const Stream<T> &stream, std::exception_ptr *error = nullptr)
    {
        std::optional<T> value;
        bool failed = false;
        auto subscription = stream.listen(
            [&](const T &v) {
                if (!value && !failed)
                    value = v;
            },
            [&](std::exception_ptr e) {
                failed = true;
                if (error)
                    *error = e;
            });
        EXPECT_TRUE(runUntil([&] { return value.has_value() || failed; }));
        return value;
    }
    /// The first scene list of a fresh watch; none when its first result is a failure, which goes
    /// to `failure`. A watch delivers failures as values, never as stream errors.
    std::optional<std::vector<ContainerScene>>
    firstScenes(const Stream<Result<std::vector<ContainerScene>>> &stream,
                std::optional<Failure> *failure = nullptr)
    {
        std::exception_ptr error;
        const auto result = first(stream, &error);
        EXPECT_FALSE(error) << "a stream error instead of a failure value";
        if (!result)
            return std::nullopt;
        if (!result->ok()) {
            if (failure)
                *failure = result->failure();
            return std::nullopt;
        }
        return result->value();
    }
    static std::vector<std::string> idsOf(const std::optional<std::vector<ContainerScene>> &scenes)
    {
        std::vector<std::string> ids;
        for (const auto &scene : scenes.value_or(std::vector<ContainerScene>{}))
            ids.push_back(scene.id);
        std::sort(ids.begin(), ids.end()); // the sources leave the order to the workspace
        return ids;
    }

    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    CrdtDocumentRepositoryImpl m_documents{m_dao};
    CrdtMaterializer m_materializer;
};

} // namespace zavro::test

/*
 * Gives the tag tests a complete stack, from a migrated SQLite file through the DAO and the CRDT
 * document repository up to the two tag repositories. Both repositories share one document store,
 * one HLC clock and one auth state, so a test can write through one, look at the raw document and
 * see the effect in the other. Time moves on when a test changes the stepped wall clock, which
 * makes the stamps predictable.
 */
#pragma once

#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/tags/scene_tag_definition_repository_impl.h"
#include "data/repositories/tags/tag_category_repository_impl.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"

#include "domain/crdt/crdt_materializer.h"

#include "crdt/clock/hlc_clock.h"

#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace zavro::test {

/// A wall clock that stands still until a test moves it.
class SteppedWallClock : public SystemClock
{
public:
    std::int64_t currentTimeMs() const override { return now; }
    // Tests add to this directly. The HLC clock holds the same object through a shared pointer, so
    // later stamps follow the change.
    std::int64_t now = 1'700'000'000'000;
};

/// Both tag repositories on a real database in a temporary file, stamping as node "node-a".
class TagRepositoryFixture : public testing::Test
{
protected:
    void signIn(const std::string &userId)
    {
        ServerAuthSession session;
        session.token = "token-" + userId;
        session.userId = userId;
        session.name = userId;
        m_auth.setSession(session);
    }
    void signOut() { m_auth.setSession(std::nullopt); }

    std::optional<CrdtDocument> stored(const std::string &id)
    {
        return runTask(m_documents.getDocument(id)).value();
    }
    /// The stored register's value, null when missing.
    nlohmann::ordered_json field(const std::string &id, const std::string &key)
    {
        // The document is held in a local because `reg` points into it; the value is returned as a
        // copy.
        const auto document = stored(id);
        const auto *reg = document ? document->fields.find(key) : nullptr;
        return reg ? reg->value.get() : nlohmann::ordered_json();
    }
    /// The latest list a stream delivered, after the store has settled.
    template <typename T> std::vector<T> latest(const Stream<std::vector<T>> &stream)
    {
        // Returns as soon as one list has arrived. If none does, the expectation fails and the
        // caller gets an empty list instead of reading an empty optional.
        std::optional<std::vector<T>> last;
        auto subscription = stream.listen([&](const std::vector<T> &list) { last = list; });
        EXPECT_TRUE(runUntil([&] { return last.has_value(); }));
        return last.value_or(std::vector<T>{});
    }

    // Declaration order matters from here on: each member is built from those above it.
    // Destruction runs in reverse, so the repositories go before the database, and the directory
    // that holds its file goes last.
    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    CrdtDocumentRepositoryImpl m_documents{m_dao};
    std::shared_ptr<SteppedWallClock> m_wall = std::make_shared<SteppedWallClock>();
    HlcClock m_clock = HlcClock::create("node-a", std::nullopt, m_wall).value();
    CrdtMaterializer m_materializer;
    FakeAuthStateRepository m_auth;
    SceneTagDefinitionRepositoryImpl m_definitions{m_documents, m_materializer, m_clock, m_auth};
    TagCategoryRepositoryImpl m_categories{m_documents, m_materializer, m_clock, m_auth};
};

} // namespace zavro::test

#pragma once

#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/sync/missing_document_registry.h"
#include "data/repositories/sync/sync_manager_impl.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "domain/documents/session/session_document.h"
#include "domain/features/box/recorder_trust.h"
#include "domain/features/sync/local_write_gate.h"
#include "domain/features/sync/missing_document_reporter.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace zavro::test {

/// Trusts the recorder ids it lists, each at the address it was pinned at.
class ListedRecorders final : public RecorderTrust
{
public:
    std::set<std::string> trusted;
    std::map<std::string, std::string> pinnedAt;
    void trust(const std::string &recorderId, const std::string &address)
    {
        trusted.insert(recorderId);
        pinnedAt[recorderId] = address;
    }
    bool confirmsRecorder(const std::string &recorderId) const override
    {
        return trusted.contains(recorderId);
    }
    std::optional<std::string> confirmedAddress(const std::string &recorderId) const override
    {
        const auto it = pinnedAt.find(recorderId);
        return it == pinnedAt.end() ? std::nullopt : std::optional(it->second);
    }
};

/// The sync engine over a real database on disk and the real document store, its hooks installed;
/// the account is steered through a fake auth-state repository.
class SyncEngineFixture : public testing::Test
{
protected:
    SyncEngineFixture() { build(); }
    ~SyncEngineFixture() override { settle(); }

    /// Store reads an engine round still awaits would otherwise resume in the next test's event
    /// loop, over this fixture's freed store: a few round trips through the store's queue let them
    /// finish first.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            (void)runTask(m_db.customSelect("SELECT 1", {}));
            QCoreApplication::processEvents();
        }
    }

    /// (Re)builds and starts the engine; `extra` adds collaborators to the fixture's own.
    void build(const std::function<void(SyncManagerDeps &)> &extra = {})
    {
        m_engine.reset();
        SyncManagerDeps deps;
        deps.authStates = [auth = m_auth] {
            return std::static_pointer_cast<AuthStateRepository>(auth);
        };
        deps.recorderTrust = [trust = m_trust] {
            return std::static_pointer_cast<RecorderTrust>(trust);
        };
        if (extra)
            extra(deps);
        m_engine = std::make_unique<SyncManagerImpl>(m_repo, std::move(deps), m_discovery, m_gate,
                                                     m_missing, [] { return "node_me"; });
        m_engine->configureRecorderLink(m_recorderLink);
        m_engine->installLocalChangeHandlers();
        runTask(m_engine->initialize());
    }

    static Hlc stamp(std::int64_t millis, std::string node = "node_me")
    {
        return Hlc{millis, 0, std::move(node)};
    }

    /// A document of `type` with one title field written at `millis`.
    static CrdtDocument document(const std::string &id, const std::string &type,
                                 std::optional<std::string> entity,
                                 std::optional<std::string> parent, std::int64_t millis,
                                 std::string creator = "node_me")
    {
        CrdtDocument d(id,
                       CrdtMeta{stamp(1, creator), stamp(1, creator), std::move(entity), "u1",
                                std::move(parent), std::nullopt},
                       type);
        d.fields.set("title",
                     LwwRegister{JsonValue(nlohmann::ordered_json("t" + std::to_string(millis))),
                                 stamp(millis)});
        return d;
    }

    static CrdtDocument withHomeEntity(CrdtDocument d, const std::string &field,
                                       const std::string &entity, std::int64_t millis)
    {
        d.fields.set(field, LwwRegister{JsonValue(nlohmann::ordered_json(entity)), stamp(millis)});
        return d;
    }

    Result<void> write(CrdtDocument d) { return runTask(m_repo.upsertDocument(std::move(d))); }

    static ServerAuthSession session(std::optional<std::string> primaryOrg,
                                     std::vector<std::pair<std::string, std::string>> memberships)
    {
        ServerAuthSession s;
        s.token = "token_1";
        s.userId = "user_1";
        s.orgId = std::move(primaryOrg);
        for (auto &[entity, org] : memberships) {
            EntityMembership m;
            m.entityId = entity;
            m.orgId = org;
            s.entityMemberships.push_back(m);
        }
        return s;
    }
    void signIn(ServerAuthSession s) { m_auth->setSession(s); }
    void signOut() { m_auth->setSession(std::nullopt); }

    /// The organisation of each change-log row of the document, in log order ("" for none).
    std::vector<std::string> loggedOrgs(const std::string &documentId)
    {
        const auto rows = runTask(m_db.customSelect("SELECT ifnull(org_id, '') FROM change_log "
                                                    "WHERE document_id = ? ORDER BY id",
                                                    {documentId}))
                              .value();
        std::vector<std::string> orgs;
        for (const auto &row : rows)
            orgs.push_back(std::get<std::string>(row.values()[0]));
        return orgs;
    }
    /// The key ("hlc document") of every change-log row.
    std::set<std::string> loggedKeys()
    {
        const auto rows =
            runTask(m_db.customSelect("SELECT hlc || ' ' || document_id FROM change_log")).value();
        std::set<std::string> keys;
        for (const auto &row : rows)
            keys.insert(std::get<std::string>(row.values()[0]));
        return keys;
    }
    /// The document row's organisation; "<none>" without a row.
    std::string documentOrg(const std::string &documentId)
    {
        const auto rows =
            runTask(m_db.customSelect("SELECT ifnull(org_id, '') FROM documents WHERE id = ?",
                                      {documentId}))
                .value();
        return rows.empty() ? "<none>" : std::get<std::string>(rows.front().values()[0]);
    }

    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    LocalWriteGate m_gate;
    CrdtDocumentRepositoryImpl m_repo{m_dao, &m_gate};
    MissingDocumentRegistry m_missing;
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    std::shared_ptr<ListedRecorders> m_trust = std::make_shared<ListedRecorders>();
    /// The box discovery and box clients of the next `build`; none by default.
    RecorderDiscoveryFactory m_discovery;
    RecorderLinkOptions m_recorderLink;
    std::unique_ptr<SyncManagerImpl> m_engine;
};

} // namespace zavro::test

/*
 * Counts own changes that no peer has confirmed yet, using the engine together with a real store
 * of refused changes. Signed out, the count is the pending queue plus the refusals; signed in,
 * changes leave the count as the cloud frontier or a connected box covers their stamps.
 */
#include "data/repositories/sync/rejected_local_changes_repository_impl.h"
#include "tests/data/repositories/sync/sync_engine_fixture.h"

#include "tests/fakes/fake_dizuvorare_sync_client.h"
#include "tests/fakes/fake_recorder_sync_client.h"

using namespace zavro;
using namespace zavro::test;

namespace {

/// The engine with a real refused-changes repository.
class UnconfirmedChanges : public SyncEngineFixture
{
protected:
    // The default member initialisers run before this body, so m_rejected already exists when the
    // lambda copies the pointer.
    UnconfirmedChanges()
    {
        build([this](SyncManagerDeps &deps) {
            deps.rejectedLocalChanges = [repository = m_rejected] {
                return std::static_pointer_cast<RejectedLocalChangesRepository>(repository);
            };
        });
    }

    std::int64_t count()
    {
        auto counted = runTask(m_engine->countUnconfirmedLocalChanges());
        EXPECT_TRUE(counted.ok());
        // A failed count gives -1, which no expectation in these tests equals.
        return counted.ok() ? counted.value() : -1;
    }
    /// The stamp of the document's newest change.
    Hlc newestOf(const std::string &id)
    {
        // Newest means the last row appended to the log for this document. With no row, at(0)
        // throws, so the document must have been written first.
        const auto rows =
            runTask(m_db.customSelect("SELECT hlc FROM change_log WHERE document_id = ? "
                                      "ORDER BY id DESC LIMIT 1",
                                      {id}))
                .value();
        return Hlc::parse(std::get<std::string>(rows.at(0).values()[0])).value();
    }
    static RecorderHealth box()
    {
        RecorderHealth health;
        health.recorderBaseUrl = "http://127.0.0.1:9";
        health.recorderId = "box_1";
        return health;
    }

    std::shared_ptr<RejectedLocalChangesRepositoryImpl> m_rejected =
        std::make_shared<RejectedLocalChangesRepositoryImpl>(m_dao, m_repo,
                                                             [] { return "node_me"; });
};

} // namespace

TEST_F(UnconfirmedChanges, SignedOutThePendingQueueAndTheRefusedChangesCount)
{
    ASSERT_TRUE(write(document("s1", "session", std::nullopt, std::nullopt, 10)).ok());
    ASSERT_TRUE(write(document("s2", "session", std::nullopt, std::nullopt, 11)).ok());
    ASSERT_EQ(m_engine->pendingCount(), 2u);
    // An own change that left earlier and was refused.
    const Hlc refused{5, 0, "node_me"};
    // Appended through the DAO, not written through the engine like s1 and s2. It enters the total
    // by its refusal: 2 pending plus 1 refused makes 3.
    ASSERT_TRUE(
        runTask(m_dao.appendChange(
                    m_db,
                    ChangeEntry{.hlc = refused,
                                .createdAt = refused,
                                .documentId = "s0",
                                .documentType = "session",
                                .operation = FieldSetOperation{"title", JsonValue("x"), refused}},
                    std::nullopt))
            .ok());
    // The key joins stamp and document id with a NUL. It must be the character '\0': as a string
    // literal it would end at once and append nothing.
    ASSERT_TRUE(runTask(m_rejected->markRejected({refused.toString() + '\0' + "s0"},
                                                 "sync_write_forbidden"))
                    .ok());

    EXPECT_EQ(count(), 3);
}

TEST_F(UnconfirmedChanges, TheCloudFrontierAndAConnectedBoxConfirmOwnChanges)
{
    signIn(session("org_a", {{"team_a", "org_a"}}));
    auto cloud =
        std::make_shared<FakeDizuvorareSyncClient>("org_a", SyncConnectionState::Connected);
    m_engine->attachCloudClient(cloud);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(
            write(document("s" + std::to_string(i), "session", "team_a", std::nullopt, 10 + i))
                .ok());
    ASSERT_TRUE(runUntil([&] { return cloud->pushes.size() == 3; }));
    EXPECT_EQ(m_engine->pendingCount(), 0u);
    // Without a frontier every own change counts.
    EXPECT_EQ(count(), 3);

    runTask(m_engine->recordConfirmedFrontier("org_a", {{"node_me", newestOf("s0")}}));
    EXPECT_EQ(count(), 2);

    auto recorder = std::make_shared<FakeRecorderSyncClient>(SyncConnectionState::Connected);
    // The cloud frontier at s0 covers one of three changes. The box's vector reaches s1 and so
    // covers s0 as well, which leaves s2 alone.
    recorder->peerVectors[""] = {{"node_me", newestOf("s1")}};
    m_engine->attachRecorderClient(recorder, box());
    EXPECT_EQ(count(), 1) << "the box holds s1 while it is connected";
    recorder->setState(SyncConnectionState::Disconnected);
    EXPECT_EQ(count(), 2);
}

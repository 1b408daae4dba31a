/*
 * Deletes sessions through a real SessionRepositoryImpl on the shared store and a fake local
 * removal that records ids and can be made to fail. The stored "deleted" flag decides success: a
 * failing local removal is tolerated, while a session missing from the store is an error that
 * leaves the local copy alone.
 */
#include "domain/features/sessions/use_cases/delete_session_use_case.h"

#include "data/repositories/sessions/session_repository_impl.h"
#include "domain/crdt/crdt_materializer.h"

#include "tests/domain/features/sessions/session_store_test_base.h"
#include "tests/fakes/fake_delete_local_session_use_case.h"
#include "tests/fakes/fake_entity_visibility_repository.h"

using namespace zavro;
using zavro::test::runTask;

namespace {

class DeleteSessionUseCaseTest : public test::SessionStoreTest
{
protected:
    // Stores a session without fields or flags, so a "deleted" flag found afterwards must come
    // from the use case.
    void makeSession(const std::string &id)
    {
        put(CrdtDocument(id,
                         CrdtMeta{Hlc{1, 0, "node-b"}, Hlc{1, 0, "node-b"}, "team-1", "u", {}, {}},
                         "session"));
    }

    CrdtMaterializer m_materializer;
    test::FakeEntityVisibilityRepository m_visibility;
    SessionRepositoryImpl m_sessions{m_documents, m_materializer, m_clock, m_visibility};
    test::FakeDeleteLocalSessionUseCase m_deleteLocal;
    DeleteSessionUseCase m_delete{m_sessions, m_deleteLocal};
};

} // namespace

TEST_F(DeleteSessionUseCaseTest, WritesTheTombstoneThenRemovesTheLocalCopy)
{
    makeSession("s1");
    EXPECT_TRUE(runTask(m_delete.call({.entityId = "team-1", .sessionId = "s1"})).ok());
    EXPECT_TRUE(stored("s1").flags.find("deleted")->value);
    EXPECT_EQ(m_deleteLocal.calls, (std::vector<std::string>{"s1"}));
}

TEST_F(DeleteSessionUseCaseTest, AFailedLocalRemovalStillSucceeds)
{
    makeSession("s1");
    // The fake now fails, yet the call must still report success because the tombstone was
    // written.
    m_deleteLocal.failure = Failure::unknown("files busy");
    EXPECT_TRUE(runTask(m_delete.call({.entityId = "team-1", .sessionId = "s1"})).ok());
    EXPECT_TRUE(stored("s1").flags.find("deleted")->value);
}

TEST_F(DeleteSessionUseCaseTest, AMissingSessionIsReportedAndKeepsItsLocalCopy)
{
    const auto result = runTask(m_delete.call({.entityId = "team-1", .sessionId = "s_gone"}));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind(), FailureKind::NotFound);
    // The local removal must not even be attempted when the store does not know the session.
    EXPECT_TRUE(m_deleteLocal.calls.empty());
}

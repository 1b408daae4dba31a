/*
 * Checks a listener that watches the session list and removes the local copy of a session once its
 * deleted flag turns on between two lists. The tests push whole lists into a fake store and read
 * which ids reached a fake removal use case. The listener gets that use case through a lookup
 * function, so a test can make it unavailable for a while.
 */
#include "domain/features/sessions/services/remote_session_deletion_listener.h"

#include "domain/crdt/document_repository.h"

#include "tests/fakes/fake_delete_local_session_use_case.h"
#include "tests/fakes/fake_session_list_store.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zavro;
using zavro::test::runUntil;

namespace {

CrdtDocument listenerSession(const std::string &id, std::optional<bool> deleted = std::nullopt)
{
    CrdtDocument document(id, CrdtMeta{Hlc{1, 0, "n"}, Hlc{1, 0, "n"}, "team-1", "u", {}, {}},
                          "session");
    // Without a value the flag is left out altogether, which differs from a stored false; both
    // count as live. The flag's stamp is later than the document's own.
    if (deleted)
        document.flags.set("deleted", LwwFlag{*deleted, Hlc{2, 0, "n"}});
    return document;
}

class RemoteSessionDeletionListenerTest : public testing::Test
{
protected:
    test::FakeSessionListStore m_store;
    std::shared_ptr<test::FakeDeleteLocalSessionUseCase> m_deleteLocalService =
        std::make_shared<test::FakeDeleteLocalSessionUseCase>();
    // Names the same object the lookup hands out, so tests can set its failure and read its calls
    // directly.
    test::FakeDeleteLocalSessionUseCase &m_deleteLocal = *m_deleteLocalService;
    // Whether the remover is registered yet, as the lookup sees it.
    bool m_registered = true;
    RemoteSessionDeletionListener m_listener{
        m_store, [this]() -> std::shared_ptr<DeleteLocalSessionUseCase> {
            return m_registered ? m_deleteLocalService : nullptr;
        }};
};

} // namespace

TEST_F(RemoteSessionDeletionListenerTest, RemovesTheCopyOfSessionsDeletedWhileItRuns)
{
    m_listener.start();
    m_listener.start(); // a second start changes nothing
    EXPECT_EQ(m_store.watchers, 1);
    // The first list is only a baseline: s_gone_before arrives already deleted and triggers
    // nothing.
    m_store.lists.add({listenerSession("s_gone_before", true), listenerSession("s_live", false),
                       listenerSession("s_unflagged")});
    EXPECT_TRUE(m_deleteLocal.calls.empty());

    // s_live changes from live to deleted and is removed, while s_new_and_deleted was not in the
    // earlier list as live and is left alone.
    m_store.lists.add({listenerSession("s_gone_before", true), listenerSession("s_live", true),
                       listenerSession("s_unflagged"), listenerSession("s_new_and_deleted", true)});
    m_store.lists.add({listenerSession("s_gone_before", true), listenerSession("s_live", true),
                       listenerSession("s_unflagged", true),
                       listenerSession("s_new_and_deleted", true)});
    // Only sessions that were live in the list before lose their copy, each once.
    EXPECT_EQ(m_deleteLocal.calls, (std::vector<std::string>{"s_live", "s_unflagged"}));
}

TEST_F(RemoteSessionDeletionListenerTest, StreamErrorsAndFailedRemovalsAreOnlyLogged)
{
    m_deleteLocal.failure = Failure::unknown("busy");
    m_listener.start();
    m_store.lists.add({listenerSession("s1"), listenerSession("s2")});
    m_store.lists.addError(std::make_exception_ptr(std::runtime_error("query failed")));
    // The session s1 was last seen live before the stream error, so the error must not wipe what
    // the listener remembers. Its failed removal is not retried when the next list shows it
    // deleted again.
    m_store.lists.add({listenerSession("s1", true), listenerSession("s2")});
    m_store.lists.add({listenerSession("s1", true), listenerSession("s2", true)});
    EXPECT_EQ(m_deleteLocal.calls, (std::vector<std::string>{"s1", "s2"}));
}

TEST_F(RemoteSessionDeletionListenerTest, LooksTheRemoverUpAtEachDeletion)
{
    m_registered = false;
    m_listener.start();
    m_store.lists.add({listenerSession("s1"), listenerSession("s2")});
    m_store.lists.add({listenerSession("s1", true), listenerSession("s2")});
    EXPECT_TRUE(m_deleteLocal.calls.empty());

    m_registered = true;
    // The change of s1 came while the lookup returned null, and it is not made up for later. Only
    // s2 changes in this list.
    m_store.lists.add({listenerSession("s1", true), listenerSession("s2", true)});
    EXPECT_EQ(m_deleteLocal.calls, (std::vector<std::string>{"s2"}));
}

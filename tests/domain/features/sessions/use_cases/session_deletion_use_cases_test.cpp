/*
 * Checks that a session deletion is scheduled only for a caller whose permission context allows
 * it. The fixture wires the real pending deletion service and permission service to a settable
 * context source, and the commit callback just records the session id in a list. An allowed
 * request passes the permission check, shows up in the pending set, and reaches that list once the
 * pending deletions are committed.
 */
#include "domain/features/sessions/use_cases/session_deletion_use_cases.h"

#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/services/pending_session_deletion_service.h"

#include "tests/fakes/fake_permission_context_source.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zavro;
using zavro::test::memberOf;
using zavro::test::runTask;
using zavro::test::SettableContextSource;

namespace {

/// The real pending deletions on a manual clock, with the commits recorded.
class ScheduleSessionDeletionUseCaseTest : public testing::Test
{
protected:
    // The commit callback captures this, so the service is wound down while the fixture's members
    // still exist.
    ~ScheduleSessionDeletionUseCaseTest() override { runTask(m_pending.dispose()); }

    // Relies on watchPending delivering the current set during listen; the subscription ends on
    // return, so the lambda does not outlive ids.
    std::set<std::string> pendingNow()
    {
        std::set<std::string> ids;
        auto subscription =
            m_pending.watchPending().listen([&ids](const std::set<std::string> &p) { ids = p; });
        return ids;
    }

    QCoro::Task<Result<void>> commitSession(SessionDeletionRequest request)
    {
        m_commits.push_back(request.sessionId);
        co_return Result<void>{};
    }

    // The test does not advance this clock, so the pending deletions end only through commitAll.
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::vector<std::string> m_commits;
    PendingSessionDeletionService m_pending{
        [this](SessionDeletionRequest request) { return commitSession(std::move(request)); },
        m_timers};
    PermissionServiceImpl m_permissions;
    SettableContextSource m_contexts;
    ScheduleSessionDeletionUseCase m_schedule{m_pending, m_permissions, m_contexts};
};

} // namespace

TEST_F(ScheduleSessionDeletionUseCaseTest, OnlyThoseWhoMayDeleteTheTeamsSessionsScheduleADeletion)
{
    PermissionContext boxAdmin;
    boxAdmin.boxAdminEntities = {"team-1"};
    const struct
    {
        const char *who;
        PermissionContext context;
        bool allowed;
    } cases[] = {
        {"nobody signed in", PermissionContext::empty(), false},
        {"a player of the team", memberOf("team-1", {MemberRole::Spieler}), false},
        {"a trainer of another team", memberOf("team-2", {MemberRole::Trainer}), false},
        {"a trainer of the team", memberOf("team-1", {MemberRole::Trainer}), true},
        {"the box admin of the team", boxAdmin, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.who);
        // m_schedule was built with this source once, so each case swaps the context inside it
        // instead of building a new use case.
        m_contexts.context = c.context;
        // Each case gets its own id, so the fourth and fifth rows, the allowed ones, become
        // session-4 and session-5.
        const std::string session = "session-" + std::to_string(++n);
        SessionDeletionRequest request{"team-1", session};
        const auto scheduled = runTask(m_schedule.call(request));
        if (c.allowed) {
            EXPECT_TRUE(scheduled.ok()) << scheduled.failure().toString();
            EXPECT_TRUE(pendingNow().contains(session));
        } else {
            ASSERT_FALSE(scheduled.ok());
            EXPECT_EQ(scheduled.failure().kind(), FailureKind::PermissionDenied);
            EXPECT_FALSE(pendingNow().contains(session)) << "a refused deletion was scheduled";
        }
    }
    // Nothing refused is committed when the window of the allowed ones ends.
    ASSERT_TRUE(runTask(m_pending.commitAll()).ok());
    EXPECT_EQ(m_commits, (std::vector<std::string>{"session-4", "session-5"}));
}

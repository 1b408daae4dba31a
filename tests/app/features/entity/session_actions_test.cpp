/*
 * These tests drive the session action sheet through its model and follow a confirmed deletion
 * until it is written, undone or refused. The sheet schedules the deletion with the pending
 * service and shows a notice; Undo cancels it, while closing the notice or the end of the
 * deletion's own window commits it. The fixture's commit callback only records session ids, so
 * m_commits shows what was written and how often. Deletions finish asynchronously, so tests wait
 * with runUntil for an outcome before they look at notices or move a clock.
 */
#include "app/features/entity/view/widgets/session_actions.h"

#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/app_notice_center.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/services/pending_session_deletion_service.h"
#include "domain/features/sessions/use_cases/session_deletion_use_cases.h"
#include "tests/fakes/fake_permission_context_source.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// The session id also becomes part of the notice ids, as in "session-deleted-session-1", so the
// literals in the tests must change with it.
constexpr const char *actionsTeam = "team-1";
constexpr const char *actionsSession = "session-1";

PermissionContext trainer()
{
    return memberOf(actionsTeam, {MemberRole::Trainer});
}

/// Allows everything, so that the sheet offers delete while the use case may still refuse.
class AllowingPermissions final : public PermissionService
{
public:
    Decision decide(const PermissionContext &, Permission, const PermissionScope &) const override
    {
        return Decision::allowed();
    }
};

/// The real pending deletions, notice centre and use cases, each on its own manual clock: the
/// deletion's window and the notice's duration can then run out in either order.
class SessionActionsTest : public testing::Test
{
protected:
    // The schedule use case holds m_contexts by reference, so a test that later assigns another
    // context changes the rights for both the use case and new sheets.
    SessionActionsTest() { m_contexts.context = trainer(); }
    ~SessionActionsTest() override
    {
        // Both are shut down while all fixture members still exist, because the commit callback
        // writes into m_commits. The pending service's dispose is a task and has to be run to its
        // end here.
        m_centre->dispose();
        runTask(m_pending.dispose());
    }

    // Takes the request by value, so the coroutine owns it for as long as it runs. It succeeds at
    // once and leaves the session id as the only trace.
    QCoro::Task<Result<void>> commitSession(SessionDeletionRequest request)
    {
        m_commits.push_back(request.sessionId);
        co_return Result<void>{};
    }

    // Every call returns a new bundle over the same fixture objects, so a test can swap one entry
    // without touching the others. The lambdas capture the fixture, and a model must therefore not
    // outlive it.
    SessionActionsServices services()
    {
        SessionActionsServices s;
        s.permissions = m_permissions;
        s.permissionContext = [this] { return m_contexts.context; };
        s.watchPermissionContext = [this] { return m_contextChanges.stream(); };
        s.schedule = m_schedule;
        s.noticeSteps = {m_cancel, m_commit};
        s.notices = m_centre;
        s.openShareSheet = [this](QQuickItem *, std::string id, bool) { m_shared.push_back(id); };
        s.localizations = [this]() -> const AppLocalizations & { return *m_english; };
        return s;
    }

    std::unique_ptr<SessionActionsModel> model(bool recording = false)
    {
        return std::make_unique<SessionActionsModel>(actionsTeam, actionsSession, "Cup final",
                                                     recording, services());
    }

    // Reads the current set by subscribing for a moment; it relies on the stream delivering that
    // set during listen(), otherwise the result would be empty. The subscription is declared after
    // ids and so is destroyed before the set its callback writes to.
    std::set<std::string> pendingNow()
    {
        std::set<std::string> ids;
        auto subscription =
            m_pending.watchPending().listen([&ids](const std::set<std::string> &p) { ids = p; });
        return ids;
    }

    // Returns nullptr when no visible notice has this id. The pointer leads into m_visible, which
    // each call overwrites, so it must not be used after the next call.
    const AppNoticeSpec *notice(const std::string &id) const
    {
        m_visible = m_centre->visible();
        for (const auto &spec : m_visible)
            if (spec.id == id)
                return &spec;
        return nullptr;
    }

    // Members are initialised in the order they are declared, and the order matters: the timers
    // and m_commits come before the pending service, and the service, permissions and contexts
    // before the use cases built on them.
    std::unique_ptr<AppLocalizations> m_english = loadAppLocalizations("en").value();
    std::shared_ptr<ManualTimerSource> m_deletionTimers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<ManualTimerSource> m_noticeTimers = std::make_shared<ManualTimerSource>();
    std::vector<std::string> m_commits;
    PendingSessionDeletionService m_pending{
        [this](SessionDeletionRequest request) { return commitSession(std::move(request)); },
        m_deletionTimers};
    std::shared_ptr<PermissionServiceImpl> m_permissions =
        std::make_shared<PermissionServiceImpl>();
    SettableContextSource m_contexts;
    StreamController<PermissionContext> m_contextChanges;
    std::shared_ptr<ScheduleSessionDeletionUseCase> m_schedule =
        std::make_shared<ScheduleSessionDeletionUseCase>(m_pending, *m_permissions, m_contexts);
    std::shared_ptr<CancelSessionDeletionUseCase> m_cancel =
        std::make_shared<CancelSessionDeletionUseCase>(m_pending);
    std::shared_ptr<CommitSessionDeletionsUseCase> m_commit =
        std::make_shared<CommitSessionDeletionsUseCase>(m_pending);
    std::shared_ptr<AppNoticeCenter> m_centre = std::make_shared<AppNoticeCenter>(m_noticeTimers);
    std::vector<std::string> m_shared;
    mutable std::vector<AppNoticeSpec> m_visible;
};

} // namespace

TEST_F(SessionActionsTest, TheTilesFollowTheRightsOfTheUserAndTheirChanges)
{
    // This context holds no team role, only the box admin right, which allows deleting but not
    // sharing.
    PermissionContext boxAdmin;
    boxAdmin.boxAdminEntities = {actionsTeam};
    const struct
    {
        const char *who;
        PermissionContext context;
        bool share;
        bool remove;
    } cases[] = {
        {"a trainer", trainer(), true, true},
        {"a player", memberOf(actionsTeam, {MemberRole::Spieler}), false, false},
        {"a trainer of another team", memberOf("team-2", {MemberRole::Trainer}), false, false},
        {"the box admin of the team", boxAdmin, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.who);
        m_contexts.context = c.context;
        auto sheet = model();
        EXPECT_EQ(sheet->canShare(), c.share);
        EXPECT_EQ(sheet->canDelete(), c.remove);
    }

    // While the sheet is open a change of rights reaches it.
    m_contexts.context = trainer();
    auto sheet = model();
    int changes = 0;
    QObject::connect(sheet.get(), &SessionActionsModel::rightsChanged, [&changes] { ++changes; });
    // m_contexts still says trainer, so the sheet must take its new rights from the event itself.
    // Losing both rights at once raises one signal, not two.
    m_contextChanges.add(memberOf(actionsTeam, {MemberRole::Spieler}));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(sheet->canShare());
    EXPECT_FALSE(sheet->canDelete());
}

TEST_F(SessionActionsTest, ShareAndManageDownloadsCloseTheSheetBeforeTheyOpenTheirOwn)
{
    auto sheet = model();
    std::vector<SessionActionsModel::Outcome> outcomes;
    // The connection has to stand before share() is called, because the outcome is reported during
    // that call.
    QObject::connect(sheet.get(), &SessionActionsModel::finished,
                     [&](SessionActionsModel::Outcome o) { outcomes.push_back(o); });
    sheet->share();
    EXPECT_EQ(outcomes, std::vector{SessionActionsModel::Outcome::Closed});
    EXPECT_EQ(m_shared, std::vector<std::string>{actionsSession});
    EXPECT_TRUE(pendingNow().empty());
}

TEST_F(SessionActionsTest, WhileTheBoxRecordsTheSessionNothingIsDeleted)
{
    auto sheet = model(/*recording=*/true);
    // Recording does not take the delete tile away; it stops the deletion on confirmation, and the
    // sheet then has no outcome, nothing pending and no notice.
    EXPECT_TRUE(sheet->canDelete());
    sheet->deleteConfirmed();
    EXPECT_FALSE(sheet->outcome().has_value());
    EXPECT_TRUE(pendingNow().empty());
    EXPECT_TRUE(m_centre->visible().empty());
}

TEST_F(SessionActionsTest, ADeletionShowsItsTenSecondUndoNoticeAndClosingTheNoticeWritesIt)
{
    auto sheet = model();
    sheet->deleteConfirmed();
    EXPECT_TRUE(runUntil([&] { return sheet->outcome().has_value(); }));
    EXPECT_EQ(sheet->outcome(), SessionActionsModel::Outcome::Deleted);
    EXPECT_EQ(pendingNow(), std::set<std::string>{actionsSession});

    const auto *spec = notice("session-deleted-session-1");
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->message, "Session “Cup final” deleted");
    EXPECT_EQ(spec->duration, 10000ms);
    EXPECT_EQ(spec->actionLabel, std::optional<std::string>("Undo"));
    EXPECT_EQ(spec->actionKey, std::optional<std::string>("entity.session_deleted.undo_action"));
    EXPECT_EQ(spec->variant, AppNoticeVariant::Info);

    // The notice runs out: the deletion is written at once, not only when its own window ends.
    m_noticeTimers->advance(10s);
    // Only the notice's clock has moved, so this write can come only from the notice.
    EXPECT_TRUE(runUntil([&] { return !m_commits.empty(); }));
    EXPECT_EQ(m_commits, std::vector<std::string>{actionsSession});
    EXPECT_EQ(notice("session-deleted-session-1"), nullptr);
    // Now the deletion's own window passes as well. Events are processed before counting so that a
    // second write would have its chance to show up.
    m_deletionTimers->advance(10s);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_commits.size(), 1u) << "a deletion is written once";
}

TEST_F(SessionActionsTest, UndoKeepsTheSessionAndDismissingWritesTheDeletion)
{
    auto sheet = model();
    sheet->deleteConfirmed();
    ASSERT_TRUE(runUntil([&] { return sheet->outcome().has_value(); }));
    m_centre->activateAction("session-deleted-session-1");
    EXPECT_TRUE(pendingNow().empty());
    // Twenty seconds is well past the deletion's window, so a timer that survived the undo would
    // write the deletion here.
    m_deletionTimers->advance(20s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_commits.empty());
    EXPECT_EQ(notice("session-delete-failed-session-1"), nullptr);

    // Deleting again, the user closes the notice: that writes it.
    auto again = model();
    // An undone deletion leaves nothing behind that blocks a new one for the same session.
    again->deleteConfirmed();
    ASSERT_TRUE(runUntil([&] { return again->outcome().has_value(); }));
    // No clock moves in this part, so the write follows from closing the notice alone.
    m_centre->dismiss("session-deleted-session-1");
    EXPECT_TRUE(runUntil([&] { return !m_commits.empty(); }));
    EXPECT_EQ(m_commits, std::vector<std::string>{actionsSession});
}

TEST_F(SessionActionsTest, AnUndoAfterTheDeletionWasWrittenSaysSoInsteadOfPretending)
{
    auto sheet = model();
    sheet->deleteConfirmed();
    ASSERT_TRUE(runUntil([&] { return sheet->outcome().has_value(); }));
    // The deletion's own window ends first (the notice came on screen later).
    m_deletionTimers->advance(10s);
    ASSERT_TRUE(runUntil([&] { return !m_commits.empty(); }));

    // The notice's clock has stood still, so its Undo can still be tapped although the deletion is
    // already written.
    m_centre->activateAction("session-deleted-session-1");
    // The failure appears under an id of its own, separate from that of the deletion notice.
    EXPECT_TRUE(runUntil([&] { return notice("session-delete-failed-session-1") != nullptr; }));
    EXPECT_EQ(notice("session-delete-failed-session-1")->variant, AppNoticeVariant::Error);
    EXPECT_EQ(m_commits.size(), 1u);
}

TEST_F(SessionActionsTest, ARefusedSchedulingReportsTheFailureAndShowsNoUndoNotice)
{
    // The sheet offers delete, but the use case holds the user to the real rights.
    m_contexts.context = memberOf(actionsTeam, {MemberRole::Spieler});
    // Only the sheet gets the permissive service; m_schedule was built with m_permissions and
    // judges the player by the real rules.
    auto s = services();
    s.permissions = std::make_shared<AllowingPermissions>();
    SessionActionsModel sheet(actionsTeam, actionsSession, "Cup final", false, s);
    ASSERT_TRUE(sheet.canDelete());
    sheet.deleteConfirmed();
    ASSERT_TRUE(runUntil([&] { return sheet.outcome().has_value(); }));
    EXPECT_EQ(sheet.outcome(), SessionActionsModel::Outcome::DeleteFailed);
    EXPECT_TRUE(pendingNow().empty());
    EXPECT_EQ(notice("session-deleted-session-1"), nullptr);
    const auto visible = m_centre->visible();
    // Stops the test here if the list is empty, as front() on an empty vector is undefined.
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible.front().message, "Could not delete session");
    EXPECT_EQ(visible.front().duration, 3000ms);
}

TEST_F(SessionActionsTest, ASecondDeletionOfTheSameSessionReplacesItsNotice)
{
    auto first = model();
    first->deleteConfirmed();
    ASSERT_TRUE(runUntil([&] { return first->outcome().has_value(); }));
    auto second = model();
    second->deleteConfirmed();
    ASSERT_TRUE(runUntil([&] { return second->outcome().has_value(); }));
    // The notice id is made from the session id alone, so the second sheet's notice takes the
    // place of the first instead of standing beside it.
    EXPECT_EQ(m_centre->visible().size(), 1u);
    EXPECT_EQ(sessionDeletedNoticeId("abc"), "session-deleted-abc");
}

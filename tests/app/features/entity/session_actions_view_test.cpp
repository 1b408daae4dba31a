/*
 * Drives the session actions sheet and the transfer status sheet in test windows and checks what a
 * user sees after taps, with different roles and as progress arrives. The tests call showActions
 * or showTransfer, which close the previous window, build a new model over the fixture's services
 * and load a small QML scene that opens the sheet. Taps go through the model to the deletion use
 * cases, while transfer progress is pushed through two subjects held by the fixture. The scene
 * gets a raw pointer to its model, so a window must be closed before its model is replaced.
 */
#include "app/features/entity/view/widgets/session_actions.h"
#include "app/features/entity/view/widgets/session_transfer_model.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/services/pending_session_deletion_service.h"
#include "domain/features/sessions/use_cases/session_deletion_use_cases.h"

#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

constexpr const char *actionsViewTeam = "team-1";
// The notice id expected by the delete test ends with this value, so the two must change together.
constexpr const char *actionsViewSession = "session-1";

// Builds a user with a single membership, in the team the sheet is opened for, so the roles passed
// in are the only thing that differs between the permission tests.
PermissionContext memberOf(std::set<MemberRole> roles)
{
    PermissionContext context;
    context.userId = "user-7";
    EntityMembership membership;
    membership.entityId = actionsViewTeam;
    membership.roles = std::move(roles);
    context.memberships.push_back(membership);
    return context;
}

// A context the test can swap by assigning the public field. The new value is seen by current()
// alone: watch() forwards the stream of a separate fixed source and does not follow the field.
class HeldContextSource final : public PermissionContextSource
{
public:
    PermissionContext current() const override { return context; }
    Stream<PermissionContext> watch() const override { return m_fixed.watch(); }
    PermissionContext context;

private:
    FixedPermissionContextSource m_fixed;
};

/// The actions and transfer sheets offscreen over their real models, the real pending deletions
/// and the real notice centre.
class SessionActionsViewTest : public testing::Test, protected KeyedWindowSteps
{
protected:
    SessionActionsViewTest() : KeyedWindowSteps(300ms) {}
    // Read afresh at each call, because the show functions replace m_window several times within
    // one test.
    QQuickWindow *window() const override { return m_window.get(); }
    void SetUp() override
    {
        // Qt takes the graphics API only before the first window's scene graph is set up, so this
        // has to come before any createTestWindow call. The software renderer needs no GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        // Trainer is the default role. A test that needs another one assigns the context before it
        // calls showActions.
        m_contexts.context = memberOf({MemberRole::Trainer});
    }
    // Takes things down from the outside in: the window whose QML points at the models, then the
    // models, then the services they use. Disposing the pending deletions is a coroutine, so
    // runTask drives it here while the fixture's members still exist.
    void TearDown() override
    {
        closeTestWindow(m_window);
        m_actions.reset();
        m_transfer.reset();
        m_centre->dispose();
        runTask(m_pending.dispose());
    }

    // Stands in for the real deletion: it notes the session id and reports success. The request is
    // taken by value, so the coroutine frame owns its copy.
    QCoro::Task<Result<void>> commitSession(SessionDeletionRequest request)
    {
        m_commits.push_back(request.sessionId);
        co_return Result<void>{};
    }

    // Opens the actions sheet in a fresh window. It returns void because the ASSERT macros leave a
    // function with a plain return.
    void showActions(const char *language, bool dark, bool recording)
    {
        // The old scene still points at the old model, which the make_unique below destroys, so
        // the window goes first.
        closeTestWindow(m_window);
        SessionActionsServices services;
        services.permissions = m_permissions;
        // Reads the context when it is called, not when the services are put together, so it gives
        // the roles held at that moment.
        services.permissionContext = [this] { return m_contexts.context; };
        services.schedule = m_schedule;
        services.noticeSteps = {m_cancel, m_commit};
        services.notices = m_centre;
        services.openShareSheet = [](QQuickItem *, std::string, bool) {};
        m_actions = std::make_unique<SessionActionsModel>(actionsViewTeam, actionsViewSession,
                                                          "Cup final", recording, services);
        // Set before the window is created, so that the sheet is built with its texts in the
        // requested language from the start.
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // The QML declares a property of the model's type and the map fills it by the same name.
        // The variant carries a plain pointer, so m_actions stays the owner.
        m_window = createTestWindow(
            m_engine,
            {"session_actions_view_test", 640, 420, "SessionActionsModel model",
             " Rectangle { anchors.fill: parent; color: host.Theme.current.background\n"
             "  SessionActionsSheet { id: sheet; model: host.model }\n"
             "  Component.onCompleted: sheet.open() }"},
            {{"model", QVariant::fromValue(m_actions.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        // The sheet opens itself once the scene is complete. qWait keeps the event loop running
        // meanwhile, so checks and screenshots meet an opened sheet.
        QTest::qWait(400);
    }
    // Opens the transfer sheet in the same way as showActions, but over the two subjects, so a
    // test can push new progress while the sheet is on screen.
    void showTransfer(const char *language, bool dark)
    {
        closeTestWindow(m_window);
        SessionTransferServices services;
        // The session id is ignored, because the fixture has just one upload and one download to
        // offer.
        services.watchUpload = [this](std::string) { return m_upload.stream(); };
        services.watchDownload = [this](std::string) { return m_download.stream(); };
        m_transfer = std::make_unique<SessionTransferModel>(actionsViewSession, services);
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        m_window = createTestWindow(
            m_engine,
            {"session_transfer_view_test", 640, 420, "SessionTransferModel model",
             " Rectangle { anchors.fill: parent; color: host.Theme.current.background\n"
             "  SessionTransferStatusSheet { id: sheet; model: host.model }\n"
             "  Component.onCompleted: sheet.open() }"},
            {{"model", QVariant::fromValue(m_transfer.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        QTest::qWait(400);
    }

    // The marker for a missing item keeps a failed comparison apart from an item that is there but
    // has no text.
    QString textOf(const QString &key) const
    {
        auto *found = item(key);
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }
    // Language and theme become part of the name, as in entity_session_actions_de_dark, so the
    // cases of a loop do not overwrite one another's pictures.
    void shoot(const char *name, const char *language, bool dark)
    {
        EXPECT_TRUE(saveScreenshot(
            *m_window, QStringLiteral("%1_%2_%3")
                           .arg(QString::fromLatin1(name), language, dark ? "dark" : "light")));
    }
    // Takes a snapshot of the pending ids. It relies on the stream handing its current set to a
    // new listener within listen(), since ids is returned straight afterwards.
    std::set<std::string> pendingNow()
    {
        std::set<std::string> ids;
        auto subscription =
            m_pending.watchPending().listen([&ids](const std::set<std::string> &p) { ids = p; });
        return ids;
    }

    // Declared before the window, so it is destroyed after it: members go in reverse order, and
    // the QML objects need their engine to the end.
    QQmlEngine m_engine;
    // Shared by the pending deletions and the notice centre. No test here advances it, so a
    // confirmed deletion is still pending, and its notice still visible, when they are checked.
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::vector<std::string> m_commits;
    PendingSessionDeletionService m_pending{
        [this](SessionDeletionRequest request) { return commitSession(std::move(request)); },
        m_timers};
    std::shared_ptr<PermissionServiceImpl> m_permissions =
        std::make_shared<PermissionServiceImpl>();
    HeldContextSource m_contexts;
    // Initialised from the three members above it, so the order of declaration matters: moved
    // further up, it would be built from members that do not exist yet.
    std::shared_ptr<ScheduleSessionDeletionUseCase> m_schedule =
        std::make_shared<ScheduleSessionDeletionUseCase>(m_pending, *m_permissions, m_contexts);
    std::shared_ptr<CancelSessionDeletionUseCase> m_cancel =
        std::make_shared<CancelSessionDeletionUseCase>(m_pending);
    std::shared_ptr<CommitSessionDeletionsUseCase> m_commit =
        std::make_shared<CommitSessionDeletionsUseCase>(m_pending);
    std::shared_ptr<AppNoticeCenter> m_centre = std::make_shared<AppNoticeCenter>(m_timers);
    BehaviorSubject<Result<std::optional<UploadProgress>>> m_upload{
        Result<std::optional<UploadProgress>>(std::nullopt)};
    // A download that does not exist is a notFound failure, whereas a missing upload is a
    // successful result holding nullopt.
    BehaviorSubject<Result<SessionDownloadProgress>> m_download{
        Result<SessionDownloadProgress>(Failure::notFound("no download"))};
    std::unique_ptr<SessionActionsModel> m_actions;
    std::unique_ptr<SessionTransferModel> m_transfer;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(SessionActionsViewTest, ATrainerSeesEveryTileAndDeleteIsGreyedOutWhileRecording)
{
    const struct
    {
        const char *language;
        bool dark;
        const char *share;
        const char *stop;
    } cases[] = {{"de", false, "Session teilen", "Beende erst die Aufnahme"},
                 {"de", true, "Session teilen", "Beende erst die Aufnahme"},
                 {"en", false, "Share session", "Stop the recording first"},
                 {"en", true, "Share session", "Stop the recording first"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.dark ? " dark" : " light"));
        showActions(c.language, c.dark, false);
        EXPECT_TRUE(shows("entity.session_actions.share_tile"));
        EXPECT_EQ(item("entity.session_actions.share_tile")->property("title").toString(),
                  QString::fromUtf8(c.share));
        EXPECT_TRUE(shows("entity.session_actions.manage_downloads_tile"));
        EXPECT_TRUE(shows("entity.session_actions.delete_tile"));
        EXPECT_TRUE(item("entity.session_actions.delete_tile")->isEnabled());
        shoot("entity_session_actions", c.language, c.dark);

        // The same sheet is built again with the recording flag set, since the flag goes in
        // through the model's constructor.
        showActions(c.language, c.dark, true);
        auto *remove = item("entity.session_actions.delete_tile");
        ASSERT_TRUE(remove);
        EXPECT_FALSE(remove->isEnabled());
        EXPECT_EQ(remove->property("subtitle").toString(), QString::fromUtf8(c.stop));
        shoot("entity_session_actions_recording", c.language, c.dark);
    }
    // A tap on the greyed-out tile opens nothing.
    click("entity.session_actions.delete_tile");
    // The window of the last case, English and dark with a recording running, is still open here.
    EXPECT_FALSE(shows("session.deletion_dialog.confirm_button"));
}

TEST_F(SessionActionsViewTest, APlayerSeesOnlyManageDownloads)
{
    // Has to precede showActions, which builds the model for this role.
    m_contexts.context = memberOf({MemberRole::Spieler});
    showActions("en", false, false);
    // For a player the two tiles are not shown at all, unlike the delete tile during a recording,
    // which stays visible but disabled.
    EXPECT_FALSE(shows("entity.session_actions.share_tile"));
    EXPECT_TRUE(shows("entity.session_actions.manage_downloads_tile"));
    EXPECT_FALSE(shows("entity.session_actions.delete_tile"));
    shoot("entity_session_actions_player", "en", false);
}

TEST_F(SessionActionsViewTest, CancellingTheDeleteDialogKeepsTheSheetAndConfirmingDeletes)
{
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        showActions(language, false, false);
        click("entity.session_actions.delete_tile");
        ASSERT_TRUE(shows("session.deletion_dialog.confirm_button"));
        shoot("entity_session_delete_dialog", language, false);
        click("session.deletion_dialog.cancel_button");
        EXPECT_FALSE(shows("session.deletion_dialog.confirm_button"));
        EXPECT_TRUE(shows("entity.session_actions.delete_tile"));
        // Cancelling must schedule nothing. The dialog is gone, but the sheet underneath is still
        // there for another try.
        EXPECT_TRUE(pendingNow().empty());
    }

    // Continues in the English window left by the loop, which also shows that a cancelled dialog
    // can be opened again.
    click("entity.session_actions.delete_tile");
    click("session.deletion_dialog.confirm_button");
    EXPECT_TRUE(runUntil([&] { return m_actions->outcome().has_value(); }));
    EXPECT_EQ(m_actions->outcome(), SessionActionsModel::Outcome::Deleted);
    // The id is still in the pending set although the outcome is already Deleted: confirming
    // schedules the deletion and closes the sheet without waiting for the commit.
    EXPECT_EQ(pendingNow(), std::set<std::string>{actionsViewSession});
    EXPECT_TRUE(runUntil([&] { return !shows("entity.session_actions.delete_tile"); }));
    const auto visible = m_centre->visible();
    // Stops the test on an empty list, where front() would be undefined.
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible.front().id, "session-deleted-session-1");
}

TEST_F(SessionActionsViewTest, TheTransferSheetShowsBothSectionsLiveInBothLanguagesAndThemes)
{
    const struct
    {
        const char *language;
        bool dark;
        const char *uploading;
        const char *detail;
        const char *noDownload;
    } cases[] = {
        {"de", false, "Lädt hoch", "7.5 von 10 Min · 3.3 MB", "Kein Download für diese Session"},
        {"de", true, "Lädt hoch", "7.5 von 10 Min · 3.3 MB", "Kein Download für diese Session"},
        {"en", false, "Uploading", "7.5 of 10 min · 3.3 MB", "No download for this session"},
        {"en", true, "Uploading", "7.5 of 10 min · 3.3 MB", "No download for this session"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.dark ? " dark" : " light"));
        // The subjects outlive the windows and still hold the progress of the previous case, so
        // both are reset before the sheet opens. Otherwise the empty texts would show in the first
        // case only.
        m_upload.add(Result<std::optional<UploadProgress>>(std::nullopt));
        m_download.add(Result<SessionDownloadProgress>(Failure::notFound("none")));
        showTransfer(c.language, c.dark);
        EXPECT_TRUE(shows("entity.transfer_status_sheet.download.empty"));
        EXPECT_TRUE(shows("entity.transfer_status_sheet.upload.empty"));
        shoot("entity_transfer_status_empty", c.language, c.dark);

        UploadProgress upload;
        upload.phase = UploadPhase::Uploading;
        // Shown as whole percent: 0.424 becomes 42 %.
        upload.progress = 0.424;
        m_upload.add(Result<std::optional<UploadProgress>>(upload));
        SessionDownloadProgress download;
        download.sessionId = actionsViewSession;
        download.status = DownloadStatus::Downloading;
        MediaDownloadProgress media;
        media.mediaId = "m1";
        // 450 of 600 seconds give 7.5 of 10 minutes, and 3500000 bytes divided by 1024 twice give
        // 3.3 MB.
        media.totalDuration = 600s;
        media.downloadedDuration = 450s;
        media.bytesDownloaded = 3500000;
        download.media = {media};
        m_download.add(Result<SessionDownloadProgress>(download));
        // The sheet is already open, so this gives its bindings time to take up the new values
        // without a new window.
        QTest::qWait(200);
        EXPECT_EQ(textOf("entity.transfer_status_sheet.upload.label"),
                  QString::fromUtf8(c.uploading));
        EXPECT_EQ(textOf("entity.transfer_status_sheet.upload.detail"), QStringLiteral("42 %"));
        EXPECT_FALSE(shows("entity.transfer_status_sheet.download.empty"));
        EXPECT_EQ(textOf("entity.transfer_status_sheet.download.detail"),
                  QString::fromUtf8(c.detail));
        shoot("entity_transfer_status", c.language, c.dark);
    }
}

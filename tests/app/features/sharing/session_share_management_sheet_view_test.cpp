/*
 * Drives the QML management sheet in a test window, with the real cubit over a fake repo and
 * outbox. make() builds a cubit from what the fakes hold at that moment, showSheet() binds it to a
 * new window in one language and theme, and shows() and click() then find items by key. A cubit
 * has to exist before showSheet(), and the window has to close before the cubit is replaced,
 * because the QML side holds a raw pointer to it. Screenshots are saved along the way.
 */
#include "app/features/sharing/session_share_management_cubit.h"
#include "app/shared/l10n/app_translator.h"

#include "tests/fakes/fake_session_share_repo.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace zavro;
using namespace zavro::test;

namespace {

SessionShareInfo serverShare(std::string id, SessionShareAudience audience, std::string status)
{
    SessionShareInfo share;
    share.id = std::move(id);
    share.audience = audience;
    share.status = std::move(status);
    share.linkRegistrationStatus = "registered";
    return share;
}

/// The management sheet offscreen over a real container wired to a fake cloud and outbox.
class SessionShareManagementSheetViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Qt wants the graphics API chosen before the first QQuickWindow is constructed. The
        // software backend draws without a GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    }
    void TearDown() override
    {
        // The window goes first, since its bindings still read the cubit.
        closeTestWindow(m_window);
        if (m_cubit)
            m_cubit->close();
    }
    // May be called again within a test to start over after the fakes were scripted anew.
    void make()
    {
        closeTestWindow(m_window);
        if (m_cubit)
            m_cubit->close();
        m_cubit = std::make_unique<SessionShareManagementCubit>("s1", m_repo, m_outbox);
    }
    // Replaces any open window but keeps the cubit. It returns void because the ASSERT macros need
    // that; when one fails it leaves this helper, not the calling test.
    void showSheet(const char *language, bool dark)
    {
        closeTestWindow(m_window);
        // Set before the window is created, so the first evaluation of the texts already uses this
        // language.
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // The host item declares the cubit property, the map at the end fills it, and the sheet
        // reads it as host.cubit.
        m_window = createTestWindow(
            m_engine,
            {"session_share_management_view_test", 720, 640, "SessionShareManagementCubit cubit",
             " Rectangle { anchors.fill: parent; color: host.Theme.current.background }\n"
             " SessionShareManagementSheet { id: sheet; cubit: host.cubit }\n"
             " Component.onCompleted: sheet.show()"},
            {{"cubit", QVariant::fromValue(m_cubit.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        // The sheet opens only in Component.onCompleted, so it gets time to settle before items
        // are looked up or a picture is taken.
        QTest::qWait(400);
    }
    bool shows(const QString &key) const
    {
        // Needs a window from showSheet(). An item that exists but is hidden counts as not shown,
        // which the checks for absent buttons rely on.
        auto *found = findItem(*m_window, key);
        return found && found->isVisible();
    }
    void click(const QString &key)
    {
        auto *target = findItem(*m_window, key);
        ASSERT_TRUE(target && target->isVisible()) << key.toStdString();
        clickCentre(*m_window, *target);
        QTest::qWait(300);
    }
    void shoot(const char *name, const char *language, bool dark)
    {
        // The name, language and theme form the file name, such as
        // session_share_management_sheet_de_dark, so the variants do not overwrite each other.
        EXPECT_TRUE(saveScreenshot(
            *m_window, QStringLiteral("%1_%2_%3")
                           .arg(QString::fromLatin1(name), language, dark ? "dark" : "light")));
    }

    // Members are destroyed in reverse order: the window before the cubit, the cubit before its
    // fakes, and the engine last.
    QQmlEngine m_engine;
    std::shared_ptr<FakeSessionShareRepo> m_repo = std::make_shared<FakeSessionShareRepo>();
    std::shared_ptr<FakeSessionShareOutbox> m_outbox = std::make_shared<FakeSessionShareOutbox>();
    std::unique_ptr<SessionShareManagementCubit> m_cubit;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(SessionShareManagementSheetViewTest,
       ListsPendingServerAndReportTilesAndRevokesAfterConfirming)
{
    PendingSessionShare waiting;
    waiting.token = std::string(43, 'T');
    waiting.shortCode = "WAIT0001";
    waiting.sessionId = "s1";
    // A copy, so the two outbox rows differ only in short code and status.
    PendingSessionShare failed = waiting;
    failed.shortCode = "FAIL0001";
    failed.status = SessionShareOutboxStatus::Failed;
    m_outbox->publish({waiting, failed});

    auto viewers = serverShare("sh_view", SessionShareAudience::Viewer, "active");
    viewers.resolveCount = 7;
    viewers.expiresAt = ShareTime{} + std::chrono::seconds{1767225600};
    auto claimed = serverShare("sh_opp", SessionShareAudience::Opponent, "active");
    claimed.resolveCount = 1;
    claimed.claimedByOrgName = "TSV Nord";
    auto revoked = serverShare("sh_old", SessionShareAudience::Viewer, "revoked");
    // One open, one claimed and one revoked share: the first two can be revoked, the last must not
    // offer the button.
    m_repo->list = std::vector<SessionShareInfo>{viewers, claimed, revoked};
    SessionLinkReports link;
    link.linkId = "l1";
    link.direction = "incoming";
    SnapshotReportInfo report;
    report.copiedCount = 24;
    report.skippedCount = 3;
    report.reducerCheck = "equivalent";
    link.reports = {report};
    m_repo->reports = std::vector<SessionLinkReports>{link};
    make();

    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            // Names the language and theme in a failure message, as the same expectations run for
            // all four combinations.
            SCOPED_TRACE(std::string(language) + (dark ? " dark" : " light"));
            showSheet(language, dark);
            ASSERT_TRUE(shows("sharing.session_share.manage_sheet"));
            EXPECT_TRUE(shows("sharing.session_share.manage.tile.sh_view"));
            EXPECT_TRUE(shows("sharing.session_share.manage.revoke.sh_opp"))
                << "a claimed share can still be revoked";
            EXPECT_FALSE(shows("sharing.session_share.manage.revoke.sh_old"));
            EXPECT_TRUE(shows("sharing.snapshot_report.l1"));
            // The tile's key is a prefix ending in "pending." followed by the row id
            // pending.WAIT0001, hence the doubled word.
            EXPECT_TRUE(shows("sharing.session_share.manage.pending.pending.WAIT0001"));
            shoot("session_share_management_sheet", language, dark);
        }
    }

    // Cancelling asks nothing of the cloud; confirming revokes and reloads.
    showSheet("de", false);
    click("sharing.session_share.manage.revoke.sh_view");
    ASSERT_TRUE(shows("sharing.session_share.revoke_confirm_button"));
    shoot("session_share_revoke_dialog", "de", false);
    click("sharing.session_share.revoke_cancel_button");
    EXPECT_TRUE(m_repo->revoked.empty());
    // Taken as a starting value, so that only the reload caused by the confirmation is counted
    // below.
    const int listed = m_repo->listCalls;
    // The answer for the reload must be in place before the confirm click; only sh_view changes to
    // revoked.
    m_repo->list = std::vector<SessionShareInfo>{
        serverShare("sh_view", SessionShareAudience::Viewer, "revoked"), claimed, revoked};
    click("sharing.session_share.manage.revoke.sh_view");
    click("sharing.session_share.revoke_confirm_button");
    ASSERT_TRUE(runUntil([&] { return m_repo->listCalls == listed + 1; }));
    // The count shows that the list was asked for, not that the sheet has redrawn its rows, so the
    // check for the vanished button waits a little longer.
    QTest::qWait(200);
    EXPECT_EQ(m_repo->revoked, std::vector<std::string>{"sh_view"});
    EXPECT_FALSE(shows("sharing.session_share.manage.revoke.sh_view"));
}

TEST_F(SessionShareManagementSheetViewTest, ShowsTheEmptyAndTheFailedList)
{
    // Nothing was scripted, so both the outbox and the server's list are empty.
    make();
    showSheet("en", false);
    EXPECT_TRUE(shows("sharing.session_share.manage_empty"));
    shoot("session_share_management_empty", "en", false);

    m_repo->list = Failure::network();
    // A new cubit is needed to load the list again. The outbox is still empty, so no pending row
    // can take the place of the failure.
    make();
    showSheet("de", true);
    ASSERT_TRUE(runUntil([&] { return shows("sharing.session_share.manage_failed"); }));
    shoot("session_share_management_failed", "de", true);
}

} // namespace

/*
 * Drives the account menus, the logout dialog and the entity selector by clicks in a real QML
 * window, and checks texts, colours, visibility and the calls that come out. The fixture feeds the
 * controllers and the selector's model from subjects it owns, and records the locations and
 * logouts they ask for. These objects live through the whole test, while show() can put a new
 * window on them for each case, so a dialog has to be dismissed before the next round. Clicks
 * start transitions and coroutines, hence the waits that follow them.
 */
#include "app/shared/keys/view_keys.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/theme/app_theme.h"
#include "app/shared/views/account/logout_confirm_dialog_model.h"
#include "app/shared/views/account/user_menu_controller.h"
#include "app/shared/views/entity_selector/entity_selector_model.h"
#include "core/async/timer_source.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/fakes/fake_sync_manager.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The unconfirmed count the test sets, and a catch-up that confirms what the test says.
class CountingSync : public FakeSyncManager
{
public:
    // Read at each request, so a test can change it while the controllers are already running.
    std::int64_t count = 3;
    // What a sync leaves behind: 0 when everything is confirmed, more when only a part is.
    std::int64_t afterSync = 0;
    QCoro::Task<> syncNow() override
    {
        // The sync reports no failure of its own; one that falls short shows only in the count
        // that remains.
        count = afterSync;
        co_return;
    }
    /// The database refuses the count.
    bool countFails = false;
    QCoro::Task<Result<std::int64_t>> countUnconfirmedLocalChanges() override
    {
        // Checked before the number is returned, so a failure hides whatever count is set.
        if (countFails)
            co_return Failure::unknown("the database is busy");
        co_return count;
    }
};

EntityWithOrigin entity(const std::string &id, const std::string &name, EntityOrigin origin)
{
    return {Entity{.id = id, .name = name}, std::move(origin)};
}

class AccountShellViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_translator.setLanguage("de").ok());
        // Member initialisers have already built the controllers, so the session reaches them
        // through the stream, as a change from nullopt to signed in.
        AuthState state;
        state.session.name = "Anna Beispiel";
        state.session.email = "anna.beispiel@fc-nord.example";
        m_auth.add(state);
        m_connection.add(ConnectionStatus::Connected);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    }
    // The window is bound to the models and belongs to the engine, so it goes while both still
    // exist.
    void TearDown() override { m_window.reset(); }

    // Twenty entities from three origins. The generated ones run from jg1, "Jahrgang 2001", to
    // jg16, "Jahrgang 2016", so the selector's starting entity jg14 has rows on both sides once
    // the list is sorted.
    std::vector<EntityWithOrigin> manyEntities() const
    {
        std::vector<EntityWithOrigin> list = {
            entity("u17", "FC Nord U17", OrgOrigin{"FC Nord e.V."}),
            entity("u19", "FC Nord U19", OrgOrigin{"FC Nord e.V."}),
            entity("halle", "Hallenteam", RecorderOrigin{"rec_123456", "Box Sporthalle"}),
            entity("damen", "damen I", OrgOrigin{"FC Nord e.V."}),
        };
        for (int i = 1; i <= 16; ++i)
            list.push_back(entity("jg" + std::to_string(i), "Jahrgang " + std::to_string(2000 + i),
                                  OrgOrigin{"SV Süd"}));
        return list;
    }

    // Replaces the window but not the controllers, so state in them carries over from one call to
    // the next. The initial properties are set before the bindings first run, and the window must
    // be exposed before a test clicks in it or takes a picture.
    void show(bool dark)
    {
        // The old window goes first, so that two windows do not work on the same controllers at
        // once.
        m_window.reset();
        QQmlComponent component(&m_engine,
                                QUrl::fromLocalFile(QStringLiteral(QT_TESTCASE_SOURCEDIR) +
                                                    "/shared/views/AccountShellGallery.qml"));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        m_window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties({
            {"dark", dark},
            {"entities", QVariant::fromValue(m_entitiesModel.get())},
            {"signedIn", QVariant::fromValue(m_signedIn.get())},
            {"signedOut", QVariant::fromValue(m_signedOut.get())},
        })));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        QTest::qWait(50);
    }
    /// The item of `key` inside the scope of `scopeKey` (the whole window without one).
    QQuickItem *item(const std::string &key, const char *scopeKey = "gallery.signed_in_menu") const
    {
        const auto name = QString::fromStdString(key);
        QObject *scope = m_window.get();
        if (scopeKey) {
            // The scope is looked for among the QObject children first and then in the visual
            // tree, as the two can differ in QML.
            scope = m_window->findChild<QQuickItem *>(QString::fromUtf8(scopeKey));
            if (!scope)
                scope = findInItems(m_window->contentItem(), QString::fromUtf8(scopeKey));
        }
        if (!scope)
            return nullptr;
        // The scope's own children come first, so they win when both menus hold the key. After
        // that the visual tree of the whole window is walked.
        if (auto *found = scope->findChild<QQuickItem *>(name))
            return found;
        if (auto *found = findInItems(m_window->contentItem(), name))
            return found;
        return nullptr;
    }
    // isVisible() takes the ancestors into account, so an item in a hidden parent counts as not
    // shown, just like one that does not exist.
    bool shows(const std::string &key, const char *scope = "gallery.signed_in_menu") const
    {
        auto *found = item(key, scope);
        return found && found->isVisible();
    }
    // The placeholder keeps a missing item apart from one with an empty text, and it can be read
    // in the failure message.
    QString textOf(const std::string &key, const char *scope = "gallery.signed_in_menu") const
    {
        auto *found = item(key, scope);
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }
    // The target must be visible, so a hidden item is reported by its key and not clicked. The
    // wait is short; a click that opens or closes a popup needs settle() as well.
    void click(const std::string &key, const char *scope = "gallery.signed_in_menu")
    {
        auto *target = item(key, scope);
        ASSERT_TRUE(target && target->isVisible()) << key;
        clickCentre(*m_window, *target);
        QTest::qWait(30);
    }
    void screenshot(const QString &name) const
    {
        EXPECT_TRUE(saveScreenshot(*m_window, name)) << name.toStdString();
    }
    /// Waits for the popups' open transitions.
    static void settle() { QTest::qWait(300); }

    // The signed-out variant differs only in leaving authState and connection unset. The lambdas
    // hold this and use the members at call time, so a test can still change m_bytes after the
    // controllers are built.
    UserMenuServices services(bool signedIn)
    {
        UserMenuServices s;
        if (signedIn) {
            s.authState = m_auth.stream();
            s.connection = m_connection.stream();
        }
        s.boxStatus = m_box.stream();
        s.canManageRecorder = [](const std::string &) { return true; };
        s.push = [this](const std::string &location) { m_pushed.push_back(location); };
        s.logout.sync = m_sync;
        s.logout.settings = m_settings;
        s.logout.totalCacheBytes = [this]() -> QCoro::Task<Result<std::int64_t>> {
            co_return m_bytes;
        };
        // Notes whether the files were to be deleted and reports success, without touching any
        // file.
        s.logout.logout = [this](bool deleteFiles) -> QCoro::Task<Result<void>> {
            m_logouts.push_back(deleteFiles);
            co_return Result<void>{};
        };
        s.logout.go = [this](const std::string &location) { m_went.push_back(location); };
        s.logout.timers = m_timers;
        return s;
    }

    AppTranslator m_translator;
    BehaviorSubject<std::optional<AuthState>> m_auth{std::nullopt};
    BehaviorSubject<Result<ConnectionStatus>> m_connection{ConnectionStatus::Connecting};
    BehaviorSubject<BoxDiscoveryStatus> m_box{
        BoxDiscoveryConnected{"http://127.0.0.1:1", "rec_123456"}};
    BehaviorSubject<Result<std::vector<EntityWithOrigin>>> m_entities{manyEntities()};
    std::shared_ptr<CountingSync> m_sync = std::make_shared<CountingSync>();
    std::shared_ptr<FakeSettingsRepo> m_settings = std::make_shared<FakeSettingsRepo>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    // 3 << 30 is 3221225472 bytes, which the dialog shows as 3.00 GB, so a GB counts as 1024
    // cubed.
    std::int64_t m_bytes = std::int64_t{3} << 30;
    std::vector<std::string> m_pushed;
    std::vector<std::string> m_went;
    std::vector<std::string> m_chosen;
    std::vector<bool> m_logouts;

    // Starts on jg14 and writes the chosen locations to m_chosen. m_entities has to be declared
    // above it, since its stream is taken here.
    std::unique_ptr<EntitySelectorModel> m_entitiesModel = std::make_unique<EntitySelectorModel>(
        m_entities.stream(), std::string("jg14"),
        [this](const std::string &location) { m_chosen.push_back(location); });
    // services() takes streams from the subjects and copies the shared pointers, so all of these
    // must be declared above the controllers. Moved further up, it would read members that are not
    // constructed yet.
    std::unique_ptr<UserMenuController> m_signedIn =
        std::make_unique<UserMenuController>(services(true), std::string("u17"));
    std::unique_ptr<UserMenuController> m_signedOut =
        std::make_unique<UserMenuController>(services(false), std::string("u17"));
    QQmlEngine m_engine;
    // Declared last and so destroyed first, before the engine and the models its bindings use.
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(AccountShellViewTest, MenusAndTheLogoutDialogInBothLanguagesAndThemes)
{
    struct Case
    {
        const char *language;
        bool dark;
        const char *logout;
        // Null skips this text and the next one: they do not depend on the theme, so one row per
        // language checks them.
        const char *warning;
        const char *deleteFiles;
        const char *confirm;
    };
    const Case cases[] = {
        {"de", false, "Abmelden",
         "3 Änderungen sind noch nicht synchronisiert. Beim Abmelden werden sie von diesem Gerät "
         "gelöscht und gehen verloren.",
         "Offline-Videos vom Gerät löschen (3.00 GB)", "Trotzdem abmelden"},
        {"de", true, "Abmelden", nullptr, nullptr, "Trotzdem abmelden"},
        {"en", false, "Logout",
         "3 changes have not been synced yet. Signing out deletes them from this device and they "
         "will be lost.",
         "Delete offline videos on this device (3.00 GB)", "Sign out anyway"},
        {"en", true, "Logout", nullptr, nullptr, "Sign out anyway"},
    };
    for (const auto &c : cases) {
        const auto name = QStringLiteral("%1_%2").arg(c.language, c.dark ? "dark" : "light");
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(m_translator.setLanguage(c.language).ok());
        show(c.dark);
        // The initials come from the session's name. The signed-out menu shows the box glyph in
        // their place.
        EXPECT_EQ(textOf("shared.user_menu.initials"), QStringLiteral("AB"));
        EXPECT_FALSE(shows("shared.user_menu.initials", "gallery.signed_out_menu"));
        EXPECT_TRUE(shows("shared.user_menu.box_glyph", "gallery.signed_out_menu"));

        click(std::string(SharedViewKeys::userMenuTrigger));
        settle();
        EXPECT_TRUE(shows("shared.user_menu.header"));
        EXPECT_EQ(item(std::string(SharedViewKeys::userMenuLogoutItem))->property("label"),
                  QString::fromUtf8(c.logout));
        EXPECT_FALSE(shows(std::string(SharedViewKeys::userMenuSignInItem)));
        screenshot(QStringLiteral("user_menu_signed_in_") + name);

        click(std::string(SharedViewKeys::userMenuLogoutItem));
        // The count and the cache size come from coroutines, so the dialog is awaited and not
        // expected at once. settle() then covers its transition.
        ASSERT_TRUE(runUntil([&] { return m_signedIn->logoutDialog()->isOpen(); }));
        settle();
        ASSERT_TRUE(shows(std::string(SharedViewKeys::logoutDialogUnsyncedWarning)));
        if (c.warning) {
            EXPECT_EQ(textOf("shared.logout_dialog.unsynced_warning.text"),
                      QString::fromUtf8(c.warning));
            EXPECT_EQ(textOf("shared.logout_dialog.delete_files_checkbox.title"),
                      QString::fromUtf8(c.deleteFiles));
        }
        EXPECT_EQ(textOf(std::string(SharedViewKeys::logoutDialogConfirmButton)),
                  QString::fromUtf8(c.confirm));
        EXPECT_FALSE(shows(std::string(SharedViewKeys::logoutDialogSyncIncomplete)));
        // The check box is drawn in the theme's colours (the style's own box stays light in the
        // dark theme): filled with the primary colour while ticked, an outline when not.
        AppTheme theme;
        // A theme of the test's own supplies the expected colours, so they are not read from the
        // window being checked.
        theme.setDark(c.dark);
        auto *box = item("shared.logout_dialog.delete_files_checkbox.box.indicator");
        ASSERT_TRUE(box);
        EXPECT_EQ(box->property("color").value<QColor>(), theme.primary());
        screenshot(QStringLiteral("logout_dialog_") + name);
        click("shared.logout_dialog.delete_files_checkbox.box");
        // An unticked box has a fully transparent fill, so the alpha is compared and not a colour.
        EXPECT_EQ(box->property("color").value<QColor>().alpha(), 0);
        // border is a grouped property and reads as an object of its own, so its colour takes a
        // second lookup.
        EXPECT_EQ(box->property("border").value<QObject *>()->property("color").value<QColor>(),
                  theme.onSurfaceVariant());
        screenshot(QStringLiteral("logout_dialog_unticked_") + name);
        // The box is ticked again and the dialog cancelled. isLoggingOut() has to be false again
        // before the next round, which uses the same controller.
        click("shared.logout_dialog.delete_files_checkbox.box");
        click(std::string(SharedViewKeys::logoutDialogCancelButton));
        ASSERT_TRUE(runUntil([&] { return !m_signedIn->isLoggingOut(); }));

        click(std::string(SharedViewKeys::userMenuTrigger), "gallery.signed_out_menu");
        settle();
        EXPECT_TRUE(
            shows(std::string(SharedViewKeys::userMenuSignInItem), "gallery.signed_out_menu"));
        EXPECT_FALSE(
            shows(std::string(SharedViewKeys::userMenuLogoutItem), "gallery.signed_out_menu"));
        screenshot(QStringLiteral("user_menu_signed_out_") + name);
        // The trigger is clicked a second time to put its menu away before the next step, and the
        // entity selector below is treated the same way.
        click(std::string(SharedViewKeys::userMenuTrigger), "gallery.signed_out_menu");
        settle();

        // The null scope searches the whole window, as this trigger belongs to neither of the two
        // menus.
        click(std::string(SharedViewKeys::entitySelectorTrigger), nullptr);
        settle();
        screenshot(QStringLiteral("entity_selector_") + name);
        click(std::string(SharedViewKeys::entitySelectorTrigger), nullptr);
        settle();
    }
    // All four rounds were cancelled, so neither a logout nor a settings update may have got
    // through.
    EXPECT_TRUE(m_logouts.empty());
    EXPECT_TRUE(m_settings->updates.empty());
}

TEST_F(AccountShellViewTest, SyncFirstThenLogoutKeepingTheOfflineVideos)
{
    ASSERT_TRUE(m_translator.setLanguage("en").ok());
    // The sync will bring the count from 3 to 0, so nothing is left to warn about.
    m_sync->afterSync = 0;
    show(false);
    click(std::string(SharedViewKeys::userMenuTrigger));
    settle();
    click(std::string(SharedViewKeys::userMenuLogoutItem));
    ASSERT_TRUE(runUntil([&] { return m_signedIn->logoutDialog()->isOpen(); }));
    settle();

    click(std::string(SharedViewKeys::logoutDialogSyncFirstButton));
    // Waits for the attempt to be noted; the short pause after it lets the view follow the new
    // count.
    ASSERT_TRUE(runUntil([&] { return m_signedIn->logoutDialog()->syncAttempted(); }));
    QTest::qWait(50);
    // Everything is confirmed now: no warning, no Sync first, a plain "Logout".
    EXPECT_FALSE(shows(std::string(SharedViewKeys::logoutDialogUnsyncedWarning)));
    EXPECT_FALSE(shows(std::string(SharedViewKeys::logoutDialogSyncFirstButton)));
    EXPECT_EQ(textOf(std::string(SharedViewKeys::logoutDialogConfirmButton)),
              QStringLiteral("Logout"));
    screenshot(QStringLiteral("logout_dialog_synced_en"));

    // The box starts ticked, so this one click means that the videos are kept.
    click("shared.logout_dialog.delete_files_checkbox.box");
    EXPECT_FALSE(m_signedIn->logoutDialog()->deleteFiles());
    click(std::string(SharedViewKeys::logoutDialogConfirmButton));
    // Only the navigation is awaited. The logout and the settings update must both be recorded by
    // then, as they are checked without a further wait.
    ASSERT_TRUE(runUntil([&] { return !m_went.empty(); }));
    EXPECT_EQ(m_logouts, std::vector<bool>{false});
    EXPECT_EQ(m_went, std::vector<std::string>{"/home"});
    ASSERT_EQ(m_settings->updates.size(), 1u);
    // With the videos kept, the one update carries no value for autoDownload.
    EXPECT_EQ(m_settings->updates[0].autoDownload, std::nullopt);
}

TEST_F(AccountShellViewTest, ACountThatFailsStillWarnsThatChangesMayBeLost)
{
    // The controllers exist already, but the fake reads this flag at each call, so setting it now
    // is in time.
    m_sync->countFails = true;
    struct Case
    {
        const char *language;
        const char *warning;
    };
    for (const auto &c : {Case{"de", "Die noch nicht synchronisierten Änderungen konnten nicht "
                                     "gezählt werden. Beim Abmelden werden sie von diesem Gerät "
                                     "gelöscht und gehen verloren."},
                          Case{"en", "The changes not synced yet could not be counted. Signing "
                                     "out deletes them from this device and they will be lost."}}) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(m_translator.setLanguage(c.language).ok());
        show(false);
        click(std::string(SharedViewKeys::userMenuTrigger));
        settle();
        click(std::string(SharedViewKeys::userMenuLogoutItem));
        ASSERT_TRUE(runUntil([&] { return m_signedIn->logoutDialog()->isOpen(); }));
        settle();
        // A failed count must not read as zero changes: the warning stays, worded without a
        // number, and Sync first is still offered.
        ASSERT_TRUE(shows(std::string(SharedViewKeys::logoutDialogUnsyncedWarning)));
        EXPECT_EQ(textOf("shared.logout_dialog.unsynced_warning.text"),
                  QString::fromUtf8(c.warning));
        EXPECT_TRUE(shows(std::string(SharedViewKeys::logoutDialogSyncFirstButton)));
        screenshot(QStringLiteral("logout_dialog_count_failed_%1").arg(c.language));
        // The point lies outside the dialog, so the click dismisses it and leaves the controller
        // idle for the second language.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(10, 600));
        ASSERT_TRUE(runUntil([&] { return !m_signedIn->isLoggingOut(); }));
    }
    EXPECT_TRUE(m_logouts.empty());
}

TEST_F(AccountShellViewTest, ASyncThatLeavesChangesShowsTheNoteAndTheNewCount)
{
    ASSERT_TRUE(m_translator.setLanguage("de").ok());
    // 3 changes before the sync and 2 after it: it ran, but did not confirm everything.
    m_sync->afterSync = 2;
    // Without cached bytes there is nothing to delete, so the check box must not appear.
    m_bytes = 0;
    show(true);
    click(std::string(SharedViewKeys::userMenuTrigger));
    settle();
    click(std::string(SharedViewKeys::userMenuLogoutItem));
    ASSERT_TRUE(runUntil([&] { return m_signedIn->logoutDialog()->isOpen(); }));
    settle();
    EXPECT_FALSE(shows(std::string(SharedViewKeys::logoutDialogDeleteFilesCheckbox)));
    click(std::string(SharedViewKeys::logoutDialogSyncFirstButton));
    ASSERT_TRUE(runUntil([&] { return m_signedIn->logoutDialog()->syncAttempted(); }));
    QTest::qWait(50);
    // The note tells that the attempt fell short, and the warning must show the 2 counted after
    // the sync, not the 3 from when the dialog opened.
    EXPECT_TRUE(shows(std::string(SharedViewKeys::logoutDialogSyncIncomplete)));
    EXPECT_TRUE(textOf("shared.logout_dialog.unsynced_warning.text").startsWith("2 Änderungen"));
    screenshot(QStringLiteral("logout_dialog_sync_incomplete_de_dark"));
    // A tap outside dismisses it like Cancel.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(10, 600));
    ASSERT_TRUE(runUntil([&] { return !m_signedIn->isLoggingOut(); }));
    EXPECT_TRUE(m_logouts.empty());
}

TEST_F(AccountShellViewTest, TheSelectedEntityIsCentredInTheMenuAndChoosingOneGoesThere)
{
    ASSERT_TRUE(m_translator.setLanguage("en").ok());
    show(false);
    // The id jg14 resolves to this name. Several origins are listed, so the trigger shows the
    // origin as well.
    EXPECT_EQ(textOf("shared.entity_selector.label", nullptr), QStringLiteral("Jahrgang 2014"));
    EXPECT_TRUE(shows("shared.entity_selector.label.origin", nullptr));
    click(std::string(SharedViewKeys::entitySelectorTrigger), nullptr);
    settle();
    // The selected row goes by a fixed key and not by its id, so it can be found whichever entity
    // is selected.
    auto *list = item("shared.entity_selector.list", nullptr);
    auto *selected = item("shared.entity_selector.selected_item", nullptr);
    ASSERT_TRUE(list && selected);
    // Centred: the selected item's middle is near the list's middle.
    const auto middle = selected->mapToItem(list, QPointF(0, selected->height() / 2)).y();
    // The centring need not be exact: one row height either way is allowed.
    EXPECT_NEAR(middle, list->height() / 2, selected->height());

    // The first items: "damen I" sorts before "FC Nord U17" although its letter is lower case.
    list->setProperty("contentY", 0);
    QTest::qWait(50);
    // Rows are compared by their top edge in the list's coordinates, where a smaller y is further
    // up.
    const auto top = [&](const std::string &id) {
        auto *row = item(SharedViewKeys::entitySelectorItem(id), nullptr);
        return row ? row->mapToItem(list, QPointF(0, 0)).y() : -1.0;
    };
    EXPECT_LT(top("damen"), top("u17"));
    click(SharedViewKeys::entitySelectorItem("u19"), nullptr);
    // Choosing reports the location once, and the model takes over the new selection although no
    // new list was sent.
    EXPECT_EQ(m_chosen, std::vector<std::string>{"/home/entities/u19"});
    EXPECT_EQ(m_entitiesModel->selectedName(), QStringLiteral("FC Nord U19"));
}

TEST_F(AccountShellViewTest, OneEntityIsALabelWithoutMenuAndLoadingShowsNothing)
{
    // An empty list hides the trigger. The single entity then arrives while the window is already
    // open, so the view has to follow the stream.
    m_entities.add(std::vector<EntityWithOrigin>{});
    show(false);
    EXPECT_FALSE(shows(std::string(SharedViewKeys::entitySelectorTrigger), nullptr));
    m_entities.add(std::vector<EntityWithOrigin>{entity("u17", "FC Nord U17", OrgOrigin{"X"})});
    QTest::qWait(30);
    EXPECT_TRUE(shows(std::string(SharedViewKeys::entitySelectorTrigger), nullptr));
    EXPECT_FALSE(shows("shared.entity_selector.trigger.arrow", nullptr));
    // The trigger is visible and takes the click, but with a single entity no list opens.
    click(std::string(SharedViewKeys::entitySelectorTrigger), nullptr);
    settle();
    EXPECT_FALSE(shows("shared.entity_selector.list", nullptr));
}

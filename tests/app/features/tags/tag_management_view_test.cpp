/*
 * Shows TagManagementPage in a real window, operates it with clicks and keys, and checks visible
 * items, cubit state and screenshots. SetUp() fills the fake repositories and builds the cubit,
 * and show() then opens a window for one language and theme. The helpers shows() and click() look
 * items up by key in that window, so show() has to come first. What a click changes travels
 * through the cubit and the use cases into the fakes and back to the page, which is why tests wait
 * after each action.
 */
#include "app/features/tags/tag_management_cubit.h"
#include "app/shared/l10n/app_translator.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/tags/create_scene_tag_definition_use_case.h"
#include "domain/features/tags/create_tag_category_use_case.h"
#include "domain/features/tags/delete_scene_tag_definition_use_case.h"
#include "domain/features/tags/delete_tag_category_use_case.h"
#include "domain/features/tags/update_scene_tag_definition_use_case.h"
#include "domain/features/tags/update_tag_category_use_case.h"
#include "domain/features/tags/watch_scene_tag_definitions_use_case.h"
#include "domain/features/tags/watch_tag_categories_use_case.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_tag_repositories.h"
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
using namespace std::chrono_literals;

namespace {

constexpr const char *tagViewTeam = "team_1";

/// The tag page of a team whose coach is signed in, over in-memory tag documents.
class TagManagementViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Qt wants the graphics API chosen before the first Quick window is created. The software
        // renderer needs no GPU, so the test can also run on a machine without one.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        ServerAuthSession session;
        session.token = "t";
        session.userId = "user_1";
        m_auth.setSession(session);
        SceneTagCategory offense;
        offense.id = "c_1";
        offense.label = "Offensive";
        offense.color = "#0ea5e9";
        offense.entityId = tagViewTeam;
        offense.ownerId = "user_1";
        // Copying keeps the owner, so both categories belong to the signed-in coach. It also
        // copies the team id, which has to be cleared below for the private one.
        SceneTagCategory mine = offense;
        mine.id = "c_2";
        mine.label = "Meine Ideen";
        mine.color = "#ec4899";
        mine.scope = TagDefinitionScope::Private;
        mine.entityId.reset();
        m_categories.all.add({offense, mine});
        std::vector<SceneTagDefinition> tags;
        for (const auto &[id, label, category] :
             {std::tuple{"d_1", "Konter", "c_1"}, std::tuple{"d_2", "Ecke", "c_1"},
              std::tuple{"d_3", "Pressing", "c_1"}, std::tuple{"d_4", "Notiz", ""}}) {
            SceneTagDefinition d;
            d.id = id;
            d.label = label;
            // A tag without a category keeps categoryId unset instead of holding a blank id, and
            // so lands on the uncategorised card.
            if (std::string(category).size())
                d.categoryId = category;
            d.entityId = tagViewTeam;
            d.ownerId = "user_1";
            tags.push_back(d);
        }
        m_definitions.all.add(tags);
        PermissionContext coach;
        coach.userId = "user_1";
        EntityMembership membership;
        membership.entityId = tagViewTeam;
        membership.roles = {MemberRole::Trainer};
        coach.memberships.push_back(membership);
        TagManagementServices s;
        s.watchCategories = std::make_shared<WatchTagCategoriesUseCase>(m_categories);
        s.watchDefinitions = std::make_shared<WatchSceneTagDefinitionsUseCase>(m_definitions);
        s.createCategory = std::make_shared<CreateTagCategoryUseCase>(m_categories, m_auth);
        s.updateCategory = std::make_shared<UpdateTagCategoryUseCase>(m_categories);
        s.deleteCategory = std::make_shared<DeleteTagCategoryUseCase>(m_categories, m_definitions);
        s.createDefinition =
            std::make_shared<CreateSceneTagDefinitionUseCase>(m_definitions, m_auth);
        s.updateDefinition = std::make_shared<UpdateSceneTagDefinitionUseCase>(m_definitions);
        s.deleteDefinition = std::make_shared<DeleteSceneTagDefinitionUseCase>(m_definitions);
        s.permissions = std::make_shared<FixedPermissionContextSource>(coach);
        // Copied before s is moved into the cubit. The read-only test takes this copy, swaps the
        // permissions and builds a second cubit over the same use cases.
        m_services = s;
        m_cubit = std::make_unique<TagManagementCubit>(tagViewTeam, std::move(s));
    }
    // The page holds a plain pointer to the cubit, so the window goes first and the cubit is
    // closed after it.
    void TearDown() override
    {
        closeWindow();
        m_cubit->close();
    }
    void closeWindow() { closeTestWindow(m_window); }
    // May be called repeatedly in one test, since it replaces the previous window. A failing
    // ASSERT leaves only this helper, so callers check HasFatalFailure() before they touch
    // m_window.
    void show(const char *language, bool dark)
    {
        closeWindow();
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // The cubit is handed over as a raw pointer inside a QVariant. The fixture stays its
        // owner, and the same cubit serves each window opened in a test.
        m_window =
            createTestWindow(m_engine,
                             {"tag_management_view_test", 900, 720, "TagManagementCubit cubit",
                              " TagManagementPage { anchors.fill: parent; cubit: host.cubit }"},
                             {{"cubit", QVariant::fromValue(m_cubit.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        // Gives the page time to load and draw before items are looked up or a screenshot is
        // taken.
        QTest::qWait(700);
    }
    // False both for an item that does not exist and for one that is hidden, so it can also be
    // polled to see a sheet close.
    bool shows(const QString &key) const
    {
        auto *found = findItem(*m_window, key);
        return found && found->isVisible();
    }
    // Requires a visible item. If it is missing, the ASSERT ends this helper and marks the test as
    // failed, but the test body carries on. The wait afterwards leaves time for a dialog or menu
    // to open or close.
    void click(const QString &key)
    {
        auto *target = findItem(*m_window, key);
        ASSERT_TRUE(target && target->isVisible()) << key.toStdString();
        clickCentre(*m_window, *target);
        QTest::qWait(300);
    }
    // Joins name, language and theme so that no round overwrites the picture of another:
    // "tag_edit_sheet" in "de" with dark set becomes "tag_edit_sheet_de_dark".
    QString shot(const char *name, const char *language, bool dark) const
    {
        return QStringLiteral("%1_%2_%3")
            .arg(QString::fromLatin1(name), language, dark ? "dark" : "light");
    }

    FakeAuthStateRepository m_auth;
    FakeTagCategoryRepository m_categories;
    FakeSceneTagDefinitionRepository m_definitions;
    TagManagementServices m_services;
    std::unique_ptr<TagManagementCubit> m_cubit;
    // Members are destroyed in reverse order, so the window goes before the engine, and the engine
    // before the cubit and the repositories.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(TagManagementViewTest, ShowsTheBoardAndItsDialogsInBothLanguagesAndThemes)
{
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(language) + (dark ? " dark" : " light"));
            show(language, dark);
            // Without a window the lookups below would dereference a null pointer.
            if (HasFatalFailure())
                return;
            EXPECT_TRUE(shows("tags.management.category.title.c_1"));
            EXPECT_TRUE(shows("tags.management.tag.chip.d_1"));
            EXPECT_TRUE(shows("tags.management.uncategorized"));
            EXPECT_TRUE(saveScreenshot(*m_window, shot("tag_management", language, dark)));
            click("tags.management.new_category_fab");
            EXPECT_TRUE(shows("tags.new_category.scope_selector")) << "a coach chooses";
            EXPECT_TRUE(saveScreenshot(*m_window, shot("tag_new_category", language, dark)));
            // The dialog is closed before the next click, because the chip it aims at lies on the
            // board beneath.
            click("tags.new_category.cancel_button");
            click("tags.management.tag.chip.d_2");
            EXPECT_TRUE(shows("tags.tag_edit.submit_button"));
            EXPECT_TRUE(saveScreenshot(*m_window, shot("tag_edit_sheet", language, dark)));
            // Closes the sheet without submitting, so the shared cubit enters the next language
            // and theme with unchanged tags.
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
            QTest::qWait(300);
        }
    }
}

TEST_F(TagManagementViewTest, RenameDeleteAndTheEditSheetWriteThroughTheUseCases)
{
    show("de", false);
    ASSERT_FALSE(HasFatalFailure());
    // Rename: a tap on the name, a new name, Enter.
    click("tags.management.category.title.c_1");
    // Looked up only after the click on the title, which is what brings the editor into view.
    auto *editor = findItem(*m_window, "tags.management.category.name_editor.c_1");
    ASSERT_TRUE(editor && editor->isVisible());
    editor->setProperty("text", QStringLiteral("  Angriff "));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // The text was entered with spaces around it, so waiting for the bare "Angriff" also shows
    // that the name was trimmed on its way through.
    ASSERT_TRUE(runUntil(
        [&] { return m_cubit->categories().front().toMap()["label"].toString() == "Angriff"; }));

    // The edit sheet moves a tag out of its category.
    click("tags.management.tag.chip.d_1");
    auto *dropdown = findItem(*m_window, "tags.tag_edit.category_dropdown");
    ASSERT_TRUE(dropdown);
    // "No category" is the first entry; choosing it is what the user's pick emits.
    dropdown->setProperty("currentIndex", 0);
    QMetaObject::invokeMethod(dropdown, "activated", Q_ARG(int, 0));
    click("tags.tag_edit.submit_button");
    // "Notiz" was there from the start, and the moved "Konter" makes it two.
    ASSERT_TRUE(runUntil([&] { return m_cubit->uncategorized().size() == 2; }));
    // Polled separately because the cubit's list may change before the sheet has gone. The limit
    // of 2 s bounds the wait.
    EXPECT_TRUE(runUntil([&] { return !shows("tags.tag_edit.submit_button"); }, 2s))
        << "the sheet closes once the write returned";

    // Deleting the category keeps its tags, without a category.
    click("tags.management.category.more_menu.c_1");
    click("tags.management.category.menu_delete.c_1");
    click("tags.management.delete_category.confirm_button");
    ASSERT_TRUE(runUntil([&] { return m_cubit->categories().size() == 1; }));
    // "Ecke" and "Pressing" were still in the deleted category and join "Konter" and "Notiz",
    // which makes four, so no tag was lost.
    EXPECT_EQ(m_cubit->uncategorized().size(), 4);
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("tag_management_after_delete_de")));
}

TEST_F(TagManagementViewTest, AReadOnlyPageOffersNoNewCategory)
{
    // Nobody signed in: the team's tags are shown, nothing can be created.
    auto services = m_services;
    services.permissions =
        std::make_shared<FixedPermissionContextSource>(PermissionContext::empty());
    // No window has been opened yet, so no page points to the old cubit when it is replaced.
    // TearDown() closes the new one.
    m_cubit->close();
    m_cubit = std::make_unique<TagManagementCubit>(tagViewTeam, std::move(services));
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        show(language, false);
        if (HasFatalFailure())
            return;
        // Seeing the title proves that the page has loaded, so the absent button below cannot be
        // put down to an empty window.
        EXPECT_TRUE(shows("tags.management.category.title.c_1"));
        EXPECT_FALSE(shows("tags.management.new_category_fab"));
        EXPECT_TRUE(saveScreenshot(*m_window, shot("tag_management_read_only", language, false)));
    }
}

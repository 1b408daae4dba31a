/*
 * Drives a TagManagementCubit through use cases that work on fake repositories, checking rights,
 * listing, edits, refusals and a failing stream. The fixture fills the fakes before a page exists,
 * and open() then wires a page to them, so an edit runs from the cubit through a use case into a
 * fake. Tests read the result from the recorded saves or from the page, which the watch streams
 * keep current. Writes finish asynchronously: runUntil waits for a change that must come, and
 * settle() gives time where nothing may change.
 */
#include "app/features/tags/tag_management_cubit.h"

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
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QSignalSpy>
#include <QVariantMap>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

constexpr const char *managementTeam = "team_1";

// The default owner is not the signed-in user_1, so a private category made without an explicit
// owner belongs to somebody else.
SceneTagCategory category(std::string id, std::string label, TagDefinitionScope scope,
                          std::string owner = "coach_2")
{
    SceneTagCategory c;
    c.id = std::move(id);
    c.label = std::move(label);
    c.color = "#10b981";
    c.scope = scope;
    // Only an item in the Entity scope carries a team id. A private one leaves it unset, the same
    // shape the test for new tags expects of a private save.
    if (scope == TagDefinitionScope::Entity)
        c.entityId = managementTeam;
    c.ownerId = std::move(owner);
    return c;
}

// Passing std::nullopt as categoryId makes a tag without a category, which a team page lists under
// uncategorized().
SceneTagDefinition managementTag(std::string id, std::string label,
                                 std::optional<std::string> categoryId,
                                 TagDefinitionScope scope = TagDefinitionScope::Entity,
                                 std::string owner = "coach_2")
{
    SceneTagDefinition d;
    d.id = std::move(id);
    d.label = std::move(label);
    d.categoryId = std::move(categoryId);
    d.scope = scope;
    if (scope == TagDefinitionScope::Entity)
        d.entityId = managementTeam;
    d.ownerId = std::move(owner);
    return d;
}

// The user and the single membership stay the same and only the role changes: a Trainer may edit
// team items, a Spieler may not. Box admin rights sit in a separate list that is left untouched
// here.
PermissionContext managementUser(bool teamAdmin)
{
    PermissionContext context;
    context.userId = "user_1";
    EntityMembership membership;
    membership.entityId = managementTeam;
    membership.roles = {teamAdmin ? MemberRole::Trainer : MemberRole::Spieler};
    context.memberships.push_back(membership);
    return context;
}

class TagManagementCubitTest : public testing::Test
{
protected:
    // The numbers seeded here are relied on further down. "Offensive" holds two tags, "Meine" one,
    // and one tag has no category, so a new tag gets sort order 2 in the first and 1 in the
    // second. The session uses the same user id as managementUser(), which keeps the sign-in state
    // and the permission context in agreement.
    TagManagementCubitTest()
    {
        ServerAuthSession session;
        session.token = "t";
        session.userId = "user_1";
        m_auth.setSession(session);
        // Values are added before a page subscribes. The first fixture test reads Loaded right
        // after open() without waiting, so a late subscriber has to receive the latest value at
        // once.
        m_categories.all.add({category("c_team", "Offensive", TagDefinitionScope::Entity),
                              category("c_mine", "Meine", TagDefinitionScope::Private, "user_1")});
        m_definitions.all.add(
            {managementTag("d_1", "Konter", "c_team"), managementTag("d_2", "Ecke", "c_team"),
             managementTag("d_3", "Notiz", std::nullopt),
             managementTag("d_4", "Merken", "c_mine", TagDefinitionScope::Private, "user_1")});
    }

    // Each call makes an independent page over the same repositories, so two pages in one test see
    // the same data. With signedIn false the permission context is empty and teamAdmin has no
    // effect, while m_auth still holds its session.
    std::unique_ptr<TagManagementCubit> open(std::string entityId, bool teamAdmin = true,
                                             bool signedIn = true)
    {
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
        s.permissions = std::make_shared<FixedPermissionContextSource>(
            signedIn ? managementUser(teamAdmin) : PermissionContext::empty());
        // The callback captures the fixture, so a page must not outlive it. Tests keep the page in
        // a local variable, which is destroyed first.
        s.reportRefusal = [this](std::string text) { m_refusals.push_back(std::move(text)); };
        return std::make_unique<TagManagementCubit>(std::move(entityId), std::move(s));
    }

    // Works for cards and for the tags inside a card, as both are maps with a "label" key.
    // Comparing the whole vector checks the order and the count together with the names.
    static std::vector<std::string> labelsOf(const QVariantList &rows)
    {
        std::vector<std::string> labels;
        for (const auto &row : rows)
            labels.push_back(row.toMap().value("label").toString().toStdString());
        return labels;
    }
    // Runs the event loop for 30 ms. It is meant for steps that should write nothing, where
    // runUntil would have no condition to wait for.
    static void settle() { QTest::qWait(30); }

    FakeAuthStateRepository m_auth;
    // Texts passed to reportRefusal, in the order they arrive, so a test can check the wording and
    // that a refusal was reported just once.
    std::vector<std::string> m_refusals;
    // The use cases work on these very objects, which is why their saves can be inspected here and
    // why they have to live longer than the pages.
    FakeTagCategoryRepository m_categories;
    FakeSceneTagDefinitionRepository m_definitions;
};

} // namespace

TEST(TagManagementRights, TeamItemsNeedATeamOrBoxAdminAndPrivateOnesTheirOwner)
{
    struct Case
    {
        const char *name;
        PermissionContext context;
        TagDefinitionScope scope;
        std::string owner;
        bool editable;
    };
    // The role stays that of a player, so the right this row expects can only come from
    // boxAdminEntities.
    auto boxAdmin = managementUser(false);
    boxAdmin.boxAdminEntities = {managementTeam};
    // Keeps the Trainer role and drops only the user id, which shows that a role without a
    // signed-in user gives no right to edit.
    auto signedOut = managementUser(true);
    signedOut.userId.reset();
    const Case cases[] = {
        {"a trainer edits the team's", managementUser(true), TagDefinitionScope::Entity, "coach_2",
         true},
        {"a player does not", managementUser(false), TagDefinitionScope::Entity, "coach_2", false},
        {"a box admin of the team does", boxAdmin, TagDefinitionScope::Entity, "coach_2", true},
        {"the owner edits a private one", managementUser(false), TagDefinitionScope::Private,
         "user_1", true},
        {"a trainer not someone else's private one", managementUser(true),
         TagDefinitionScope::Private, "coach_2", false},
        {"nobody signed out", signedOut, TagDefinitionScope::Entity, "coach_2", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The team id is passed for the private rows too. A trainer of that team is still refused
        // there, because a private item goes by its owner alone.
        EXPECT_EQ(mayEditTagItem(c.context, c.scope, std::string(managementTeam), c.owner),
                  c.editable);
    }
}

TEST_F(TagManagementCubitTest, ATeamPageShowsTheTeamsCategoriesThenThePrivateOnesWithTheirTags)
{
    auto page = open(managementTeam);
    ASSERT_EQ(page->status(), TagManagementCubit::Status::Loaded);
    const auto cards = page->categories();
    EXPECT_EQ(labelsOf(cards), (std::vector<std::string>{"Offensive", "Meine"}));
    EXPECT_EQ(labelsOf(cards[0].toMap()["tags"].toList()),
              (std::vector<std::string>{"Konter", "Ecke"}));
    EXPECT_FALSE(cards[0].toMap()["isPrivate"].toBool());
    EXPECT_TRUE(cards[1].toMap()["isPrivate"].toBool());
    // "Merken" is missing here because it already shows in the card of its private category.
    EXPECT_EQ(labelsOf(page->uncategorized()), std::vector<std::string>{"Notiz"});
    EXPECT_TRUE(page->mayCreateTeamCategory());

    // The private page leaves out everything that belongs to the team, including the uncategorised
    // "Notiz", so its own uncategorised list is empty.
    auto privatePage = open("");
    EXPECT_TRUE(privatePage->isPrivatePage());
    EXPECT_EQ(labelsOf(privatePage->categories()), std::vector<std::string>{"Meine"});
    EXPECT_TRUE(privatePage->uncategorized().isEmpty());
    EXPECT_FALSE(privatePage->mayCreateTeamCategory());
}

TEST_F(TagManagementCubitTest, RenamesAndRecoloursOnlyWithAChange)
{
    auto page = open(managementTeam);
    struct Step
    {
        const char *name;
        std::function<void()> act;
        // Counts the saves since the start of the test, not those of one step. The steps share one
        // page and build on each other: "  Angriff  " is trimmed and saved, making 1; "Angriff"
        // then equals the current name, so the count stays 1; only the new colour raises it to 2.
        std::size_t saves;
        std::string label;
        std::string color;
    };
    const Step steps[] = {
        {"a trimmed new name", [&] { page->renameCategory("c_team", "  Angriff  "); }, 1, "Angriff",
         "#10b981"},
        {"the same name again", [&] { page->renameCategory("c_team", "Angriff"); }, 1, "Angriff",
         "#10b981"},
        {"only spaces", [&] { page->renameCategory("c_team", "   "); }, 1, "Angriff", "#10b981"},
        {"the colour it has", [&] { page->setCategoryColor("c_team", "#10b981"); }, 1, "Angriff",
         "#10b981"},
        {"another colour", [&] { page->setCategoryColor("c_team", "#ef4444"); }, 2, "Angriff",
         "#ef4444"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // Three of the five steps expect no save, so a fixed wait is used for all of them instead
        // of waiting for the count to change.
        settle();
        EXPECT_EQ(m_categories.saves.size(), step.saves);
        const auto card = page->categories().front().toMap();
        EXPECT_EQ(card["label"].toString().toStdString(), step.label);
        EXPECT_EQ(card["categoryColor"].toString().toStdString(), step.color);
    }
}

TEST_F(TagManagementCubitTest, DeletingACategoryKeepsItsTagsUncategorised)
{
    auto page = open(managementTeam);
    page->deleteCategory("c_team");
    // The uncategorised list is read as soon as the card is gone. A tag whose category is not
    // listed shows in no card, so the tags must have lost their category by the time the card
    // disappears.
    ASSERT_TRUE(runUntil([&] { return page->categories().size() == 1; }));
    EXPECT_EQ(labelsOf(page->uncategorized()),
              (std::vector<std::string>{"Konter", "Ecke", "Notiz"}));
}

TEST_F(TagManagementCubitTest, NewTagsAndCategoriesTakeTheScopeTheyBelongTo)
{
    auto page = open(managementTeam);
    // A tag typed into the private category of a team page stays private, without a team.
    page->addTag("c_mine", "  Später  ");
    page->addTag("c_team", "Pressing");
    page->addTag("c_team", " ");
    // runUntil returns once two saves exist, which would miss a third one still on its way. The
    // extra settle() gives the blank tag time to show up if it were saved after all.
    ASSERT_TRUE(runUntil([&] { return m_definitions.saves.size() == 2; }));
    settle();
    EXPECT_EQ(m_definitions.saves.size(), 2u) << "a blank tag saves nothing";
    const auto &own = m_definitions.saves[0];
    EXPECT_EQ(own.label, "Später");
    EXPECT_EQ(own.scope, TagDefinitionScope::Private);
    EXPECT_EQ(own.entityId, std::nullopt);
    EXPECT_EQ(own.sortOrder, 1) << "after the one tag the card shows";
    const auto &shared = m_definitions.saves[1];
    EXPECT_EQ(shared.scope, TagDefinitionScope::Entity);
    EXPECT_EQ(shared.entityId, std::optional<std::string>(managementTeam));
    // The card already shows "Konter" and "Ecke" with places 0 and 1 ahead of it, so the new tag
    // takes 2, the number of tags before it.
    EXPECT_EQ(shared.sortOrder, 2);

    // The return value tells the dialog whether it may close: false keeps it open so that the name
    // can be corrected.
    EXPECT_FALSE(page->createCategory("   ", "#0ea5e9", CategoryScope::TeamScope))
        << "a blank name stays";
    EXPECT_TRUE(page->createCategory(" Abwehr ", "#0ea5e9", CategoryScope::TeamScope));
    // Exactly one save, with "Abwehr" at index 0, also shows that the blank name before it wrote
    // nothing.
    ASSERT_TRUE(runUntil([&] { return m_categories.saves.size() == 1; }));
    EXPECT_EQ(m_categories.saves[0].label, "Abwehr");
    EXPECT_EQ(m_categories.saves[0].scope, TagDefinitionScope::Entity);
}

TEST_F(TagManagementCubitTest, AMemberWhoIsNoAdminChangesOnlyWhatIsTheirs)
{
    auto page = open(managementTeam, false);
    const auto cards = page->categories();
    EXPECT_FALSE(cards[0].toMap()["editable"].toBool());
    EXPECT_TRUE(cards[1].toMap()["editable"].toBool());
    EXPECT_FALSE(page->mayCreateTeamCategory());

    page->renameCategory("c_team", "Angriff");
    page->setCategoryColor("c_team", "#ef4444");
    page->deleteCategory("c_team");
    page->addTag("c_team", "Pressing");
    // Attached after the four refused calls above, so the count below covers saveDefinition alone.
    QSignalSpy written(page.get(), &TagManagementCubit::definitionWritten);
    // The result is true and the signal fires although nothing reaches the repository. Callers
    // must not read either as proof of a write.
    EXPECT_TRUE(page->saveDefinition("d_1", "Gegenstoß", "", true, true));
    settle();
    EXPECT_TRUE(m_categories.saves.empty());
    EXPECT_TRUE(m_definitions.saves.empty());
    EXPECT_EQ(written.count(), 1) << "the sheet still closes";

    // What they own they change; a team category they ask for becomes their private one.
    page->renameCategory("c_mine", "Eigene");
    EXPECT_TRUE(page->createCategory("Ideen", "#ec4899", CategoryScope::TeamScope));
    // The saves keep the order of the calls: index 0 is the renamed "c_mine", index 1 the new
    // category. TeamScope was asked for, but without admin rights it is saved as Private.
    ASSERT_TRUE(runUntil([&] { return m_categories.saves.size() == 2; }));
    EXPECT_EQ(m_categories.saves[1].scope, TagDefinitionScope::Private);
}

TEST_F(TagManagementCubitTest, AReadOnlyPageOffersNoNewCategoryAndReportsARefusedOne)
{
    // The admin flag is true here but loses to signedIn being false, which leaves the page with an
    // empty permission context.
    auto readOnly = open(managementTeam, true, false);
    EXPECT_FALSE(readOnly->mayCreateCategory());
    // True means that the dialog is done, not that a category exists. The refusal reaches the user
    // through reportRefusal instead.
    EXPECT_TRUE(readOnly->createCategory("Ideen", "#ec4899", CategoryScope::TeamScope))
        << "the dialog closes";
    settle();
    EXPECT_TRUE(m_categories.saves.empty());
    EXPECT_EQ(m_refusals, (std::vector<std::string>{
                              "This category was not created: you can only read the tags here."}));

    auto member = open(managementTeam, false);
    EXPECT_TRUE(member->mayCreateCategory()) << "a private category is always theirs to make";
}

TEST_F(TagManagementCubitTest, TheEditSheetSavesMovesAndDeletesATag)
{
    auto page = open(managementTeam);
    QSignalSpy written(page.get(), &TagManagementCubit::definitionWritten);
    // A blank name neither saves nor emits definitionWritten, so the first signal counted below
    // comes from the valid call after it.
    EXPECT_FALSE(page->saveDefinition("d_1", "  ", "c_team", true, true)) << "blank: nothing";
    EXPECT_TRUE(page->saveDefinition("d_1", " Gegenstoß ", "", false, false));
    ASSERT_TRUE(runUntil([&] { return written.count() == 1; }));
    // "No category" moves it to the uncategorised card; it keeps counting as a tag.
    EXPECT_EQ(labelsOf(page->uncategorized()), (std::vector<std::string>{"Gegenstoß", "Notiz"}));
    const auto edited = page->definition("d_1");
    EXPECT_FALSE(edited.countsForStats);
    EXPECT_FALSE(edited.showsInSceneList);

    // Deleting emits the same signal as saving, hence the second count. "Offensive" has by then
    // lost "Konter" to the move and "Ecke" to the deletion, so its count is 0 while the card
    // itself stays.
    page->deleteDefinition("d_2");
    ASSERT_TRUE(runUntil([&] { return written.count() == 2; }));
    EXPECT_EQ(page->categories().front().toMap()["count"].toInt(), 0);
}

TEST_F(TagManagementCubitTest, AFailingWatchShowsItsFailureUntilTheNextValue)
{
    // Declared before the repository and the page that use it, so it is destroyed after them.
    StreamController<std::vector<SceneTagCategory>> broken;
    // Both watches return the one controlled stream, so the error reaches the page whichever of
    // them it subscribes to. The writes merely report success.
    class BrokenCategories : public TagCategoryRepository
    {
    public:
        explicit BrokenCategories(StreamController<std::vector<SceneTagCategory>> &s) : m_s(s) {}
        QCoro::Task<Result<void>> save(SceneTagCategory) override { co_return Result<void>{}; }
        QCoro::Task<Result<void>> remove(std::string) override { co_return Result<void>{}; }
        Stream<std::vector<SceneTagCategory>> watchByEntity(std::string) override
        {
            return m_s.stream();
        }
        Stream<std::vector<SceneTagCategory>> watchPrivate() override { return m_s.stream(); }

    private:
        StreamController<std::vector<SceneTagCategory>> &m_s;
    } categories(broken);
    // Only the two watches are set because this test just loads a page. An edit on it would need
    // the other services as well.
    TagManagementServices s;
    s.watchCategories = std::make_shared<WatchTagCategoriesUseCase>(categories);
    s.watchDefinitions = std::make_shared<WatchSceneTagDefinitionsUseCase>(m_definitions);
    TagManagementCubit page("", std::move(s));
    // The definitions already have a value, but the page stays in Loading until the categories
    // have delivered one too.
    EXPECT_EQ(page.status(), TagManagementCubit::Status::Loading);
    // The status is read without running the event loop, so the error must arrive within this
    // call.
    broken.addError(std::make_exception_ptr(Failure::network("no database")));
    EXPECT_EQ(page.status(), TagManagementCubit::Status::Failed);
    EXPECT_EQ(page.errorText(), "no database");
    // An empty list counts as a value: it ends the failure and loads the page. "Merken" still
    // exists, but its category "c_mine" is not in the list.
    broken.add({});
    EXPECT_EQ(page.status(), TagManagementCubit::Status::Loaded);
    EXPECT_TRUE(page.empty()) << "a tag of a category not listed shows in no card";
}

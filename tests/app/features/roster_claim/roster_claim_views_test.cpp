/*
 * Renders the claim, profile, highlights and invite code pages over real cubits and a scripted
 * cloud, clicks through them and compares what is visible, the translated texts and where the user
 * is sent. Control runs from a click to a cubit, over HTTP to the fake peer and back into QML
 * properties, so checks wait with runUntil or a short qWait before reading an item. Items are
 * found by dotted keys such as roster_claim.headline. When a page is rebuilt, the old window is
 * closed before the host or cubit behind it is replaced, because its QML still points there; the
 * language is set before the new window is created.
 */
#include "app/features/my_highlights/my_highlights_cubit.h"
#include "app/features/my_profile/my_profile_cubit.h"
#include "app/features/roster_claim/roster_claim_landing_host.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/l10n/app_translator.h"
#include "data/services/roster/my_profile_api.h"
#include "domain/crdt/document_repository.h"

#include "tests/app/features/roster_claim/roster_claim_test_cloud.h"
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

const std::string slotsPath = "/api/v1/persons/me/roster-slots";

/// The roster claim, profile and highlights pages offscreen over their real containers and a
/// fake cloud on 127.0.0.1, with the App's navigation and account sheet recorded.
class RosterClaimViewsTest : public testing::Test, protected KeyedWindowSteps
{
protected:
    void SetUp() override
    {
        // Qt takes this choice only before the first QQuickWindow is constructed. The software
        // renderer draws the pages without a GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    }
    // Goes from the outside in: first the window, then the host and cubits its QML is bound to,
    // then the held replies. The wait at the end lets released replies be handled while m_world
    // still exists.
    void TearDown() override
    {
        closeTestWindow(m_window);
        m_host.reset();
        if (m_profile)
            m_profile->close();
        if (m_highlights)
            m_highlights->close();
        m_world.cloud.releaseHeld();
        QTest::qWait(50);
    }
    // The window on which the inherited steps look up, click and capture items; null until a test
    // has created one.
    QQuickWindow *window() const override { return m_window.get(); }

    /// The landing page of `claimToken` over a preview answer; `dark` picks the theme. Waits for
    /// the preview unless `awaitPreview` is false.
    void showLanding(const std::string &preview, bool dark = false, const char *language = "de",
                     bool awaitPreview = true)
    {
        closeTestWindow(m_window);
        m_host.reset();
        // A failing ASSERT leaves only this helper, not the calling test, which then goes on with
        // whatever was built so far.
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // Without awaitPreview the caller has already scripted a reply for claimPath, and
        // scripting here would replace it.
        if (awaitPreview)
            m_world.cloud.scriptJson(claimPath, 200, preview);
        RosterClaimLandingServices services;
        services.api = m_world.api;
        services.collaborators.isAuthenticated = [this] { return signedIn; };
        services.collaborators.loadClaimedEntityIds =
            [this]() -> QCoro::Task<std::optional<std::set<std::string>>> {
            // A copy, so that co_return cannot move the set out of the fixture before a later
            // read.
            auto copy = claimed;
            co_return copy;
        };
        services.collaborators.onApprovedClaim = [this]() -> QCoro::Task<> {
            ++membershipRefreshes;
            co_return;
        };
        // Plays the account sheet. It counts the request and, when signInSucceeds is set, also
        // flips signedIn, so that isAuthenticated agrees with the answer returned here.
        services.promptSignIn = [this]() -> QCoro::Task<bool> {
            ++signInPrompts;
            if (signInSucceeds)
                signedIn = true;
            const bool answer = signInSucceeds;
            co_return answer;
        };
        // Counted apart from membershipRefreshes, because a pending claim triggers this refresh
        // but not the other one.
        services.refreshRosterSlots = [this]() -> QCoro::Task<> {
            ++rosterRefreshes;
            co_return;
        };
        // Destinations and the close request go into one list, so a test sees their order and
        // notices a second navigation.
        services.go = [this](QString location) { went.push_back(location.toStdString()); };
        services.close = [this] { went.push_back("closed"); };
        // Ends up in the name field of the self-registration form, where a test looks for it.
        services.userName = [] { return std::optional<std::string>("Lea Beispiel"); };
        m_host = std::make_unique<RosterClaimLandingHost>(std::move(services), claimToken);
        // The unique_ptr owns the host. Explicit C++ ownership keeps the QML engine's garbage
        // collector from deleting it as well.
        QQmlEngine::setObjectOwnership(m_host.get(), QQmlEngine::CppOwnership);
        // The property `claim` declared in the description is filled from the map at the end, and
        // the page reads it as host.claim. `dark` is passed the same way and can be changed later
        // on the window.
        m_window =
            createTestWindow(m_engine,
                             {"roster_claim_view_test", 760, 640, "RosterClaimLandingHost claim",
                              " RosterClaimLandingPage { anchors.fill: parent; host: host.claim; "
                              " }"},
                             {{"claim", QVariant::fromValue(m_host.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        // With a held reply the state stays at loading, so the wait below would run into its
        // limit.
        if (!awaitPreview)
            return;
        // Any state but loading ends this wait, an error included, so a test has to check for
        // itself which one it got. The pause that follows gives the page time to settle.
        ASSERT_TRUE(runUntil([&] { return m_host->cubit()->kind() != QStringLiteral("loading"); }));
        QTest::qWait(120);
    }
    /// Saves what the window shows as "<name>_light" and "<name>_dark".
    void shootBothThemes(const QString &name)
    {
        for (const bool dark : {false, true}) {
            m_window->setProperty("dark", dark);
            QTest::qWait(80);
            screenshot(name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
        }
        // Ends in the light theme even if the page was opened dark.
        m_window->setProperty("dark", false);
    }
    // Gives an empty text when the key has no item, so a missing item and an empty label look
    // alike here; shows() tells them apart.
    QString textOf(const QString &key) const
    {
        auto *found = item(key);
        return found ? found->property("text").toString() : QString();
    }
    // Needs the host, so it may be called only after showLanding() has built one.
    RosterClaimCubit &claim() const { return *m_host->cubit(); }

    // Members are destroyed from the bottom up: the window goes before the router, cubits and host
    // that its QML uses, and the engine goes last.
    QQmlEngine m_engine;
    ClaimTestCloud m_world;
    bool signedIn = true;
    bool signInSucceeds = false;
    std::optional<std::set<std::string>> claimed = std::set<std::string>{};
    int signInPrompts = 0;
    int membershipRefreshes = 0;
    int rosterRefreshes = 0;
    std::vector<std::string> went;
    std::unique_ptr<RosterClaimLandingHost> m_host;
    std::unique_ptr<MyProfileCubit> m_profile;
    std::unique_ptr<MyHighlightsCubit> m_highlights;
    // Given to the invite code sheet so that its navigation can be read back from location(). The
    // profile and highlights windows create a router of their own in QML.
    AppRouterController m_router;
    std::unique_ptr<QQuickWindow> m_window;
};

// One free slot with name and number, one known only by its position, in a team of 14. The number
// 10 is taken although neither free slot carries it.
const std::string twoSlots = claimPreviewJson(
    {claimSlotJson("s1", "Lea", "7", "Torwart"), claimSlotJson("s2", "", "", "Rückraum links")},
    "approval", 14, {"7", "10"});

} // namespace

TEST_F(RosterClaimViewsTest, SignedOutTheAccountSheetOpensOnceAndTheButtonOpensItAgain)
{
    signedIn = false;
    showLanding(twoSlots);
    EXPECT_TRUE(shows(QStringLiteral("roster_claim.needs_auth")));
    // This first prompt comes without a click and is refused, since signInSucceeds is still false.
    ASSERT_TRUE(runUntil([&] { return signInPrompts == 1; }));
    // Gives a wrongly repeated prompt time to appear; the count would then be 2.
    QTest::qWait(100);
    EXPECT_EQ(signInPrompts, 1);
    EXPECT_EQ(textOf(QStringLiteral("roster_claim.headline")),
              QStringLiteral("Tritt A-Jugend bei"));
    shootBothThemes(QStringLiteral("roster_claim_needs_auth_de"));

    // From here the prompt succeeds and sets signedIn. The claimed set is empty, so the claim
    // moves on to ready and not to alreadyJoined.
    signInSucceeds = true;
    click(QStringLiteral("roster_claim.sign_in_button"));
    ASSERT_TRUE(runUntil([&] { return claim().kind() == QStringLiteral("ready"); }));
    EXPECT_EQ(signInPrompts, 2);
}

TEST_F(RosterClaimViewsTest, WhileThePreviewLoadsOnlyTheProgressShows)
{
    FakeReply held;
    held.hold = true;
    held.body = QByteArray::fromStdString(twoSlots);
    held.headers = {{"content-type", "application/json"}};
    m_world.cloud.script(claimPath, held);
    // The preview text stays unused, because the held reply scripted above is the one to be
    // fetched.
    showLanding({}, false, "de", false);
    // Shows that the page is waiting for an answer, not that it has yet to ask for one.
    ASSERT_TRUE(runUntil([&] { return m_world.cloud.requestCount(claimPath) == 1; }));
    QTest::qWait(100);
    EXPECT_EQ(claim().kind(), QStringLiteral("loading"));
    EXPECT_TRUE(shows(QStringLiteral("roster_claim.loading")));
    EXPECT_TRUE(shows(QStringLiteral("roster_claim.close_button")));
    EXPECT_FALSE(shows(QStringLiteral("roster_claim.slot_pick.list")));
    shootBothThemes(QStringLiteral("roster_claim_loading"));
    m_world.cloud.releaseHeld();
    // The same page picks up the released preview: the list replaces the progress without a new
    // window or a retry.
    ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("roster_claim.slot_pick.list")); }));
    EXPECT_FALSE(shows(QStringLiteral("roster_claim.loading")));
}

TEST_F(RosterClaimViewsTest, AMemberOfTheTeamGoesHome)
{
    claimed = std::set<std::string>{"e1"};
    showLanding(twoSlots);
    // A member sees the progress, not a result, while the host navigates. The comparison of the
    // whole list also rules out a second navigation up to this point.
    EXPECT_TRUE(shows(QStringLiteral("roster_claim.loading")));
    EXPECT_EQ(went, std::vector<std::string>{"/home"});
}

TEST_F(RosterClaimViewsTest, TheSlotPickLaysOutByFreeSlotsAndSelfRegistration)
{
    struct Case
    {
        const char *name;
        std::string preview;
        const char *layout;
        bool cta;
        QString ctaText;
    };
    // Free slots come first: with at least one of them the list shows, and the mode decides only
    // whether the button appears. Without free slots "off" gives the closed layout and the other
    // modes the invitation, whose button reads differently for an empty team in "approval" than
    // for a team of 5 in "open".
    const Case cases[] = {
        {"list", twoSlots, "list", true, QStringLiteral("Ich bin nicht dabei — selbst eintragen")},
        {"list_closed",
         claimPreviewJson({claimSlotJson("s1", "Lea", "7")}, "off", 3),
         "list",
         false,
         {}},
        {"first_player", claimPreviewJson({}, "approval", 0), "invitation", true,
         QStringLiteral("Als erster Spieler eintragen")},
        {"joins_at_once", claimPreviewJson({}, "open", 5), "invitation", true,
         QStringLiteral("Jetzt ins Team")},
        {"full", claimPreviewJson({}, "off", 5), "closed", false, {}},
    };
    for (const auto &c : cases) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : ""));
            showLanding(c.preview, dark);
            EXPECT_TRUE(shows(QStringLiteral("roster_claim.slot_pick.") + c.layout));
            // Compared with c.cta and not merely expected, so the cases without self-registration
            // also prove that the button is absent.
            EXPECT_EQ(shows(QStringLiteral("roster_claim.self_register.cta")), c.cta);
            if (c.cta) {
                EXPECT_EQ(textOf(QStringLiteral("roster_claim.self_register.cta")), c.ctaText);
            }
            screenshot(QStringLiteral("roster_claim_slot_pick_%1%2")
                           .arg(QString::fromLatin1(c.name), dark ? "_dark" : ""));
        }
    }
    // In "open" mode the hint has to say that the player joins at once, with no approval in
    // between.
    showLanding(claimPreviewJson({}, "open", 5));
    EXPECT_TRUE(textOf(QStringLiteral("roster_claim.self_register.hint"))
                    .contains(QStringLiteral("sofort ins Team")));
}

TEST_F(RosterClaimViewsTest, ATakenNumberShowsItsNoticeAndAPendingClaimItsApprovalText)
{
    showLanding(twoSlots);
    click(QStringLiteral("roster_claim.self_register.cta"));
    ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("roster_claim.self_register")); }));
    QTest::qWait(100);
    // Filled in from services.userName without any typing.
    EXPECT_EQ(item(QStringLiteral("roster_claim.self_register.name_field"))->property("text"),
              QStringLiteral("Lea Beispiel"));
    // The pointer is used through the whole loop and after it, which holds as long as the form
    // stays on screen; it must not be used once the claim has been submitted.
    auto *number = item(QStringLiteral("roster_claim.self_register.number_field"));
    // Taken are 7 and 10. The field's text is trimmed before the comparison, "07" counts as
    // another number, and an empty field shows no notice.
    for (const auto &[typed, notice] : {std::pair{" 7 ", true}, std::pair{"07", false},
                                        std::pair{"10", true}, std::pair{"", false}}) {
        SCOPED_TRACE(typed);
        number->setProperty("text", QString::fromLatin1(typed));
        QTest::qWait(30);
        EXPECT_EQ(shows(QStringLiteral("roster_claim.self_register.taken_notice")), notice);
    }
    // A taken number only warns. The form is submitted below with this 7 still in it, and the
    // claim succeeds.
    number->setProperty("text", QStringLiteral("7"));
    QTest::qWait(50);
    shootBothThemes(QStringLiteral("roster_claim_taken_number_de"));

    m_world.cloud.scriptJson(claimPath + "/self-register", 201,
                             claimResultJson("new", "pending_approval"));
    click(QStringLiteral("roster_claim.self_register.submit_button"));
    ASSERT_TRUE(runUntil([&] { return claim().kind() == QStringLiteral("success"); }));
    QTest::qWait(100);
    EXPECT_EQ(textOf(QStringLiteral("roster_claim.headline")),
              QStringLiteral("Deine Freigabe wurde angefragt"));
    EXPECT_EQ(membershipRefreshes, 0);
    // Waited for, because the roster refresh may finish after the success is shown. It runs even
    // though the claim is only pending.
    EXPECT_TRUE(runUntil([&] { return rosterRefreshes == 1; }));
    shootBothThemes(QStringLiteral("roster_claim_success_pending_de"));
    click(QStringLiteral("roster_claim.continue_button"));
    EXPECT_EQ(went, std::vector<std::string>{"/home"});
}

TEST_F(RosterClaimViewsTest, AnApprovedClaimRefreshesOnceBeforeItsSuccessAndATakenSlotGoes)
{
    showLanding(twoSlots, true);
    // The conflict takes s1 out of the list and brings the page back to the pick, so the next
    // click can claim s2 on the same path with a new answer.
    m_world.cloud.scriptJson(claimPath + "/select-slot", 409, "{}");
    click(QStringLiteral("roster_claim.slot_pick.tile.s1"));
    ASSERT_TRUE(runUntil([&] { return !shows(QStringLiteral("roster_claim.slot_pick.tile.s1")); }));
    EXPECT_TRUE(shows(QStringLiteral("roster_claim.slot_pick.tile.s2")));

    m_world.cloud.scriptJson(claimPath + "/select-slot", 200, claimResultJson("s2", "approved"));
    click(QStringLiteral("roster_claim.slot_pick.tile.s2"));
    ASSERT_TRUE(runUntil([&] { return claim().kind() == QStringLiteral("success"); }));
    QTest::qWait(100);
    // One refresh for two attempts: the refused claim of s1 adds none.
    EXPECT_EQ(membershipRefreshes, 1);
    EXPECT_EQ(textOf(QStringLiteral("roster_claim.headline")),
              QStringLiteral("Du bist jetzt im Kader von A-Jugend"));
    shootBothThemes(QStringLiteral("roster_claim_success_approved_de"));
}

TEST_F(RosterClaimViewsTest, AnInvalidLinkOffersContinueAndAnOutageARetry)
{
    for (const auto &[status, key] : {std::pair{404, "roster_claim.continue_button"},
                                      std::pair{503, "roster_claim.retry_button"}}) {
        SCOPED_TRACE(status);
        closeTestWindow(m_window);
        m_host.reset();
        // The empty answer only has to get the page out of loading, whatever state that gives. The
        // status under test is scripted afterwards and fetched through retry().
        showLanding("{}");
        m_world.cloud.script(claimPath, FakeReply{status});
        runTask(claim().retry());
        QTest::qWait(100);
        EXPECT_TRUE(shows(QString::fromLatin1(key)));
        shootBothThemes(QStringLiteral("roster_claim_error_%1_de").arg(status));
    }
}

TEST_F(RosterClaimViewsTest, TheProfileShowsEachApprovalAndConfirmsAnUnlink)
{
    // The three slots differ in what they leave out. s1 has no approvalState and shows no badge,
    // s2 has no position and shows none, and s3 has no entityName, so its title falls back to a
    // dash.
    m_world.cloud.scriptJson(
        slotsPath, 200,
        R"({"data":[{"id":"s1","entityId":"e1","entityName":"A-Jugend","orgName":"TSV Musterstadt","number":"7","position":"Torwart"},
                    {"id":"s2","entityId":"e2","entityName":"B-Jugend","orgName":"TSV Musterstadt","approvalState":"pending_approval"},
                    {"id":"s3","entityId":"e3","approvalState":"rejected"}]})");
    auto http = rosterApiHttpClient(m_world.cloud.baseUrl()).value();
    const auto tokens = []() -> QCoro::Task<std::optional<std::string>> {
        co_return std::string("access-1");
    };
    for (const bool dark : {false, true}) {
        closeTestWindow(m_window);
        if (m_profile)
            m_profile->close();
        // The assignment destroys the cubit of the previous theme, which is why it was closed
        // above, after its window.
        m_profile = std::make_unique<MyProfileCubit>(std::make_shared<MyProfileApi>(tokens, http),
                                                     m_world.api);
        // Loaded before the window exists, so the page has its slots from the first frame.
        runTask(m_profile->load());
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
        m_window =
            createTestWindow(m_engine,
                             {"my_profile_view_test", 760, 640, "MyProfileCubit cubit",
                              " property AppRouterController router: AppRouterController {}\n"
                              " MyProfilePage { anchors.fill: parent; cubit: host.cubit; "
                              " router: host.router }"},
                             {{"cubit", QVariant::fromValue(m_profile.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        QTest::qWait(150);
        EXPECT_EQ(textOf(QStringLiteral("my_profile.slot_tile.badge.s3")),
                  QStringLiteral("Abgelehnt"));
        EXPECT_EQ(textOf(QStringLiteral("my_profile.slot_tile.title.s3")), QStringLiteral("—"));
        EXPECT_FALSE(shows(QStringLiteral("my_profile.slot_tile.position.s2")));
        EXPECT_FALSE(shows(QStringLiteral("my_profile.slot_tile.badge.s1")));
        screenshot(QStringLiteral("my_profile_%1").arg(dark ? "dark" : "light"));
    }
    // Cancelling changes nothing; confirming marks only that tile.
    click(QStringLiteral("my_profile.slot_tile.unlink_button.s3"));
    ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("my_profile.unlink_confirm.title")); }));
    screenshot(QStringLiteral("my_profile_unlink_confirm"));
    click(QStringLiteral("my_profile.unlink_confirm.cancel_button"));
    ASSERT_TRUE(
        runUntil([&] { return !shows(QStringLiteral("my_profile.unlink_confirm.title")); }));
    // Checked before the unlink path is scripted: cancelling must not have sent anything.
    EXPECT_EQ(m_world.cloud.requestCount("/api/v1/roster-slots/s3/unlink"), 0);

    FakeReply held;
    // Holds the answer so that the tile can be observed while the unlink runs.
    held.hold = true;
    held.body = "{}";
    m_world.cloud.script("/api/v1/roster-slots/s3/unlink", held);
    click(QStringLiteral("my_profile.slot_tile.unlink_button.s3"));
    ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("my_profile.unlink_confirm.title")); }));
    click(QStringLiteral("my_profile.unlink_confirm.confirm_button"));
    ASSERT_TRUE(runUntil(
        [&] { return m_world.cloud.requestCount("/api/v1/roster-slots/s3/unlink") == 1; }));
    QTest::qWait(60);
    // The tile is still there while the request is open, only its button is locked; s1 stays
    // usable.
    EXPECT_FALSE(item(QStringLiteral("my_profile.slot_tile.unlink_button.s3"))->isEnabled());
    EXPECT_TRUE(item(QStringLiteral("my_profile.slot_tile.unlink_button.s1"))->isEnabled());
    m_world.cloud.releaseHeld();
    // The tile goes once the answer has arrived, without loading the page again.
    ASSERT_TRUE(runUntil([&] { return !shows(QStringLiteral("my_profile.slot_tile.s3")); }));
}

namespace {

/// Documents the highlights page reads, held in memory.
class HeldDocuments final : public DocumentRepository
{
public:
    // Accepts a document and drops it. What the page sees comes only from the three subjects
    // below.
    QCoro::Task<Result<void>> upsertDocument(CrdtDocument) override { co_return Result<void>{}; }
    QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(std::string) override
    {
        co_return std::optional<CrdtDocument>();
    }
    Stream<std::optional<CrdtDocument>> watchDocument(std::string) override
    {
        return BehaviorSubject<std::optional<CrdtDocument>>(std::nullopt).stream();
    }
    Stream<std::vector<CrdtDocument>>
    watchDocumentsByType(std::string type, std::optional<std::string>, bool) override
    {
        // The entity id and the flag are ignored, so no filtering happens here. Any type other
        // than "scene" and "entity" gets the sessions, an empty list in this test.
        return type == "scene"    ? scenes.stream()
               : type == "entity" ? entities.stream()
                                  : sessions.stream();
    }
    Stream<std::vector<CrdtDocument>> watchDocumentsByParent(std::string,
                                                             std::optional<std::string>) override
    {
        return BehaviorSubject<std::vector<CrdtDocument>>(std::vector<CrdtDocument>{}).stream();
    }
    // A BehaviorSubject replays its latest value, so a cubit that subscribes after add() still
    // receives the documents.
    BehaviorSubject<std::vector<CrdtDocument>> scenes{std::vector<CrdtDocument>{}};
    BehaviorSubject<std::vector<CrdtDocument>> entities{std::vector<CrdtDocument>{}};
    BehaviorSubject<std::vector<CrdtDocument>> sessions{std::vector<CrdtDocument>{}};
};

// Builds a scene of entity e1 in memory; an empty title is stored as an empty text, not left out.
CrdtDocument heldScene(const std::string &id, const std::string &title, const std::string &time,
                       const std::string &slot)
{
    CrdtDocument scene(id,
                       CrdtMeta{Hlc{1'709'287'200'000, 0, "n"}, Hlc{1'709'287'200'000, 0, "n"},
                                std::string("e1"), "u1", std::string("live"), std::nullopt},
                       "scene");
    // The fields carry a stamp one step after the document's own, ending in 001 against 000.
    scene.fields.set("title", LwwRegister{JsonValue(title), Hlc{1'709'287'200'001, 0, "n"}});
    scene.fields.set("timestamp", LwwRegister{JsonValue(time), Hlc{1'709'287'200'001, 0, "n"}});
    // The tag is kept in a set and not in a field. A scene belongs to the player because
    // roster_slot_ids contains one of the slot ids the cloud returns, here s1.
    SimpleOrSet tagged;
    tagged.add(slot, Hlc{1'709'287'200'001, 0, "n"});
    scene.sets.set("roster_slot_ids", std::move(tagged));
    return scene;
}

} // namespace

TEST_F(RosterClaimViewsTest, TheHighlightsListTheTaggedScenesAndEmphasiseTheNoticesOne)
{
    m_world.cloud.scriptJson(slotsPath, 200,
                             R"({"data":[{"id":"s1","entityId":"e1","number":"7"}]})");
    auto documents = std::make_shared<HeldDocuments>();
    CrdtDocument team("e1", CrdtMeta{Hlc{1, 0, "n"}, Hlc{1, 0, "n"}, std::nullopt, "u1", {}, {}},
                      "entity");
    // The slots answer above has no entityName, so the team's name is available only from this
    // document.
    team.fields.set("name", LwwRegister{JsonValue(std::string("A-Jugend")), Hlc{2, 0, "n"}});
    documents->entities.add({team});
    // The times are out of order (14, 15 and 10 March) and scene_2 has no title. All three are
    // tagged with s1, the one slot in the answer, which gives the count of 3 below.
    documents->scenes.add(
        {heldScene("scene_1", "Tor nach Konter", "2026-03-14T15:42:00Z", "s1"),
         heldScene("scene_2", "", "2026-03-15T10:05:00Z", "s1"),
         heldScene("scene_3", "Parade im Eins-gegen-Eins", "2026-03-10T18:20:00Z", "s1")});
    auto http = rosterApiHttpClient(m_world.cloud.baseUrl()).value();
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(language) + (dark ? " dark" : ""));
            closeTestWindow(m_window);
            if (m_highlights)
                m_highlights->close();
            // Built anew for each language and theme over the same documents, so no round depends
            // on what the one before has loaded.
            m_highlights = std::make_unique<MyHighlightsCubit>(
                std::make_shared<MyProfileApi>(
                    []() -> QCoro::Task<std::optional<std::string>> { co_return std::string("t"); },
                    http),
                documents, BehaviorSubject<std::optional<std::string>>(std::nullopt).stream());
            runTask(m_highlights->load());
            // Asserted before the window is built, so a wrong number of scenes is found in the
            // cubit and not mistaken for a display problem.
            ASSERT_EQ(m_highlights->count(), 3);
            ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
            m_window = createTestWindow(
                m_engine,
                {"my_highlights_view_test", 760, 560, "MyHighlightsCubit cubit",
                 " property AppRouterController router: AppRouterController {}\n"
                 " MyHighlightsPage { anchors.fill: parent; cubit: host.cubit; "
                 " router: host.router; emphasisedScene: \"scene_1\" }"},
                {{"cubit", QVariant::fromValue(m_highlights.get())}, {"dark", dark}});
            ASSERT_TRUE(m_window);
            QTest::qWait(150);
            // The two texts differ only in the capital letter, so this also shows that the
            // language was really switched.
            EXPECT_EQ(textOf(QStringLiteral("my_highlights.count")),
                      std::string(language) == "de" ? QStringLiteral("3 Highlights")
                                                    : QStringLiteral("3 highlights"));
            // A scene without a title still gets its row.
            EXPECT_TRUE(shows(QStringLiteral("my_highlights.item.scene_2")));
            screenshot(QStringLiteral("my_highlights_%1_%2")
                           .arg(QString::fromLatin1(language), dark ? "dark" : "light"));
        }
    }
}

TEST_F(RosterClaimViewsTest, TheInviteCodeSheetNamesWhatIsWrongAndOpensTheClaimOfAGoodCode)
{
    FakeHttpPeer links;
    const QString landing = QStringLiteral("https://share.zavro.app");
    links.scriptJson("/api/links/AbCd1234", 200,
                     R"({"long_url":")" + landing.toStdString() + "/claim/" + claimToken + R"("})");
    // Well formed but unknown, so unlike "AbCd-234" it passes the local check and fails at the
    // service.
    links.scriptJson("/api/links/Gone0000", 404, "{}");
    ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        closeTestWindow(m_window);
        // The router is shared by both rounds. Without this step the second one would start at the
        // /claim/ location left by the first, and the wait for that location at the end would pass
        // at once.
        m_router.go(QStringLiteral("/home"));
        m_window = createTestWindow(
            m_engine,
            {"invite_code_view_test", 760, 640, "AppRouterController router",
             QByteArray(
                 " Rectangle { anchors.fill: parent; color: host.Theme.current.background }\n"
                 " InviteCodeSheet { objectName: \"invite_sheet\"; anchors.fill: parent;"
                 " router: host.router;"
                 " form: InviteCodeForm { landingBaseUrl: \"") +
                 landing.toUtf8() + "\"; shortLinkBaseUrl: \"" +
                 QByteArray::fromStdString(links.baseUrl()) + "\" } }"},
            {{"router", QVariant::fromValue(&m_router)}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        // The sheet starts closed and is opened by method name through Qt's meta-object system.
        QMetaObject::invokeMethod(item(QStringLiteral("invite_sheet")), "open");
        const QString field = QStringLiteral("roster_claim.invite_code.field");
        ASSERT_TRUE(runUntil([&] { return shows(field); }));
        QTest::qWait(150);
        // Typing must be possible straight away, without a click into the field.
        EXPECT_TRUE(item(field)->hasActiveFocus());
        screenshot(QStringLiteral("invite_code_sheet_de_%1").arg(dark ? "dark" : "light"));

        // A malformed code is named without a request, an unknown one after it.
        const std::pair<const char *, QString> refused[] = {
            {"AbCd-234",
             QStringLiteral("Der Code besteht aus 8 Zeichen (Buchstaben und Ziffern).")},
            {"Gone0000", QStringLiteral("Dieser Einladungslink ist abgelaufen oder wurde "
                                        "widerrufen. Bitte deinen Trainer um einen neuen.")},
        };
        for (const auto &[typed, message] : refused) {
            SCOPED_TRACE(typed);
            // The peer and its counter live through both themes, so only the difference says what
            // this submit has sent.
            const int before = links.totalRequests();
            item(field)->setProperty("text", QString::fromLatin1(typed));
            click(QStringLiteral("roster_claim.invite_code.submit_button"));
            // Waits for the exact message: in the second round of this loop the text of the first
            // error may still be showing and has to be replaced.
            ASSERT_TRUE(runUntil([&] {
                return textOf(QStringLiteral("roster_claim.invite_code.error")) == message;
            }));
            EXPECT_TRUE(shows(QStringLiteral("roster_claim.invite_code.error")));
            // "AbCd-234" has its hyphen at index 4 and expects 0 requests; "Gone0000" has a digit
            // there and expects 1.
            EXPECT_EQ(links.totalRequests() - before, typed[4] == '-' ? 0 : 1);
        }
        QTest::qWait(80);
        screenshot(QStringLiteral("invite_code_sheet_error_de_%1").arg(dark ? "dark" : "light"));

        // Two groups of four are one code; its claim link opens the landing page.
        item(field)->setProperty("text", QStringLiteral("AbCd 1234"));
        // Submitted with the previous error still showing, so a refused code must not keep a good
        // one from going through.
        click(QStringLiteral("roster_claim.invite_code.submit_button"));
        ASSERT_TRUE(runUntil([&] { return m_router.location().startsWith("/claim/"); }));
        EXPECT_EQ(m_router.location(),
                  QStringLiteral("/claim/") + QString::fromStdString(claimToken));
        // After navigating, the sheet closes by itself; nothing in the test closes it.
        ASSERT_TRUE(runUntil([&] { return !shows(field); }));
    }
}

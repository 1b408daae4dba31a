/*
 * Tests how a shared link is taken in: rewriting it into an in-app location, then the landing
 * controller and page that turn this location into an import, an accept sheet or a message. The
 * fixture tests run real import use cases over fake repositories and read the outcome from
 * recorded navigations, the fakes and visible items. A share token does not travel in the location
 * but waits in a ShareTokenBeacon under a reference that works once. The link must therefore be
 * rewritten with the same beacon that the controller's services hold.
 */
#include "app/features/sharing/share_landing_controller.h"

#include "app/features/sharing/accept_opponent_share_cubit.h"
#include "app/features/sharing/share_token_beacon.h"
#include "app/routing/app_route.h"
#include "app/shared/l10n/app_translator.h"
#include "core/async/timer_source.h"
#include "domain/features/inbox/session_metadata.h"
#include "domain/features/inbox/share_landing_use_cases.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sharing/imported_session.h"
#include "domain/models/scene_container/scene_container_ref.h"

#include "tests/fakes/fake_entities.h"
#include "tests/fakes/fake_inbox_repo.h"
#include "tests/fakes/fake_server_repo.h"
#include "tests/fakes/fake_session_repository.h"
#include "tests/fakes/fake_session_share_repo.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QUrlQuery>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono;

namespace {

/// Grants the accept right on the listed teams only.
class TeamRights final : public PermissionService
{
public:
    // Empty by default, so nobody may accept anywhere until a test names the teams.
    std::set<std::string> teams;
    Decision decide(const PermissionContext &, Permission permission,
                    const PermissionScope &scope) const override
    {
        // Gives null for a scope that is not an entity, and such a request falls through to the
        // denial below.
        const auto *entity = std::get_if<EntityScope>(&scope);
        if (permission == Permission::AcceptOpponentShare && entity &&
            teams.contains(entity->entityId))
            return Decision::allowed();
        return Decision::denied(DenialReason::NotMember);
    }
};

/// Metadata the cloud does not have: every long session link becomes a pointer row.
class NoMetadata final : public SessionMetadataFetcher
{
public:
    QCoro::Task<SessionMetadataFetchResult> fetch(std::string) override
    {
        // Answers with the network failure outcome, which the import turns into a pointer row that
        // the fake inbox records in pointersWritten.
        co_return SessionMetadataFetchNetwork{};
    }
};
class NoMaterializer final : public SessionMetadataMaterializer
{
public:
    QCoro::Task<Result<void>> materialize(std::string, SessionMetadata,
                                          std::optional<std::string>) override
    {
        // The fetcher above never returns metadata, so the tests have nothing to materialize.
        co_return Failure::unsupportedOperation();
    }
};

// Builds the expected location with the app's own route types, so the tests do not repeat the path
// format. Long links pass their session id, shares the key that shareSessionKey() makes from the
// token.
std::string inboxSession(const std::string &sessionId)
{
    return SceneContainerRoute{
        SceneContainerRef(SessionContainerRef{inboxEntityId, sessionId}).toLocation()}
        .location();
}

class ShareLandingPageViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
    }
    void TearDown() override
    {
        // The page holds a raw pointer to the controller, so the window has to go first.
        closeTestWindow(m_window);
        m_controller.reset();
    }

    // Built anew for each landing but always around the same fakes. Used references, inbox rows
    // and navigations therefore carry over from one landing to the next, which the tests that land
    // twice depend on.
    ShareLandingServices services()
    {
        ShareLandingServices s;
        s.beacon = m_beacon;
        s.shares = m_shares;
        s.importShare = std::make_shared<ImportSessionShareUseCase>(m_inbox, m_shares);
        s.importSession = std::make_shared<ImportSharedSessionUseCase>(
            m_inbox, std::make_shared<NoMetadata>(), std::make_shared<NoMaterializer>());
        s.saveScene = std::make_shared<SaveSharedSceneUseCase>(m_inbox);
        s.server = m_server;
        s.sessions = m_sessions;
        s.entities = m_entities;
        s.permissions = m_rights;
        s.permissionContext = std::make_shared<FixedPermissionContextSource>();
        // Captures the fixture, which is why TearDown resets the controller while the other
        // members still exist.
        s.navigate = [this](std::string location) { m_navigations.push_back(location); };
        s.openUpdateFlow = [this] { ++m_updateFlows; };
        // Time for the controller moves only through advance(), so waits such as the 800 ms one
        // are tested to the millisecond.
        s.timers = m_timers;
        return s;
    }

    /// A landing page over `location`, shown in German; returns once it has resolved or waits.
    void land(const std::string &location)
    {
        closeTestWindow(m_window);
        // Reset explicitly, because a plain assignment would construct the new controller while
        // the old one still lives. Callers wait for the outcome of the new landing with runUntil.
        m_controller.reset();
        m_controller =
            std::make_unique<ShareLandingController>(services(), QString::fromStdString(location));
        m_window = createTestWindow(
            m_engine,
            {"share_landing_view_test", 800, 720, "ShareLandingController controller",
             " ShareLandingPage { anchors.fill: parent; controller: host.controller;"
             "  }"},
            {{"controller", QVariant::fromValue(m_controller.get())}, {"dark", false}});
        ASSERT_TRUE(m_window);
    }
    bool shows(const QString &key) const
    {
        // Returns false without a window, so it can also be polled when none is open.
        auto *found = m_window ? findItem(*m_window, key) : nullptr;
        return found && found->isVisible();
    }
    void shoot(const char *name)
    {
        // Lets the page settle before the picture is taken.
        QTest::qWait(200);
        EXPECT_TRUE(saveScreenshot(
            *m_window, QStringLiteral("share_landing_%1_de_light").arg(QString::fromLatin1(name))));
    }

    QQmlEngine m_engine;
    std::shared_ptr<ShareTokenBeacon> m_beacon = std::make_shared<ShareTokenBeacon>();
    std::shared_ptr<FakeSessionShareRepo> m_shares = std::make_shared<FakeSessionShareRepo>();
    std::shared_ptr<FakeInboxRepo> m_inbox = std::make_shared<FakeInboxRepo>();
    std::shared_ptr<FakeServerRepo> m_server = std::make_shared<FakeServerRepo>();
    std::shared_ptr<FakeSessionRepository> m_sessions = std::make_shared<FakeSessionRepository>();
    std::shared_ptr<FakeEntities> m_entities = std::make_shared<FakeEntities>();
    std::shared_ptr<TeamRights> m_rights = std::make_shared<TeamRights>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::vector<std::string> m_navigations;
    int m_updateFlows = 0;
    std::unique_ptr<ShareLandingController> m_controller;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST(ShareLandingLocation, StashesTheTokenAndKeepsTheOtherParameters)
{
    ShareTokenBeacon beacon;
    // The reference replaces the token in the same place, so v, shareRef and x keep their order
    // and x stays encoded as a%20b. The host is dropped.
    const auto location = shareLandingLocation(
        QUrl("https://share.zavro.app/share/session?v=1&share=SECRET_tok-9&x=a%20b"), beacon);
    EXPECT_EQ(location.find("SECRET"), std::string::npos) << location;
    const QUrlQuery query(QUrl(QString::fromStdString(location)));
    // The reference is not known beforehand, so it is read back, checked to be eight digits and
    // then used to build the expected location.
    const auto reference = query.queryItemValue("shareRef").toStdString();
    EXPECT_EQ(reference.size(), 8u);
    EXPECT_TRUE(std::all_of(reference.begin(), reference.end(), ::isdigit)) << reference;
    EXPECT_EQ(location, "/share/session?v=1&shareRef=" + reference + "&x=a%20b");
    EXPECT_EQ(beacon.take(reference), "SECRET_tok-9");
    EXPECT_EQ(beacon.take(reference), std::nullopt) << "taken once";
    // A link without a share parameter stashes nothing and keeps its query as it is.
    EXPECT_EQ(shareLandingLocation(QUrl("https://share.zavro.app/share/scene?v=1&ses=s"), beacon),
              "/share/scene?v=1&ses=s");
}

TEST(ShareLandingLocation, TheInboxCodeIsTheShortCodeOrAStableDigest)
{
    // A short code carried in the location wins over the digest.
    EXPECT_EQ(stableInboxCode("/share/scene?v=1&ses=s1&_inboxCode=AB12CD34"), "AB12CD34");
    const auto code = stableInboxCode("/share/scene?v=1&ses=s1&vid=v1&start=1&dur=2");
    EXPECT_EQ(code, stableInboxCode("/share/scene?v=1&ses=s1&vid=v1&start=1&dur=2"));
    // Six characters of "local_" plus 12 hex digits make 18.
    EXPECT_EQ(code.size(), 18u);
    EXPECT_EQ(code.rfind("local_", 0), 0u);
    // SHA-1 of the location text, its first 12 hex digits.
    EXPECT_EQ(stableInboxCode("/share/scene?v=1"),
              "local_" + QCryptographicHash::hash("/share/scene?v=1", QCryptographicHash::Sha1)
                             .toHex()
                             .left(12)
                             .toStdString());
    // Removing a parameter from the middle must leave a single separator between its neighbours.
    EXPECT_EQ(withoutInboxCode("/share/scene?v=1&_inboxCode=X&t=a"), "/share/scene?v=1&t=a");
}

TEST_F(ShareLandingPageViewTest, ASecondLandingOnTheSameReferenceShowsTheShareAsGone)
{
    SharedSessionSnapshot snapshot;
    snapshot.sessionTitle = "Derby";
    // Two answers because a landing asks twice: first for the snapshot, to decide what to do, then
    // for the resolve that belongs to the import.
    m_shares->snapshotAnswer = SharedSessionResolveOutcome{SharedSessionResolved{snapshot}};
    m_shares->resolveAnswer = SharedSessionResolveOutcome{SharedSessionResolved{snapshot}};
    // Rewritten only once, so both landings below carry the same reference.
    const auto location = shareLandingLocation(
        QUrl("https://share.zavro.app/share/session?v=1&share=tok_1"), *m_beacon);

    land(location);
    ASSERT_TRUE(runUntil([&] { return m_controller->isDone(); }));
    EXPECT_EQ(m_navigations, std::vector<std::string>{inboxSession(shareSessionKey("tok_1"))});
    EXPECT_EQ(m_shares->resolvedTokens, std::vector<std::string>{"tok_1"});

    land(location);
    // The first landing took the token out of the beacon, so the reference now leads nowhere. The
    // page has to say so, with no second resolve or navigation.
    ASSERT_TRUE(runUntil([&] { return shows("sharing.landing.message.share_gone"); }));
    EXPECT_EQ(m_navigations.size(), 1u);
    EXPECT_TRUE(shows("sharing.landing.back_home_button"));
    EXPECT_FALSE(shows("sharing.landing.update_app_button"));
    shoot("share_gone");
}

TEST_F(ShareLandingPageViewTest, ASceneLinkOpenedTwiceGoesIntoOneInboxRow)
{
    const std::string location =
        "/share/scene?v=1&ses=s1&vid=v1&start=12.5&dur=8&t=Tor%20in%20der%2090.";
    land(location);
    ASSERT_TRUE(runUntil([&] { return m_controller->isDone(); }));
    land(location);
    ASSERT_TRUE(runUntil([&] { return m_controller->isDone(); }));
    // The inbox is asked to save on each landing. What prevents a second row is the equal code, a
    // digest of the location because the link carries no short code.
    ASSERT_EQ(m_inbox->scenesSaved.size(), 2u);
    EXPECT_EQ(m_inbox->scenesSaved[0], m_inbox->scenesSaved[1]) << "one code, so one row";
    EXPECT_EQ(m_inbox->scenesSaved[0], stableInboxCode(location));
    const auto inbox =
        SceneContainerRoute{SceneContainerRef(InboxScenesContainerRef{}).toLocation()}.location();
    EXPECT_EQ(m_navigations, (std::vector<std::string>{inbox, inbox}));
}

TEST_F(ShareLandingPageViewTest, ASignedOutSessionLinkWithAnOrganisationImportsAfter800Ms)
{
    // Nobody is signed in, but the link names an organisation, so the controller gives an account
    // time to appear before it imports.
    land("/share/session?v=1&ses=s_42&org=org_1&t=Derby");
    // Real time for the page to draw; the controller's own timer does not move with it.
    QTest::qWait(100);
    ASSERT_TRUE(shows("sharing.landing.resolving"));
    shoot("resolving");
    // 799 ms must not be enough and one more has to be, which pins the limit at 800 from both
    // sides.
    m_timers->advance(milliseconds{799});
    // Runs the event loop so that an import started too early would show up in the navigations.
    QTest::qWait(50);
    EXPECT_TRUE(m_navigations.empty()) << "still waiting for an account";
    m_timers->advance(milliseconds{1});
    ASSERT_TRUE(runUntil([&] { return m_controller->isDone(); }));
    EXPECT_EQ(m_inbox->pointersWritten, std::vector<std::string>{"s_42"});
    EXPECT_EQ(m_navigations, std::vector<std::string>{inboxSession("s_42")});
}

TEST_F(ShareLandingPageViewTest, AMemberWithoutTeamOrLocalSessionHasNoAccess)
{
    ServerAuthSession session;
    session.token = "t";
    session.userId = "u1";
    // The same organisation as in the link, so the refusal is not about a foreign one: no team and
    // no local session is there to open it with.
    session.orgId = "org_1";
    m_server->setAuthSession(session);
    land("/share/session?v=1&ses=s_42&org=org_1");
    // The timer is never advanced here: with an account present the answer has to come without the
    // 800 ms wait.
    ASSERT_TRUE(runUntil([&] { return shows("sharing.landing.message.no_access"); }));
    EXPECT_TRUE(m_navigations.empty());
    shoot("no_access");
}

TEST_F(ShareLandingPageViewTest, AnUnsupportedVersionOffersTheUpdateAndAMissingVersionOnlyHome)
{
    // A version the app does not know can be cured by an update, so that button is offered. The
    // link without a version further down is invalid, and there only the way home remains.
    land("/share/scene?v=9&ses=s1&vid=v1&start=1&dur=2");
    ASSERT_TRUE(runUntil([&] { return shows("sharing.landing.message.outdated_app"); }));
    EXPECT_TRUE(shows("sharing.landing.update_app_button"));
    EXPECT_TRUE(shows("sharing.landing.back_home_button"));
    shoot("outdated_app");
    tapWhenShown(*m_window, "sharing.landing.update_app_button");
    EXPECT_EQ(m_updateFlows, 1);

    land("/share/scene?ses=s1&vid=v1&start=1&dur=2");
    ASSERT_TRUE(runUntil([&] { return shows("sharing.landing.message.invalid_link"); }));
    EXPECT_FALSE(shows("sharing.landing.update_app_button"));
    EXPECT_TRUE(shows("sharing.landing.back_home_button"));
    // Covers the first landing as well: tapping update opened the update flow and navigated
    // nowhere.
    EXPECT_TRUE(m_navigations.empty());
    tapWhenShown(*m_window, "sharing.landing.back_home_button");
    EXPECT_EQ(m_navigations, std::vector<std::string>{"/home"});
    EXPECT_EQ(m_updateFlows, 1);
}

TEST_F(ShareLandingPageViewTest, AnOpponentShareShowsTheAcceptSheetBeforeTheImport)
{
    SharedSessionSnapshot snapshot;
    // This audience leads to the accept sheet. The snapshot in the share_gone test leaves it
    // unset, and that share is imported at once.
    snapshot.audience = SessionShareAudience::Opponent;
    snapshot.sessionTitle = "SG Süd – TSV Nord";
    snapshot.orgName = "SG Süd";
    snapshot.entityName = "C-Jugend";
    snapshot.acceptPreview = AcceptPreview{2.46, 0, std::nullopt, std::nullopt};
    m_shares->snapshotAnswer = SharedSessionResolveOutcome{SharedSessionResolved{snapshot}};
    m_shares->resolveAnswer = SharedSessionResolveOutcome{SharedSessionResolved{snapshot}};
    // team_c is in the entity list below but not here, so its tile must be filtered out.
    m_rights->teams = {"team_a", "team_b"};
    Entity a{"team_a"};
    a.name = "C-Jugend";
    Entity b{"team_b"};
    b.name = "B-Jugend";
    Entity c{"team_c"};
    c.name = "Damen";
    m_entities->lists.add(std::vector<Entity>{a, b, c});
    auto game = FakeSessionRepository::document("g1", false, false);
    game.title = "TSV Nord – SG Süd";

    land("/share/session?v=1&share=tok_opp");
    ASSERT_TRUE(runUntil([&] { return shows("sharing.accept.sheet"); }));
    EXPECT_TRUE(m_shares->resolvedTokens.empty()) << "the import waits for the sheet";
    EXPECT_TRUE(shows("sharing.accept.entity_tile.team_a"));
    EXPECT_FALSE(shows("sharing.accept.entity_tile.team_c")) << "no accept right there";
    shoot("accept_sheet_teams");
    tapWhenShown(*m_window, "sharing.accept.entity_tile.team_a");
    // The team's games arrive while the sheet shows that they load.
    ASSERT_TRUE(runUntil([&] { return shows("sharing.accept.sessions_loading"); }));
    // Published only now, since games that were there from the start could skip the loading state
    // the test wants to see.
    m_sessions->publishAll(std::vector<SessionV2>{game});
    ASSERT_TRUE(runUntil([&] { return shows("sharing.accept.new_session_tile"); }));
    tapWhenShown(*m_window, "sharing.accept.session_tile.g1");
    ASSERT_TRUE(runUntil([&] { return shows("sharing.accept.include_events_toggle"); }));
    QTest::qWait(300);
    shoot("accept_sheet");

    // Closing the sheet without accepting does not drop the share: the import that was waiting
    // runs now, and only now is the token resolved.
    m_controller->closeAcceptSheet();
    ASSERT_TRUE(runUntil([&] { return m_controller->isDone(); }));
    EXPECT_EQ(m_shares->resolvedTokens, std::vector<std::string>{"tok_opp"});
    // A team and a game were picked but not confirmed, so the share ends up in the inbox and not
    // with team_a.
    EXPECT_EQ(m_navigations, std::vector<std::string>{inboxSession(shareSessionKey("tok_opp"))});
}

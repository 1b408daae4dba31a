/*
 * Opens a SessionContainerGate over fakes and checks which view it shows as permissions and the
 * session document change. The tests steer two streams, the permission context and the watched
 * session, and read the result from the gate's view, page, deletion state, notices and leave
 * callback. A page exists while the workspace shows and is dropped when the view changes to
 * another one. The context has to be set before the gate opens when a test depends on the first
 * view, and leaving needs a turn of the Qt event loop.
 */
#include "app/features/session/view/session_container_gate.h"

#include "app/features/scene_container/view/scene_container_page_controller.h"
#include "app/shared/notices/app_notice_center.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "tests/app/features/scene_container/view/page_services_of.h"
#include "tests/fakes/fake_scene_container_source.h"
#include "tests/fakes/fake_session_repository.h"

#include "core/async/timer_source.h"
#include "core/locator/service_locator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace zavro;
using zavro::test::pageServicesOf;

namespace {

/// A permission context the test changes while the gate is open.
class SteeredPermissionContexts : public PermissionContextSource
{
public:
    PermissionContext current() const override { return m_contexts.value(); }
    Stream<PermissionContext> watch() const override { return m_contexts.stream(); }
    void set(PermissionContext context) { m_contexts.add(std::move(context)); }

private:
    // Starts as the empty context, which the gate treats as signed out, so a test that sets
    // nothing would be denied.
    BehaviorSubject<PermissionContext> m_contexts{PermissionContext::empty()};
};

PermissionContext gateMemberOf(const std::string &entityId, std::set<MemberRole> roles,
                               bool teamAdmin = false)
{
    PermissionContext context;
    context.userId = "u1";
    EntityMembership membership;
    membership.entityId = entityId;
    membership.roles = std::move(roles);
    membership.isTeamAdmin = teamAdmin;
    context.memberships.push_back(membership);
    return context;
}

// Leaving the page happens on a later turn of the loop, so a test calls this before it looks at
// that result. Several rounds also let events run that were posted by earlier ones.
void gateSpin()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class SessionContainerGateTest : public testing::Test
{
protected:
    // The shared fakes are declared after the services struct, but their initializers have all run
    // by the time this body copies the pointers.
    SessionContainerGateTest()
    {
        m_services.rules = std::make_shared<PermissionServiceImpl>();
        m_services.permissions = m_contexts;
        m_services.sessions = m_sessions;
        m_services.notices = m_notices;
    }
    // The gate goes first, while the whole fixture is still alive. Left to member order, the list
    // and the counter its callbacks write to would be destroyed before it. The null check covers a
    // test that never calls open().
    ~SessionContainerGateTest() override
    {
        if (m_gate)
            m_gate->close();
        m_gate.reset();
        // The pages the gate let go of are deleted on the next turn of the loop.
        gateSpin();
    }

    void open()
    {
        m_gate = std::make_unique<SessionContainerGate>(
            "e1", "s1", m_services,
            [this] {
                // Counts the pages so a test can tell a new page from one that was kept.
                ++m_pagesMade;
                return std::make_unique<SceneContainerPageController>(
                    m_source, pageBuilderOf(SessionContainerRef{"e1", "s1"}, m_locator));
            },
            [this](const std::string &entityId) { m_left.push_back(entityId); });
    }

    GateView view() const { return m_gate->view(); }
    void deliver(bool deleted, bool released)
    {
        m_sessions->session.add(
            std::optional(FakeSessionRepository::document("s1", deleted, released)));
    }

    ServiceLocator m_locator;
    SessionContainerGateServices m_services;
    std::shared_ptr<SteeredPermissionContexts> m_contexts =
        std::make_shared<SteeredPermissionContexts>();
    std::shared_ptr<FakeSessionRepository> m_sessions = std::make_shared<FakeSessionRepository>();
    std::shared_ptr<FakeSceneContainerSource> m_source =
        std::make_shared<FakeSceneContainerSource>();
    // Its timers are virtual and no test advances them, so nothing timed happens to a notice while
    // a test looks at it.
    std::shared_ptr<AppNoticeCenter> m_notices =
        std::make_shared<AppNoticeCenter>(std::make_shared<ManualTimerSource>());
    std::unique_ptr<SessionContainerGate> m_gate;
    std::vector<std::string> m_left;
    int m_pagesMade = 0;
};

} // namespace

TEST_F(SessionContainerGateTest, ShowsTheWorkspaceOnlyToWhoMaySeeTheTeam)
{
    struct Case
    {
        const char *name;
        PermissionContext context;
        GateView view;
    };
    // A trainer of e1 gets the workspace before any session document arrives, while a player
    // depends on the release and has to wait for it. Being a trainer of e2 gives no access to e1.
    const Case cases[] = {
        {"signed out", PermissionContext::empty(), GateView::GateDenied},
        {"member of another team", gateMemberOf("e2", {MemberRole::Trainer}), GateView::GateDenied},
        {"coach", gateMemberOf("e1", {MemberRole::Trainer}), GateView::GateWorkspace},
        {"player, nothing heard yet", gateMemberOf("e1", {MemberRole::Spieler}),
         GateView::GateWaiting},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ServiceLocator locator;
        auto contexts = std::make_shared<SteeredPermissionContexts>();
        contexts->set(c.context);
        SessionContainerGateServices services;
        services.rules = std::make_shared<PermissionServiceImpl>();
        services.permissions = contexts;
        services.sessions = std::make_shared<FakeSessionRepository>();
        services.notices = m_notices;
        auto source = std::make_shared<FakeSceneContainerSource>();
        // The leave callback can stay empty because no session is delivered in these cases. The
        // locator and source are captured by reference, so they are declared before the gate.
        SessionContainerGate gate("e1", "s1", std::move(services),
                                  [&] {
                                      return std::make_unique<SceneContainerPageController>(
                                          source,
                                          pageBuilderOf(SessionContainerRef{"e1", "s1"}, locator));
                                  },
                                  {});
        EXPECT_EQ(gate.view(), c.view);
        EXPECT_EQ(gate.page() != nullptr, c.view == GateView::GateWorkspace);
        // The deletion state is there even when the view is denied.
        EXPECT_NE(gate.deletion(), nullptr);
        gate.close();
        gateSpin();
    }
}

TEST_F(SessionContainerGateTest, APlayerFollowsTheReleaseLiveWithoutReopening)
{
    m_contexts->set(gateMemberOf("e1", {MemberRole::Spieler}));
    open();
    EXPECT_EQ(view(), GateView::GateWaiting);
    // The first document ends the waiting: an unreleased session turns it into a denial, not into
    // more waiting.
    deliver(false, false);
    EXPECT_EQ(view(), GateView::GateDenied);
    EXPECT_EQ(m_gate->page(), nullptr);
    deliver(false, true);
    EXPECT_EQ(view(), GateView::GateWorkspace);
    EXPECT_NE(m_gate->page(), nullptr);
    deliver(false, false);
    EXPECT_EQ(view(), GateView::GateDenied);
    EXPECT_EQ(m_gate->page(), nullptr);
    // No document at all is no release either.
    m_sessions->session.add(std::optional<SessionV2>{});
    EXPECT_EQ(view(), GateView::GateDenied);
}

TEST_F(SessionContainerGateTest,
       ASessionDeletedWhileOpenShowsTheDeletedViewOnceWithANoticeAndLeaves)
{
    m_contexts->set(gateMemberOf("e1", {MemberRole::Trainer}));
    open();
    // The workspace starts while the first value is on its way.
    EXPECT_EQ(view(), GateView::GateWorkspace);
    // This live value is what makes the next one a deletion while open. Without it the session
    // would count as already deleted, with no notice and no leaving.
    deliver(false, false);
    EXPECT_EQ(m_gate->deletion()->state(), SessionPresence::Live);
    deliver(true, false);
    EXPECT_EQ(view(), GateView::GateDeleted);
    EXPECT_EQ(m_gate->page(), nullptr);
    ASSERT_EQ(m_notices->visible().size(), 1u);
    // The id carries the session id, here s1.
    EXPECT_EQ(m_notices->visible().front().id, "session-deleted-remotely-s1");
    EXPECT_EQ(m_notices->visible().front().message, "This session has been deleted.");
    // The page leaves after the current frame.
    EXPECT_TRUE(m_left.empty());
    gateSpin();
    // One entry proves that the gate left once, and it is the entity that is handed over, not the
    // session.
    EXPECT_EQ(m_left, (std::vector<std::string>{"e1"}));
    // Restored elsewhere: the workspace comes back with a new page.
    deliver(false, false);
    EXPECT_EQ(view(), GateView::GateWorkspace);
    // One page from opening and one from the restore; the deletion had dropped the first.
    EXPECT_EQ(m_pagesMade, 2);
}

TEST_F(SessionContainerGateTest, ASessionAlreadyDeletedShowsTheDeletedViewWithoutNoticeOrNavigation)
{
    m_contexts->set(gateMemberOf("e1", {MemberRole::Trainer}));
    open();
    deliver(true, false);
    gateSpin();
    EXPECT_EQ(view(), GateView::GateDeleted);
    EXPECT_EQ(m_gate->deletion()->state(), SessionPresence::Deleted);
    EXPECT_TRUE(m_notices->visible().empty());
    EXPECT_TRUE(m_left.empty());
    // A repeated deleted value must not be taken for a deletion that happened while open, since no
    // live value came in between.
    deliver(true, false);
    EXPECT_EQ(m_gate->deletion()->state(), SessionPresence::Deleted);
}

TEST_F(SessionContainerGateTest, AFailingWatchKeepsTheWorkspaceAndItsState)
{
    m_contexts->set(gateMemberOf("e1", {MemberRole::Trainer}));
    open();
    deliver(false, false);
    // The failure travels as a value in the stream, so it does not end the watch. The gate keeps
    // what it knew last.
    m_sessions->session.add(Result<std::optional<SessionV2>>(Failure::decoding("bad document")));
    EXPECT_EQ(view(), GateView::GateWorkspace);
    EXPECT_EQ(m_gate->deletion()->state(), SessionPresence::Live);
    // The subscription stays open.
    deliver(true, false);
    // Reaching this state also shows that the live state from before the failure was remembered.
    EXPECT_EQ(m_gate->deletion()->state(), SessionPresence::DeletedWhileOpen);
}

TEST_F(SessionContainerGateTest, LosingTheTeamWhileOpenTakesTheWorkspaceAway)
{
    m_contexts->set(gateMemberOf("e1", {MemberRole::Trainer}));
    open();
    EXPECT_EQ(view(), GateView::GateWorkspace);
    // The change takes effect at once, with no turn of the event loop and no new session value.
    m_contexts->set(PermissionContext::empty());
    EXPECT_EQ(view(), GateView::GateDenied);
    EXPECT_EQ(m_gate->page(), nullptr);
}

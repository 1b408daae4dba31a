/*
 * Checks how the home page picks its body: first the free functions chooseHomeBody and
 * forwardTarget over plain inputs, then a HomePageCubit fed by streams. The fixture pushes app,
 * box and parked-account states into stream controllers and reads the cubit's body straight after.
 * Time moves only through a ManualTimerSource, so the 12 second grace passes without real waiting.
 * Calls to the actions land in one ordered log, which the last test polls with runUntil, because
 * those calls run as coroutines.
 */
#include "app/features/home/home_actions.h"
#include "app/features/home/home_body.h"
#include "app/features/home/home_page_cubit.h"
#include "domain/features/sync/sync_state.h"
#include "domain/features/sync/watch_engine_sync_progress_use_case.h"

#include "tests/fakes/fake_sync_manager.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

Entity homeTeam(const std::string &id)
{
    return Entity{.id = id, .name = id};
}

// With the default empty list the box is connected but offers nothing to choose, which is what the
// signed-out pro box case needs.
BoxDiscoveryConnected connectedBox(RecorderMode mode, std::vector<RecorderEntityInfo> teams = {})
{
    BoxDiscoveryConnected box;
    box.mode = mode;
    box.entities = std::move(teams);
    return box;
}

// The number in front of each case is its row in the order of precedence. Several cases also meet
// the condition of a lower row, to prove the order: case 1 has a team that alone would give
// ForwardToEntity in row 8, yet the box in need of set-up decides.
TEST(HomeBody, TheFirstRowWhoseConditionHoldsDecides)
{
    const BoxDiscoveryStatus notFound = BoxDiscoveryNotFound{};
    const BoxDiscoveryStatus needsSetup = BoxDiscoveryNeedsSetup{"http://box", "rec"};
    // Two fields leave the mode at its default, which the table expects to count as community. The
    // pro variant has to name its mode.
    const BoxDiscoveryStatus communityAuth = BoxDiscoveryNeedsAuth{"http://box", "rec"};
    const BoxDiscoveryStatus proAuth =
        BoxDiscoveryNeedsAuth{"http://box", "rec", RecorderMode::Pro};
    const BoxDiscoveryStatus proBox = connectedBox(RecorderMode::Pro);
    const BoxDiscoveryStatus offering =
        connectedBox(RecorderMode::Community, {{"t1", "A"}, {"t2", "B"}});
    const HomeParkedAccount parked{"lea@example.test", 3};
    struct Case
    {
        const char *what;
        // Fields a case does not name keep their defaults, and the table leans on that: "9: a box
        // not found within the grace" never sets withinDiscoveryGrace, so changing that default to
        // false would turn its result into NoEntities.
        HomeInputs inputs;
        HomeBody body;
    };
    const Case cases[] = {
        {"1: a box that needs set-up wins over teams",
         {.entities = {homeTeam("a")}, .signedIn = true, .box = needsSetup},
         HomeBody::CommunitySetup},
        {"2: a community box needing the admin wins over a parked account and teams",
         {.entities = {homeTeam("a")}, .box = communityAuth, .parked = parked},
         HomeBody::BoxNeedsAuth},
        {"3: signed out with a parked account, a pro box asking",
         {.box = proAuth, .parked = parked},
         HomeBody::ParkedAccount},
        {"4: signed out at a pro box", {.box = proBox}, HomeBody::ProModeLogin},
        {"4: a pro box asking while signed in gives the normal rows",
         {.entities = {homeTeam("a")}, .signedIn = true, .box = proAuth},
         HomeBody::ForwardToEntity},
        {"5: pending roster before a running first sync",
         {.signedIn = true, .box = notFound, .initialSyncRunning = true, .rosterPending = true},
         HomeBody::PendingApproval},
        {"6: a first sync running",
         {.signedIn = true, .box = notFound, .initialSyncRunning = true},
         HomeBody::InitialSync},
        {"6: a snapshot install in progress",
         {.signedIn = true, .box = notFound, .bootstrapProgress = SyncBootstrapProgress{}},
         HomeBody::InitialSync},
        {"6 needs the sync state: before it delivered, not syncing",
         {.signedIn = true, .box = notFound, .withinDiscoveryGrace = false},
         HomeBody::NoEntities},
        {"7: a connected box offering two teams",
         {.signedIn = true, .box = offering},
         HomeBody::ChooseEntities},
        {"8: teams forward",
         {.entities = {homeTeam("a")}, .box = notFound},
         HomeBody::ForwardToEntity},
        {"9: unknown box status regardless of the grace",
         {.withinDiscoveryGrace = false},
         HomeBody::ConnectingToBox},
        {"9: a box not found within the grace", {.box = notFound}, HomeBody::ConnectingToBox},
        {"10: a box not found after the grace",
         {.box = notFound, .withinDiscoveryGrace = false},
         HomeBody::NoEntities},
    };
    // Comparing names instead of enum values makes a failure print readable bodies, and the
    // std::string on one side forces a comparison by content.
    for (const auto &c : cases)
        EXPECT_EQ(homeBodyName(chooseHomeBody(c.inputs)), std::string(homeBodyName(c.body)))
            << c.what;
}

TEST(HomeBody, ForwardsToTheFirstTeamThatIsNeitherPersonalNorTheInbox)
{
    EXPECT_EQ(forwardTarget({homeTeam("personal"), homeTeam("a"), homeTeam("entity_inbox_local")},
                            "personal"),
              "a");
    // The inbox is passed over only while another team can be had. Alone in the list it is still
    // the target, and just an empty list gives none.
    EXPECT_EQ(forwardTarget({homeTeam("entity_inbox_local")}, std::nullopt), "entity_inbox_local");
    EXPECT_EQ(forwardTarget({}, std::nullopt), std::nullopt);
}

// Writes each call with its arguments into one vector, so a test can check the order across
// different actions and not just their number.
class RecordingHomeActions final : public HomeActions
{
public:
    void openSignIn() override { calls.push_back("sign_in"); }
    void openInviteCode() override { calls.push_back("invite"); }
    void chooseTeams() override { calls.push_back("choose"); }
    // The answer is read from confirms when the body runs, so a test sets the flag before it
    // triggers the discard it should affect.
    QCoro::Task<bool> confirmDiscard(std::string label, std::int64_t n) override
    {
        calls.push_back("confirm " + label + " " + std::to_string(n));
        co_return confirms;
    }
    QCoro::Task<> discardParkedAccount() override
    {
        calls.push_back("discard");
        co_return;
    }
    QCoro::Task<bool> signInAsBoxAdmin(std::string url, std::string id) override
    {
        calls.push_back("admin " + url + " " + id);
        co_return true;
    }
    bool confirms = false;
    std::vector<std::string> calls;
};

class HomePageCubitTest : public ::testing::Test
{
protected:
    // Only the box's start value varies. Each source has a start value or a stream for later
    // changes, and the fixture keeps its own shared pointers to the actions and timers, so it can
    // still drive them after the sources have moved into the cubit.
    std::unique_ptr<HomePageCubit> make(BoxDiscoveryStatus box = BoxDiscoveryNotFound{})
    {
        HomePageSources sources;
        // No session in the start state means the cubit begins signed out.
        sources.app = AppRunning{};
        sources.appStates = m_app.stream();
        sources.box = std::move(box);
        sources.boxStates = m_box.stream();
        sources.syncProgress = std::make_shared<WatchEngineSyncProgressUseCase>(m_syncEngine);
        sources.parkedStates = m_parked.stream();
        sources.actions = m_actions;
        sources.timers = m_timers;
        return std::make_unique<HomePageCubit>(std::move(sources));
    }
    // Signs in with neither teams nor a personal entity, so no forwarding hides the rows under
    // test.
    void signIn()
    {
        ServerAuthSession session;
        session.userId = "user";
        m_app.add(AppRunning{AuthState{session}, {}});
    }

    // These members outlive the cubit, which each test holds in a local variable.
    StreamController<AppState> m_app;
    StreamController<BoxDiscoveryStatus> m_box;
    std::shared_ptr<test::FakeSyncManager> m_syncEngine = std::make_shared<test::FakeSyncManager>();
    StreamController<std::optional<HomeParkedAccount>> m_parked;
    std::shared_ptr<RecordingHomeActions> m_actions = std::make_shared<RecordingHomeActions>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
};

TEST_F(HomePageCubitTest, ABoxNotFoundConnectsFor12SecondsAfterStartAndAgainAfterASignIn)
{
    auto cubit = make();
    EXPECT_EQ(cubit->body(), HomeBody::ConnectingToBox);
    // One millisecond short of the bound still connects. The next step reaches exactly 12,000 ms,
    // and that already ends the grace.
    m_timers->advance(11'999ms);
    EXPECT_EQ(cubit->body(), HomeBody::ConnectingToBox);
    m_timers->advance(1ms);
    EXPECT_EQ(cubit->body(), HomeBody::NoEntities);
    EXPECT_FALSE(cubit->signedIn());

    // The change from signed out to signed in starts a second full grace, although the first one
    // is spent.
    signIn();
    EXPECT_EQ(cubit->body(), HomeBody::ConnectingToBox);
    m_timers->advance(12s);
    EXPECT_EQ(cubit->body(), HomeBody::NoEntities);
    // Staying signed in opens no new grace.
    signIn();
    EXPECT_EQ(cubit->body(), HomeBody::NoEntities);

    // An unknown box does not depend on the grace: it reads as connecting even now that both have
    // run out.
    m_box.add(BoxDiscoveryUnknown{});
    EXPECT_EQ(cubit->body(), HomeBody::ConnectingToBox);
}

TEST_F(HomePageCubitTest, ForwardsOnceTheListHasATeamAndNamesItsLocation)
{
    auto cubit = make();
    EXPECT_TRUE(cubit->forwardLocation().isEmpty());
    ServerAuthSession session;
    session.personalEntityId = "personal";
    m_app.add(
        AppRunning{AuthState{session},
                   {homeTeam("personal"), homeTeam("A team"), homeTeam("entity_inbox_local")}});
    EXPECT_EQ(cubit->body(), HomeBody::ForwardToEntity);
    // The space in the id is percent-encoded, so "A team" becomes "A%20team" in the path.
    EXPECT_EQ(cubit->forwardLocation(), "/home/entities/A%20team");
    // A failing entity list leaves the running state: the signed-out rows with no team.
    m_app.add(AppError{"boom"});
    EXPECT_FALSE(cubit->signedIn());
    EXPECT_TRUE(cubit->forwardLocation().isEmpty());
}

TEST_F(HomePageCubitTest, DiscardingAsksFirstAndAdminSignInOpensTheBoxPage)
{
    auto cubit = make(BoxDiscoveryNeedsAuth{"http://127.0.0.1:1", "rec-1"});
    int boxPages = 0;
    QObject::connect(cubit.get(), &HomePageCubit::boxPageRequested, [&] { ++boxPages; });
    // The address and recorder id come from the box status. The fake reports success, and that
    // leads to the signal.
    cubit->signInAsBoxAdmin();
    ASSERT_TRUE(zavro::test::runUntil([&] { return boxPages == 1; }));

    // The box has to leave its needs-auth state first: a community box asking for the admin
    // outranks a parked account.
    m_box.add(BoxDiscoveryNotFound{});
    m_parked.add(HomeParkedAccount{"lea@example.test", 2});
    EXPECT_EQ(cubit->body(), HomeBody::ParkedAccount);
    // Refused, so it logs a confirm and nothing else. The second try logs a confirm and a discard,
    // which with the admin call makes the four entries awaited below.
    cubit->discardParkedAccount();
    m_actions->confirms = true;
    cubit->discardParkedAccount();
    ASSERT_TRUE(zavro::test::runUntil([&] { return m_actions->calls.size() == 4; }));
    EXPECT_EQ(m_actions->calls, (std::vector<std::string>{
                                    "admin http://127.0.0.1:1 rec-1", "confirm lea@example.test 2",
                                    "confirm lea@example.test 2", "discard"}));
    const auto text = cubit->parkedAccountText();
    EXPECT_TRUE(text.contains("lea@example.test")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(" Sign in again to upload them.")) << text.toStdString();
}

} // namespace

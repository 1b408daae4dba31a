/*
 * Tests which sessions of a team reach a listener, depending on the roles in the current
 * permission context. Sessions come from a fake repository and pass through the real permission
 * service, so the role table checks the actual rules. A context source that can change shows that
 * a new role filters the list again without any new sessions. The last test separates a repository
 * failure, which is passed on, from a missing rule set, which gives an empty list.
 */
#include "domain/features/entities/watch_listed_sessions_use_case.h"

#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

#include "tests/fakes/fake_permission_context_source.h"
#include "tests/fakes/fake_session_repository.h"

#include <gtest/gtest.h>

using namespace zavro;
using zavro::test::memberOf;

namespace {

using Sessions = Result<std::vector<SessionV2>>;

/// A permission context the test changes while the list is watched.
class ChangingPermissionContexts : public PermissionContextSource
{
public:
    explicit ChangingPermissionContexts(PermissionContext first) : m_contexts(std::move(first)) {}
    // Read from the same subject that feeds watch(), so a snapshot and the stream can't disagree.
    PermissionContext current() const override { return m_contexts.value(); }
    Stream<PermissionContext> watch() const override { return m_contexts.stream(); }
    // Listeners get the new context during this call, so a test can check the refiltered list on
    // the next line.
    void set(PermissionContext context) { m_contexts.add(std::move(context)); }

private:
    // The subject holds a value from construction on, so current() has an answer before the first
    // set().
    BehaviorSubject<PermissionContext> m_contexts;
};

// The id is copied and not moved into the document, because the scene below still needs it. The
// scene's id is derived from it, for example "scene_of_released", which lets a test tell whose
// scenes arrived.
SessionV2 gameWithScene(std::string id, bool released)
{
    auto session = FakeSessionRepository::document(id, false, released);
    SceneV2 scene;
    scene.id = "scene_of_" + id;
    scene.entityId = id;
    session.scenes.push_back(scene);
    return session;
}

// Keeps the order of the list. No emission and a failure both give no ids.
std::vector<std::string> listedSessionIdsOf(const std::optional<Sessions> &sessions)
{
    std::vector<std::string> ids;
    if (sessions && *sessions)
        for (const auto &session : sessions->value())
            ids.push_back(session.id);
    return ids;
}

class WatchListedSessionsTest : public ::testing::Test
{
protected:
    // The source is looked up through the fixture when the lambda runs, so a test has to set
    // contexts before it starts listening.
    WatchListedSessionsUseCase useCase()
    {
        return WatchListedSessionsUseCase(sessions, std::make_shared<PermissionServiceImpl>(),
                                          [this] { return contexts; });
    }
    void publishTwoGames()
    {
        // The unreleased game goes first, and the expected lists of this suite rely on that order.
        sessions->publishAll(std::vector<SessionV2>{gameWithScene("unreleased", false),
                                                    gameWithScene("released", true)});
    }

    std::shared_ptr<FakeSessionRepository> sessions = std::make_shared<FakeSessionRepository>();
    std::shared_ptr<PermissionContextSource> contexts;
};

TEST_F(WatchListedSessionsTest, OnlyAPlayerOnlyMemberLosesTheUnreleasedSessions)
{
    struct Case
    {
        const char *who;
        PermissionContext context;
        std::vector<std::string> listed;
    };
    auto boxAdminPlayer = memberOf("team", {MemberRole::Spieler});
    boxAdminPlayer.boxAdminEntities = {"team"};
    // The filter hits members whose roles are only player, only parent, or both. One further role
    // such as coach, or box administration of the team, lifts it. Someone without a membership in
    // this team isn't filtered either, so a player from "elsewhere" and an empty context both get
    // the two games.
    const Case cases[] = {
        {"a player", memberOf("team", {MemberRole::Spieler}), {"released"}},
        {"a parent", memberOf("team", {MemberRole::Eltern}), {"released"}},
        {"a player and parent",
         memberOf("team", {MemberRole::Spieler, MemberRole::Eltern}),
         {"released"}},
        {"a player who also coaches",
         memberOf("team", {MemberRole::Spieler, MemberRole::Trainer}),
         {"unreleased", "released"}},
        {"a coach", memberOf("team", {MemberRole::Trainer}), {"unreleased", "released"}},
        {"a supervisor", memberOf("team", {MemberRole::Betreuer}), {"unreleased", "released"}},
        {"a player who is the team's box admin", boxAdminPlayer, {"unreleased", "released"}},
        {"a player of another team",
         memberOf("elsewhere", {MemberRole::Spieler}),
         {"unreleased", "released"}},
        {"nobody signed in", PermissionContext::empty(), {"unreleased", "released"}},
    };
    for (const auto &c : cases) {
        contexts = std::make_shared<FixedPermissionContextSource>(c.context);
        auto watch = useCase();
        std::optional<Sessions> listed;
        auto sub = watch.call("team").listen([&](const Sessions &value) { listed = value; });
        publishTwoGames();
        EXPECT_EQ(listedSessionIdsOf(listed), c.listed) << c.who;
    }
}

TEST_F(WatchListedSessionsTest, AChangedContextRefiltersAndTheScenesComeAlong)
{
    // Kept under its own type, because set() is declared on the test's class, while contexts is a
    // pointer to the base.
    auto changing =
        std::make_shared<ChangingPermissionContexts>(memberOf("team", {MemberRole::Trainer}));
    contexts = changing;
    auto watch = useCase();
    std::optional<Sessions> listed;
    auto sub = watch.call("team").listen([&](const Sessions &value) { listed = value; });
    publishTwoGames();
    ASSERT_EQ(listedSessionIdsOf(listed), (std::vector<std::string>{"unreleased", "released"}));
    EXPECT_EQ(listed->value().at(0).scenes.at(0).id, "scene_of_unreleased");

    // Demoted to player while the page is open: the unreleased game and its scenes go at once.
    changing->set(memberOf("team", {MemberRole::Spieler}));
    ASSERT_EQ(listedSessionIdsOf(listed), std::vector<std::string>{"released"});
    // Index 0 held the unreleased game before the change and holds the released one now, so this
    // also shows that the scenes moved along with their session.
    EXPECT_EQ(listed->value().at(0).scenes.at(0).id, "scene_of_released");

    // A late listener of the same stream gets the latest list at once.
    auto stream = watch.call("team");
    std::optional<Sessions> first, late;
    auto a = stream.listen([&](const Sessions &value) { first = value; });
    publishTwoGames();
    // Nothing is published after this listen, so late can only be filled by a replay. The context
    // is still that of a player, hence the single game.
    auto b = stream.listen([&](const Sessions &value) { late = value; });
    EXPECT_EQ(listedSessionIdsOf(late), std::vector<std::string>{"released"});
}

TEST_F(WatchListedSessionsTest, AFailurePassesOnAndWithoutARuleNothingIsListed)
{
    // With the rules in place an empty context would see both games, so the empty list at the end
    // is due to the missing rules and not to this context.
    contexts = std::make_shared<FixedPermissionContextSource>(PermissionContext::empty());
    auto watch = useCase();
    std::optional<Sessions> listed;
    auto sub = watch.call("team").listen([&](const Sessions &value) { listed = value; });
    sessions->publishAll(Failure::server(500, "boom"));
    ASSERT_TRUE(listed);
    ASSERT_FALSE(*listed);
    EXPECT_EQ(listed->failure().kind(), FailureKind::Server);

    // A use case built without the permission rules fails closed.
    WatchListedSessionsUseCase unruled(sessions, nullptr, [this] { return contexts; });
    std::optional<Sessions> none;
    auto sub2 = unruled.call("team").listen([&](const Sessions &value) { none = value; });
    publishTwoGames();
    // The list has to be a success that is empty, not a failure. Even the released game is held
    // back.
    ASSERT_TRUE(none && *none);
    EXPECT_TRUE(none->value().empty());
}

} // namespace

/*
 * Pins the answers of PermissionServiceImpl::decide in tables of rows, where a row holds a
 * context, a permission, a scope and the expected Decision. The Who chains build the context;
 * check() hands the rows one after another to a single service and compares the decisions as text.
 * The ids "team", "box" and "user-1" tie contexts to scopes, so renaming one on one side only
 * would turn grants into denials. The last test leaves the tables and probes which kind of scope
 * each permission takes.
 */
#include "domain/features/permissions/permission_service.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zavro;
using namespace std::chrono;

namespace {

using P = Permission;
using R = DenialReason;
using Role = MemberRole;

const Decision allowed = Decision::allowed();
// Rows state the reason as well as the refusal. Since check() compares toString(), two reasons
// count as different only as far as that text tells them apart.
Decision denied(DenialReason reason)
{
    return Decision::denied(reason);
}

/// A context built up in the cases below; "team" and "box" are the ids the scopes name.
struct Who
{
    PermissionContext context;

    // The default id is the one the scene rows pass as owner to make this user the owner. A
    // context on which this was never called is what the rows name signed out.
    Who &signedIn(std::string userId = "user-1")
    {
        context.userId = std::move(userId);
        return *this;
    }
    // Signs in with the default id first, so an id set earlier in the chain is overwritten by
    // "user-1". The membership is appended, which means that a second call would give the user two
    // memberships of "team" instead of changing the first.
    Who &member(std::set<MemberRole> roles, bool canTag = true,
                TaggingMode mode = TaggingMode::Full, bool teamAdmin = false)
    {
        signedIn();
        // The fields are filled by position, and teamAdmin comes before canTag here although the
        // parameters have them the other way round. They are both bool, so swapping them would
        // compile and silently change what the rows test.
        context.memberships.push_back(EntityMembership{"team", std::move(roles), std::nullopt,
                                                       teamAdmin, canTag, true, mode});
        return *this;
    }
    // Neither signs in nor adds a membership, so it can be put on top of any user, even a
    // signed-out one.
    Who &boxConnected()
    {
        context.connectedRecorderIds.insert("box");
        return *this;
    }
    // The community box is a connected one too, so a denial on it cannot come from a missing
    // connection.
    Who &community()
    {
        boxConnected();
        context.communityRecorders.insert("box");
        return *this;
    }
    // Names one recorder and connects it, so the right holds for "box" and not for "box-2". It
    // needs no user: signedOut().boxAdmin() is expected to start a recording.
    Who &boxAdmin()
    {
        boxConnected();
        context.boxAdminFor.insert("box");
        return *this;
    }
    // Keyed by the team and not by a recorder, and it connects nothing. That is why it can open
    // EditSession on a session without any recorder, where boxAdmin() has no id to match.
    Who &boxAdminOfTeam()
    {
        context.boxAdminEntities.insert("team");
        return *this;
    }
    // Replaces the whole set. Passing {} assigns an empty set, while leaving the call out keeps
    // the field as the context was constructed; the scene rows try both and expect the same
    // refusal.
    Who &rosterSlots(std::set<std::string> ids)
    {
        context.ownRosterSlotIds = std::move(ids);
        return *this;
    }
    // Given "team", it makes the entity of the membership the user's personal one, which is
    // expected to switch collections off even for a trainer.
    Who &personal(std::string entityId)
    {
        context.personalEntityId = std::move(entityId);
        return *this;
    }
    // Only the membership count varies. hint(0) leaves a hint in place that reports no team, so it
    // tests something else than a context without a hint, though both are expected to end in
    // NotMember.
    Who &hint(std::int64_t memberships)
    {
        context.serverMembershipHint = MembershipHint{1, memberships, {}, {}};
        return *this;
    }
    Who &debug()
    {
        context.debugEnabled = true;
        return *this;
    }
    Who &superAdmin()
    {
        context.isSuperAdmin = true;
        return *this;
    }
};

// An untouched context. Box rights can still be chained onto it to show which permissions ask for
// no user at all.
Who signedOut()
{
    return Who{};
}
Who nonMember()
{
    return Who{}.signedIn();
}
// Takes the defaults of member(): may tag, in Full mode, without the team admin flag. Rows that
// need a trainer with less spell out member() themselves.
Who trainer()
{
    return Who{}.member({Role::Trainer});
}
Who betreuer()
{
    return Who{}.member({Role::Betreuer});
}
// The false takes away the right to tag, and the session rows depend on it: the same role with
// canTag left at true is expected to see unreleased sessions.
Who player()
{
    return Who{}.member({Role::Spieler}, false);
}

const PermissionScope teamScope = EntityScope{"team"};
const PermissionScope live = SessionScope{"team", "box"};
// With no recorder id in the scope, rights tied to a box cannot match, so what a row gets here
// comes from the team or the user.
const PermissionScope noBox = SessionScope{"team", std::nullopt};
// No helper connects or administers "box-2", so this shows that rights on one box do not carry
// over to another.
const PermissionScope otherBox = SessionScope{"team", "box-2"};
// The release flag travels in a scope kind of its own. A permission that takes this kind rejects a
// SessionScope with an exception, so the two cannot be exchanged in a row.
const PermissionScope unreleased = SessionAccessScope{"team", false};
const PermissionScope released = SessionAccessScope{"team", true};
const PermissionScope boxScope = RecorderScope{"box"};

// The defaults describe a scene of somebody else: the owner differs from "user-1", and only a user
// holding "slot-7" matches its slots. Rows pass "user-1" as owner to test ownership.
PermissionScope permissionScene(SceneVisibility visibility, std::string owner = "someone-else",
                                std::set<std::string> slotIds = {"slot-7"})
{
    return SceneScope{"team", std::move(owner), visibility, std::move(slotIds)};
}

// Keeps the Who by value on purpose of lifetime: the chains return a reference into a temporary,
// which is gone at the end of the full expression, so a reference member would dangle once the
// table is built.
struct PermissionCase
{
    const char *name;
    Who who;
    Permission permission;
    PermissionScope scope;
    Decision expected;
};

// Uses EXPECT and not ASSERT, so one wrong row does not hide the rows after it.
void check(const std::vector<PermissionCase> &cases)
{
    const PermissionServiceImpl service;
    for (const auto &c : cases) {
        // Row names repeat within a table, "signed out" for instance, so the permission is added
        // to tell which row failed.
        SCOPED_TRACE(std::string{c.name} + ": " + permissionName(c.permission));
        EXPECT_EQ(service.decide(c.who.context, c.permission, c.scope).toString(),
                  c.expected.toString());
    }
}

} // namespace

// Either the debug switch or the super admin flag opens the debug logs, and without them even a
// signed-out user is told SuperAdminRequired. For the membership hint the sign-in is tested first:
// a signed-out context with 3 memberships gets NotAuthenticated, not an answer based on the 3.
TEST(PermissionService, AppWideRights)
{
    check({
        {"signed out", signedOut(), P::ViewDebugLogs, AppScope{}, denied(R::SuperAdminRequired)},
        {"debug switch", nonMember().debug(), P::ViewDebugLogs, AppScope{}, allowed},
        {"super admin", nonMember().superAdmin(), P::ViewDebugLogs, AppScope{}, allowed},
        {"signed out", signedOut(), P::UseRollingCloudPlayback, AppScope{}, allowed},
        {"signed out", signedOut().hint(3), P::ViewServerSideMembershipHint, AppScope{},
         denied(R::NotAuthenticated)},
        {"no hint", nonMember(), P::ViewServerSideMembershipHint, AppScope{}, denied(R::NotMember)},
        {"hint without teams", nonMember().hint(0), P::ViewServerSideMembershipHint, AppScope{},
         denied(R::NotMember)},
        {"hint with teams", nonMember().hint(2), P::ViewServerSideMembershipHint, AppScope{},
         allowed},
        {"signed out", signedOut(), P::ViewMyHighlights, AppScope{}, denied(R::NotAuthenticated)},
        {"signed in", nonMember(), P::ViewMyHighlights, AppScope{}, allowed},
    });
}

// The bars differ by permission: a betreuer passes for collections but not for opponent shares,
// new sessions or members, where a trainer passes. The team admin flag replaces the role, even
// with an empty role set. Box admin of the team opens viewing and creating sessions, yet counts as
// NotMember for collections and members. Pairing ignores the team role: a box admin outside the
// team passes and a trainer does not.
TEST(PermissionService, TeamRightsFollowTheRoleBars)
{
    check({
        {"signed out", signedOut(), P::ViewEntity, teamScope, denied(R::NotMember)},
        {"player", player(), P::ViewEntity, teamScope, allowed},
        {"box admin of the team", nonMember().boxAdminOfTeam(), P::ViewEntity, teamScope, allowed},
        {"trainer on the personal entity", trainer().personal("team"), P::UseCollections, teamScope,
         denied(R::FeatureDisabled)},
        {"betreuer", betreuer(), P::UseCollections, teamScope, allowed},
        {"team admin flag", Who{}.member({}, false, TaggingMode::Full, true), P::UseCollections,
         teamScope, allowed},
        {"player", player(), P::UseCollections, teamScope, denied(R::InsufficientRole)},
        {"box admin of the team", nonMember().boxAdminOfTeam(), P::UseCollections, teamScope,
         denied(R::NotMember)},
        {"box admin of a box", nonMember().boxAdmin(), P::PairRecorderToEntity, teamScope, allowed},
        {"trainer", trainer(), P::PairRecorderToEntity, teamScope, denied(R::NotBoxAdmin)},
        {"trainer", trainer(), P::AcceptOpponentShare, teamScope, allowed},
        {"betreuer", betreuer(), P::AcceptOpponentShare, teamScope, denied(R::InsufficientRole)},
        {"non-member", nonMember(), P::AcceptOpponentShare, teamScope, denied(R::NotMember)},
        {"trainer", trainer(), P::CreateSession, teamScope, allowed},
        {"team admin flag", Who{}.member({Role::Spieler}, false, TaggingMode::Full, true),
         P::CreateSession, teamScope, allowed},
        {"betreuer", betreuer(), P::CreateSession, teamScope, denied(R::InsufficientRole)},
        {"non-member", nonMember(), P::CreateSession, teamScope, denied(R::NotMember)},
        {"box admin of the team", nonMember().boxAdminOfTeam(), P::CreateSession, teamScope,
         allowed},
        {"trainer", trainer(), P::ManageEntityMembers, teamScope, allowed},
        {"betreuer", betreuer(), P::ManageEntityMembers, teamScope, denied(R::InsufficientRole)},
        {"box admin of the team", nonMember().boxAdminOfTeam(), P::ManageEntityMembers, teamScope,
         denied(R::NotMember)},
    });
}

// The release flag holds back a player without the right to tag; trainers and players who may tag
// pass it. In the list it does not hold back a non-member either, who is allowed there but gets
// NotMember for the video even when released. Box admin of the team lifts the bar without a
// sign-in, but does not open the scene list, which takes the plain session scope.
TEST(PermissionService, PlayersSeeOnlyReleasedSessions)
{
    check({
        {"player", player(), P::ViewSessionInList, unreleased, denied(R::NotReleased)},
        {"player", player(), P::ViewSessionInList, released, allowed},
        {"player", player(), P::ViewReleasedSessionVideo, unreleased, denied(R::NotReleased)},
        {"player", player(), P::ViewReleasedSessionVideo, released, allowed},
        {"player", player(), P::ViewSessionSceneList, live, denied(R::InsufficientRole)},
        {"player who may tag", Who{}.member({Role::Spieler}), P::ViewSessionInList, unreleased,
         allowed},
        {"trainer", trainer(), P::ViewReleasedSessionVideo, unreleased, allowed},
        {"non-member", nonMember(), P::ViewSessionInList, unreleased, allowed},
        {"non-member", nonMember(), P::ViewReleasedSessionVideo, released, denied(R::NotMember)},
        {"signed out", signedOut(), P::ViewReleasedSessionVideo, released,
         denied(R::NotAuthenticated)},
        {"signed-out box admin of the team", signedOut().boxAdminOfTeam(),
         P::ViewReleasedSessionVideo, unreleased, allowed},
        {"player box admin of the team", player().boxAdminOfTeam(), P::ViewSessionInList,
         unreleased, allowed},
        {"betreuer", betreuer(), P::ViewSessionSceneList, live, allowed},
        {"non-member", nonMember().boxAdminOfTeam(), P::ViewSessionSceneList, live,
         denied(R::NotMember)},
    });
}

// Editing and deleting accept a trainer, the admin of the recorder in the scope or the box admin
// of the team. Sharing and tactics boards accept only the team side: the row with both kinds of
// box admin is still NotMember.
TEST(PermissionService, SessionManagementNeedsATeamAdministratorOrTheBox)
{
    check({
        {"trainer", trainer(), P::EditSession, noBox, allowed},
        {"betreuer", betreuer(), P::DeleteSession, noBox, denied(R::InsufficientRole)},
        {"non-member", nonMember(), P::EditSession, noBox, denied(R::NotMember)},
        {"box admin of the recorder", nonMember().boxAdmin(), P::DeleteSession, live, allowed},
        {"box admin of another recorder", nonMember().boxAdmin(), P::EditSession, otherBox,
         denied(R::NotMember)},
        {"box admin of the team", nonMember().boxAdminOfTeam(), P::EditSession, noBox, allowed},
        {"trainer", trainer(), P::ShareSession, noBox, allowed},
        {"betreuer", betreuer(), P::ShareSession, noBox, denied(R::InsufficientRole)},
        {"box admin of the team", nonMember().boxAdminOfTeam().boxAdmin(), P::ShareSession, live,
         denied(R::NotMember)},
        {"trainer", trainer(), P::ViewTacticsBoards, noBox, allowed},
        {"betreuer", betreuer(), P::ViewTacticsBoards, noBox, denied(R::InsufficientRole)},
        {"box admin of the recorder", nonMember().boxAdmin(), P::ViewTacticsBoards, live,
         denied(R::NotMember)},
    });
}

// The player and non-member rows connect the box first, so that the refusal is about role or
// membership and not about the recorder. A community box reverses the usual order: being staff no
// longer helps and its admin is needed.
TEST(PermissionService, RecordingNeedsStaffAndAConnectedBoxOrItsAdmin)
{
    check({
        {"trainer without a box", trainer(), P::StartRecording, noBox,
         denied(R::RecorderNotConnected)},
        {"trainer, box not connected", trainer(), P::StartRecording, live,
         denied(R::RecorderNotConnected)},
        {"trainer, box connected", trainer().boxConnected(), P::StartRecording, live, allowed},
        {"betreuer, box connected", betreuer().boxConnected(), P::StartRecording, live, allowed},
        {"player, box connected", player().boxConnected(), P::StartRecording, live,
         denied(R::InsufficientRole)},
        {"non-member, box connected", nonMember().boxConnected(), P::StartRecording, live,
         denied(R::NotMember)},
        {"trainer on a community box", trainer().community(), P::StartRecording, live,
         denied(R::NotBoxAdmin)},
        {"admin of the community box", nonMember().community().boxAdmin(), P::StartRecording, live,
         allowed},
        {"signed-out box admin", signedOut().boxAdmin(), P::StartRecording, live, allowed},
    });
}

TEST(PermissionService, TaggingFollowsTheMembershipAndTaggingMode)
{
    // auto copies the Who here. Binding the result of the chain to a reference would leave it
    // pointing into a temporary that has already been destroyed.
    const auto liveOnly = Who{}.member({Role::Trainer}, true, TaggingMode::LiveOnly);
    // Each of these trainers lacks one thing: this one keeps canTag but has mode None, the next
    // keeps mode Full but has no canTag. So TaggingModeRestricted and MembershipDisabled each have
    // a single cause.
    const auto noTagging = Who{}.member({Role::Trainer}, true, TaggingMode::None);
    const auto mayNotTag = Who{}.member({Role::Trainer}, false);
    // A signed-out user may tag and create scenes even without a box, while a signed-in non-member
    // needs a community box in the scope or its admin right. LiveOnly splits the permissions: live
    // tagging passes, creating and editing do not. Editing an action asks for more than tagging,
    // so a betreuer who may tag is refused and a community box does not help.
    check({
        {"signed out", signedOut(), P::LiveTagInSession, live, allowed},
        {"signed out", signedOut(), P::CreateSceneInSession, noBox, allowed},
        {"non-member on a community box", nonMember().community(), P::LiveTagInSession, live,
         allowed},
        {"non-member on a community box", nonMember().community(), P::CreateSceneInSession, live,
         allowed},
        {"non-member on a plain box", nonMember().boxConnected(), P::LiveTagInSession, live,
         denied(R::NotMember)},
        {"non-member, community box not in scope", nonMember().community(), P::LiveTagInSession,
         noBox, denied(R::NotMember)},
        {"box admin of the recorder", nonMember().boxAdmin(), P::CreateSceneInSession, live,
         allowed},
        {"live only", liveOnly, P::LiveTagInSession, live, allowed},
        {"live only", liveOnly, P::CreateSceneInSession, live, denied(R::TaggingModeRestricted)},
        {"no tagging", noTagging, P::LiveTagInSession, live, denied(R::TaggingModeRestricted)},
        {"may not tag", mayNotTag, P::LiveTagInSession, live, denied(R::MembershipDisabled)},
        {"may not tag", mayNotTag, P::CreateSceneInSession, live, denied(R::MembershipDisabled)},
        {"trainer", trainer(), P::CreateSceneInSession, noBox, allowed},
        {"trainer", trainer(), P::EditSessionAction, noBox, allowed},
        {"betreuer who may tag", betreuer(), P::EditSessionAction, noBox,
         denied(R::InsufficientRole)},
        {"may not tag", mayNotTag, P::EditSessionAction, noBox, denied(R::MembershipDisabled)},
        {"live only", liveOnly, P::EditSessionAction, noBox, denied(R::TaggingModeRestricted)},
        {"non-member on a community box", nonMember().community(), P::EditSessionAction, live,
         denied(R::NotMember)},
        {"box admin of the recorder", nonMember().boxAdmin(), P::EditSessionAction, live, allowed},
    });
}

// Joining is open to a player as soon as the box in the scope is connected; a session without a
// box and one whose box is away give the same reason. Creating a channel asks for a betreuer or
// the box admin, and the community box that lets a non-member join does not let them create.
TEST(PermissionService, VoiceNeedsAConnectedBox)
{
    check({
        {"member, no box", trainer(), P::JoinVoiceChannel, noBox, denied(R::RecorderNotConnected)},
        {"member, box in scope not connected", player(), P::JoinVoiceChannel, live,
         denied(R::RecorderNotConnected)},
        {"player, box connected", player().boxConnected(), P::JoinVoiceChannel, live, allowed},
        {"non-member on a community box", nonMember().community(), P::JoinVoiceChannel, live,
         allowed},
        {"non-member on a plain box", nonMember().boxConnected(), P::JoinVoiceChannel, live,
         denied(R::NotMember)},
        {"box admin", nonMember().boxAdmin(), P::JoinVoiceChannel, live, allowed},
        {"non-member on a community box", nonMember().community(), P::CreateVoiceChannel, live,
         denied(R::NotMember)},
        {"betreuer", betreuer().boxConnected(), P::CreateVoiceChannel, live, allowed},
        {"player", player().boxConnected(), P::CreateVoiceChannel, live,
         denied(R::InsufficientRole)},
        {"box admin", nonMember().boxAdmin(), P::CreateVoiceChannel, live, allowed},
        {"trainer, no box", trainer(), P::CreateVoiceChannel, noBox,
         denied(R::RecorderNotConnected)},
    });
}

// A player gets NotMember for a team scene despite the membership, so that reason is not to be
// read literally here. Private scenes open by ownership, a shared roster slot or box admin of the
// team: {"slot-1", "slot-7"} meets the scene's {"slot-7"}, {"slot-1"} alone does not. Ownership
// outlasts the membership for editing, whereas a trainer editing another's scene also needs canTag
// and a mode beyond LiveOnly.
TEST(PermissionService, ScenesFollowVisibilityOwnershipAndRosterSlots)
{
    using V = SceneVisibility;
    const auto liveOnly = Who{}.member({Role::Trainer}, true, TaggingMode::LiveOnly);
    check({
        {"trainer, public", trainer(), P::ViewScene, permissionScene(V::Public), allowed},
        {"trainer, team", trainer(), P::ViewScene, permissionScene(V::Entity), allowed},
        {"player, team", player(), P::ViewScene, permissionScene(V::Entity), denied(R::NotMember)},
        {"non-member, public", nonMember(), P::ViewScene, permissionScene(V::Public),
         denied(R::NotMember)},
        {"trainer, another's private, no slots", trainer(), P::ViewScene,
         permissionScene(V::Private), denied(R::VisibilityRestricted)},
        {"trainer, another's private, unknown slots", trainer().rosterSlots({}), P::ViewScene,
         permissionScene(V::Private), denied(R::VisibilityRestricted)},
        {"trainer, another's private, other slots", trainer().rosterSlots({"slot-1"}), P::ViewScene,
         permissionScene(V::Private), denied(R::VisibilityRestricted)},
        {"player holding the slot", player().rosterSlots({"slot-1", "slot-7"}), P::ViewScene,
         permissionScene(V::Private), allowed},
        {"owner", nonMember(), P::ViewScene, permissionScene(V::Private, "user-1"), allowed},
        {"box admin of the team", signedOut().boxAdminOfTeam(), P::ViewScene,
         permissionScene(V::Private), allowed},
        {"owner no longer a member", nonMember(), P::EditScene,
         permissionScene(V::Public, "user-1"), allowed},
        {"non-member", nonMember(), P::EditScene, permissionScene(V::Public),
         denied(R::NotSceneOwner)},
        {"box admin of the team", nonMember().boxAdminOfTeam(), P::EditScene,
         permissionScene(V::Public), allowed},
        {"trainer", trainer(), P::EditScene, permissionScene(V::Public), allowed},
        {"betreuer", betreuer(), P::EditScene, permissionScene(V::Public),
         denied(R::InsufficientRole)},
        {"trainer who may not tag", Who{}.member({Role::Trainer}, false), P::EditScene,
         permissionScene(V::Public), denied(R::MembershipDisabled)},
        {"live only", liveOnly, P::EditScene, permissionScene(V::Public),
         denied(R::TaggingModeRestricted)},
        // A scene without a team or owner belongs to nobody, even to a user with an empty id.
        {"empty ids", Who{}.signedIn(""), P::EditScene, SceneScope{"", "", V::Private, {}},
         denied(R::NotSceneOwner)},
        {"empty ids", Who{}.signedIn(""), P::ViewScene, SceneScope{"", "", V::Private, {}},
         denied(R::VisibilityRestricted)},
    });
}

// Only the id of the box decides: no sign-in is needed, the admin of "box" gets nothing on
// "box-2", and a trainer gains nothing from the community flag.
TEST(PermissionService, BoxRightsBelongToItsAdmin)
{
    check({
        {"box admin", nonMember().boxAdmin(), P::ManageRecorder, boxScope, allowed},
        {"box admin", signedOut().boxAdmin(), P::ManageRecorderCloudSync, boxScope, allowed},
        {"box admin", nonMember().boxAdmin(), P::PairRecorderWithOrg, boxScope, allowed},
        {"admin of another box", nonMember().boxAdmin(), P::ManageRecorder, RecorderScope{"box-2"},
         denied(R::NotBoxAdmin)},
        {"trainer on a community box", trainer().community(), P::ManageRecorder, boxScope,
         denied(R::NotBoxAdmin)},
    });
}

// A scope kind counts as accepted when decide() returns at all, whether it allows or denies. A
// permission that takes no kind, or two, therefore fails here.
TEST(PermissionService, EveryPermissionAcceptsExactlyOneScopeKind)
{
    const PermissionServiceImpl service;
    // Must hold one value of each scope kind; a kind left out would not be tried, and a permission
    // accepting only that kind would count 0.
    const PermissionScope kinds[] = {AppScope{},
                                     EntityScope{"team"},
                                     SessionScope{"team", std::nullopt},
                                     SessionAccessScope{"team", true},
                                     SceneScope{"team", "u", SceneVisibility::Public, {}},
                                     RecorderScope{"box"}};
    for (const auto permission : allPermissions) {
        SCOPED_TRACE(permissionName(permission));
        int accepted = 0;
        for (const auto &scope : kinds) {
            // Only std::invalid_argument means a wrong scope kind. Another exception would leave
            // the loop and fail the test.
            try {
                (void)service.decide(trainer().context, permission, scope);
                ++accepted;
            } catch (const std::invalid_argument &) {
            }
        }
        EXPECT_EQ(accepted, 1);
    }
    // Leaving the scope argument out does not excuse a team permission from naming its team.
    EXPECT_THROW((void)service.decide(trainer().context, P::ViewEntity), std::invalid_argument);
}

/*
 * Decides whether a user may do something, purely from the context, the permission and the scope
 * passed in; nothing is kept between calls. `decide` picks the rule group by permission, checks
 * the scope's kind with `expect` and hands over to that group's function. The groups that concern
 * a team gather its facts in a `Subject` first. Checks run top down and the first that applies
 * returns, so their order settles the denial reason as well as the answer. A denial is an ordinary
 * return value, while exceptions mark a wrong call or a wrong dispatch.
 */
#include "domain/features/permissions/permission_service.h"

#include <stdexcept>
#include <string>

namespace zavro {

namespace {

Decision allow()
{
    return Decision::allowed();
}
Decision deny(DenialReason reason)
{
    return Decision::denied(reason);
}

// Returns a reference into `scope`, so it is valid only as long as the caller's scope. A scope of
// another kind throws: `EditSession` with an `EntityScope` gives "permission editSession expects
// SessionScope, got EntityScope".
template <typename Scope> const Scope &expect(const PermissionScope &scope, Permission permission)
{
    if (const auto *expected = std::get_if<Scope>(&scope))
        return *expected;
    // Built only so that `permissionScopeKindName` can name the expected kind; its fields are
    // never read.
    const PermissionScope wanted = Scope{};
    throw std::invalid_argument(std::string{"permission "} + permissionName(permission) +
                                " expects " + permissionScopeKindName(wanted) + ", got " +
                                permissionScopeKindName(scope));
}

/// What the rules of one team and, for live actions, one box look at.
struct Subject
{
    // Held by reference, so a `Subject` must not outlive the context. The rule functions keep it
    // as a local variable.
    const PermissionContext &context;
    std::optional<EntityMembership> membership;
    bool boxAdminOfTeam = false;
    std::optional<std::string> recorderId;

    // The recorder defaults to none. For entity, session access and scene rules, which pass no
    // recorder, the three recorder checks below are therefore false.
    Subject(const PermissionContext &ctx, const std::string &entityId,
            std::optional<std::string> recorder = std::nullopt)
        : context(ctx), membership(ctx.membershipFor(entityId)),
          boxAdminOfTeam(ctx.isBoxAdminForEntity(entityId)), recorderId(std::move(recorder))
    {}

    // Without a membership the role and tagging checks below are false too. A false `isStaff()`
    // alone does not tell a non-member from a player, so rules test `isMember()` first where the
    // two need different reasons.
    bool isMember() const { return membership.has_value(); }
    bool isTeamAdministrator() const { return membership && membership->isTeamAdministrator(); }
    bool isStaff() const { return membership && membership->isStaff(); }
    bool isPlayerOnly() const { return membership && membership->isPlayerOnly(); }
    bool canTag() const { return membership && membership->canTag; }
    TaggingMode taggingMode() const
    {
        return membership ? membership->taggingMode : TaggingMode::None;
    }
    bool boxAdminOfRecorder() const { return recorderId && context.isBoxAdminFor(*recorderId); }
    bool recorderConnected() const
    {
        // `connectedRecorderIds` is searched directly here, not through a context method that
        // rejects empty ids, so the empty id has to be ruled out first.
        return recorderId && !recorderId->empty() &&
               context.connectedRecorderIds.contains(*recorderId);
    }
    bool communityRecorder() const
    {
        return recorderId && context.isCommunityRecorder(*recorderId);
    }
};

/// The team-administration bar without box-admin override.
Decision teamAdministratorRule(const Subject &subject)
{
    // Comes before the role check so that an outsider gets `NotMember` and only a real member gets
    // `InsufficientRole`.
    if (!subject.isMember())
        return deny(DenialReason::NotMember);
    if (subject.isTeamAdministrator())
        return allow();
    return deny(DenialReason::InsufficientRole);
}

/// A member tags when the membership allows tagging and its mode reaches `needed`: live tagging
/// needs any mode but none, full tagging needs the full mode.
Decision taggingRule(const Subject &subject, TaggingMode needed)
{
    // `canTag()` is also false without a membership, which would give `MembershipDisabled` to a
    // non-member; the callers sort out non-members beforehand.
    if (!subject.canTag())
        return deny(DenialReason::MembershipDisabled);
    const TaggingMode mode = subject.taggingMode();
    // With mode `LiveOnly`, a need for `LiveOnly` is met and a need for `Full` is not. Mode `Full`
    // meets both, and mode `None` meets neither.
    const bool reached =
        needed == TaggingMode::Full ? mode == TaggingMode::Full : mode != TaggingMode::None;
    return reached ? allow() : deny(DenialReason::TaggingModeRestricted);
}

/// The permission belongs to no rule of the group it was dispatched to: a fault of the dispatch.
[[noreturn]] Decision outsideGroup(const char *group, Permission permission)
{
    // A `logic_error`, unlike the `invalid_argument` of `expect`: the caller's input was fine, but
    // `decide` and the group's switch disagree. A permission added to one must be added to the
    // other.
    throw std::logic_error(std::string{permissionName(permission)} + " is not " + group);
}

/// A non-member tags only without an account (working with the box alone) or on a community box.
Decision taggingWithoutMembership(const Subject &subject)
{
    // Being signed out is enough by itself; the kind of box is not looked at. A signed-in user
    // without a membership gets through only by the community check that follows.
    if (!subject.context.userId)
        return allow();
    if (subject.communityRecorder())
        return allow();
    return deny(DenialReason::NotMember);
}

bool isSceneOwner(const PermissionContext &context, const SceneScope &scene)
{
    // An empty owner id names nobody, not even a user whose id happens to be empty.
    return !scene.ownerId.empty() && context.userId == scene.ownerId;
}

// Grants by ownership or by one shared roster slot; team membership and role are not consulted.
// With scene slots {s1, s2} and own slots {s2}, the loop stops at s2 and allows.
Decision privateSceneRule(const PermissionContext &context, const SceneScope &scene)
{
    if (isSceneOwner(context, scene))
        return allow();
    // Unknown slots and no claimed slots lead to the same denial. The first half of the test also
    // guards the dereference in the loop below.
    if (!context.ownRosterSlotIds || context.ownRosterSlotIds->empty())
        return deny(DenialReason::VisibilityRestricted);
    for (const auto &slot : scene.rosterSlotIds) {
        if (context.ownRosterSlotIds->contains(slot))
            return allow();
    }
    return deny(DenialReason::VisibilityRestricted);
}

Decision decideApp(const PermissionContext &context, Permission permission)
{
    switch (permission) {
    case Permission::ViewDebugLogs:
        // Either flag is enough, and neither needs a signed-in user.
        return context.isSuperAdmin || context.debugEnabled
                   ? allow()
                   : deny(DenialReason::SuperAdminRequired);
    case Permission::UseRollingCloudPlayback: return allow();
    case Permission::ViewServerSideMembershipHint:
        if (!context.userId)
            return deny(DenialReason::NotAuthenticated);
        // A missing hint counts like a hint with zero memberships: both fall through to
        // `NotMember`.
        if (context.serverMembershipHint &&
            context.serverMembershipHint->entityMembershipCount != 0)
            return allow();
        return deny(DenialReason::NotMember);
    case Permission::ViewMyHighlights:
        return context.userId ? allow() : deny(DenialReason::NotAuthenticated);
    default: return outsideGroup("an app permission", permission);
    }
}

Decision decideEntity(const PermissionContext &context, Permission permission,
                      const EntityScope &scope)
{
    const Subject team(context, scope.entityId);
    switch (permission) {
    case Permission::ViewEntity:
        // Box admins of the team count as viewers even without a membership.
        return team.isMember() || team.boxAdminOfTeam ? allow() : deny(DenialReason::NotMember);
    case Permission::ManageEntityMembers:
        // Members are managed in the cloud, so the box's admin rights do not reach them.
        return teamAdministratorRule(team);
    case Permission::UseCollections:
        // Checked before membership and role, so the personal team is refused with
        // `FeatureDisabled` even to its own staff.
        if (context.personalEntityId && *context.personalEntityId == scope.entityId)
            return deny(DenialReason::FeatureDisabled);
        if (!team.isMember())
            return deny(DenialReason::NotMember);
        return team.isStaff() ? allow() : deny(DenialReason::InsufficientRole);
    case Permission::PairRecorderToEntity:
        // The team in the scope plays no part in this answer: admin rights on at least one box are
        // enough.
        return context.boxAdminFor.empty() ? deny(DenialReason::NotBoxAdmin) : allow();
    case Permission::AcceptOpponentShare: return teamAdministratorRule(team);
    case Permission::CreateSession:
        // Here the box admin does override the team rule, in contrast to `ManageEntityMembers` and
        // `AcceptOpponentShare`.
        if (team.boxAdminOfTeam)
            return allow();
        return teamAdministratorRule(team);
    default: return outsideGroup("an entity permission", permission);
    }
}

Decision decideSessionAccess(const PermissionContext &context, Permission permission,
                             const SessionAccessScope &scope)
{
    const Subject team(context, scope.entityId);
    // A box admin of the team sees its sessions, released or not.
    if (team.boxAdminOfTeam)
        return allow();
    switch (permission) {
    case Permission::ViewSessionInList:
        // Only a member who is nothing but a player is held back by an unreleased session.
        // `isPlayerOnly()` is false without a membership, so a non-member is not stopped here.
        if (team.isPlayerOnly() && !scope.released)
            return deny(DenialReason::NotReleased);
        return allow();
    case Permission::ViewReleasedSessionVideo:
        // Stricter than the list rule above: an account and a membership are required before the
        // release flag is looked at. Other members than plain players pass whether or not the
        // video is released.
        if (!context.userId)
            return deny(DenialReason::NotAuthenticated);
        if (!team.isMember())
            return deny(DenialReason::NotMember);
        if (team.isPlayerOnly())
            return scope.released ? allow() : deny(DenialReason::NotReleased);
        return allow();
    default: return outsideGroup("a session access permission", permission);
    }
}

Decision decideSession(const PermissionContext &context, Permission permission,
                       const SessionScope &scope)
{
    const Subject session(context, scope.entityId, scope.recorderId);
    switch (permission) {
    case Permission::EditSession:
    case Permission::DeleteSession:
        // Admin rights on the box in the scope or on the team through a box are each enough;
        // otherwise the user must be a team administrator.
        if (session.boxAdminOfRecorder() || session.boxAdminOfTeam)
            return allow();
        return teamAdministratorRule(session);
    case Permission::ShareSession:
    case Permission::ViewTacticsBoards: return teamAdministratorRule(session);
    case Permission::ViewSessionSceneList:
        if (!session.isMember())
            return deny(DenialReason::NotMember);
        return session.isPlayerOnly() ? deny(DenialReason::InsufficientRole) : allow();
    case Permission::StartRecording:
        // The box's admin is settled first, so neither a membership nor the connection check at
        // the end applies to them.
        if (session.boxAdminOfRecorder())
            return allow();
        // Anyone may tag on a community box, but only its admin starts or stops recordings.
        if (session.communityRecorder())
            return deny(DenialReason::NotBoxAdmin);
        if (!session.isMember())
            return deny(DenialReason::NotMember);
        if (!session.isStaff())
            return deny(DenialReason::InsufficientRole);
        // Tested last: `RecorderNotConnected` tells staff that their rights suffice and only the
        // box is lacking. A scope without a recorder ends here too.
        return session.recorderConnected() ? allow() : deny(DenialReason::RecorderNotConnected);
    case Permission::LiveTagInSession:
        if (session.boxAdminOfRecorder())
            return allow();
        if (!session.isMember())
            return taggingWithoutMembership(session);
        // Any mode but `None` is enough for live tagging, whereas creating a scene below asks for
        // `Full` under otherwise equal checks.
        return taggingRule(session, TaggingMode::LiveOnly);
    case Permission::CreateSceneInSession:
        if (session.boxAdminOfRecorder())
            return allow();
        if (!session.isMember())
            return taggingWithoutMembership(session);
        return taggingRule(session, TaggingMode::Full);
    case Permission::EditSessionAction:
        if (session.boxAdminOfRecorder())
            return allow();
        if (!session.isMember())
            return deny(DenialReason::NotMember);
        // Administrator role and full tagging are both needed: an administrator whose membership
        // does not allow tagging is still denied, with `MembershipDisabled`.
        if (!session.isTeamAdministrator())
            return deny(DenialReason::InsufficientRole);
        return taggingRule(session, TaggingMode::Full);
    case Permission::JoinVoiceChannel:
        // The connection is a precondition for everybody, so unlike the recording rule it comes
        // before the admin check and stops the box's own admin as well.
        if (!session.recorderConnected())
            return deny(DenialReason::RecorderNotConnected);
        if (session.isMember() || session.boxAdminOfRecorder() || session.communityRecorder())
            return allow();
        return deny(DenialReason::NotMember);
    case Permission::CreateVoiceChannel:
        if (!session.recorderConnected())
            return deny(DenialReason::RecorderNotConnected);
        // A community box does not help here: a non-member may join a channel on it but not create
        // one.
        if (session.boxAdminOfRecorder())
            return allow();
        if (!session.isMember())
            return deny(DenialReason::NotMember);
        return session.isStaff() ? allow() : deny(DenialReason::InsufficientRole);
    default: return outsideGroup("a session permission", permission);
    }
}

Decision decideScene(const PermissionContext &context, Permission permission,
                     const SceneScope &scope)
{
    const Subject team(context, scope.entityId);
    // A box admin of the team sees and edits every scene of it, private ones included.
    if (team.boxAdminOfTeam)
        return allow();
    switch (permission) {
    case Permission::ViewScene:
        // Private scenes follow their own rule, in which being on the team's staff grants nothing.
        // The other visibility goes by membership instead.
        if (scope.visibility == SceneVisibility::Private)
            return privateSceneRule(context, scope);
        return team.isMember() && !team.isPlayerOnly() ? allow() : deny(DenialReason::NotMember);
    case Permission::EditScene:
        // The creator keeps the right to edit without a membership, a role or a tagging mode.
        if (isSceneOwner(context, scope))
            return allow();
        if (!team.isMember())
            return deny(DenialReason::NotSceneOwner);
        if (!team.isTeamAdministrator())
            return deny(DenialReason::InsufficientRole);
        // The administrator role alone does not open other people's scenes; full tagging is
        // required on top.
        return taggingRule(team, TaggingMode::Full);
    default: return outsideGroup("a scene permission", permission);
    }
}

// One rule serves the three recorder permissions, so the permission is not passed in. Neither the
// connection nor a team membership matters.
Decision decideRecorder(const PermissionContext &context, const RecorderScope &scope)
{
    return context.isBoxAdminFor(scope.recorderId) ? allow() : deny(DenialReason::NotBoxAdmin);
}

} // namespace

Decision PermissionServiceImpl::decide(const PermissionContext &context, Permission permission,
                                       const PermissionScope &scope) const
{
    switch (permission) {
    case Permission::ViewDebugLogs:
    case Permission::UseRollingCloudPlayback:
    case Permission::ViewServerSideMembershipHint:
    case Permission::ViewMyHighlights:
        // Called only for its check; app rules need nothing from the scope, but a wrong kind must
        // still throw.
        expect<AppScope>(scope, permission);
        return decideApp(context, permission);
    case Permission::ViewEntity:
    case Permission::ManageEntityMembers:
    case Permission::UseCollections:
    case Permission::PairRecorderToEntity:
    case Permission::AcceptOpponentShare:
    case Permission::CreateSession:
        return decideEntity(context, permission, expect<EntityScope>(scope, permission));
    case Permission::ViewSessionInList:
    case Permission::ViewReleasedSessionVideo:
        return decideSessionAccess(context, permission,
                                   expect<SessionAccessScope>(scope, permission));
    case Permission::EditSession:
    case Permission::DeleteSession:
    case Permission::ShareSession:
    case Permission::ViewSessionSceneList:
    case Permission::StartRecording:
    case Permission::LiveTagInSession:
    case Permission::CreateSceneInSession:
    case Permission::EditSessionAction:
    case Permission::ViewTacticsBoards:
    case Permission::JoinVoiceChannel:
    case Permission::CreateVoiceChannel:
        return decideSession(context, permission, expect<SessionScope>(scope, permission));
    case Permission::ViewScene:
    case Permission::EditScene:
        return decideScene(context, permission, expect<SceneScope>(scope, permission));
    case Permission::ManageRecorder:
    case Permission::ManageRecorderCloudSync:
    case Permission::PairRecorderWithOrg:
        return decideRecorder(context, expect<RecorderScope>(scope, permission));
    }
    // Every enumerator returns above, so only a value outside the enum gets here.
    throw std::invalid_argument("unknown permission");
}

} // namespace zavro

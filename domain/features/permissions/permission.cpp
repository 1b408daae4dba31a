/*
 * Turns permissions, denial reasons and whole decisions into text. Both name functions are
 * switches over an enum that return string literals, so the pointers stay valid for the whole run,
 * are never null and need no freeing. `Decision::toString` builds on `denialReasonName`, while the
 * permission service uses `permissionName` in the messages of its exceptions.
 */
#include "domain/features/permissions/permission.h"

namespace zavro {

const char *permissionName(Permission permission)
{
    // The switch has no `default`, so a compiler that warns about unhandled enumerators can point
    // at a permission added to the enum without a name here.
    switch (permission) {
    case Permission::ViewDebugLogs: return "viewDebugLogs";
    case Permission::UseRollingCloudPlayback: return "useRollingCloudPlayback";
    case Permission::ViewServerSideMembershipHint: return "viewServerSideMembershipHint";
    case Permission::ViewMyHighlights: return "viewMyHighlights";
    case Permission::ViewEntity: return "viewEntity";
    case Permission::ManageEntityMembers: return "manageEntityMembers";
    case Permission::UseCollections: return "useCollections";
    case Permission::PairRecorderToEntity: return "pairRecorderToEntity";
    case Permission::AcceptOpponentShare: return "acceptOpponentShare";
    case Permission::ViewSessionInList: return "viewSessionInList";
    case Permission::CreateSession: return "createSession";
    case Permission::EditSession: return "editSession";
    case Permission::DeleteSession: return "deleteSession";
    case Permission::ShareSession: return "shareSession";
    case Permission::ViewReleasedSessionVideo: return "viewReleasedSessionVideo";
    case Permission::ViewSessionSceneList: return "viewSessionSceneList";
    case Permission::StartRecording: return "startRecording";
    case Permission::LiveTagInSession: return "liveTagInSession";
    case Permission::CreateSceneInSession: return "createSceneInSession";
    case Permission::EditSessionAction: return "editSessionAction";
    case Permission::ViewTacticsBoards: return "viewTacticsBoards";
    case Permission::JoinVoiceChannel: return "joinVoiceChannel";
    case Permission::CreateVoiceChannel: return "createVoiceChannel";
    case Permission::ViewScene: return "viewScene";
    case Permission::EditScene: return "editScene";
    case Permission::ManageRecorder: return "manageRecorder";
    case Permission::ManageRecorderCloudSync: return "manageRecorderCloudSync";
    case Permission::PairRecorderWithOrg: return "pairRecorderWithOrg";
    }
    // Reached only by a value outside the enumerators, such as one cast from a number; without
    // this return the function would run off its end.
    return "unknown";
}

const char *denialReasonName(DenialReason reason)
{
    switch (reason) {
    case DenialReason::FeatureDisabled: return "featureDisabled";
    case DenialReason::InsufficientRole: return "insufficientRole";
    case DenialReason::MembershipDisabled: return "membershipDisabled";
    case DenialReason::NotAuthenticated: return "notAuthenticated";
    case DenialReason::NotBoxAdmin: return "notBoxAdmin";
    case DenialReason::NotMember: return "notMember";
    case DenialReason::NotReleased: return "notReleased";
    case DenialReason::NotSceneOwner: return "notSceneOwner";
    case DenialReason::RecorderNotConnected: return "recorderNotConnected";
    case DenialReason::SuperAdminRequired: return "superAdminRequired";
    case DenialReason::TaggingModeRestricted: return "taggingModeRestricted";
    case DenialReason::VisibilityRestricted: return "visibilityRestricted";
    }
    // Keeps the result non-null for a value that matches no case, which matters because `toString`
    // appends it to a string.
    return "unknown";
}

std::string Decision::toString() const
{
    // `m_reason` holds `NotMember` even in an allowed decision, so the allowed case returns before
    // the reason is read. A denial for `NotReleased` gives "Denied(notReleased)".
    if (isAllowed())
        return "Allowed";
    return std::string{"Denied("} + denialReasonName(m_reason) + ")";
}

} // namespace zavro

#pragma once

#include <string>

namespace zavro {

/// A right the client checks before it shows or performs an action.
enum class Permission {
    ViewDebugLogs,
    UseRollingCloudPlayback,
    ViewServerSideMembershipHint,
    ViewMyHighlights,
    ViewEntity,
    ManageEntityMembers,
    UseCollections,
    PairRecorderToEntity,
    AcceptOpponentShare,
    ViewSessionInList,
    CreateSession,
    EditSession,
    DeleteSession,
    ShareSession,
    ViewReleasedSessionVideo,
    ViewSessionSceneList,
    StartRecording,
    LiveTagInSession,
    CreateSceneInSession,
    EditSessionAction,
    ViewTacticsBoards,
    JoinVoiceChannel,
    CreateVoiceChannel,
    ViewScene,
    EditScene,
    ManageRecorder,
    ManageRecorderCloudSync,
    PairRecorderWithOrg,
};

/// Every value, in declaration order.
inline constexpr Permission allPermissions[] = {
    Permission::ViewDebugLogs,
    Permission::UseRollingCloudPlayback,
    Permission::ViewServerSideMembershipHint,
    Permission::ViewMyHighlights,
    Permission::ViewEntity,
    Permission::ManageEntityMembers,
    Permission::UseCollections,
    Permission::PairRecorderToEntity,
    Permission::AcceptOpponentShare,
    Permission::ViewSessionInList,
    Permission::CreateSession,
    Permission::EditSession,
    Permission::DeleteSession,
    Permission::ShareSession,
    Permission::ViewReleasedSessionVideo,
    Permission::ViewSessionSceneList,
    Permission::StartRecording,
    Permission::LiveTagInSession,
    Permission::CreateSceneInSession,
    Permission::EditSessionAction,
    Permission::ViewTacticsBoards,
    Permission::JoinVoiceChannel,
    Permission::CreateVoiceChannel,
    Permission::ViewScene,
    Permission::EditScene,
    Permission::ManageRecorder,
    Permission::ManageRecorderCloudSync,
    Permission::PairRecorderWithOrg,
};

/// "viewDebugLogs", "liveTagInSession", ...
const char *permissionName(Permission permission);

/// Why a permission was denied.
enum class DenialReason {
    FeatureDisabled,
    InsufficientRole,
    MembershipDisabled,
    NotAuthenticated,
    NotBoxAdmin,
    NotMember,
    NotReleased,
    NotSceneOwner,
    RecorderNotConnected,
    SuperAdminRequired,
    TaggingModeRestricted,
    VisibilityRestricted,
};

/// "featureDisabled", "notMember", ...
const char *denialReasonName(DenialReason reason);

/// The answer to a permission question: allowed, or denied with a reason. Callers test
/// `isAllowed()`; a few views tell reasons apart.
class Decision
{
public:
    static Decision allowed() { return Decision{}; }
    static Decision denied(DenialReason reason) { return Decision{reason}; }

    bool isAllowed() const { return !m_denied; }
    /// Only meaningful when denied.
    DenialReason reason() const { return m_reason; }

    bool operator==(const Decision &) const = default;
    /// "Allowed" or "Denied(notMember)".
    std::string toString() const;

private:
    Decision() = default;
    explicit Decision(DenialReason reason) : m_denied(true), m_reason(reason) {}

    bool m_denied = false;
    DenialReason m_reason = DenialReason::NotMember;
};

} // namespace zavro

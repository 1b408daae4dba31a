#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the sharing views tell apart, compared in QML as `SharingKinds.<Kind>`.
namespace sharing_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(SharingKinds)

/// A row of the share management sheet.
enum class ShareRowKind {
    /// A share still in this device's outbox.
    PendingShare,
    /// A share the cloud lists.
    CloudShare,
    /// The latest copy report of a link to an opposing team's session.
    LinkReport,
};
Q_ENUM_NS(ShareRowKind)

/// Whom a share is for.
enum class ShareAudienceKind { OpponentAudience, ViewerAudience };
Q_ENUM_NS(ShareAudienceKind)

/// How the opposing coach takes the share: with this app at the pitch or without it.
enum class ShareModeKind { WithApp, WithoutApp };
Q_ENUM_NS(ShareModeKind)

/// Why the offline code cannot be made; `OtherBlocker` while none is known.
enum class LocalBlockerKind { OtherBlocker, BoxNotConnected, NoGuestWifi, NoSigningKey };
Q_ENUM_NS(LocalBlockerKind)

/// A share's status: an outbox row's (pending, registered, failed, revoked) or the cloud's
/// (active, revoked, any other word).
enum class ShareStatusKind {
    StatusPending,
    StatusRegistered,
    StatusFailed,
    StatusRevoked,
    StatusActive,
    StatusOther,
};
Q_ENUM_NS(ShareStatusKind)

/// Whether a copied score matches its source; a word the App does not know counts as pending.
enum class ReducerCheckKind { CheckPending, CheckEquivalent, CheckDivergent };
Q_ENUM_NS(ReducerCheckKind)

/// The guest join sheet's step, in the order of its state's alternatives.
enum class GuestJoinStep {
    Scanning,
    ScanRejected,
    Confirming,
    Connecting,
    ManualWifi,
    JoinFailed,
    Waiting,
    Watching,
};
Q_ENUM_NS(GuestJoinStep)

/// Why a code was rejected or a join failed; none in the other steps.
enum class GuestJoinProblemKind {
    NoProblem,
    UnsupportedVersion,
    MalformedCode,
    KeyExpired,
    BoxSilent,
};
Q_ENUM_NS(GuestJoinProblemKind)

/// What the share landing page shows.
enum class ShareLandingView { Resolving, PublicScene, LandingMessage };
Q_ENUM_NS(ShareLandingView)
} // namespace sharing_kinds

using sharing_kinds::GuestJoinProblemKind;
using sharing_kinds::GuestJoinStep;
using sharing_kinds::LocalBlockerKind;
using sharing_kinds::ReducerCheckKind;
using sharing_kinds::ShareAudienceKind;
using sharing_kinds::ShareLandingView;
using sharing_kinds::ShareModeKind;
using sharing_kinds::ShareRowKind;
using sharing_kinds::ShareStatusKind;

} // namespace zavro

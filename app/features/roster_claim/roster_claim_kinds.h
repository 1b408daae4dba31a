#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the roster claim views tell apart, compared in QML as `RosterClaimKinds.<Kind>`.
namespace roster_claim_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(RosterClaimKinds)

/// The claim flow's step, in the order of its state's alternatives.
enum class ClaimStep {
    ClaimLoading,
    NeedsAuth,
    ClaimReady,
    ClaimSubmitting,
    SelfRegister,
    ClaimSuccess,
    AlreadyJoined,
    ClaimError,
};
Q_ENUM_NS(ClaimStep)

/// What the slot pick shows: the free slots, the invitation to register (no slot is free and the
/// team lets members register themselves), or that the team is closed.
enum class SlotPickLayout { SlotList, SelfRegisterInvitation, ClaimClosed };
Q_ENUM_NS(SlotPickLayout)

/// Which hint and button text the slot pick shows for registering oneself.
enum class SelfRegisterHint { FirstPlayer, JoinsAtOnce, CoachApproves, NotListed };
Q_ENUM_NS(SelfRegisterHint)

/// The reason of an error or of the last failed self registration; none without either.
enum class ClaimFailure {
    NoClaimFailure,
    TokenInvalid,
    ClaimNetworkFailure,
    UnknownClaimFailure,
    NotAuthenticated,
    SlotNotFound,
    SlotAlreadyClaimed,
    SelfRegistrationDisabled,
};
Q_ENUM_NS(ClaimFailure)
} // namespace roster_claim_kinds

using roster_claim_kinds::ClaimFailure;
using roster_claim_kinds::ClaimStep;
using roster_claim_kinds::SelfRegisterHint;
using roster_claim_kinds::SlotPickLayout;

} // namespace zavro

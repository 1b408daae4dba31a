#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the box settings views tell apart, so that they compare against
/// `BoxConfigKinds.NoSession` rather than against a name.
namespace box_config_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(BoxConfigKinds)

/// How a network's signal reads, as `WifiSignalLevel` value for value (the signal icon's bars).
enum class SignalLevel { Excellent, Good, Fair, Weak };
Q_ENUM_NS(SignalLevel)

/// Why the uplink section shows its error view: none, no box session, or a failed join.
enum class UplinkError { NoUplinkError, NoSession, JoinFailed };
Q_ENUM_NS(UplinkError)

/// What is wrong with a password change, as `BoxPasswordProblem` value for value.
enum class PasswordProblem {
    NoPasswordProblem,
    TooShort,
    Mismatch,
    BlankEnds,
    NotConnected,
    WrongCurrent,
    BoxRefused,
};
Q_ENUM_NS(PasswordProblem)

/// Why the access point form cannot show: it can, the box has several, or it is out of reach.
enum class ApFailure { NoApFailure, Ambiguous, Unreachable };
Q_ENUM_NS(ApFailure)

/// The box's word on the last access point change: nothing to say, still applying, or failed.
enum class ApChange { NoApChange, ApChangePending, ApChangeFailed };
Q_ENUM_NS(ApChange)

/// A change this App sent: being applied, active, or saved but waiting for a restart.
enum class ApResult { ApResultPending, ApResultApplied, ApResultReloadFailed };
Q_ENUM_NS(ApResult)
} // namespace box_config_kinds

} // namespace zavro

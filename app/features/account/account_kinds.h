#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the sign-in views tell apart, compared in QML as `AccountKinds.<Kind>`.
namespace account_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(AccountKinds)

/// Which parked-account dialog shows: keep or delete the parked changes before another account
/// signs in, or the final confirmation of their deletion.
enum class ParkedDialogKind { SwitchAccount, DiscardChanges };
Q_ENUM_NS(ParkedDialogKind)
} // namespace account_kinds

using account_kinds::ParkedDialogKind;

} // namespace zavro

#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the remote-control views tell apart, so that they compare against
/// `BoxInputKinds.Recording` rather than against a name.
namespace box_input_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(BoxInputKinds)

/// Why the box applies its active scope: a recording runs, a session is live, or it was the
/// last one used (any other reason the box names).
enum class ScopeSource { Recording, Live, LastUsed };
Q_ENUM_NS(ScopeSource)

/// How the parameter editor asks for one value: per team, on a slider, as a number, a switch,
/// a text, nothing to choose from, or chips.
enum class FieldKind {
    TeamsField,
    SliderField,
    NumberField,
    SwitchField,
    TextField,
    EmptyField,
    ChipsField
};
Q_ENUM_NS(FieldKind)

/// How the box answered a change to a remote: done, or why not. `OtherError` stands for any
/// reason the views do not tell apart.
enum class WriteError { NoError, HoldUnsupported, UnknownAction, DeviceOnline, OtherError };
Q_ENUM_NS(WriteError)
} // namespace box_input_kinds

} // namespace zavro

#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the sport engine's views tell apart, compared in QML as `SportEngineKind.<Kind>`.
namespace sport_engine_kind {
Q_NAMESPACE
QML_NAMED_ELEMENT(SportEngineKind)

/// How an operator control's form enters one field.
enum class OperatorFieldKind {
    /// One line of text, numeric or not.
    Line,
    /// Four lines of text.
    Multiline,
    /// A drop-down of the field's choices.
    Choice,
    /// A day and a time, picked.
    DateTime,
};
Q_ENUM_NS(OperatorFieldKind)
} // namespace sport_engine_kind

using sport_engine_kind::OperatorFieldKind;

} // namespace zavro

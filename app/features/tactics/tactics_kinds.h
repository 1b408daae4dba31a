#pragma once

#include "domain/models/tactics/tactics_figure.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the tactics views tell apart, so that they compare against `TacticsKinds.Ball`
/// rather than against a name; each mirrors its domain enum value for value.
namespace tactics_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(TacticsKinds)

/// A figure on the board, as `TacticsFigureKind`.
enum class FigureKind { Home, Away, Ball, Marker };
Q_ENUM_NS(FigureKind)

/// What a background shows: the neutral placeholder, a built-in picture or an https picture.
enum class PictureKind { Placeholder, BuiltIn, Url };
Q_ENUM_NS(PictureKind)
} // namespace tactics_kinds

using TacticsFigureKindValue = tactics_kinds::FigureKind;
using TacticsPictureKind = tactics_kinds::PictureKind;

inline TacticsFigureKindValue tacticsFigureKindValue(TacticsFigureKind kind)
{
    static_assert(static_cast<int>(TacticsFigureKind::Marker) ==
                  static_cast<int>(TacticsFigureKindValue::Marker));
    return static_cast<TacticsFigureKindValue>(kind);
}

/// A board's picture as the view draws it: the kind, its image source (a qrc: path or the https
/// URL; empty for the placeholder) and the placeholder's caption.
class TacticsPicture
{
    Q_GADGET
    QML_VALUE_TYPE(tacticsPicture)
    /// A `PictureKind`, as its number: compiled bindings (Qt 6.4) refuse a value
    /// type's member typed as an enum, so QML compares it against the enum's values.
    Q_PROPERTY(int kind READ kindNumber)
    Q_PROPERTY(QString source MEMBER source)
    Q_PROPERTY(QString caption MEMBER caption)
public:
    int kindNumber() const { return int(kind); }
    TacticsPictureKind kind = TacticsPictureKind::Placeholder;
    QString source;
    QString caption;
    bool operator==(const TacticsPicture &) const = default;
};

} // namespace zavro

#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// What an item of the scene menu's list is; the view compares against `SceneMenuRowKind.<Kind>`.
namespace scene_menu_row_kind {
Q_NAMESPACE
QML_NAMED_ELEMENT(SceneMenuRowKind)

/// The strip where the playhead stands, a scene's card, or a session action's card.
enum class SceneMenuRowKind { CurrentTime, Scene, Action };
Q_ENUM_NS(SceneMenuRowKind)
} // namespace scene_menu_row_kind

using scene_menu_row_kind::SceneMenuRowKind;

/// One tag of a scene card: its name on its category's colour, with light text on a dark colour.
struct SceneMenuTagChip
{
    Q_GADGET
    QML_VALUE_TYPE(sceneMenuTagChip)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
public:
    QString name;
    QColor color;
    bool dark = false;

    friend bool operator==(const SceneMenuTagChip &, const SceneMenuTagChip &) = default;
};

/// One item of the scene menu's list as its card reads it. A scene fills the scene fields, an
/// action the action fields; `selected` and `timeText` belong to both, and the current-time strip
/// has only its id and kind. Rows compare equal when the card would draw the same, which is how
/// the list tells which rows changed.
struct SceneMenuRow
{
    Q_GADGET
    QML_VALUE_TYPE(sceneMenuRow)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    /// A `SceneMenuRowKind`, as its number: compiled bindings (Qt 6.4) refuse a value
    /// type's member typed as an enum, so QML compares it against the enum's values.
    Q_PROPERTY(int kind READ kindNumber CONSTANT)
    Q_PROPERTY(bool selected MEMBER selected CONSTANT)
    Q_PROPERTY(QString timeText MEMBER timeText CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    /// In the card's order.
    Q_PROPERTY(QList<zavro::SceneMenuTagChip> tags MEMBER tags CONSTANT)
    Q_PROPERTY(bool favorite MEMBER favorite CONSTANT)
    Q_PROPERTY(bool mayEdit MEMBER mayEdit CONSTANT)
    Q_PROPERTY(bool mayShare MEMBER mayShare CONSTANT)
    Q_PROPERTY(bool shareShown MEMBER shareShown CONSTANT)
    Q_PROPERTY(bool rejected MEMBER rejected CONSTANT)
    Q_PROPERTY(bool mayDiscard MEMBER mayDiscard CONSTANT)
    Q_PROPERTY(bool mayCollect MEMBER mayCollect CONSTANT)
    Q_PROPERTY(bool hasMore MEMBER hasMore CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(bool athleteButton MEMBER athleteButton CONSTANT)
    Q_PROPERTY(bool athleteAssigned MEMBER athleteAssigned CONSTANT)
    Q_PROPERTY(QString athleteTooltip MEMBER athleteTooltip CONSTANT)
    Q_PROPERTY(bool periodStart MEMBER periodStart CONSTANT)
    Q_PROPERTY(bool imported MEMBER imported CONSTANT)
    Q_PROPERTY(bool mayDelete MEMBER mayDelete CONSTANT)
public:
    int kindNumber() const { return int(kind); }
    QString id;
    SceneMenuRowKind kind = SceneMenuRowKind::CurrentTime;
    bool selected = false;
    QString timeText;
    // A scene's card.
    QString name;
    QList<SceneMenuTagChip> tags;
    bool favorite = false;
    bool mayEdit = false;
    bool mayShare = false;
    bool shareShown = false;
    bool rejected = false;
    bool mayDiscard = false;
    bool mayCollect = false;
    bool hasMore = false;
    // A session action's card.
    QString label;
    bool athleteButton = false;
    bool athleteAssigned = false;
    QString athleteTooltip;
    bool periodStart = false;
    bool imported = false;
    bool mayDelete = false;

    friend bool operator==(const SceneMenuRow &, const SceneMenuRow &) = default;
};

} // namespace zavro

Q_DECLARE_METATYPE(zavro::SceneMenuTagChip)
Q_DECLARE_METATYPE(zavro::SceneMenuRow)

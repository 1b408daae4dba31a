#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the team page's views tell apart, compared in QML as `EntityKind.<Kind>`.
namespace entity_kind {
Q_NAMESPACE
QML_NAMED_ELEMENT(EntityKind)

/// A group of the team page's grid.
enum class GridGroup { Sessions, Collections, Shared };
Q_ENUM_NS(GridGroup)

/// A tile of the team page's grid.
enum class GridTile { AddSession, Inbox, MyScenes, Collection, Session };
Q_ENUM_NS(GridTile)

/// The drawing of a session type in the new-session dialog; `NoDrawing` shows the category glyph.
enum class SessionDrawing { NoDrawing, Game, Training, Analysis };
Q_ENUM_NS(SessionDrawing)

/// The colours a transfer figure can take, named after the theme's roles; `Strong` is white on
/// the dark theme and black on the light one.
enum class TransferColor { OnSurfaceVariant, Primary, Tertiary, Error, Orange, Strong, Grey };
Q_ENUM_NS(TransferColor)

/// What a session card's download indicator shows: nothing, the source's absence, a wait for
/// the first figures, or the progress ring.
enum class DownloadIndicatorKind { NoDownload, Unavailable, Waiting, Ring };
Q_ENUM_NS(DownloadIndicatorKind)
} // namespace entity_kind

using entity_kind::DownloadIndicatorKind;
using entity_kind::GridGroup;
using entity_kind::GridTile;
using entity_kind::SessionDrawing;
using entity_kind::TransferColor;

} // namespace zavro

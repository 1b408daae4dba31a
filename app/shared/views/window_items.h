#pragma once

class QObject;
class QQmlEngine;
class QQuickItem;

namespace zavro {

/// The content item of the visible window that shows pages of `engine`; null while no such
/// window is shown. Main thread only.
QQuickItem *windowContentOf(QQmlEngine *engine);

/// The outermost item of that window whose `controller` is `container`: the page before the parts
/// of it that show the same container. Null without an engine, a window or such an item.
QQuickItem *viewShowing(QQmlEngine *engine, const QObject *container);

} // namespace zavro

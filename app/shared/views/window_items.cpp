/*
 * Finds QML items by walking the live windows on each call instead of keeping pointers.
 * viewShowing starts at the content item that windowContentOf returns and searches level by level,
 * so the shallowest match wins.
 */
#include "app/shared/views/window_items.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <vector>

namespace zavro {

QQuickItem *windowContentOf(QQmlEngine *engine)
{
    for (auto *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (!quick || !quick->isVisible())
            continue;
        // Only direct children are tested, so an item of the engine nested deeper does not
        // identify its window.
        for (auto *child : quick->contentItem()->childItems())
            if (qmlEngine(child) == engine)
                return quick->contentItem();
    }
    return nullptr;
}

QQuickItem *viewShowing(QQmlEngine *engine, const QObject *container)
{
    auto *content = engine ? windowContentOf(engine) : nullptr;
    if (!content)
        return nullptr;
    std::vector<QQuickItem *> level{content};
    while (!level.empty()) {
        std::vector<QQuickItem *> next;
        for (auto *item : level) {
            // Items without the property read as null here, so `container` must not be null.
            if (item->property("controller").value<QObject *>() == container)
                return item;
            const auto children = item->childItems();
            next.insert(next.end(), children.begin(), children.end());
        }
        level = std::move(next);
    }
    return nullptr;
}

} // namespace zavro

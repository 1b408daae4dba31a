#pragma once

#include <QQuickItem>
#include <QString>

namespace zavro::test {

/// The first item below `item` (itself included) whose object name is `key`, depth first.
inline QQuickItem *findInItems(QQuickItem *item, const QString &key)
{
    if (!item)
        return nullptr;
    if (item->objectName() == key)
        return item;
    for (auto *child : item->childItems())
        if (auto *found = findInItems(child, key))
            return found;
    return nullptr;
}

} // namespace zavro::test

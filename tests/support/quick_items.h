#pragma once

#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <memory>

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

/// As `findInItems`, among the shown items only: a hidden item hides what is below it.
inline QQuickItem *findShownInItems(QQuickItem *item, const QString &key)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == key)
        return item;
    for (auto *child : item->childItems())
        if (auto *found = findShownInItems(child, key))
            return found;
    return nullptr;
}

/// The item of a window with the object name `key`: the object tree finds a popup's content,
/// the item tree the delegates of views.
inline QQuickItem *findItem(const QQuickWindow &window, const QString &key)
{
    if (auto *found = window.findChild<QQuickItem *>(key))
        return found;
    return findInItems(window.contentItem(), key);
}

/// A visible, enabled item of the window named `key`: where several items share a key (dialogs
/// that reuse one button key), the one the user can tap; none while none can be.
inline QQuickItem *findTappableItem(const QQuickWindow &window, const QString &key)
{
    const auto usable = [](const QQuickItem *item) {
        return item->isVisible() && item->isEnabled();
    };
    for (auto *found : window.findChildren<QQuickItem *>(key))
        if (usable(found))
            return found;
    auto *found = findInItems(window.contentItem(), key);
    return found && usable(found) ? found : nullptr;
}

/// The item `key` is there and visible.
inline bool isShown(const QQuickWindow &window, const QString &key)
{
    const auto *found = findItem(window, key);
    return found && found->isVisible();
}

/// A left click at the centre of `item`, as the user's mouse gives it, once the item has come to
/// rest where a click reaches it: on a loaded machine a panel may still be sliding in, and the
/// click would land beside it. Waits at most about three seconds for that. At rest means unmoved
/// over three looks a frame apart: under load a frame can take longer than one look, and a
/// sliding panel then reads as still. Reachable means inside the window and inside every
/// clipping item above it: a side bar growing in keeps its buttons in place and clips them, and
/// a clipped point takes no click.
inline void clickCentre(QQuickWindow &window, const QQuickItem &item)
{
    const QPointer<const QQuickItem> alive(&item);
    const auto centreOf = [&] {
        return item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
    };
    const auto reachable = [&](QPointF point) {
        if (!QRectF(QPointF(0, 0), QSizeF(window.size())).contains(point))
            return false;
        for (const auto *above = item.parentItem(); above; above = above->parentItem())
            if (above->clip() && !above->contains(above->mapFromScene(point)))
                return false;
        return true;
    };
    auto centre = centreOf();
    int still = 0;
    for (int frame = 0; frame < 180 && still < 3; ++frame) {
        QTest::qWait(16);
        if (!alive)
            return;
        const auto now = centreOf();
        still = now == centre && reachable(now) ? still + 1 : 0;
        centre = now;
    }
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

/// Taps the item `key` once it shows and takes input, then lets the tap's effects run; fails
/// the test when it does not within `timeout`.
inline void tapWhenShown(QQuickWindow &window, const QString &key,
                         std::chrono::milliseconds timeout = std::chrono::seconds{3})
{
    QQuickItem *target = nullptr;
    ASSERT_TRUE(runUntil(
        [&] {
            target = findTappableItem(window, key);
            return target != nullptr;
        },
        timeout))
        << key.toStdString();
    clickCentre(window, *target);
    QTest::qWait(150);
}

/// Presses `item` near its top, drags down by `distance` pixels in ten steps and lets go, as a
/// pull to refresh does.
inline void dragDown(QQuickWindow &window, const QQuickItem &item, int distance)
{
    const QPoint from = item.mapToScene(QPointF(item.width() / 2, 40)).toPoint();
    QTest::mousePress(&window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(&window, from + QPoint(0, distance * step / 10), 16);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, from + QPoint(0, distance), 16);
    QTest::qWait(100);
}

/// Saves what the window shows as "<name>.png" in the test artifacts directory, once the events
/// pending have been handled; false when there is no picture or it could not be written.
inline bool saveScreenshot(QQuickWindow &window, const QString &name)
{
    QCoreApplication::processEvents();
    const auto image = window.grabWindow();
    return !image.isNull() &&
           image.save(QDir(testArtifactsDir()).filePath(name + QStringLiteral(".png")));
}

/// How many of the pixels on a 6 by 6 grid over `item` in a grab of its window have colour (their
/// channels more than 8 apart): none for an item shown in grey.
inline int colouredPixelCount(const QImage &shot, const QQuickItem &item)
{
    const QRectF area = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    const double ratio = shot.devicePixelRatio();
    int coloured = 0;
    for (int i = 1; i <= 6; ++i) {
        for (int j = 1; j <= 6; ++j) {
            const QPoint at(int((area.left() + area.width() * i / 7.0) * ratio),
                            int((area.top() + area.height() * j / 7.0) * ratio));
            const QColor c = shot.pixelColor(at);
            const int spread =
                std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            coloured += spread > 8 ? 1 : 0;
        }
    }
    return coloured;
}

/// Closes a test's window. Qt Quick's painted items leak their scene-graph textures when their
/// window goes with them still in it: the items go first, and one more frame lets the renderer
/// free their nodes. That frame is rendered here and now: waiting for the render loop's own
/// was not enough on a loaded machine.
inline void closeTestWindow(std::unique_ptr<QQuickWindow> &window)
{
    if (!window)
        return;
    for (auto *child : window->contentItem()->childItems())
        child->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->grabWindow();
    QTest::qWait(100);
    window.reset();
}

/// The steps a view test takes on its window by the items' keys. A fixture derives from it beside
/// its gtest base and names its window; the window stays the fixture's own, so the fixture still
/// decides when it goes (before the models and the engine it shows).
class KeyedWindowSteps
{
protected:
    /// `settle`: how long a tap's effects get before the next step.
    explicit KeyedWindowSteps(std::chrono::milliseconds settle = std::chrono::milliseconds{60})
        : m_settle(settle)
    {}
    virtual ~KeyedWindowSteps() = default;

    virtual QQuickWindow *window() const = 0;

    QQuickItem *item(const QString &key) const { return findItem(*window(), key); }
    bool shows(const QString &key) const { return isShown(*window(), key); }
    /// Taps the item `key`, which must be shown, then lets its effects run.
    void click(const QString &key)
    {
        auto *target = item(key);
        ASSERT_TRUE(target && target->isVisible()) << key.toStdString();
        clickCentre(*window(), *target);
        QTest::qWait(static_cast<int>(m_settle.count()));
    }
    void screenshot(const QString &name)
    {
        EXPECT_TRUE(saveScreenshot(*window(), name)) << name.toStdString();
    }

private:
    std::chrono::milliseconds m_settle;
};

} // namespace zavro::test

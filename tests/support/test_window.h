#pragma once

#include "tests/support/quick_items.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHostAddress>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QString>
#include <QTcpServer>
#include <QTest>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace zavro::test {

/// The window a view test shows its view in: a Zavro window of a fixed size whose theme
/// (`Theme.current`) follows its `dark` flag, with one required input the test hands in.
struct TestWindowQml
{
    /// Names the QML source in load errors ("<name>.qml").
    QString name;
    int width = 0;
    int height = 0;
    /// The window's required input as "<Type> <name>"; the content reaches it as `host.<name>`.
    QByteArray input;
    /// What the window holds; it takes the window's theme without being handed it.
    QByteArray content;
};

/// The window `text` describes (its source named "<name>.qml" in load errors), created with
/// `properties` and exposed. A window that does not load or is not shown adds a test failure and
/// gives null.
inline std::unique_ptr<QQuickWindow> createWindowFrom(QQmlEngine &engine, const QByteArray &text,
                                                      const QString &name,
                                                      const QVariantMap &properties)
{
    QQmlComponent component(&engine);
    component.setData(text, QUrl(QStringLiteral("qrc:/%1.qml").arg(name)));
    // Qt 6.4 crashes when creating from a component that did not load.
    if (!component.isReady()) {
        ADD_FAILURE() << component.errorString().toStdString();
        return nullptr;
    }
    std::unique_ptr<QQuickWindow> window(
        qobject_cast<QQuickWindow *>(component.createWithInitialProperties(properties)));
    if (!window) {
        ADD_FAILURE() << "no window: " << component.errorString().toStdString();
        return nullptr;
    }
    if (!QTest::qWaitForWindowExposed(window.get())) {
        ADD_FAILURE() << "the window was never shown";
        return nullptr;
    }
    return window;
}

/// Creates the window with `properties` (its input and `dark`) and waits until it is exposed.
/// A view that does not load, or a window that is not shown, adds a test failure and gives null.
inline std::unique_ptr<QQuickWindow> createTestWindow(QQmlEngine &engine, const TestWindowQml &qml,
                                                      const QVariantMap &properties)
{
    const QByteArray text = "import QtQuick\nimport Zavro\nWindow {\n id: host\n width: " +
                            QByteArray::number(qml.width) +
                            "\n height: " + QByteArray::number(qml.height) +
                            "\n visible: true\n required property " + qml.input +
                            "\n property bool dark: false\n"
                            " Theme.current: AppTheme { dark: host.dark }\n" +
                            qml.content + "\n}\n";
    return createWindowFrom(engine, text, qml.name, properties);
}

/// The App's root view `AppRoot` in a window of that size, exposed; null with a test failure
/// when it does not load or show.
inline std::unique_ptr<QQuickWindow> createAppRootWindow(QQmlEngine &engine, const QString &name,
                                                         int width, int height)
{
    const QByteArray text =
        "import QtQuick\nimport Zavro\nWindow { width: " + QByteArray::number(width) +
        "; height: " + QByteArray::number(height) +
        "; visible: true\n  AppRoot { anchors.fill: parent } }";
    return createWindowFrom(engine, text, name, {});
}

/// A port on 127.0.0.1 that was free a moment ago (for a server the App opens itself); 0 when
/// none could be had.
inline quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const auto port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace zavro::test

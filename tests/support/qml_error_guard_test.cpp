/*
 * Loads small QML documents that log a script error and checks that the guard reports it, or lets
 * it pass when the file is allowed. The tests call failOnQmlErrorsSoFar themselves: it forgets
 * what it has judged, so an expected error does not fail the test again at its end.
 */
#include "tests/support/qml_error_guard.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

#include <memory>

using namespace zavro::test;

namespace {

/// Creates `body` as the QML file `name`, whose bindings then run once.
void load(QQmlEngine &engine, const char *name, const char *body)
{
    QQmlComponent component(&engine);
    component.setData(QByteArray("import QtQuick\n") + body,
                      QUrl(QStringLiteral("qrc:/guard/%1").arg(QLatin1String(name))));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> created(component.create());
    ASSERT_TRUE(created);
}

} // namespace

TEST(QmlErrorGuard, FailsTheTestOnAScriptErrorAndNamesIt)
{
    struct Case
    {
        const char *name;
        const char *file;
        const char *body;
        const char *named;
    };
    const Case cases[] = {
        {"a read through null", "NullRead.qml",
         "Item { property var thing: null; property int n: thing.count }",
         "NullRead.qml:2: TypeError: Cannot read property 'count' of null"},
        {"an unknown name", "UnknownName.qml", "Item { property int n: missing }",
         "UnknownName.qml:2: ReferenceError: missing is not defined"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QQmlEngine engine;
        load(engine, c.file, c.body);
        // Holds only if the call adds exactly one failure and its text contains `named`.
        EXPECT_NONFATAL_FAILURE(failOnQmlErrorsSoFar(), c.named);
    }
    // Messages that are not script errors pass.
    QQmlEngine engine;
    // The text looks like a script error but comes from console.warn, so matching the words alone
    // would wrongly fail here.
    load(engine, "Quiet.qml",
         "Item { Component.onCompleted: console.warn(\"TypeError: in a text\") }");
    failOnQmlErrorsSoFar();
}

TEST(QmlErrorGuard, AnAllowanceLetsOnlyItsOwnFilesErrorsPass)
{
    allowQmlErrorsFrom("Allowed.qml", "this test provokes them");
    QQmlEngine engine;
    load(engine, "Allowed.qml", "Item { property var thing: null; property int n: thing.count }");
    failOnQmlErrorsSoFar();
    // The same body under another name: only the file name decides.
    load(engine, "NotAllowed.qml",
         "Item { property var thing: null; property int n: thing.count }");
    EXPECT_NONFATAL_FAILURE(failOnQmlErrorsSoFar(), "NotAllowed.qml:2: TypeError");
}

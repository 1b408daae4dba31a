/*
 * Checks against two HTTP peers which loads pass once a guard stands between QML and the network.
 * The first test sends requests through a manager the guard made, and compares both the error and
 * the number of requests that reached the allowed peer. The second installs a guard on an engine
 * and lets real Image and Text items load. In both, the other peer plays a foreign origin and must
 * end with zero requests, so a load that is refused only after going out fails too.
 */
#include "app/shared/services/qml_remote_load_guard.h"

#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <memory>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// Encodes a real PNG in memory, because the Image items of the engine test reach Ready only with
// bytes that decode.
FakeReply guardedPicture()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    return FakeReply{200, "OK", {{"content-type", "image/png"}}, png.data()};
}

FakeReply redirectTo(const std::string &location)
{
    return FakeReply{302, "Found", {{"location", location}}, {}};
}

/// How a request through `manager` ended.
QNetworkReply::NetworkError requestThrough(QNetworkAccessManager &manager, const QUrl &url,
                                           bool post)
{
    QNetworkRequest request(url);
    // Qt leaves deleting a reply to the caller, hence the owning pointer.
    std::unique_ptr<QNetworkReply> reply(post ? manager.post(request, QByteArray("x"))
                                              : manager.get(request));
    const bool finished = runUntil([&] { return reply->isFinished(); }, 5s);
    // Signals of a refused load come on the next turn: let them run before the reply goes.
    QTest::qWait(20);
    // A reply still running after 5 s is reported as TimeoutError, which no case expects, so a
    // hang shows up as a failed comparison.
    return finished ? reply->error() : QNetworkReply::TimeoutError;
}

} // namespace

TEST(QmlRemoteLoadGuard, SendsOnlyReadsToTheOriginsItWasToldAndFollowsNoRedirectElsewhere)
{
    FakeHttpPeer cloud;
    FakeHttpPeer elsewhere;
    cloud.script("/p.png", guardedPicture());
    cloud.script("/moved.png", redirectTo(cloud.baseUrl() + "/p.png"));
    cloud.script("/away.png", redirectTo(elsewhere.baseUrl() + "/p.png"));
    // The foreign peer has a good picture at the redirect's target, so a request that got through
    // would succeed and be counted, not fail for some other reason.
    elsewhere.script("/p.png", guardedPicture());
    QmlRemoteLoadGuard guard;
    // Only the first entry names an origin to load from: the second is a file URL and the third
    // has no host.
    guard.allowOrigins(
        {QUrl(QString::fromStdString(cloud.baseUrl())), QUrl("file:///tmp"), QUrl("https://")});
    // Made without a parent, so this pointer is the manager's only owner.
    std::unique_ptr<QNetworkAccessManager> manager(guard.create(nullptr));
    const QString port = QString::number(cloud.port());

    struct Case
    {
        QString url;
        bool post;
        QNetworkReply::NetworkError error;
        /// Requests the cloud gets.
        int atTheCloud;
    };
    // The count includes the redirect answer itself: /moved.png costs 2, the 302 and then /p.png,
    // while /away.png costs 1, since the cloud still answers the 302 before the load is cancelled.
    const Case cases[] = {
        {QString::fromStdString(cloud.baseUrl()) + "/p.png", false, QNetworkReply::NoError, 1},
        // A redirect to the same origin is followed.
        {QString::fromStdString(cloud.baseUrl()) + "/moved.png", false, QNetworkReply::NoError, 2},
        // One to another origin is not: the load ends there.
        {QString::fromStdString(cloud.baseUrl()) + "/away.png", false,
         QNetworkReply::OperationCanceledError, 1},
        {QString::fromStdString(elsewhere.baseUrl()) + "/p.png", false,
         QNetworkReply::ContentAccessDenied, 0},
        // Another name, scheme or port of the same machine is another origin.
        {"http://localhost:" + port + "/p.png", false, QNetworkReply::ContentAccessDenied, 0},
        {"https://127.0.0.1:" + port + "/p.png", false, QNetworkReply::ContentAccessDenied, 0},
        {"http://user@127.0.0.1:" + port + "/p.png", false, QNetworkReply::ContentAccessDenied, 0},
        // Only reads: a view sends nothing.
        {QString::fromStdString(cloud.baseUrl()) + "/p.png", true,
         QNetworkReply::ContentAccessDenied, 0},
        {"ftp://127.0.0.1:" + port + "/p.png", false, QNetworkReply::ContentAccessDenied, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString() + (c.post ? " POST" : " GET"));
        // The peer's counter runs on across the cases, so each compares the difference: the first
        // leaves it at 1, /moved.png takes it to 3, and 3 - 1 gives the expected 2.
        const int before = cloud.totalRequests();
        EXPECT_EQ(requestThrough(*manager, QUrl(c.url), c.post), c.error);
        EXPECT_EQ(cloud.totalRequests() - before, c.atTheCloud);
    }
    // Covers the direct request and the redirect together: neither may have reached this peer.
    EXPECT_EQ(elsewhere.totalRequests(), 0);
    EXPECT_FALSE(guard.allows(QUrl("file:///tmp/p.png"))) << "a file is no origin";
}

TEST(QmlRemoteLoadGuard, TheViewsOfAGuardedEngineLoadTheAllowedPictureAndNothingElse)
{
    // Qt takes the graphics API only before the first window is made. The software renderer needs
    // no GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    FakeHttpPeer cloud;
    FakeHttpPeer elsewhere;
    cloud.script("/p.png", guardedPicture());
    elsewhere.script("/p.png", guardedPicture());
    // Declared before the engine: it outlives it.
    QmlRemoteLoadGuard guard;
    QQmlEngine engine;
    EXPECT_EQ(QmlRemoteLoadGuard::of(engine), nullptr);
    guard.install(engine);
    ASSERT_EQ(QmlRemoteLoadGuard::of(engine), &guard);
    // Origins are named after the install, so the engine's guard has to honour a list that is set
    // later.
    guard.allowOrigins({QUrl(QString::fromStdString(cloud.baseUrl()))});

    const QString allowed = QString::fromStdString(cloud.baseUrl()) + "/p.png";
    const QString refused = QString::fromStdString(elsewhere.baseUrl()) + "/p.png";
    // With cache set to false the pictures do not come from QML's pixmap cache. The rich text's
    // img tag is a second way out to the refused URL, besides the Image item.
    auto window = createWindowFrom(
        engine,
        "import QtQuick\nWindow {\n id: host; width: 400; height: 300; visible: true\n"
        " required property string allowed\n required property string refused\n"
        " Image { objectName: \"allowed\"; source: host.allowed; cache: false }\n"
        " Image { objectName: \"refused\"; y: 100; source: host.refused; cache: false }\n"
        " Text { y: 200; textFormat: Text.RichText; text: \"<img src='\" + host.refused + "
        "\"'> rich\" }\n}\n",
        QStringLiteral("qml_remote_load_guard_test"), {{"allowed", allowed}, {"refused", refused}});
    ASSERT_TRUE(window);
    auto *shown = window->findChild<QObject *>(QStringLiteral("allowed"));
    auto *blocked = window->findChild<QObject *>(QStringLiteral("refused"));
    ASSERT_TRUE(shown && blocked);
    // Image.Ready is 1, Image.Error 3.
    EXPECT_TRUE(runUntil([&] { return shown->property("status").toInt() == 1; }, 5s));
    EXPECT_TRUE(runUntil([&] { return blocked->property("status").toInt() == 3; }, 5s));
    // A Text item has no status to poll for its inner picture, so a late request gets 200 ms to
    // show up before the zero below is checked.
    QTest::qWait(200);
    EXPECT_EQ(cloud.requestCount("/p.png"), 1);
    EXPECT_EQ(elsewhere.totalRequests(), 0) << "neither the image nor the text's picture went out";
    closeTestWindow(window);
}

#include "host/single_instance.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>

using namespace zavro;
using namespace zavro::test;

TEST(SingleInstance, ASecondStartOnTheProfileBringsTheFirstForwardAndGetsNoClaim)
{
    QTemporaryDir profile;
    const auto directory = profile.path().toStdString();
    auto first = runTask(SingleInstance::claim(directory));
    ASSERT_TRUE(first.ok()) << first.failure().toString();
    ASSERT_TRUE(*first);
    int activations = 0;
    QObject::connect(first->get(), &SingleInstance::activationRequested, [&] { ++activations; });
    // The socket lives inside the profile, nowhere else.
    EXPECT_TRUE(QFile::exists(SingleInstance::socketPath(directory)));

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        auto second = runTask(SingleInstance::claim(directory));
        ASSERT_TRUE(second.ok()) << second.failure().toString();
        EXPECT_FALSE(*second);
        ASSERT_TRUE(runUntil([&] { return activations == start; }));
    }

    // Another profile is another instance.
    QTemporaryDir other;
    auto elsewhere = runTask(SingleInstance::claim(other.path().toStdString()));
    ASSERT_TRUE(elsewhere.ok());
    EXPECT_TRUE(*elsewhere);
}

TEST(SingleInstance, AClaimLeftByAnEndedInstanceIsTakenOver)
{
    QTemporaryDir profile;
    const auto directory = profile.path().toStdString();
    {
        auto first = runTask(SingleInstance::claim(directory));
        ASSERT_TRUE(first.ok() && *first);
    }
    // A socket file left behind by a crash does not keep the next start out either.
    QFile stale(SingleInstance::socketPath(directory));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    auto next = runTask(SingleInstance::claim(directory));
    ASSERT_TRUE(next.ok()) << next.failure().toString();
    EXPECT_TRUE(*next);
}

TEST(SingleInstance, ALineThatIsNoRequestBringsNothingForward)
{
    QTemporaryDir profile;
    const auto directory = profile.path().toStdString();
    auto first = runTask(SingleInstance::claim(directory));
    ASSERT_TRUE(first.ok() && *first);
    int activations = 0;
    QObject::connect(first->get(), &SingleInstance::activationRequested, [&] { ++activations; });
    for (const QByteArray &line : {QByteArray("hello\n"), QByteArray(4096, 'a')}) {
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::socketPath(directory));
        ASSERT_TRUE(runUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }));
        socket.write(line);
        ASSERT_TRUE(runUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    }
    EXPECT_EQ(activations, 0);
}

TEST(SingleInstance, ALaterStartHandsItsLinkToTheRunningAppWhichOpensOnlyItsOwnLinks)
{
    QTemporaryDir profile;
    const auto directory = profile.path().toStdString();
    auto first = runTask(SingleInstance::claim(directory));
    ASSERT_TRUE(first.ok() && *first);
    int activations = 0;
    QObject::connect(first->get(), &SingleInstance::activationRequested, [&] { ++activations; });
    SingleInstanceLinkSource source(std::nullopt, first->get());

    // Links forwarded before the App listens wait for it.
    auto second = runTask(SingleInstance::claim(
        directory, QUrl(QStringLiteral("https://share.test/share/scene?share=x"))));
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(*second);
    ASSERT_TRUE(runUntil([&] { return activations == 1; }));
    std::vector<std::string> links;
    auto listening = source.links().listen(
        [&](const QUrl &link) { links.push_back(link.toString().toStdString()); });
    ASSERT_TRUE(runUntil([&] { return links.size() == 1; }));

    // A local peer's line is checked like any link: a foreign scheme brings the window only.
    for (const QByteArray &line : {QByteArray("link javascript://share.test/x\n"),
                                   QByteArray("link zavro://go.test/AbCd1234\n")}) {
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::socketPath(directory));
        ASSERT_TRUE(runUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }));
        socket.write(line);
        ASSERT_TRUE(runUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    }
    ASSERT_TRUE(runUntil([&] { return activations == 3; }));
    ASSERT_TRUE(runUntil([&] { return links.size() == 2; }));
    EXPECT_EQ(links, (std::vector<std::string>{"https://share.test/share/scene?share=x",
                                               "https://go.test/AbCd1234"}));
}

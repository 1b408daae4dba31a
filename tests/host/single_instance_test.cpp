#include "host/single_instance.h"

#include "app/features/rescue/startup_failure_cubit.h"
#include "app/shared/l10n/app_translator.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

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

namespace {

/// The failure window's page over a failed claim, in a window of its own, as the host opens it.
class LockFailureWindow
{
public:
    explicit LockFailureWindow(StartupFailure failure) : m_cubit(std::move(failure))
    {
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    }
    ~LockFailureWindow() { closeTestWindow(m_window); }

    /// Shows the page in `language`; false when it did not load.
    bool show(const char *language)
    {
        closeTestWindow(m_window);
        if (!AppTranslator::of(m_engine).setLanguage(language))
            return false;
        QQmlComponent component(&m_engine);
        component.setData(
            "import QtQuick\nimport QtQuick.Controls\nimport Zavro\n"
            "ApplicationWindow { id: w; width: 720; height: 440; visible: true\n"
            "  required property StartupFailureCubit cubit\n"
            "  StartupFailurePage { anchors.fill: parent; cubit: w.cubit } }",
            QUrl::fromLocalFile(QDir(testArtifactsDir()).filePath("LockFailureHost.qml")));
        if (!component.isReady()) {
            ADD_FAILURE() << component.errorString().toStdString();
            return false;
        }
        m_window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            {{QStringLiteral("cubit"), QVariant::fromValue(&m_cubit)}})));
        return m_window && QTest::qWaitForWindowExposed(m_window.get());
    }
    QString text(const char *key) const
    {
        auto *item = findInItems(m_window->contentItem(), QString::fromLatin1(key));
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(key);
    }
    void screenshot(const QString &name) const
    {
        EXPECT_TRUE(saveScreenshot(*m_window, name)) << name.toStdString();
    }

private:
    StartupFailureCubit m_cubit;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST(SingleInstance, AProfileWhoseLockCannotBeTakenShowsTheFailureWindowWithTheWayOut)
{
    struct Case
    {
        const char *name;
        const char *shot;
        // Prepares the profile; what it returns is held while the claim runs.
        std::function<std::shared_ptr<void>(const std::string &directory)> prepare;
        SingleInstance::LockFault fault;
        FailureKind kind;
        StartupFailureCause cause;
        const char *titleDe;
        const char *titleEn;
    };
    const auto nothing = [](const std::string &) { return std::shared_ptr<void>(); };
    const Case cases[] = {
        // As root the folder's mode bits stop nothing: the seam gives the refusal.
        {"a profile folder that takes no file", "not_writable", nothing,
         [](const QString &) { return std::make_error_code(std::errc::permission_denied); },
         FailureKind::PermissionDenied, StartupFailureCause::DataFolderNotWritable,
         "Zavro kann nicht in seinen Datenordner schreiben",
         "Zavro cannot write to its data folder"},
        {"a link in the lock's place",
         "lock_link",
         [](const std::string &directory) {
             std::filesystem::create_symlink(directory + "/elsewhere.lock",
                                             SingleInstance::lockPath(directory).toStdString());
             return std::shared_ptr<void>();
         },
         {},
         FailureKind::UnsupportedOperation,
         StartupFailureCause::ProfileLockInvalid,
         "Die Sperrdatei des Profils ist keine Datei",
         "The profile's lock file is not a file"},
        {"an empty lock that its running owner holds",
         "in_use",
         [](const std::string &directory) -> std::shared_ptr<void> {
             // An owner between creating its lock and writing it: it holds the native lock.
             const auto path = SingleInstance::lockPath(directory).toStdString();
             const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
             EXPECT_GE(fd, 0);
             EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
             return std::shared_ptr<void>(nullptr, [fd](void *) { ::close(fd); });
         },
         {},
         FailureKind::NotAvailable,
         StartupFailureCause::ProfileInUse,
         "Zavro läuft schon mit diesem Profil, antwortet aber nicht",
         "Zavro already runs on this profile but does not answer"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir profile;
        const auto directory = profile.path().toStdString();
        const auto held = c.prepare(directory);
        auto claimed = runTask(SingleInstance::claim(directory, std::nullopt, c.fault));
        ASSERT_FALSE(claimed.ok());
        EXPECT_EQ(claimed.failure().kind(), c.kind) << claimed.failure().toString();

        const auto failure = SingleInstance::describeFailure(claimed.failure(), directory);
        EXPECT_EQ(failure.cause, c.cause);
        EXPECT_EQ(failure.supportDirectory, directory);
        LockFailureWindow window(failure);
        const std::pair<const char *, const char *> languages[] = {{"de", c.titleDe},
                                                                   {"en", c.titleEn}};
        for (const auto &[language, title] : languages) {
            ASSERT_TRUE(window.show(language));
            EXPECT_EQ(window.text("startup_failure.page.title"), QString::fromUtf8(title));
            EXPECT_EQ(window.text("startup_failure.page.profile_path"),
                      QString::fromStdString(directory));
            window.screenshot(QStringLiteral("startup_failure_lock_%1_%2")
                                  .arg(QLatin1String(c.shot), QLatin1String(language)));
        }
        // A refused claim leaves what it found as it was.
        if (c.cause == StartupFailureCause::ProfileLockInvalid) {
            EXPECT_TRUE(
                std::filesystem::is_symlink(SingleInstance::lockPath(directory).toStdString()));
            EXPECT_FALSE(std::filesystem::exists(directory + "/elsewhere.lock"));
        }
    }
}

TEST(SingleInstance, AnEmptyOrUnreadableLockThatNoProcessHoldsIsTakenOver)
{
    // What a crash between the lock's creation and its first write leaves: no owner's line.
    for (const auto &content : {std::string(), std::string(3, '\0'), std::string("garbage\n")}) {
        SCOPED_TRACE(content.size());
        QTemporaryDir profile;
        const auto directory = profile.path().toStdString();
        std::ofstream(SingleInstance::lockPath(directory).toStdString(), std::ios::binary)
            << content;
        auto claimed = runTask(SingleInstance::claim(directory));
        ASSERT_TRUE(claimed.ok()) << claimed.failure().toString();
        ASSERT_TRUE(*claimed);
        // The lock is this process's now.
        QFile lock(SingleInstance::lockPath(directory));
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        EXPECT_EQ(lock.readLine().trimmed().toLongLong(), QCoreApplication::applicationPid());
    }
}

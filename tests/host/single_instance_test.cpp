/*
 * Drives the claim on a profile folder through its outcomes: a claim granted, an empty claim
 * because another instance was reached, and a failure that becomes a startup window. Tests work on
 * temporary folders and let runTask and runUntil carry the asynchronous work to its result, so a
 * first and a second start can meet in one process. Helpers forge lock files, hold native locks
 * and remount a folder read-only before the claim runs. Failed claims then go through
 * describeFailure into a real QML window, whose texts are compared in German and English.
 */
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
#include <QFileInfo>
#include <QLocalSocket>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace zavro;
using namespace zavro::test;

// The result of a claim has two layers: ok() tells whether the attempt worked at all, and the
// pointer inside tells who owns the profile. A null pointer in an ok result means that another
// instance has it and was told to come forward.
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

    // The counter is a running total, 1 after the first extra start and 2 after the second, so the
    // running instance must go on listening after it has served one request.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        auto second = runTask(SingleInstance::claim(directory));
        ASSERT_TRUE(second.ok()) << second.failure().toString();
        EXPECT_FALSE(*second);
        ASSERT_TRUE(runUntil([&] { return activations == start; }));
    }

    // Another profile is another instance.
    QTemporaryDir other;
    // The first claim is still held here, so a non-null pointer shows that ownership goes by
    // folder and not by program or user.
    auto elsewhere = runTask(SingleInstance::claim(other.path().toStdString()));
    ASSERT_TRUE(elsewhere.ok());
    EXPECT_TRUE(*elsewhere);
}

TEST(SingleInstance, AClaimLeftByAnEndedInstanceIsTakenOver)
{
    QTemporaryDir profile;
    const auto directory = profile.path().toStdString();
    {
        // The inner scope destroys the owning pointer at its closing brace, so the first claim has
        // ended before the next one is tried on the same folder.
        auto first = runTask(SingleInstance::claim(directory));
        ASSERT_TRUE(first.ok() && *first);
    }
    // A socket file left behind by a crash does not keep the next start out either.
    QFile stale(SingleInstance::socketPath(directory));
    // Opening for writing creates a plain file at the socket's path. Nobody listens behind it, so
    // the next claim has to replace it instead of taking it for a running instance.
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
    // The first input is a complete line with unknown words. The second is 4096 bytes without a
    // line end, so a reader that waited for the newline would keep the connection open and the
    // wait below would fail.
    for (const QByteArray &line : {QByteArray("hello\n"), QByteArray(4096, 'a')}) {
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::socketPath(directory));
        ASSERT_TRUE(runUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }));
        socket.write(line);
        // The test never disconnects by itself, so this state comes from the other end. It also
        // marks the input as dealt with, which gives the zero count after the loop its meaning.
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
    // The source gets a plain pointer to the instance and does not own it. It is declared after
    // `first`, so it is destroyed before the instance it points to.
    SingleInstanceLinkSource source(std::nullopt, first->get());

    // Links forwarded before the App listens wait for it.
    auto second = runTask(SingleInstance::claim(
        directory, QUrl(QStringLiteral("https://share.test/share/scene?share=x"))));
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(*second);
    // The activation shows that the request has arrived while nobody listens to the links yet.
    // Listening before this point would no longer test that the link is kept.
    ASSERT_TRUE(runUntil([&] { return activations == 1; }));
    std::vector<std::string> links;
    // The callback writes into `links` by reference, so the vector is declared before the
    // subscription and outlives it.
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
    // One activation came from the second start and each of the two lines adds one, which makes 3.
    // The refused link counts here too, while the list of links grows only from 1 to 2.
    ASSERT_TRUE(runUntil([&] { return activations == 3; }));
    ASSERT_TRUE(runUntil([&] { return links.size() == 2; }));
    EXPECT_EQ(links, (std::vector<std::string>{"https://share.test/share/scene?share=x",
                                               "https://go.test/AbCd1234"}));
}

namespace {

/// A lock file's text as QLockFile writes it: process id, program, host name, machine id and
/// boot id, a line each.
QByteArray lockText(qint64 pid, const QString &host,
                    const QByteArray &machine = QSysInfo::machineUniqueId(),
                    const QByteArray &boot = QSysInfo::bootUniqueId())
{
    // QLockFile compares the recorded program name with that of the process running under the id.
    // With this program's own name, a lock that records the test's own id looks like that of a
    // live owner.
    const auto program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // With pid 4242 and host workshop-pc, the first line is 4242 and the third is workshop-pc.
    // Tests that read a lock back rely on these positions, lines[0] and lines[2].
    return QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + host.toUtf8() + '\n' +
           machine + '\n' + boot + '\n';
}

// A machine that is not this one.
const QByteArray otherMachine = "0123456789abcdef0123456789abcdef";

/// A process id that no process has: the kernel hands out ids below its pid_max.
qint64 unusedPid()
{
    std::ifstream limit("/proc/sys/kernel/pid_max");
    qint64 pidMax = 0;
    // If the file cannot be opened or holds no number, the value is 0 here and the fixed fallback
    // below is returned.
    limit >> pidMax;
    return pidMax > 0 ? pidMax : 4194304;
}

// Writes the text only and takes no native lock, so by itself it leaves a file that nobody holds.
// The file is closed on return, before a claim can look at it. A failed ASSERT leaves just this
// helper; the calling test is marked as failed but runs on.
void writeLock(const std::string &directory, const QByteArray &text)
{
    QFile lock(SingleInstance::lockPath(directory));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    ASSERT_EQ(lock.write(text), text.size());
}

// The marker text keeps a missing or unreadable lock apart from an empty one, which gives an empty
// array.
QByteArray lockContent(const std::string &directory)
{
    QFile lock(SingleInstance::lockPath(directory));
    return lock.open(QIODevice::ReadOnly) ? lock.readAll() : QByteArray("<no lock>");
}

/// `directory` mounted read-only over itself while the object lives, as a read-only disk or share
/// gives it: permission bits stop nothing for root, a read-only mount stops everyone.
class ReadOnlyMount
{
public:
    // Needs the right to mount, which an ordinary user lacks. Failure is recorded and not thrown,
    // so the test can ask active() and skip itself.
    explicit ReadOnlyMount(std::string directory) : m_directory(std::move(directory))
    {
        // The bind mount turns the folder into a mount point of its own, which the remount below
        // requires. It takes a call of its own because the kernel ignores the read-only flag while
        // it creates a bind mount.
        if (::mount(m_directory.c_str(), m_directory.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            m_error = errno;
            return;
        }
        // Set before the second call, so that the destructor also undoes a bind whose change to
        // read-only failed.
        m_bound = true;
        // Together with MS_BIND the remount changes this one mount point only; the file system
        // below it stays writable for everything else.
        if (::mount(nullptr, m_directory.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                    nullptr) != 0)
            m_error = errno;
    }
    // The detaching unmount works even while files in the folder are open, as with a running
    // instance. Objects of this class are declared after the temporary folder, so the folder is
    // writable again when it is removed.
    ~ReadOnlyMount()
    {
        if (m_bound)
            ::umount2(m_directory.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    ReadOnlyMount(const ReadOnlyMount &) = delete;
    ReadOnlyMount &operator=(const ReadOnlyMount &) = delete;

    // Both steps must have worked: a folder that is bound but still writable does not count as
    // read-only.
    bool active() const { return m_bound && m_error == 0; }
    std::string reason() const { return std::strerror(m_error); }

private:
    std::string m_directory;
    bool m_bound = false;
    // The errno of the mount call that failed, 0 if none did; it is copied at once because later
    // calls may overwrite errno.
    int m_error = 0;
};

/// The failure window's page over a failed claim, in a window of its own, as the host opens it.
class LockFailureWindow
{
public:
    explicit LockFailureWindow(StartupFailure failure) : m_cubit(std::move(failure))
    {
        // The import path has to be known before show() loads the component, or `import Zavro`
        // does not resolve.
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    }
    // The window goes first, while the cubit and the engine that its page uses still exist.
    ~LockFailureWindow() { closeTestWindow(m_window); }

    /// Shows the page in `language`; false when it did not load.
    bool show(const char *language)
    {
        // Removes the window of the previous call, so one object can show the page in one language
        // after the other.
        closeTestWindow(m_window);
        // The language is set before the page is created, so its texts are produced in that
        // language from the start.
        if (!AppTranslator::of(m_engine).setLanguage(language))
            return false;
        QQmlComponent component(&m_engine);
        // The QML is passed as text, and the URL only gives it a name for error messages and a
        // base for relative paths; no such file has to exist. The cubit is a required property, so
        // creation fails unless it is handed over as an initial property.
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
        // The cast gives null when creation failed or the root is no window, and the return below
        // turns that into false.
        m_window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            {{QStringLiteral("cubit"), QVariant::fromValue(&m_cubit)}})));
        return m_window && QTest::qWaitForWindowExposed(m_window.get());
    }
    // Needs a show() that succeeded, since the window is used without a check. An item that is not
    // found gives a text with its key, so the failed comparison names what is missing.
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
    // The order matters: members are destroyed from the last to the first, so the cubit outlives
    // the engine and the window that refer to it.
    StartupFailureCubit m_cubit;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

// Each case prepares a folder, expects the claim to fail with a given kind, has the failure
// described, and opens the page on that description. This ties the low-level refusal to the title
// that the user reads.
TEST(SingleInstance, AProfileWhoseLockCannotBeTakenShowsTheFailureWindowWithTheWayOut)
{
    struct Case
    {
        const char *name;
        const char *shot;
        // Prepares the profile; what it returns is held while the claim runs.
        std::function<std::shared_ptr<void>(const std::string &directory)> prepare;
        // Called with a path, it gives the error code that the claim has to deal with; cases with
        // an empty function run on the real file system alone.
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
             // The link's target does not exist. An attempt to create the lock through the link
             // would create that target, and the check at the end of the loop looks for exactly
             // this.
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
             // A flock belongs to the open file description and not to the process, so this
             // descriptor can stand for another owner although the claim runs in the same process.
             EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
             // A shared_ptr with a deleter runs it even for a null pointer. The descriptor
             // therefore stays open, and with it the lock, until the last copy of the pointer
             // goes.
             return std::shared_ptr<void>(nullptr, [fd](void *) { ::close(fd); });
         },
         {},
         FailureKind::NotAvailable,
         StartupFailureCause::ProfileInUse,
         "Zavro läuft schon mit diesem Profil, antwortet aber nicht",
         "Zavro already runs on this profile but does not answer"},
        {"a lock of another host that its running owner holds",
         "in_use_other_host",
         [](const std::string &directory) -> std::shared_ptr<void> {
             // The profile shared with a machine of another name, whose Zavro hangs: the host
             // name in the lock is no reason to take it.
             writeLock(directory, lockText(4242, QStringLiteral("workshop-pc"), otherMachine));
             const auto path = SingleInstance::lockPath(directory).toStdString();
             // Opened without O_CREAT, because writeLock has just made the file and its text must
             // stay as written.
             const int fd = ::open(path.c_str(), O_RDWR);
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
        // Kept in a variable to the end of the round, since dropping it would release the lock
        // before the claim. It is declared after the folder, so the descriptor closes before the
        // folder is removed.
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
            // The case and the language make the name unique, for example
            // startup_failure_lock_in_use_de.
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
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the claim reads it. Binary mode keeps the NUL bytes and the newline as
        // they are.
        std::ofstream(SingleInstance::lockPath(directory).toStdString(), std::ios::binary)
            << content;
        auto claimed = runTask(SingleInstance::claim(directory));
        ASSERT_TRUE(claimed.ok()) << claimed.failure().toString();
        ASSERT_TRUE(*claimed);
        // The lock is this process's now.
        QFile lock(SingleInstance::lockPath(directory));
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        // The first line must have become this process's id. Text that is no number converts to 0,
        // so left-over content cannot pass.
        EXPECT_EQ(lock.readLine().trimmed().toLongLong(), QCoreApplication::applicationPid());
    }
}

TEST(SingleInstance, ALockThatNoProcessHoldsIsTakenOverWhicheverHostAndProcessItNames)
{
    // The recorded id is the test's own, so a check for a running process finds one each time.
    // Only the missing native lock can tell that the owner is gone.
    const auto self = QCoreApplication::applicationPid();
    struct Case
    {
        const char *name;
        QByteArray text;
    };
    const Case cases[] = {
        // QLockFile cannot check a process id of another machine and never takes its lock as
        // stale. Nobody holds it natively, so it goes, though the id it records runs here.
        {"another host", lockText(self, QStringLiteral("workshop-pc"), otherMachine)},
        {"another host in the older three-line form",
         QByteArray::number(self) + "\nzavro\nworkshop-pc\n"},
        // This program runs under the recorded id and holds nothing: an id reused after a kill.
        {"a running process of this host that holds nothing",
         lockText(self, QSysInfo::machineHostName())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir profile;
        const auto directory = profile.path().toStdString();
        writeLock(directory, c.text);
        auto claimed = runTask(SingleInstance::claim(directory));
        ASSERT_TRUE(claimed.ok()) << claimed.failure().toString();
        ASSERT_TRUE(*claimed);
        // The lock is this process's now, under this host's name, and it keeps the next start out.
        const auto lines = lockContent(directory).split('\n');
        // Guards the access to lines[2] below.
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0].toLongLong(), self);
        EXPECT_EQ(QString::fromUtf8(lines[2]), QSysInfo::machineHostName());
        int activations = 0;
        QObject::connect(claimed->get(), &SingleInstance::activationRequested,
                         [&] { ++activations; });
        // A takeover must leave a full claim behind: the next start gets no claim and its request
        // reaches the instance that took over.
        auto second = runTask(SingleInstance::claim(directory));
        ASSERT_TRUE(second.ok()) << second.failure().toString();
        EXPECT_FALSE(*second);
        EXPECT_TRUE(runUntil([&] { return activations == 1; }));
    }
}

TEST(SingleInstance, AReadOnlyProfileFolderWithALeftLockShowsTheDataFolderWindow)
{
    struct Case
    {
        const char *name;
        // No value means that there is no lock file at all; an empty array means a file of zero
        // bytes.
        std::optional<QByteArray> lock;
        // Null for cases that check only the failure and its description, without opening a
        // window.
        const char *shot;
    };
    const Case cases[] = {
        {"no lock", std::nullopt, nullptr},
        {"an empty lock (a crash before its first write)", QByteArray(), nullptr},
        {"the lock of a killed instance of this host",
         lockText(unusedPid(), QSysInfo::machineHostName()), "read_only"},
        {"the lock of an instance of another host",
         lockText(QCoreApplication::applicationPid(), QStringLiteral("workshop-pc"), otherMachine),
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir profile;
        const auto directory = profile.path().toStdString();
        // The lock has to be written before the mount, as nothing can be written to the folder
        // afterwards.
        if (c.lock)
            writeLock(directory, *c.lock);
        ReadOnlyMount readOnly(directory);
        // The skip ends the whole test, so the remaining cases are not tried either.
        if (!readOnly.active())
            GTEST_SKIP() << "no read-only bind mount here: " << readOnly.reason();

        auto claimed = runTask(SingleInstance::claim(directory));
        ASSERT_FALSE(claimed.ok());
        EXPECT_EQ(claimed.failure().kind(), FailureKind::PermissionDenied)
            << claimed.failure().toString();
        const auto failure = SingleInstance::describeFailure(claimed.failure(), directory);
        EXPECT_EQ(failure.cause, StartupFailureCause::DataFolderNotWritable);
        EXPECT_EQ(failure.supportDirectory, directory);
        // The refused claim must not have changed the lock; where there was none, the marker text
        // shows that none was created.
        EXPECT_EQ(lockContent(directory), c.lock.value_or("<no lock>"));
        if (!c.shot)
            continue;
        LockFailureWindow window(failure);
        const std::pair<const char *, const char *> languages[] = {
            {"de", "Zavro kann nicht in seinen Datenordner schreiben"},
            {"en", "Zavro cannot write to its data folder"}};
        for (const auto &[language, title] : languages) {
            ASSERT_TRUE(window.show(language));
            EXPECT_EQ(window.text("startup_failure.page.title"), QString::fromUtf8(title));
            EXPECT_EQ(window.text("startup_failure.page.profile_path"),
                      QString::fromStdString(directory));
            window.screenshot(QStringLiteral("startup_failure_lock_%1_%2")
                                  .arg(QLatin1String(c.shot), QLatin1String(language)));
        }
    }
}

TEST(SingleInstance, ARunningInstanceOnAReadOnlyProfileFolderStillComesForward)
{
    QTemporaryDir profile;
    const auto directory = profile.path().toStdString();
    auto first = runTask(SingleInstance::claim(directory));
    ASSERT_TRUE(first.ok() && *first);
    int activations = 0;
    QObject::connect(first->get(), &SingleInstance::activationRequested, [&] { ++activations; });
    // The disk turns read-only under the running instance; the unmount comes before its release.
    ReadOnlyMount readOnly(directory);
    if (!readOnly.active())
        GTEST_SKIP() << "no read-only bind mount here: " << readOnly.reason();
    auto second = runTask(SingleInstance::claim(directory));
    ASSERT_TRUE(second.ok()) << second.failure().toString();
    // An ok result without a claim means that the running instance was found, although a new claim
    // on a read-only folder would fail with PermissionDenied.
    EXPECT_FALSE(*second);
    EXPECT_TRUE(runUntil([&] { return activations == 1; }));
}

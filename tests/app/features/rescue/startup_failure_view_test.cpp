/*
 * Starts the app's real initialisation on a temporary profile, damages that profile in a chosen
 * way, and checks both the reported failure and the page shown for it. damage() first makes a
 * healthy profile through startOnce(); a second startOnce() then yields the outcome under test.
 * Its failure goes into cubitOver(), and show() puts the page over that cubit in a window. The
 * database and the folder are real files, so a test can also move the damaged database away and
 * start again on the same profile. The fixture owns the cubit and the window and closes the window
 * before the cubit is replaced.
 */
#include "app/bootstrap/app_init.h"
#include "app/bootstrap/bootstrap.h"
#include "app/di/init_environment.h"
#include "app/features/rescue/startup_failure_cubit.h"
#include "app/shared/l10n/app_translator.h"
#include "core/locator/service_locator.h"
#include "core/log/persistent_log_writer.h"
#include "core/platform/in_memory_secure_store.h"
#include "tests/fakes/fake_box_discovery.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"
#include "tests/support/test_artifacts.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The log writer is optional for a start: damage() expects Running although this fails each time.
QCoro::Task<Result<std::unique_ptr<PersistentLogWriter>>> noLogWriter()
{
    co_return Failure::notAvailable("log writer", "no log writer in this test");
}

// Gives an empty array when the file cannot be opened, whereas even an empty file has a 32-byte
// digest. Two unreadable files would compare equal, so a caller has to check that its reference
// value is not empty.
QByteArray sha256Of(const fs::path &path)
{
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

/// How a damaged profile is made from a fresh one.
enum class Damage { RandomBytes, Truncated, DirectoryInPlace, ReadOnlyFolder, NewerSchema };

// A profile directory that start-up runs on with its real initialisation: the preferences file
// and the database on disk, secrets in memory.
class StartupFailureViewTest : public testing::Test
{
protected:
    // Built from m_dir on each call, because a test may put a new temporary folder in its place.
    fs::path profile() const { return m_dir.path().toStdString(); }
    fs::path database() const { return profile() / "zavro_db.sqlite"; }

    /// One start on the profile, or on `named` when the platform names another folder.
    BootstrapOutcome startOnce(std::optional<std::string> named = std::nullopt)
    {
        // Each start gets a locator of its own, so the services registered by one start are not
        // found by the next.
        ServiceLocator locator;
        BootstrapSeams seams;
        // Both branches hold a value, which is why the init seam below may dereference the
        // directory.
        seams.supportDirectory = [this, named] {
            return named ? named : std::optional(profile().string());
        };
        // The folder and the callback are ignored, so no log file is opened in the profile.
        seams.startLogWriter = [](std::string, std::function<void(const std::string &)>) {
            return noLogWriter();
        };
        seams.config = [] { return Result<AppConfig>(AppConfig{}); };
        seams.init = [](ServiceLocator &services, std::optional<std::string> directory) {
            auto environment = InitEnvironment::production(*directory);
            // Each opening gives a new, empty store, so secrets do not last from one start to the
            // next, unlike the files in the profile.
            environment.openSecureStore = [] { return std::make_shared<InMemorySecureStore>(); };
            // No box answers on a test's network, and nothing looks for one there.
            ServiceReplacements::replace<BoxDiscoverySource>(services,
                                                             std::make_shared<FakeBoxDiscovery>());
            // Comes last, when the fake discovery is already registered and the environment has
            // its in-memory store.
            return initDependencies(services, std::move(environment));
        };
        seams.reporter = std::make_shared<UnsentErrorReporter>();
        Bootstrap bootstrap(locator, std::move(seams));
        // Runs the start to its end, so a caller can examine or change the files as soon as this
        // returns.
        return runTask(bootstrap.run());
    }

    /// A healthy profile, started once, then damaged.
    void damage(Damage kind)
    {
        // The damage needs a database that the app itself has created. If this start fails, only
        // this helper returns, and the profile stays undamaged.
        ASSERT_EQ(startOnce().end, BootstrapEnd::Running);
        switch (kind) {
        case Damage::RandomBytes: {
            // The fixed seed gives the same 65,536 bytes on every run, so a failure can be
            // repeated.
            std::mt19937 random(62);
            std::string bytes(64 * 1024, '\0');
            for (auto &byte : bytes)
                byte = static_cast<char>(random());
            fs::remove(database());
            std::ofstream(database(), std::ios::binary) << bytes;
            break;
        }
        case Damage::Truncated: {
            // The header survives and promises pages that are gone.
            const auto size = fs::file_size(database());
            // Keeps a third of the file, but at most 4196 bytes: 12,288 bytes shrink to 4096,
            // while 40,960 would leave 13,653 and are cut to 4196.
            fs::resize_file(database(), std::min<std::uintmax_t>(size / 3, 4096 + 100));
            break;
        }
        case Damage::DirectoryInPlace:
            fs::remove(database());
            // The entry inside keeps the directory from being empty, so a plain fs::remove cannot
            // clear it away.
            fs::create_directories(database() / "not_a_database");
            break;
        case Damage::ReadOnlyFolder:
            // The owner can still list and read the folder but can create, rename or delete
            // nothing in it.
            fs::permissions(profile(), fs::perms::owner_read | fs::perms::owner_exec);
            break;
        case Damage::NewerSchema: {
            // Opened without the create flag, so a missing database raises an error here instead
            // of being made anew.
            SQLite::Database db(database().string(), SQLite::OPEN_READWRITE);
            // Changes the version number alone; the tables stay as the healthy start left them, so
            // the failure can only come from the number.
            db.exec("PRAGMA user_version = 99");
            break;
        }
        }
        // SQLite could replay a leftover write-ahead log over the damaged file and so undo part of
        // the damage. fs::remove merely returns false when a file is absent.
        fs::remove(database().string() + "-wal");
        fs::remove(database().string() + "-shm");
    }

    void TearDown() override
    {
        m_window.reset();
        // Undoes the read-only case, so that the temporary folder can be emptied when m_dir is
        // destroyed.
        fs::permissions(profile(), fs::perms::owner_all);
    }

    /// The page's cubit over `failure`. The fixture holds it, so it outlives the window that binds
    /// to it: a window closed after its cubit logs every binding that reads the cubit.
    StartupFailureCubit &cubitOver(const StartupFailure &failure,
                                   StartupFailureCubit::Seams seams = {})
    {
        // The assignment below destroys the previous cubit, to which an open window would still be
        // bound.
        m_window.reset();
        m_cubit = std::make_unique<StartupFailureCubit>(failure, std::move(seams));
        return *m_cubit;
    }

    /// The failure window's page over `cubit`, in a window of its own.
    void show(StartupFailureCubit &cubit)
    {
        // Has to precede the component, whose QML imports Zavro.
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        QQmlComponent component(&m_engine);
        component.setData(
            "import QtQuick\nimport QtQuick.Controls\nimport Zavro\n"
            "ApplicationWindow { id: w; width: 720; height: 440; visible: true\n"
            "  required property StartupFailureCubit cubit\n"
            "  StartupFailurePage { anchors.fill: parent; cubit: w.cubit } }",
            QUrl::fromLocalFile(QDir(testArtifactsDir()).filePath("StartupFailureHost.qml")));
        // The old window, if there is one, closes only when the new one has been created, so
        // show() can be called repeatedly over the same cubit. The cubit is passed at creation
        // because the property is required.
        m_window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            {{QStringLiteral("cubit"), QVariant::fromValue(&cubit)}})));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // A missing element gives a text that names its key, so the comparison fails with a readable
    // message instead of a null access.
    QString textOf(const char *key)
    {
        auto *item = findInItems(m_window->contentItem(), QString::fromLatin1(key));
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(key);
    }

    // ASSERT_TRUE leaves only this helper when the element is missing; the test goes on after the
    // click.
    void click(const char *key)
    {
        auto *item = findInItems(m_window->contentItem(), QString::fromLatin1(key));
        ASSERT_TRUE(item) << key;
        clickCentre(*m_window, *item);
    }

    void screenshot(const QString &name)
    {
        EXPECT_TRUE(saveScreenshot(*m_window, name)) << name.toStdString();
    }

    // Destruction runs upwards from the window, so the cubit, the engine and the folder all
    // outlast it.
    QTemporaryDir m_dir;
    QQmlEngine m_engine;
    std::unique_ptr<StartupFailureCubit> m_cubit;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(StartupFailureViewTest, EachDamagedProfileGivesTheFailureWindowThatNamesIt)
{
    struct Case
    {
        const char *name;
        Damage damage;
        StartupFailureCause cause;
        const char *title;
    };
    // Three kinds of damage share one cause and one title: the user is told that the database
    // cannot be read, not how it broke.
    const Case cases[] = {
        {"random bytes", Damage::RandomBytes, StartupFailureCause::DatabaseUnreadable,
         "The local database is damaged or unreadable"},
        {"truncated", Damage::Truncated, StartupFailureCause::DatabaseUnreadable,
         "The local database is damaged or unreadable"},
        {"a directory in its place", Damage::DirectoryInPlace,
         StartupFailureCause::DatabaseUnreadable, "The local database is damaged or unreadable"},
        {"a read-only data folder", Damage::ReadOnlyFolder,
         StartupFailureCause::DataFolderNotWritable, "Zavro cannot write to its data folder"},
        {"a newer schema version", Damage::NewerSchema, StartupFailureCause::DatabaseNewer,
         "The local database comes from a newer version of Zavro"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.damage == Damage::ReadOnlyFolder && geteuid() == 0) {
            // Permission bits do not stop the administrator: the folder stays writable.
            std::printf("[ SKIPPED  ] %s: running as root, a read-only folder is still written\n",
                        c.name);
            continue;
        }
        // The open page still shows the previous case, whose folder is about to go.
        m_window.reset();
        ASSERT_TRUE(m_dir.remove());
        // From here on profile() and database() point into the new folder.
        m_dir = QTemporaryDir();
        damage(c.damage);
        // The second start on this profile; the first one, inside damage(), had to succeed.
        const auto outcome = startOnce();
        ASSERT_EQ(outcome.end, BootstrapEnd::Failed);
        ASSERT_TRUE(outcome.failure);
        // The details are printed on a mismatch, since the cause alone does not say what went
        // wrong.
        EXPECT_EQ(outcome.failure->cause, c.cause) << outcome.failure->details;
        EXPECT_EQ(outcome.failure->supportDirectory, profile().string());

        auto &cubit = cubitOver(*outcome.failure);
        show(cubit);
        EXPECT_EQ(textOf("startup_failure.page.title"), QString::fromUtf8(c.title));
        EXPECT_EQ(textOf("startup_failure.page.profile_path"),
                  QString::fromStdString(profile().string()));
        auto *move = findInItems(m_window->contentItem(), "startup_failure.page.move_aside");
        // The button has to be found in every case, even when hidden; only its visibility depends
        // on the cause.
        ASSERT_TRUE(move);
        // Moving the file away is offered only for an unreadable database. A newer schema or a
        // read-only folder leaves the button hidden.
        EXPECT_EQ(move->isVisible(), c.cause == StartupFailureCause::DatabaseUnreadable);
    }
}

TEST_F(StartupFailureViewTest, MovingTheDatabaseAsideKeepsItsBytesAndTheNextStartRunsFresh)
{
    damage(Damage::RandomBytes);
    // Taken before the failing start, so the later comparison also shows that this start did not
    // alter the file.
    const auto original = sha256Of(database());
    ASSERT_FALSE(original.isEmpty());
    const auto outcome = startOnce();
    ASSERT_EQ(outcome.end, BootstrapEnd::Failed);
    // A journal beside the damaged file moves with it.
    std::ofstream(database().string() + "-wal") << "wal of the damaged database";
    // Written after the failed start, so no start has touched this journal before the move.
    const auto walOriginal = sha256Of(database().string() + "-wal");
    StartupFailureCubit::Seams seams;
    // A fixed clock makes the new file name predictable: 1,772,359,500 seconds falls on 10:05:00
    // in UTC, the 100500 in the name below.
    seams.now = [] { return std::chrono::system_clock::time_point{1'772'359'500'000ms}; };
    QString copied;
    // Stands in for the system clipboard, so the test can read what the button copied.
    seams.copyToClipboard = [&copied](const QString &text) { copied = text; };
    auto &cubit = cubitOver(*outcome.failure, seams);
    show(cubit);

    click("startup_failure.page.copy_details");
    EXPECT_EQ(copied, QString::fromStdString(outcome.failure->details));
    // Without this, the comparison above would also hold if both texts were empty.
    EXPECT_FALSE(copied.isEmpty());

    click("startup_failure.page.move_aside");
    // Checked right after the click, so the move has to be complete when the click returns.
    ASSERT_TRUE(cubit.moved()) << cubit.moveFailure().toStdString();
    const fs::path moved = profile() / "zavro_db.damaged-20260301-100500.sqlite";
    EXPECT_EQ(cubit.movedTo().toStdString(), moved.string());
    EXPECT_EQ(sha256Of(moved), original);
    // The journal takes the new database name plus its own suffix, so SQLite would still find the
    // two together.
    EXPECT_EQ(sha256Of(moved.string() + "-wal"), walOriginal);
    // The old names have to be free: the files were moved, not copied, and the next start finds no
    // database.
    EXPECT_FALSE(fs::exists(database()));
    EXPECT_FALSE(fs::exists(database().string() + "-wal"));
    EXPECT_TRUE(textOf("startup_failure.page.message").contains(cubit.movedTo()));
    screenshot(QStringLiteral("startup_failure_moved_en"));

    // A second move has nothing left to do; the next start builds a fresh database.
    cubit.moveDatabaseAside();
    // The damaged copy must survive the repeated call, which finds no database at the old path.
    EXPECT_EQ(sha256Of(moved), original);
    m_window.reset();
    EXPECT_EQ(startOnce().end, BootstrapEnd::Running);
    EXPECT_TRUE(fs::is_regular_file(database()));
    // The fresh start creates its database under the usual name and leaves the moved one
    // untouched.
    EXPECT_EQ(sha256Of(moved), original);
}

TEST_F(StartupFailureViewTest, AFirstStartOnAFolderThatCannotBeCreatedNamesItInBothLanguages)
{
    // A file where the profile's parent folder belongs: not even an administrator creates it.
    std::ofstream(profile() / "blocker") << "a file, not a folder";
    // The path runs through a regular file, so creating the folder fails at that component.
    const auto folder = (profile() / "blocker" / "profile").string();
    const auto outcome = startOnce(folder);
    ASSERT_EQ(outcome.end, BootstrapEnd::Failed);
    ASSERT_TRUE(outcome.failure);
    // One cubit serves both languages; only the window is made again in the loop.
    auto &cubit = cubitOver(*outcome.failure);
    const std::pair<const char *, const char *> languages[] = {
        {"de", "Zavro kann nicht in seinen Datenordner schreiben"},
        {"en", "Zavro cannot write to its data folder"}};
    for (const auto &[language, title] : languages) {
        SCOPED_TRACE(language);
        // Set before show(), so the new page reads its texts in this language from the beginning.
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language));
        show(cubit);
        EXPECT_EQ(textOf("startup_failure.page.title"), QString::fromUtf8(title));
        // The path is the requested folder in either language, although that folder does not
        // exist.
        EXPECT_EQ(textOf("startup_failure.page.profile_path"), QString::fromStdString(folder));
        screenshot(
            QStringLiteral("startup_failure_uncreatable_folder_%1").arg(QLatin1String(language)));
    }
}

TEST_F(StartupFailureViewTest, TheFailureWindowRendersForReview)
{
    damage(Damage::Truncated);
    const auto outcome = startOnce();
    ASSERT_EQ(outcome.end, BootstrapEnd::Failed);
    auto &cubit = cubitOver(*outcome.failure);
    show(cubit);
    // Checks only that the picture can be saved; the texts are compared in the tests above.
    screenshot(QStringLiteral("startup_failure_en"));
}

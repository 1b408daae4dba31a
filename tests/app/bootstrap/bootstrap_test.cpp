#include "app/bootstrap/bootstrap.h"

#include "app/bootstrap/app_init.h"
#include "app/bootstrap/entry_points.h"
#include "app/di/init_environment.h"
#include "app/features/rescue/splash_rescue_cubit.h"
#include "app/shared/services/desktop_diagnostics.h"
#include "core/async/uncaught_error.h"
#include "core/config/app_config.h"
#include "core/disk/boot_recovery_log.h"
#include "core/error_report/recording_error_reporter.h"
#include "core/locator/service_locator.h"
#include "core/log/log_hub.h"
#include "core/log/persistent_log_writer.h"
#include "core/log/zavro_logger.h"
#include "core/platform/in_memory_key_value_store.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/result/failure.h"
#include "data/services/zavro_db/db_failure.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/fakes/fake_box_discovery.h"
#include "tests/fakes/fake_box_sync.h"
#include "tests/fakes/fake_error_report_server.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"

#include <SQLiteCpp/Database.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

QCoro::Task<Result<std::unique_ptr<PersistentLogWriter>>> noLogWriter()
{
    co_return Failure::notAvailable("log writer", "no log writer in this test");
}

QCoro::Task<Result<void>> succeed()
{
    co_return Result<void>{};
}

QCoro::Task<Result<void>> fail(Failure failure)
{
    co_return failure;
}

/// A platform error that escaped its edge.
QCoro::Task<Result<void>> raise(std::exception_ptr error)
{
    std::rethrow_exception(error);
    co_return Result<void>{};
}

/// A database whose first statement fills it: every write after that is SQLITE_FULL.
Result<void> fillUp(SQLite::Database &db)
{
    db.exec("PRAGMA max_page_count = 4");
    db.exec("CREATE TABLE filler (x BLOB)");
    db.exec("INSERT INTO filler VALUES (zeroblob(100000))");
    return {};
}

Failure diskFullDatabaseFailure()
{
    return databaseFailure(13, 13, 0, "database or disk is full");
}

/// The App's whole initialisation, then a step after it that fails: every service has started.
QCoro::Task<Result<void>> initThenFail(ServiceLocator &locator, InitEnvironment environment)
{
    auto initialising = initDependencies(locator, std::move(environment));
    auto initialised = co_await std::move(initialising);
    if (!initialised)
        co_return initialised;
    co_return Failure::unknown("a late start-up step failed");
}

using InitStep =
    std::function<QCoro::Task<Result<void>>(ServiceLocator &, std::optional<std::string>)>;

InitStep failingWith(Failure failure)
{
    return [failure](ServiceLocator &, std::optional<std::string>) { return fail(failure); };
}

class BootstrapTest : public testing::Test
{
protected:
    std::string support() const { return m_dir.path().toStdString(); }

    BootstrapSeams seams()
    {
        BootstrapSeams s;
        s.supportDirectory = [this] {
            if (m_namedDirectory)
                return m_namedDirectory;
            return m_hasSupportDirectory ? std::optional(support()) : std::nullopt;
        };
        s.freeBytes = [this](const std::string &) { return m_freeBytes; };
        s.startLogWriter = [](std::string, std::function<void(const std::string &)>) {
            return noLogWriter();
        };
        s.config = [this] { return Result<AppConfig>(m_config); };
        s.init = [this](ServiceLocator &locator, std::optional<std::string> directory) {
            ++m_initRuns;
            return m_init(locator, std::move(directory));
        };
        s.reporter = m_reporter;
        return s;
    }

    BootstrapEnd start()
    {
        m_bootstrap = std::make_unique<Bootstrap>(m_locator, seams());
        m_outcome = runTask(m_bootstrap->run());
        m_rescue = m_outcome.rescue;
        return m_outcome.end;
    }

    std::vector<std::string> recoveryLines() const
    {
        std::vector<std::string> messages;
        const auto log = BootRecoveryLog::inDirectory(support(), {});
        for (const auto &line : log.readAll().value_or(std::vector<std::string>{}))
            messages.push_back(line.substr(line.find(' ') + 1));
        return messages;
    }

    QTemporaryDir m_dir;
    AppConfig m_config;
    bool m_hasSupportDirectory = true;
    /// The directory the platform names instead of the temporary one.
    std::optional<std::string> m_namedDirectory;
    std::optional<std::int64_t> m_freeBytes;
    InitStep m_init = [](ServiceLocator &, std::optional<std::string>) { return succeed(); };
    int m_initRuns = 0;
    BootstrapOutcome m_outcome;
    std::optional<RescueLaunch> m_rescue;
    std::shared_ptr<RecordingErrorReporter> m_reporter = std::make_shared<RecordingErrorReporter>();
    ServiceLocator m_locator;
    std::unique_ptr<Bootstrap> m_bootstrap;
};

} // namespace

TEST_F(BootstrapTest, StartUpEndsInOneOfFourStates)
{
    struct Case
    {
        const char *name;
        std::optional<std::int64_t> freeBytes;
        InitStep init;
        BootstrapEnd end;
        bool initRan;
        std::optional<RescueReason> rescue;
    };
    constexpr auto minimum = Bootstrap::startupMinimumBytes;
    const InitStep succeeds = [](ServiceLocator &, std::optional<std::string>) {
        return succeed();
    };
    const InitStep diskFullEscapes = [](ServiceLocator &, std::optional<std::string>) {
        return raise(
            std::make_exception_ptr(std::system_error(ENOSPC, std::generic_category(), "write")));
    };
    const InitStep faultEscapes = [](ServiceLocator &, std::optional<std::string>) {
        return raise(std::make_exception_ptr(std::logic_error("a service asked for itself")));
    };
    const Case cases[] = {
        {"all well", std::nullopt, succeeds, BootstrapEnd::Running, true, std::nullopt},
        {"exactly the minimum free", minimum, succeeds, BootstrapEnd::Running, true, std::nullopt},
        {"one byte less", minimum - 1, succeeds, BootstrapEnd::RescueBeforeInit, false,
         RescueReason::PreFlightDiskFull},
        {"database full during init", std::nullopt, failingWith(diskFullDatabaseFailure()),
         BootstrapEnd::RescueAfterInit, true, RescueReason::InitDiskFull},
        {"disk full escaping init", std::nullopt, diskFullEscapes, BootstrapEnd::RescueAfterInit,
         true, RescueReason::InitDiskFull},
        {"other init failure", std::nullopt,
         failingWith(Failure::unknown("package information unreadable")), BootstrapEnd::Failed,
         true, std::nullopt},
        {"a programming fault escaping init", std::nullopt, faultEscapes, BootstrapEnd::Failed,
         true, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_bootstrap.reset();
        m_locator.reset();
        m_rescue.reset();
        m_initRuns = 0;
        m_freeBytes = c.freeBytes;
        m_init = c.init;
        EXPECT_EQ(start(), c.end);
        EXPECT_EQ(m_initRuns == 1, c.initRan);
        EXPECT_EQ(m_rescue ? std::optional(m_rescue->reason) : std::nullopt, c.rescue);
        // Only the failed end explains itself in the failure window.
        EXPECT_EQ(m_outcome.failure.has_value(), c.end == BootstrapEnd::Failed);
        // Without configuration no service is initialised on the pre-flight road, and a failed
        // start keeps none of what it registered.
        EXPECT_EQ(m_locator.isRegistered<AppConfig>(), c.initRan && c.end != BootstrapEnd::Failed);
    }
}

TEST_F(BootstrapTest, ThePreFlightRescueRecordsTheFreeBytes)
{
    m_freeBytes = Bootstrap::startupMinimumBytes - 1;
    EXPECT_EQ(start(), BootstrapEnd::RescueBeforeInit);
    EXPECT_THAT(recoveryLines(),
                testing::ElementsAre("disk_full reason=pre_flight free=104857599B"));
    ASSERT_TRUE(m_rescue);
    EXPECT_EQ(m_rescue->supportDirectory, support());
}

TEST_F(BootstrapTest, ADatabaseThatFillsUpDuringInitLeadsToTheRescueScreenWithItsThreeActions)
{
    m_init = [this](ServiceLocator &locator, std::optional<std::string> directory) {
        InitEnvironment environment;
        environment.appDir = *directory;
        environment.openKeyValueStore = []() -> QCoro::Task<std::shared_ptr<KeyValueStore>> {
            co_return std::make_shared<InMemoryKeyValueStore>();
        };
        environment.openSecureStore = [] { return std::make_shared<InMemorySecureStore>(); };
        environment.openDatabase = [](const std::string &path) {
            return std::make_shared<ZavroDb>(path, fillUp);
        };
        // No box answers on a test's network, and nothing looks for one there.
        ServiceReplacements::replace<BoxDiscoverySource>(locator,
                                                         std::make_shared<FakeBoxDiscovery>());
        return initDependencies(locator, std::move(environment));
    };
    EXPECT_EQ(start(), BootstrapEnd::RescueAfterInit);

    const auto lines = recoveryLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], testing::StartsWith("init_disk_full kind="));
    const auto msg = QString::fromStdString(lines[0].substr(lines[0].find(" msg=") + 5));
    EXPECT_LE(msg.toUcs4().size(), 241);

    ASSERT_TRUE(m_rescue);
    SplashRescueCubit rescue({m_rescue->reason, m_rescue->supportDirectory, m_rescue->recoveryLog,
                              m_rescue->coordinate, "en"});
    EXPECT_TRUE(rescue.initDiskFull());
    ASSERT_EQ(rescue.actions()->rows().size(), 3u);
    EXPECT_EQ(rescue.actions()->rows()[2].kind, RescueActionKind::Reset);
}

TEST_F(BootstrapTest, AFailedStartStopsItsServicesAndNothingGoesOnTheNetworkAfterwards)
{
    struct Case
    {
        const char *name;
        bool damagedDatabase;
    };
    for (const auto &c : {Case{"the database is damaged", true},
                          Case{"a late step fails once everything started", false}}) {
        SCOPED_TRACE(c.name);
        // Every peer is a fake on loopback: the cloud (release notes, update feed, sign-in) and
        // a box that discovery will report after the failure.
        FakeHttpPeer cloud;
        FakeBoxSync box;
        m_config = AppConfig{};
        for (auto *url :
             {&m_config.apiBaseUrl, &m_config.shortLinkBaseUrl, &m_config.landingBaseUrl,
              &m_config.identityBaseUrl, &m_config.recorderCloudBaseUrl, &m_config.relayBaseUrl,
              &m_config.objectStorageBaseUrl})
            *url = cloud.baseUrl();
        m_config.releaseManifestUrl = cloud.baseUrl() + "/release-manifest.json";
        m_bootstrap.reset();
        m_locator.reset();
        m_dir = QTemporaryDir();
        if (c.damagedDatabase) {
            std::ofstream garbage(support() + "/zavro_db.sqlite", std::ios::binary);
            garbage << std::string(8192, '\x5a');
        }
        auto discovery = std::make_shared<FakeBoxDiscovery>();
        m_init = [discovery, damaged = c.damagedDatabase](ServiceLocator &locator,
                                                          std::optional<std::string> support) {
            InitEnvironment environment;
            environment.appDir = *support;
            environment.openKeyValueStore = []() -> QCoro::Task<std::shared_ptr<KeyValueStore>> {
                co_return std::make_shared<InMemoryKeyValueStore>();
            };
            environment.openSecureStore = [] { return std::make_shared<InMemorySecureStore>(); };
            environment.openDatabase = [](const std::string &path) {
                return std::make_shared<ZavroDb>(path, appSchemaMigration());
            };
            ServiceReplacements::replace<BoxDiscoverySource>(locator, discovery);
            if (damaged)
                return initDependencies(locator, std::move(environment));
            return initThenFail(locator, std::move(environment));
        };
        ASSERT_EQ(start(), BootstrapEnd::Failed);
        EXPECT_FALSE(discovery->rounds.hasListener()) << "nothing follows discovery any more";

        // A request sent before the failure (the release notes are asked for at registration)
        // reaches the fake, which runs on this thread, only once the loop turns: let it arrive.
        QElapsedTimer settled;
        settled.start();
        while (settled.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Discovery reports a box, time passes: the box hears no hello and the cloud nothing new.
        const int cloudRequests = cloud.totalRequests();
        RecorderHealth health;
        health.recorderBaseUrl = box.baseUrl();
        health.recorderId = "box_1";
        health.version = "2.1";
        discovery->found(health);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(box.count(FakeBoxSync::hello), 0);
        EXPECT_EQ(cloud.totalRequests(), cloudRequests)
            << (cloud.requests().empty() ? std::string() : cloud.requests().back().target);
    }
}

TEST_F(BootstrapTest, ALogWriterThatDoesNotStartLeavesItsReasonForTheAboutPage)
{
    // This fixture's writer never starts.
    EXPECT_EQ(start(), BootstrapEnd::Running);
    const auto unavailable = m_locator.getIfRegistered<DiagnosticsLogUnavailable>();
    ASSERT_TRUE(unavailable);
    EXPECT_EQ(unavailable->reason, "no log writer in this test");
}

TEST_F(BootstrapTest, AFullDiskWithoutSupportDirectoryFailsTheStart)
{
    m_hasSupportDirectory = false;
    m_init = failingWith(diskFullDatabaseFailure());
    EXPECT_EQ(start(), BootstrapEnd::Failed);
    EXPECT_FALSE(m_rescue);
}

TEST_F(BootstrapTest, AFirstStartCreatesItsDataFolderOrNamesTheOneItCouldNotCreate)
{
    // A file where a folder belongs stops even an administrator.
    const auto blocker = support() + "/blocker";
    std::ofstream(blocker) << "a file, not a folder";
    struct Case
    {
        const char *name;
        std::string folder;
        bool created;
    };
    const Case cases[] = {
        {"a folder not there yet", support() + "/fresh/profile", true},
        {"a file where a parent folder belongs", blocker + "/profile", false},
        {"a file in the folder's place", blocker, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_bootstrap.reset();
        m_locator.reset();
        m_initRuns = 0;
        m_namedDirectory = c.folder;
        const auto end = start();
        if (c.created) {
            EXPECT_EQ(end, BootstrapEnd::Running);
            EXPECT_TRUE(std::filesystem::is_directory(c.folder));
            EXPECT_EQ(m_initRuns, 1);
            continue;
        }
        ASSERT_EQ(end, BootstrapEnd::Failed);
        EXPECT_EQ(m_initRuns, 0) << "nothing of the App starts without its data folder";
        ASSERT_TRUE(m_outcome.failure);
        // No log exists to name the reason: the failure window names the folder.
        EXPECT_EQ(m_outcome.failure->cause, StartupFailureCause::DataFolderNotWritable);
        EXPECT_EQ(m_outcome.failure->supportDirectory, c.folder);
        EXPECT_THAT(m_outcome.failure->details, testing::HasSubstr(c.folder));
        EXPECT_TRUE(std::filesystem::is_regular_file(blocker));
    }
}

TEST_F(BootstrapTest, AFailedStartIsRecordedButNotReportedBeforeReportingStarted)
{
    m_init = failingWith(Failure::unknown("package information unreadable"));
    LogHub::instance().clearHistory();
    EXPECT_EQ(start(), BootstrapEnd::Failed);
    const auto history = LogHub::instance().history();
    EXPECT_TRUE(std::any_of(history.begin(), history.end(), [](const LogRecord &record) {
        return record.isErrorRecord &&
               record.message.find("package information unreadable") != std::string::npos;
    }));
    EXPECT_TRUE(m_reporter->events().empty());
}

TEST_F(BootstrapTest, ARunningStartSendsTheRecoveryLogOnceAndClearsIt)
{
    struct Case
    {
        int entries;
        const char *summary;
    };
    for (const auto &c : {Case{1, "Boot recovery occurred (1 entry)"},
                          Case{3, "Boot recovery occurred (3 entries)"}}) {
        SCOPED_TRACE(c.entries);
        m_bootstrap.reset();
        m_locator.reset();
        m_reporter = std::make_shared<RecordingErrorReporter>();
        auto log = BootRecoveryLog::inDirectory(support(), {});
        for (int i = 0; i < c.entries; ++i)
            log.append("nuke bytes=" + std::to_string(i) + " ok=true");
        EXPECT_EQ(start(), BootstrapEnd::Running);
        const auto crumbs = m_reporter->breadcrumbs();
        EXPECT_EQ(std::count_if(crumbs.begin(), crumbs.end(),
                                [](const Breadcrumb &b) { return b.category == "boot.rescue"; }),
                  c.entries);
        ASSERT_EQ(m_reporter->events().size(), 1u);
        EXPECT_EQ(m_reporter->events()[0].message, c.summary);
        EXPECT_EQ(m_reporter->events()[0].level, ReportLevel::Warning);
        EXPECT_FALSE(log.hasEntries());
    }
}

TEST_F(BootstrapTest, OnceRunningComponentErrorsAreReportedAndWarningsOnlyLeaveATrail)
{
    ASSERT_EQ(start(), BootstrapEnd::Running);
    const ZavroLogger log("Probe");
    log.warning("careful");
    EXPECT_TRUE(m_reporter->events().empty());
    const auto crumbs = m_reporter->breadcrumbs();
    ASSERT_FALSE(crumbs.empty());
    EXPECT_EQ(crumbs.back().message, "careful");
    EXPECT_EQ(crumbs.back().category, "Probe");
    EXPECT_EQ(crumbs.back().level, ReportLevel::Warning);

    log.error("");
    ASSERT_EQ(m_reporter->events().size(), 1u);
    EXPECT_EQ(m_reporter->events()[0].message, "<no message>");
    EXPECT_EQ(m_reporter->events()[0].level, ReportLevel::Error);
}

TEST_F(BootstrapTest, ErrorsEscapingLaterWorkReachTheGuardAndCancelledConnectionsAreOnlyACrumb)
{
    ASSERT_EQ(start(), BootstrapEnd::Running);
    reportUncaughtError(
        std::make_exception_ptr(SocketException("Connection attempt cancelled by the box scan")));
    EXPECT_TRUE(m_reporter->events().empty());
    ASSERT_FALSE(m_reporter->breadcrumbs().empty());
    EXPECT_EQ(m_reporter->breadcrumbs().back().category, "unhandled");
    EXPECT_EQ(m_reporter->breadcrumbs().back().level, ReportLevel::Warning);

    reportUncaughtError(std::make_exception_ptr(std::runtime_error("a started task failed")));
    ASSERT_EQ(m_reporter->events().size(), 1u);
    ASSERT_TRUE(m_reporter->events()[0].exception);
    EXPECT_EQ(m_reporter->events()[0].exception->text, "a started task failed");
}

TEST(BootstrapRecoveryText, LongTextsAreCutAfter240Characters)
{
    const std::string umlauts = [] {
        std::string s;
        for (int i = 0; i < 300; ++i)
            s += "ä";
        return s;
    }();
    struct Case
    {
        std::string text;
        qsizetype characters;
        bool cut;
    };
    const Case cases[] = {
        {std::string(240, 'a'), 240, false},
        {std::string(241, 'a'), 241, true},
        {umlauts, 241, true},
        {"", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.size());
        const auto cut = truncateForRecoveryLog(c.text);
        EXPECT_EQ(QString::fromStdString(cut).toUcs4().size(), c.characters);
        EXPECT_EQ(cut.ends_with("\u2026"), c.cut);
        if (!c.cut) {
            EXPECT_EQ(cut, c.text);
        }
    }
}

TEST_F(BootstrapTest, TheMainEntryRunsStartUpAndFailsOnlyWhenStartUpFailed)
{
    struct Case
    {
        const char *name;
        InitStep init;
        bool started;
    };
    const Case cases[] = {
        {"all well", [](ServiceLocator &, std::optional<std::string>) { return succeed(); }, true},
        {"database full: the rescue screen runs", failingWith(diskFullDatabaseFailure()), true},
        {"other init failure", failingWith(Failure::unknown("no package info")), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_locator.reset();
        m_init = c.init;
        EngineContext context;
        context.locator = &m_locator;
        context.bootstrapSeams = [this] { return seams(); };
        const auto running = runTask(findEntryPoint("main")(std::move(context)));
        EXPECT_EQ(running.ok(), c.started);
        if (running.ok()) {
            EXPECT_TRUE(*running); // the start-up stays alive with what it started
        }
    }
}

namespace {

/// Start-up with the program's own reporter factory, reporting to a fake endpoint.
class BootstrapReportingTest : public BootstrapTest
{
protected:
    BootstrapEnd startReporting(std::string dsn)
    {
        m_bootstrap.reset();
        m_locator.reset();
        auto s = seams();
        s.reporter = std::make_shared<UnsentErrorReporter>();
        s.reporterFor = BootstrapSeams::production().reporterFor;
        s.reporting.dsn = std::move(dsn);
        m_bootstrap = std::make_unique<Bootstrap>(m_locator, std::move(s));
        return runTask(m_bootstrap->run()).end;
    }

    std::filesystem::path backlog() const
    {
        return std::filesystem::path(support()) / "error_report_backlog";
    }
    std::size_t keptReports() const
    {
        std::error_code error;
        std::size_t n = 0;
        for (const auto &entry : std::filesystem::directory_iterator(backlog(), error))
            n += entry.is_regular_file() ? 1 : 0;
        return n;
    }

    FakeErrorReportServer m_endpoint;
};

} // namespace

TEST_F(BootstrapReportingTest,
       ReportsWaitOnDiskUntilTheEndpointTakesThemAndOnlyThenTheRecoveryLogClears)
{
    auto log = BootRecoveryLog::inDirectory(support(), {});
    log.append("nuke bytes=1 ok=true");
    // The endpoint is down for this whole run: the summary waits in the backlog, the log stays.
    m_endpoint.answerWith({503});
    ASSERT_EQ(startReporting(m_endpoint.dsn()), BootstrapEnd::Running);
    ASSERT_TRUE(runUntil([&] { return m_endpoint.posts() >= 1; }, 5s));
    QTest::qWait(50);
    EXPECT_TRUE(m_endpoint.reports().empty());
    EXPECT_EQ(keptReports(), 1u);
    EXPECT_TRUE(log.hasEntries());

    // The next start finds it up: the earlier summary and this start's leave, the log clears.
    m_endpoint.answerWith({200});
    ASSERT_EQ(startReporting(m_endpoint.dsn()), BootstrapEnd::Running);
    ASSERT_TRUE(runUntil([&] { return m_endpoint.reports().size() >= 2; }, 5s));
    EXPECT_TRUE(runUntil([&] { return !log.hasEntries(); }, 5s));
    EXPECT_TRUE(runUntil([&] { return keptReports() == 0; }, 5s));
    for (const auto &report : m_endpoint.reports()) {
        EXPECT_EQ(report.value("message", ""), "Boot recovery occurred (1 entry)");
        EXPECT_EQ(report.value("level", ""), "warning");
        ASSERT_TRUE(report.contains("breadcrumbs"));
        const auto &crumbs = report["breadcrumbs"];
        EXPECT_TRUE(std::any_of(crumbs.begin(), crumbs.end(), [](const nlohmann::json &c) {
            return c.value("category", "") == "boot.rescue" &&
                   c.value("message", "").find("nuke bytes=1") != std::string::npos;
        }));
    }
}

TEST_F(BootstrapReportingTest, AnErrorLoggedOnceRunningReachesTheEndpointRedactedWithItsTrail)
{
    ASSERT_EQ(startReporting(m_endpoint.dsn()), BootstrapEnd::Running);
    const ZavroLogger log("UploadProbe");
    log.warning("retrying with Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJl");
    log.error("upload failed password=hunter2 for https://cdn.example/v.m3u8?token=abcdef123456");
    ASSERT_TRUE(runUntil([&] { return !m_endpoint.reports().empty(); }, 5s));
    const auto report = m_endpoint.reports().back();
    const auto text = report.dump();
    EXPECT_EQ(report.value("level", ""), "error");
    EXPECT_NE(report.value("message", "").find("upload failed"), std::string::npos);
    for (const char *secret : {"hunter2", "abcdef123456", "c2lnbmF0dXJl"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    const auto &crumbs = report["breadcrumbs"];
    EXPECT_TRUE(std::any_of(crumbs.begin(), crumbs.end(), [](const nlohmann::json &c) {
        return c.value("category", "") == "UploadProbe" && c.value("level", "") == "warning";
    }));
    EXPECT_TRUE(runUntil([&] { return keptReports() == 0; }, 5s));
}

TEST_F(BootstrapReportingTest, WithoutAUsableDsnNothingIsSentAndNothingKept)
{
    struct Case
    {
        const char *dsn;
        bool keepsEarlierReports;
    };
    // Without a service the backlog goes; a DSN that cannot be used this run leaves what earlier
    // runs kept for a run that can send it, and adds nothing to it.
    for (const auto &c : {Case{"", false}, Case{"http://public1234@cdn.example/42", true},
                          Case{"https://cdn.example/42", true}}) {
        SCOPED_TRACE(c.dsn);
        // Left by a run that had reporting.
        std::filesystem::create_directories(backlog());
        std::ofstream(backlog() / "00000000000000000001-000001.report.json") << "{}";
        auto recovery = BootRecoveryLog::inDirectory(support(), {});
        recovery.append("nuke bytes=1 ok=true");
        ASSERT_EQ(startReporting(c.dsn), BootstrapEnd::Running);
        ZavroLogger("Probe").error("a failure nobody hears");
        QTest::qWait(100);
        EXPECT_EQ(m_endpoint.peer().totalRequests(), 0);
        if (c.keepsEarlierReports)
            EXPECT_EQ(keptReports(), 1u);
        else
            EXPECT_FALSE(std::filesystem::exists(backlog()));
        EXPECT_TRUE(recovery.hasEntries()) << "nothing delivered, nothing cleared";
    }
}

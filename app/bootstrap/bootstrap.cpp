#include "app/bootstrap/bootstrap.h"

#include "app/bootstrap/app_init.h"
#include "app/di/init_environment.h"
#include "app/shared/failures/failure_texts.h"
#include "app/shared/services/desktop_diagnostics.h"
#include "core/async/uncaught_error.h"
#include "core/config/base_globals.h"
#include "core/config/source_globals.h"
#include "core/disk/boot_recovery_log.h"
#include "core/disk/disk_probe.h"
#include "core/locator/service_locator.h"
#include "core/log/log_hub.h"
#include "core/log/persistent_log_writer.h"
#include "core/log/zavro_logger.h"
#include "core/platform/platform_name.h"
#include "core/result/failure.h"
#include "data/services/error_report/http_error_reporter.h"

#include <nlohmann/json.hpp>

#include <QSysInfo>

#include <filesystem>

namespace zavro {

namespace {

QCoro::Task<Result<void>> runIntoSlot(RescueAction action, std::shared_ptr<RescueActionResult> slot)
{
    *slot = co_await action();
    co_return Result<void>{};
}

/// A rescue action inside the persistent log's clean-up coordination for a directory: the log
/// files are closed and the lock is held while it runs. A refused coordination (the lock held by
/// another process) is thrown, so the action counts as failed.
QCoro::Task<RescueActionResult> coordinateThroughLogWriter(std::string directory,
                                                           RescueAction action)
{
    auto slot = std::make_shared<RescueActionResult>();
    std::function<QCoro::Task<Result<void>>()> run = [action, slot] {
        return runIntoSlot(action, slot);
    };
    const auto coordinated =
        co_await PersistentLogWriter::coordinateCleanup(directory, std::move(run));
    if (!coordinated)
        throw FailureException(coordinated.failure());
    co_return *slot;
}

QCoro::Task<Result<void>> initInSupportDirectory(ServiceLocator &locator,
                                                 std::optional<std::string> directory)
{
    if (!directory)
        co_return Failure::notAvailable("application-support directory", "no data directory");
    auto environment = InitEnvironment::production(*directory);
    environment.stage = [](const std::string &message) {
        if (auto *writer = PersistentLogWriter::instance())
            writer->log("debug", "Bootstrap", message);
    };
    co_return co_await initDependencies(locator, std::move(environment));
}

void logThroughHub(LogLevel level, std::string message)
{
    LogRecord record;
    record.message = std::move(message);
    record.level = level;
    record.key = "Bootstrap";
    record.title = "Bootstrap";
    record.time = std::chrono::system_clock::now();
    LogHub::instance().handle(std::move(record));
}

} // namespace

const char *bootstrapEndName(BootstrapEnd end)
{
    switch (end) {
    case BootstrapEnd::Running: return "running";
    case BootstrapEnd::RescueBeforeInit: return "rescue before initialisation";
    case BootstrapEnd::RescueAfterInit: return "rescue after initialisation failed";
    case BootstrapEnd::Failed: return "failed";
    }
    return "failed";
}

BootstrapSeams BootstrapSeams::production()
{
    BootstrapSeams seams;
    seams.freeBytes = [](const std::string &path) { return DiskProbe::freeBytesFor(path); };
    seams.startLogWriter = [](std::string directory,
                              std::function<void(const std::string &)> onFailure) {
        return PersistentLogWriter::start(std::move(directory), std::move(onFailure), {});
    };
    seams.config = [] { return AppConfig::fromEnvironment(); };
    seams.init = [](ServiceLocator &locator, std::optional<std::string> directory) {
        return initInSupportDirectory(locator, std::move(directory));
    };
    seams.reporter = std::make_shared<UnsentErrorReporter>();
    seams.reporterFor = [](const ErrorReportingOptions &options) {
        return errorReporterForDsn(options.dsn, options.backlogDirectory, options.environment);
    };
    seams.reporting.dsn = AppConfig::processEnvironment("ZAVRO_ERROR_REPORT_DSN").value_or("");
    return seams;
}

Bootstrap::Bootstrap(ServiceLocator &locator, BootstrapSeams seams)
    : m_locator(locator), m_seams(std::move(seams)), m_errors(m_seams.reporter, m_seams.reporterFor)
{
    if (!m_seams.coordinateFor)
        m_seams.coordinateFor = [](std::string directory) -> RescueCoordinate {
            return [directory](RescueAction action) {
                return coordinateThroughLogWriter(directory, std::move(action));
            };
        };
}

Bootstrap::~Bootstrap()
{
    setLogHook({});
    setUncaughtErrorHandler({});
    if (PersistentLogWriter::instance() == m_logWriter.get())
        PersistentLogWriter::setInstance(nullptr);
}

bool Bootstrap::isDiskFullError(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const FailureException &e) {
        return isStorageFull(e.failure()) || DiskProbe::isDiskFull(e);
    } catch (const std::exception &e) {
        return DiskProbe::isDiskFull(e);
    } catch (...) {
        return false;
    }
}

QCoro::Task<BootstrapOutcome> Bootstrap::run()
{
    // The one error boundary of the main engine: whatever escapes a task started and not awaited,
    // now or later, is reported here.
    setUncaughtErrorHandler([this](std::exception_ptr error) { m_errors.captureError(error); });
    std::exception_ptr fault;
    try {
        co_return co_await steps();
    } catch (...) {
        fault = std::current_exception();
    }
    // Only a programming fault gets here: every step reports its failure as a value.
    m_errors.captureError(fault);
    auto described = describeStartupFailure(Failure::unknown(describeError(fault).text),
                                            m_namedDirectory, databasePath());
    stopServices();
    co_return BootstrapOutcome{BootstrapEnd::Failed, std::nullopt, std::move(described)};
}

StartupFailure Bootstrap::failToOpen(const Failure &failure)
{
    m_errors.captureError(std::make_exception_ptr(FailureException(failure)));
    auto described = describeStartupFailure(failure, m_namedDirectory, databasePath());
    stopServices();
    return described;
}

BootstrapOutcome Bootstrap::failed(const Failure &failure)
{
    m_errors.captureError(std::make_exception_ptr(FailureException(failure)));
    auto described = describeStartupFailure(failure, m_namedDirectory, databasePath());
    stopServices();
    return BootstrapOutcome{BootstrapEnd::Failed, std::nullopt, std::move(described)};
}

void Bootstrap::stopServices()
{
    // An App that says it could not start does nothing behind its failure window: the services
    // the steps before the failure started (discovery, the release notes fetch, the box link, the
    // update watcher) end with their registrations, whose disposal stops their timers, sockets
    // and requests.
    m_locator.reset();
}

std::optional<std::string> Bootstrap::supportDirectory() const
{
    if (!m_bundle)
        return std::nullopt;
    return m_bundle->supportDirectory;
}

std::optional<std::string> Bootstrap::databasePath() const
{
    if (!m_sourceGlobals)
        return std::nullopt;
    try {
        return m_sourceGlobals->dbFilepath().string();
    } catch (const GlobalsError &) {
        // The start failed before the data layer's globals were set.
        return std::nullopt;
    }
}

QCoro::Task<BootstrapOutcome> Bootstrap::steps()
{
    initLogging();
    const auto onError = [this](std::exception_ptr error) { m_errors.captureError(error); };
    try {
        m_namedDirectory = m_seams.supportDirectory();
    } catch (...) {
        onError(std::current_exception());
    }
    if (m_namedDirectory && m_namedDirectory->empty())
        m_namedDirectory.reset();
    if (m_namedDirectory) {
        // Nothing of the App can run without its data folder, and on a first start no log exists
        // yet to say which folder it is: the failure window names it.
        if (const auto created = createSupportDirectory(*m_namedDirectory); !created)
            co_return failed(created.failure());
        m_bundle = prepareRescue(*m_namedDirectory, onError);
    }

    if (m_bundle) {
        std::function<void(const std::string &)> onFailure = [this](const std::string &text) {
            m_errors.logWriterFailed(text);
        };
        auto starting = m_seams.startLogWriter(m_bundle->supportDirectory, std::move(onFailure));
        auto started = co_await std::move(starting);
        if (started) {
            m_logWriter = std::move(started).value();
            PersistentLogWriter::setInstance(m_logWriter.get());
            const nlohmann::ordered_json context{
                {"platform", std::string(platformName)},
                {"osVersion", QSysInfo::productVersion().toStdString()},
                {"environment", "production"}};
            write("info", "Application starting", &context);
        } else {
            // Start-up goes on without its persistent log; the hub still has the records, and
            // the about page tells the user that this run keeps none.
            m_errors.captureError(std::make_exception_ptr(FailureException(started.failure())));
            m_locator.registerSingleton(std::make_shared<DiagnosticsLogUnavailable>(
                DiagnosticsLogUnavailable{ZavroLogger::redact(
                    started.failure().message().value_or(started.failure().toString()))}));
        }

        const auto free =
            m_seams.freeBytes ? m_seams.freeBytes(m_bundle->supportDirectory) : std::nullopt;
        if (free && *free < startupMinimumBytes) {
            const nlohmann::ordered_json context{{"freeBytes", *free}};
            write("warning", "Disk space below startup minimum", &context);
            m_bundle->recoveryLog->append(
                "disk_full reason=pre_flight free=" + std::to_string(*free) + "B");
            co_return rescue(BootstrapEnd::RescueBeforeInit, RescueReason::PreFlightDiskFull);
        }
    }

    auto config = m_seams.config();
    if (!config)
        co_return failed(config.failure());
    m_locator.registerSingleton(std::make_shared<AppConfig>(std::move(config).value()));

    m_baseGlobals = std::make_shared<BaseGlobals>();
    m_locator.registerSingleton(m_baseGlobals);
    m_sourceGlobals = std::make_shared<SourceGlobals>();
    m_locator.registerSingleton(m_sourceGlobals);
    logThroughHub(LogLevel::Info, "Bootstrap: dependency initialization started");
    // Built before the co_await: GCC 12 destroys a temporary of a conditional expression inside a
    // co_await twice.
    auto directory = supportDirectory();
    std::optional<Failure> initFailure;
    try {
        auto initialised = co_await m_seams.init(m_locator, std::move(directory));
        if (!initialised)
            initFailure = initialised.failure();
    } catch (...) {
        // A platform error that escaped its edge; a full disk still leads to the rescue screen.
        const auto error = std::current_exception();
        if (!isDiskFullError(error))
            throw;
        initFailure = Failure::make(FailureKind::DiskNearFull, describeError(error).text);
    }
    if (initFailure) {
        if (!isStorageFull(*initFailure) || !m_bundle) {
            if (isStorageFull(*initFailure))
                write("error", "Initialization failed: disk full", nullptr,
                      ErrorInfo(*initFailure).text);
            co_return failed(*initFailure);
        }
        const ErrorInfo info(*initFailure);
        write("error", "Initialization failed: disk full", nullptr, info.text);
        m_bundle->recoveryLog->append("init_disk_full kind=" + info.typeName +
                                      " msg=" + truncateForRecoveryLog(info.text));
        co_return rescue(BootstrapEnd::RescueAfterInit, RescueReason::InitDiskFull);
    }
    std::string version = "unknown";
    try {
        version = m_baseGlobals->releaseVersion();
    } catch (const GlobalsError &) {
        // An initialisation of a test that sets no package.
    }
    const nlohmann::ordered_json context{{"version", version}, {"environment", "production"}};
    write("info", "Dependency initialization completed", &context);

    setLogHook([this](const std::string &component, LogLevel level, const std::string &message,
                      const std::optional<ErrorInfo> &exception,
                      const std::optional<std::string> &stackTrace) {
        m_errors.bridgeRecord(component, level, message, exception, stackTrace);
    });

    // Error reporting starts and the recovery log of an earlier rescue is sent; the host then
    // runs the root view.
    auto reporting = m_seams.reporting;
    if (m_bundle)
        reporting.backlogDirectory =
            (std::filesystem::path(m_bundle->supportDirectory) / rescue_names::reportBacklog)
                .string();
    m_errors.start(std::move(reporting));
    m_errors.uploadAndClearRecoveryLog(m_bundle);
    co_return BootstrapOutcome{BootstrapEnd::Running, std::nullopt, std::nullopt};
}

void Bootstrap::write(const char *level, const std::string &message,
                      const nlohmann::ordered_json *context,
                      const std::optional<std::string> &exception)
{
    if (auto *writer = PersistentLogWriter::instance())
        writer->log(level, "Bootstrap", message, context, exception);
}

BootstrapOutcome Bootstrap::rescue(BootstrapEnd end, RescueReason reason) const
{
    return BootstrapOutcome{end,
                            RescueLaunch{reason, m_bundle->supportDirectory, m_bundle->recoveryLog,
                                         m_seams.coordinateFor(m_bundle->supportDirectory)},
                            std::nullopt};
}

} // namespace zavro

#pragma once

#include "app/bootstrap/bootstrap_error_capture.h"
#include "app/bootstrap/rescue_bundle.h"
#include "app/bootstrap/startup_failure.h"
#include "app/features/rescue/rescue_models.h"
#include "core/config/app_config.h"
#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class BaseGlobals;
class PersistentLogWriter;
class ServiceLocator;
class SourceGlobals;

/// The four ways start-up ends.
enum class BootstrapEnd {
    /// Every step succeeded; the root view runs.
    Running,
    /// Too little free space at the pre-flight check: the rescue screen, no services.
    RescueBeforeInit,
    /// The initialisation failed on a full disk or a full database: the rescue screen.
    RescueAfterInit,
    /// Any other failure: the error is captured and the failure window explains it.
    Failed
};
const char *bootstrapEndName(BootstrapEnd end);

/// What the rescue screen is started with.
struct RescueLaunch
{
    RescueReason reason = RescueReason::PreFlightDiskFull;
    std::string supportDirectory;
    std::shared_ptr<BootRecoveryLog> recoveryLog;
    RescueCoordinate coordinate;
};

/// How start-up ended, for the host to act on: it opens the main window, the rescue screen or the
/// failure window.
struct BootstrapOutcome
{
    BootstrapEnd end = BootstrapEnd::Failed;
    /// With the two rescue ends.
    std::optional<RescueLaunch> rescue;
    /// With `Failed`.
    std::optional<StartupFailure> failure;
};

/// Everything start-up reaches outside itself, so that tests can run each end state.
struct BootstrapSeams
{
    /// Start-up creates the directory when it is missing.
    SupportDirectoryLookup supportDirectory = platformSupportLocation;
    /// Free bytes on the volume of a path; none when unknown.
    std::function<std::optional<std::int64_t>(const std::string &)> freeBytes;
    /// Starts the persistent log writer on the support directory.
    std::function<QCoro::Task<Result<std::unique_ptr<PersistentLogWriter>>>(
        std::string supportDirectory, std::function<void(const std::string &)> onFailure)>
        startLogWriter;
    std::function<Result<AppConfig>()> config;
    /// The ordered initialisation of every service; the failure of the first step that fails.
    std::function<QCoro::Task<Result<void>>(ServiceLocator &,
                                            std::optional<std::string> supportDirectory)>
        init;
    /// Records until reporting starts (and after, without `reporterFor`).
    std::shared_ptr<ErrorReporter> reporter;
    /// Makes the reporter that takes over when reporting starts.
    ErrorReporterFactory reporterFor;
    ErrorReportingOptions reporting;
    /// Runs a rescue action while the persistent log has released its files; by default through
    /// the log writer's clean-up coordination on the support directory.
    std::function<RescueCoordinate(std::string supportDirectory)> coordinateFor;

    /// The seams of the real program: the platform's directory, `DiskProbe`, the persistent log
    /// writer, the configuration from the environment and the App's initialisation.
    static BootstrapSeams production();
};

/// The App's guarded start-up. `run()` brings the services up in order, reports every error that
/// escapes it (and, through the uncaught-error handler it installs, every error that escapes later
/// asynchronous work for the rest of the process) and returns in which of the four end states it
/// ended; the host then opens the window that belongs to it. It never throws, never waits for the
/// user and calls nothing of the host. Main thread; lives as long as the process.
class Bootstrap
{
public:
    /// Start-up shows the rescue screen below this many free bytes (100 MiB).
    static constexpr std::int64_t startupMinimumBytes = 104857600;

    Bootstrap(ServiceLocator &locator, BootstrapSeams seams);
    ~Bootstrap();
    Bootstrap(const Bootstrap &) = delete;
    Bootstrap &operator=(const Bootstrap &) = delete;

    QCoro::Task<BootstrapOutcome> run();
    /// The host could not open the main window after a running start: reported as a start-up
    /// error, described for the failure window, and every service stopped as after a failed
    /// start. The host disposes the App first.
    StartupFailure failToOpen(const Failure &failure);

    BootstrapErrorCapture &errors() { return m_errors; }
    const std::optional<RescueBundle> &rescueBundle() const { return m_bundle; }

    /// True for the errors that lead to the rescue screen: a full disk (ENOSPC) or a full
    /// database (SQLITE_FULL), thrown or carried by a database failure.
    static bool isDiskFullError(const std::exception_ptr &error);

private:
    QCoro::Task<BootstrapOutcome> steps();
    /// Reports the failure, describes it for the failure window and stops every service.
    BootstrapOutcome failed(const Failure &failure);
    /// Disposes every registration of the locator, so that nothing runs behind the failure
    /// window.
    void stopServices();
    /// The directory start-up runs in: the rescue bundle's.
    std::optional<std::string> supportDirectory() const;
    /// The database file, once the data layer's globals know it.
    std::optional<std::string> databasePath() const;
    /// A stage record in the persistent log (component "Bootstrap"), when the writer runs.
    void write(const char *level, const std::string &message,
               const nlohmann::ordered_json *context = nullptr,
               const std::optional<std::string> &exception = std::nullopt);
    BootstrapOutcome rescue(BootstrapEnd end, RescueReason reason) const;

    ServiceLocator &m_locator;
    BootstrapSeams m_seams;
    BootstrapErrorCapture m_errors;
    /// The directory the lookup named, for the failure window even when start-up could not use it.
    std::optional<std::string> m_namedDirectory;
    std::optional<RescueBundle> m_bundle;
    std::unique_ptr<PersistentLogWriter> m_logWriter;
    // Registered before the initialisation fills them, so that a start that fails half-way can
    // still say which version it was and where its database is.
    std::shared_ptr<BaseGlobals> m_baseGlobals;
    std::shared_ptr<SourceGlobals> m_sourceGlobals;
};

} // namespace zavro

#pragma once

#include "app/bootstrap/bootstrap_error_capture.h"
#include "app/bootstrap/rescue_bundle.h"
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

class PersistentLogWriter;
class ServiceLocator;

/// The four ways start-up ends.
enum class BootstrapEnd {
    /// Every step succeeded; the root view runs.
    Running,
    /// Too little free space at the pre-flight check: the rescue screen, no services.
    RescueBeforeInit,
    /// The initialisation failed on a full disk or a full database: the rescue screen.
    RescueAfterInit,
    /// Any other failure: the error is captured and nothing runs.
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

/// Everything start-up reaches outside itself, so that tests can run each end state.
struct BootstrapSeams
{
    SupportDirectoryLookup supportDirectory = platformSupportDirectory;
    /// Free bytes on the volume of a path; none when unknown.
    std::function<std::optional<std::int64_t>(const std::string &)> freeBytes;
    /// Starts the persistent log writer on the support directory.
    std::function<QCoro::Task<Result<std::unique_ptr<PersistentLogWriter>>>(
        std::string supportDirectory, std::function<void(const std::string &)> onFailure)>
        startLogWriter;
    std::function<Result<AppConfig>()> config;
    /// The ordered initialisation of every service; throws what fails.
    std::function<QCoro::Task<>(ServiceLocator &, std::optional<std::string> supportDirectory)>
        init;
    /// Runs the rescue screen as the whole UI.
    std::function<void(RescueLaunch)> runRescue;
    /// Builds and runs the root view; a failure ends start-up as failed.
    std::function<Result<void>()> runApp;
    std::shared_ptr<ErrorReporter> reporter;
    ErrorReportingOptions reporting;
    /// Runs a rescue action while the persistent log has released its files; by default through
    /// the log writer's clean-up coordination on the support directory.
    std::function<RescueCoordinate(std::string supportDirectory)> coordinateFor;

    /// The seams of the real program: the platform's directory, `DiskProbe`, the persistent log
    /// writer, the configuration from the environment. `init`, `runRescue` and `runApp` are left
    /// to the host.
    static BootstrapSeams production();
};

/// The App's guarded start-up. `run()` brings the application up in order, reports every error
/// that escapes it (and, through the uncaught-error handler it installs, every error that escapes
/// later asynchronous work for the rest of the process) and ends in one of the four end states.
/// It never throws and never waits for the user. Main thread; lives as long as the process.
class Bootstrap
{
public:
    /// Start-up shows the rescue screen below this many free bytes (100 MiB).
    static constexpr std::int64_t startupMinimumBytes = 104857600;

    Bootstrap(ServiceLocator &locator, BootstrapSeams seams);
    ~Bootstrap();
    Bootstrap(const Bootstrap &) = delete;
    Bootstrap &operator=(const Bootstrap &) = delete;

    QCoro::Task<BootstrapEnd> run();

    BootstrapErrorCapture &errors() { return m_errors; }
    const std::optional<RescueBundle> &rescueBundle() const { return m_bundle; }

    /// True for the errors that lead to the rescue screen: a full disk (ENOSPC) or a full
    /// database (SQLITE_FULL), thrown or carried by a database failure.
    static bool isDiskFullError(const std::exception_ptr &error);

private:
    QCoro::Task<BootstrapEnd> steps();
    /// A stage record in the persistent log (component "Bootstrap"), when the writer runs.
    void write(const char *level, const std::string &message,
               const nlohmann::ordered_json *context = nullptr,
               const std::optional<std::string> &exception = std::nullopt);
    RescueLaunch rescueLaunch(RescueReason reason) const;

    ServiceLocator &m_locator;
    BootstrapSeams m_seams;
    BootstrapErrorCapture m_errors;
    std::optional<RescueBundle> m_bundle;
    std::unique_ptr<PersistentLogWriter> m_logWriter;
};

} // namespace zavro

#pragma once

#include "core/diagnostics/diagnostics_export.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;

namespace zavro {

class PersistentLogWriter;
class TimerSource;

/// Registered by start-up when the persistent log could not be opened: this run keeps no log on
/// disk, there are no desktop diagnostics, and the about page says so with the reason.
struct DiagnosticsLogUnavailable
{
    /// The writer's failure, redacted.
    std::string reason;
};

/// The persistent log as the desktop diagnostics use it; `persistentDiagnosticsLog` is the real
/// one, tests hand in their own.
class DiagnosticsLog
{
public:
    virtual ~DiagnosticsLog() = default;
    virtual QCoro::Task<> flush() = 0;
    virtual QCoro::Task<> prune() = 0;
    /// The ZIP of every log with the metadata; nothing is left behind when it fails.
    virtual QCoro::Task<Result<void>> exportTo(std::string target) = 0;
    virtual QCoro::Task<Result<std::shared_ptr<const nlohmann::ordered_json>>> status() = 0;
};

/// The persistent log writer behind core's diagnostics export; the writer must outlive it.
std::unique_ptr<DiagnosticsLog> persistentDiagnosticsLog(PersistentLogWriter &writer,
                                                         DiagnosticsMetadata metadata);

/// The desktop face of the diagnostic log: names its folder, opens it in the file browser, saves
/// every log as one ZIP for support and writes the app's lifecycle into the log, flushing it before
/// the app goes to the background or exits. Main thread only; lives as long as the process.
class DesktopDiagnostics
{
public:
    static constexpr auto flushTimeout = std::chrono::seconds{2};

    struct Seams
    {
        /// The application-support directory; the logs lie in its "logs" folder.
        std::string supportDirectory;
        /// Shows the platform's save dialog with the suggested name; none when the user cancels.
        std::function<QCoro::Task<std::optional<std::string>>(std::string suggestedName)>
            chooseSaveTarget;
        /// Opens a folder in the platform's file browser; false when that failed.
        std::function<bool(const std::string &folder)> openFolder;
        std::function<std::chrono::system_clock::time_point()> now =
            &std::chrono::system_clock::now;
        std::shared_ptr<TimerSource> timers;
    };

    DesktopDiagnostics(std::unique_ptr<DiagnosticsLog> log, Seams seams);
    ~DesktopDiagnostics();

    std::string directory() const;
    /// Creates the folder with its parents and opens it; a file-system failure when either fails.
    Result<void> openDirectory();
    /// The chosen path once the archive is written there, none when the dialog was cancelled
    /// (nothing is written then), or the export's failure.
    QCoro::Task<Result<std::optional<std::string>>> save();
    QCoro::Task<Result<std::shared_ptr<const nlohmann::ordered_json>>> status();

    /// Logs a lifecycle state ("resumed", "inactive", "hidden", "paused", "detached"): on
    /// "resumed" the log prunes old files, on every other state it flushes, neither awaited.
    void lifecycleChanged(const std::string &state);
    /// Logs the exit request and waits for a flush, at most `flushTimeout`; never fails.
    QCoro::Task<> exitRequested();
    /// Follows the application's state changes from `QGuiApplication`.
    void observeLifecycle();

private:
    QCoro::Task<> boundedFlush();

    std::unique_ptr<DiagnosticsLog> m_log;
    Seams m_seams;
    // Holds the lifecycle connection and the tasks started from it: they end with this object.
    std::unique_ptr<QObject> m_context;
    bool m_observing = false;
    ZavroLogger m_lifecycle{"Lifecycle"};
};

} // namespace zavro

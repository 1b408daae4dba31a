#pragma once

#include "core/log/log_observer.h"
#include "core/log/log_record.h"
#include "core/stream/stream.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zavro {

/// The process's structured log hub: observer, record stream, history for the log viewer, console.
/// `handle` may be called from any thread: a record from another thread is carried to the main
/// thread and handled there. Everything else is main thread only. Console and history hold
/// redacted texts only.
class LogHub
{
public:
    static constexpr std::size_t defaultHistorySize = 1000;

    LogHub();
    ~LogHub();

    /// The process-wide hub, created on first use so that no early logger can crash.
    static LogHub &instance();

    void handle(LogRecord record);
    /// An uncaught error with its stack trace, recorded at error level.
    void handleError(const ErrorInfo &error, std::optional<std::string> stackTrace);

    void setObserver(std::shared_ptr<LogObserver> observer);
    LogObserver *observer() const { return m_observer.get(); }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void setConsoleEnabled(bool enabled) { m_console = enabled; }
    /// Keys the hub drops; none by default.
    void setKeyFilter(std::function<bool(const std::string &key)> accept)
    {
        m_accept = std::move(accept);
    }
    void setTitle(const std::string &key, std::string title);

    Stream<LogRecord> records() const { return m_stream.stream(); }
    std::vector<LogRecord> history() const;
    void clearHistory();

private:
    bool m_enabled = true;
    bool m_console = true;
    std::function<bool(const std::string &)> m_accept;
    std::vector<std::pair<std::string, std::string>> m_titles;
    std::shared_ptr<LogObserver> m_observer;
    StreamController<LogRecord> m_stream;
    std::deque<LogRecord> m_history;
};

/// Called after every record a `ZavroLogger` logs, on the caller's thread; start-up installs the
/// error-report bridge here once all services are registered.
using LogHook = std::function<void(
    const std::string &component, LogLevel level, const std::string &message,
    const std::optional<ErrorInfo> &exception, const std::optional<std::string> &stackTrace)>;
void setLogHook(LogHook hook);
const LogHook &logHook();

/// Sets the hub up once: console and history on, and the persistent log observer installed. A
/// second call changes nothing. Defined beside that observer, so the hub includes only the
/// observer interface.
void initLogging();

} // namespace zavro

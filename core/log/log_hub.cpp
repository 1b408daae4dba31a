#include "core/log/log_hub.h"

#include "core/log/log_hub_thread.h"

#include "core/log/secret_redactor.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <cstdio>
#include <ctime>
#include <mutex>

namespace zavro {

namespace {

LogHook &hookSlot()
{
    static LogHook hook;
    return hook;
}

std::string hubRedacted(std::string_view text)
{
    return SecretRedactor::text(text);
}

// What leaves the process through the console, the history and the viewer stream is redacted,
// exception and stack texts included; the observer redacts on its own, with the stricter pass.
LogRecord redactedCopy(const LogRecord &record)
{
    LogRecord copy = record;
    copy.message = hubRedacted(record.message);
    if (copy.exception)
        copy.exception->text = hubRedacted(copy.exception->text);
    if (copy.stackTrace)
        copy.stackTrace = hubRedacted(*copy.stackTrace);
    return copy;
}

void printToConsole(const LogRecord &record)
{
    const auto seconds = std::chrono::system_clock::to_time_t(record.time);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    std::string line = std::string(stamp) + " [" + logLevelName(record.level) + "] " +
                       record.title + ": " + record.message;
    if (record.exception)
        line += " | " + record.exception->typeName + ": " + record.exception->text;
    if (record.stackTrace)
        line += "\n" + *record.stackTrace;
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Without an application there is no main thread to hand over to: callers take turns. Recursive:
// a listener of the record stream may log.
std::recursive_mutex &hubMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

bool onLogHubThread()
{
    const auto *application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

void postToLogHubThread(std::function<void()> work)
{
    auto *application = QCoreApplication::instance();
    if (!application) {
        work();
        return;
    }
    // Queued on the application object: it lives on the main thread and goes last, and a call
    // still queued when it goes is dropped with it.
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

LogHub::LogHub() = default;
LogHub::~LogHub() = default;

LogHub &LogHub::instance()
{
    static LogHub hub;
    return hub;
}

void LogHub::setTitle(const std::string &key, std::string title)
{
    for (auto &[k, t] : m_titles) {
        if (k == key) {
            t = std::move(title);
            return;
        }
    }
    m_titles.emplace_back(key, std::move(title));
}

void LogHub::setObserver(std::shared_ptr<LogObserver> observer)
{
    m_observer = std::move(observer);
}

void LogHub::handle(LogRecord record)
{
    // The observer, the history and the listeners of the record stream belong to the main
    // thread; a record logged elsewhere (the database thread's schema upgrades) is handed over.
    if (!onLogHubThread()) {
        postToLogHubThread(
            [this, record = std::move(record)]() mutable { handle(std::move(record)); });
        return;
    }
    const std::lock_guard lock(hubMutex());
    if (!m_enabled || (m_accept && !m_accept(record.key)))
        return;
    for (const auto &[key, title] : m_titles) {
        if (key == record.key) {
            record.title = title;
            break;
        }
    }
    if (m_observer)
        m_observer->onRecord(record);
    const LogRecord visible = redactedCopy(record);
    m_history.push_back(visible);
    while (m_history.size() > defaultHistorySize)
        m_history.pop_front();
    m_stream.add(visible);
    if (m_console)
        printToConsole(visible);
}

void LogHub::handleError(const ErrorInfo &error, std::optional<std::string> stackTrace)
{
    LogRecord record;
    record.message = error.text;
    record.level = LogLevel::Error;
    record.key = "Error";
    record.title = "Error";
    record.exception = error;
    record.stackTrace = std::move(stackTrace);
    record.time = std::chrono::system_clock::now();
    record.isErrorRecord = true;
    handle(std::move(record));
}

std::vector<LogRecord> LogHub::history() const
{
    const std::lock_guard lock(hubMutex());
    return {m_history.begin(), m_history.end()};
}
void LogHub::clearHistory()
{
    const std::lock_guard lock(hubMutex());
    m_history.clear();
}

void setLogHook(LogHook hook)
{
    hookSlot() = std::move(hook);
}
const LogHook &logHook()
{
    return hookSlot();
}

} // namespace zavro

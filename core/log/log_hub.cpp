#include "core/log/log_hub.h"

#include "core/log/secret_redactor.h"

#include <cstdio>
#include <ctime>

namespace zavro {

namespace {

LogHook &hookSlot()
{
    static LogHook hook;
    return hook;
}

std::string redacted(std::string_view text)
{
    return SecretRedactor::text(text);
}

// What leaves the process through the console, the history and the viewer stream is redacted,
// exception and stack texts included; the observer redacts on its own, with the stricter pass.
LogRecord redactedCopy(const LogRecord &record)
{
    LogRecord copy = record;
    copy.message = redacted(record.message);
    if (copy.exception)
        copy.exception->text = redacted(copy.exception->text);
    if (copy.stackTrace)
        copy.stackTrace = redacted(*copy.stackTrace);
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

} // namespace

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
    return {m_history.begin(), m_history.end()};
}
void LogHub::clearHistory()
{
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

#pragma once

#include "core/async/task_set.h"
#include "core/error_report/error_reporter.h"
#include "core/result/result.h"
#include "data/services/error_report/error_report_dsn.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class HttpClient;
class OneShotTimer;
class TimerSource;

/// The wire form of one report: a JSON object with the event's id, time, level, environment,
/// message or exception, stack, breadcrumbs, tags, contexts, extra data and request.
QByteArray errorReportBody(const ErrorEvent &event, const std::string &eventId,
                           const std::string &environment);

/// The error reporter of a build with a reporting DSN. Each redacted event is first written to a
/// small backlog folder, then posted to the endpoint the DSN names; a report leaves the folder
/// once the endpoint took it (2xx) or refused it for good (another 4xx than 408 and 429). While
/// the endpoint cannot be reached, the backlog waits and is tried again with a growing pause, and
/// what is left is sent at the next start. The folder keeps at most `maxBacklog` reports (the
/// oldest go first). Main thread only.
///
/// Whatever else is in the folder is not trusted: only regular files named like a report are
/// read (never through a symbolic link), each must be a report within `maxKeptBytes` and is
/// redacted again before it leaves; one that is no report is removed unsent. A folder that is
/// itself a symbolic link is not used: in that run reports are posted from memory only.
class HttpErrorReporter : public ErrorReporter
{
public:
    static constexpr std::size_t maxBacklog = 30;
    /// A report larger than this is posted once and never kept.
    static constexpr std::int64_t maxKeptBytes = 256 * 1024;
    static constexpr auto firstRetry = std::chrono::seconds{30};
    static constexpr auto lastRetry = std::chrono::minutes{30};

    struct Options
    {
        ErrorReportDsn dsn;
        /// The backlog folder; made when missing.
        std::string backlogDirectory;
        std::string environment = "production";
        std::shared_ptr<TimerSource> timers;
    };

    /// Fails when the backlog folder cannot be made or the endpoint is not a valid base URL.
    /// Starts sending what an earlier run left in the folder.
    static Result<std::shared_ptr<HttpErrorReporter>> create(Options options);
    ~HttpErrorReporter() override;

    void whenDelivered(std::function<void(bool)> done) override;
    /// The reports waiting in the backlog, oldest first (file names).
    std::vector<std::string> backlog() const { return {m_backlog.begin(), m_backlog.end()}; }

protected:
    void deliver(const ErrorEvent &event) override;

private:
    HttpErrorReporter(Options options, std::shared_ptr<HttpClient> http);

    void loadBacklog();
    /// The body to post for a kept report: read from its file and redacted again, or why it is
    /// no report.
    Result<QByteArray> readKept(const std::string &name) const;
    /// Holds a report that is posted once, from memory, and never kept.
    void holdInMemory(const std::string &name, const QByteArray &body);
    void sendBacklog();
    QCoro::Task<> drain();
    /// Takes a report out of the backlog (its file too, when that is a regular file) and tells who
    /// waits for it.
    void settle(const std::string &name, bool delivered);
    std::string nextName();

    Options m_options;
    std::shared_ptr<HttpClient> m_http;
    std::deque<std::string> m_backlog;
    /// False when the backlog folder is a symbolic link: nothing is kept this run.
    bool m_keeps = true;
    /// Reports not kept (too large, not written, or nothing is kept): each is posted once, from
    /// memory, oldest first; at most `maxBacklog` wait.
    std::deque<std::pair<std::string, QByteArray>> m_unkept;
    struct Waiter
    {
        std::string name;
        std::function<void(bool)> done;
    };
    std::vector<Waiter> m_waiters;
    std::optional<std::string> m_lastCaptured;
    std::optional<bool> m_lastOutcome;
    bool m_draining = false;
    std::unique_ptr<OneShotTimer> m_retryTimer;
    std::chrono::milliseconds m_retryDelay = firstRetry;
    std::uint64_t m_sequence = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

/// The reporter the DSN calls for: none (an empty DSN) gives one that sends nothing, keeps
/// nothing and removes what an earlier run left in the backlog folder; a DSN that cannot be used
/// (or a reporter that cannot be made for it) is said on the console and gives one that sends
/// nothing, and the backlog waits for a run that can send it.
std::shared_ptr<ErrorReporter> errorReporterForDsn(const std::string &dsn,
                                                   const std::string &backlogDirectory,
                                                   const std::string &environment);

} // namespace zavro

/*
 * Runs each clean-up as a plain function on a worker thread and brings its outcome back as one
 * value, from which the awaiting coroutine reports the errors, writes the log line and answers the
 * result. Worker code touches neither the sink nor the log. Clearing the cache and the full wipe
 * also pass through the coordinate function, because they delete log files; deleting downloads
 * starts directly.
 */
#include "app/features/rescue/splash_rescue_actions.h"

#include "app/features/rescue/rescue_file_walk.h"
#include "core/async/uncaught_error.h"
#include "core/disk/boot_recovery_log.h"
#include "core/disk/support_entries.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace zavro {

namespace {

// What a worker hands back: the result for the caller plus the errors still to be reported. `noop`
// marks a wipe that found no data directory.
struct Walked
{
    RescueActionResult result;
    bool noop = false;
    rescue_walk::Errors errors;
};

// Measures first, since the sizes are gone after the deletion. freedBytes is therefore what was
// found there, even when part of it could not be deleted, and ok depends on the deletion alone.
Walked deleteNamed(const std::string &directory, const std::vector<std::string> &names)
{
    Walked out;
    out.result.freedBytes = rescue_walk::bytesUnder(directory, names, out.errors);
    out.result.ok = rescue_walk::deleteDirectories(directory, names, out.errors);
    return out;
}

Walked deleteAllButProtected(const std::string &directory)
{
    Walked out;
    out.result.ok = true;
    std::error_code code;
    if (!fs::is_directory(directory, code)) {
        // Nothing to delete counts as success, and the flag lets the log line tell this case from
        // a wipe of an empty directory.
        out.noop = true;
        return out;
    }
    fs::directory_iterator it(directory, code);
    // `code` carries a failure of the constructor or of an increment; either ends the loop and is
    // reported below it.
    for (const fs::directory_iterator end; !code && it != end; it.increment(code)) {
        if (isLogHousekeepingEntry(rescue_walk::entryName(it->path().string())))
            continue;
        // Counted before it is deleted, so an entry whose deletion fails still counts.
        const auto before = out.errors.size();
        out.result.freedBytes += rescue_walk::entrySize(it->path(), out.errors);
        std::error_code removeCode;
        fs::remove_all(it->path(), removeCode);
        if (removeCode)
            out.errors.push_back(std::make_exception_ptr(
                fs::filesystem_error("cannot delete", it->path(), removeCode)));
        // A longer error list means that measuring or deleting this entry failed. The loop goes on
        // to the next entry, but ok stays false from here on.
        if (out.errors.size() != before)
            out.result.ok = false;
    }
    if (code) {
        out.errors.push_back(std::make_exception_ptr(
            fs::filesystem_error("cannot list the data directory", directory, code)));
        out.result.ok = false;
    }
    return out;
}

std::string flag(bool ok)
{
    return ok ? "true" : "false";
}

/// The caller passes a named function: GCC 12 destroys a lambda temporary inside a co_await
/// twice.
QCoro::Task<Walked> onWorker(std::function<Walked()> work)
{
    auto future = QtConcurrent::run(std::move(work));
    // The work is already running at this point; the extra turn makes the caller suspend even when
    // the worker has finished.
    co_await nextEventLoopTurn();
    co_return co_await future;
}

// Called after the worker's result has been awaited, so the sink runs in the coroutine and not on
// the worker.
void reportAll(const Walked &walked, const RescueErrorSink &onError)
{
    for (const auto &error : walked.errors)
        onError(error);
}

// The parameters are taken by value so that the coroutine frame owns them: they stay valid across
// the await even if the object that started the action is gone. The other two actions do the same.
QCoro::Task<RescueActionResult> deleteDownloadsIn(std::string directory,
                                                  std::shared_ptr<BootRecoveryLog> log,
                                                  RescueErrorSink onError)
{
    std::function<Walked()> work = [directory] {
        return deleteNamed(directory, {rescue_names::downloads});
    };
    // Errors are reported before the log line is written, and both come before the caller gets its
    // answer.
    const auto walked = co_await onWorker(std::move(work));
    reportAll(walked, onError);
    log->append("deleted downloads bytes=" + std::to_string(walked.result.freedBytes) +
                " ok=" + flag(walked.result.ok));
    co_return walked.result;
}

QCoro::Task<RescueActionResult>
clearCacheIn(std::string directory, std::shared_ptr<BootRecoveryLog> log, RescueErrorSink onError)
{
    std::function<Walked()> work = [directory] {
        return deleteNamed(directory, rescueCacheNames());
    };
    const auto walked = co_await onWorker(std::move(work));
    reportAll(walked, onError);
    // Freeing 4096 bytes without a failure writes "cleared cache bytes=4096 ok=true".
    log->append("cleared cache bytes=" + std::to_string(walked.result.freedBytes) +
                " ok=" + flag(walked.result.ok));
    co_return walked.result;
}

QCoro::Task<RescueActionResult> nukeIn(std::string directory, std::shared_ptr<BootRecoveryLog> log,
                                       RescueErrorSink onError)
{
    std::function<Walked()> work = [directory] { return deleteAllButProtected(directory); };
    const auto walked = co_await onWorker(std::move(work));
    reportAll(walked, onError);
    // Checked after the reporting and answered with its own line, so each finished wipe writes
    // exactly one.
    if (walked.noop) {
        log->append("nuke bytes=0 ok=true noop=true");
        co_return RescueActionResult{0, true};
    }
    log->append("nuke bytes=" + std::to_string(walked.result.freedBytes) +
                " ok=" + flag(walked.result.ok));
    co_return walked.result;
}

/// Runs an action through coordinate; when coordinate or the action throws (the log lock taken
/// by another process, say), the attempt is recorded and counts as a failure that freed nothing.
QCoro::Task<RescueActionResult> coordinated(RescueCoordinate coordinate, RescueAction action,
                                            std::shared_ptr<BootRecoveryLog> log)
{
    std::exception_ptr error;
    try {
        // `coordinate` is this coroutine's own copy and lives until the task ends, so a coroutine
        // lambda stored in it can still use its captures after suspending.
        auto task = coordinate(std::move(action));
        co_return co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    log->append("cleanup_failed kind=" + describeError(error).typeName);
    co_return RescueActionResult{0, false};
}

} // namespace

SplashRescueActions::SplashRescueActions(std::string dataDirectory,
                                         std::shared_ptr<BootRecoveryLog> recoveryLog,
                                         RescueCoordinate coordinate, RescueErrorSink onError)
    : m_dataDirectory(std::move(dataDirectory)), m_log(std::move(recoveryLog)),
      m_coordinate(std::move(coordinate)), m_onError(std::move(onError))
{}

QCoro::Task<RescueActionResult> SplashRescueActions::deleteDownloads()
{
    // Not wrapped in `coordinated`, so an exception would reach whoever awaits the task.
    return deleteDownloadsIn(m_dataDirectory, m_log, m_onError);
}

QCoro::Task<RescueActionResult> SplashRescueActions::clearCache()
{
    // Captures copies instead of `this`, because coordinate decides when the action runs. The
    // lambda is no coroutine itself: it passes its captures by value to one that keeps its own
    // copies.
    RescueAction action = [directory = m_dataDirectory, log = m_log, onError = m_onError] {
        return clearCacheIn(directory, log, onError);
    };
    return coordinated(m_coordinate, std::move(action), m_log);
}

QCoro::Task<RescueActionResult> SplashRescueActions::nuke()
{
    RescueAction action = [directory = m_dataDirectory, log = m_log, onError = m_onError] {
        return nukeIn(directory, log, onError);
    };
    return coordinated(m_coordinate, std::move(action), m_log);
}

} // namespace zavro

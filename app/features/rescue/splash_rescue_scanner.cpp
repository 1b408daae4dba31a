/*
 * Adds up the size of the data directory's known entries on a worker thread. scan() passes copies
 * of its members to a free coroutine, which runs measure() on the worker and hands the collected
 * errors to the sink after it resumes, so the sink is not called from the worker.
 */
#include "app/features/rescue/splash_rescue_scanner.h"

#include "app/features/rescue/rescue_file_walk.h"
#include "core/async/uncaught_error.h"
#include "core/disk/storage_bucket.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace zavro {

namespace {

// Carries the errors back beside the sums, so a partial result survives a failure that a thrown
// exception would replace.
struct Measured
{
    StorageUsageReport report;
    std::vector<std::exception_ptr> errors;
};

// Parameters are taken by value: the coroutine owns them and does not depend on the scanner still
// existing when it resumes.
QCoro::Task<StorageUsageReport> scanOnWorker(std::string directory, RescueErrorSink onError)
{
    // The future is a named local: GCC 12 destroys a lambda temporary inside a co_await twice.
    auto future = QtConcurrent::run([directory] {
        Measured out;
        out.report = SplashRescueScanner::measure(directory, out.errors);
        return out;
    });
    // The worker has already been started above, so giving the event loop a turn here does not
    // hold up the walk.
    co_await nextEventLoopTurn();
    auto measured = co_await future;
    for (const auto &error : measured.errors)
        onError(error);
    co_return measured.report;
}

} // namespace

RescueErrorSink defaultRescueErrorSink()
{
    return [](std::exception_ptr error) { reportUncaughtError(std::move(error)); };
}

SplashRescueScanner::SplashRescueScanner(std::string dataDirectory, RescueErrorSink onError)
    : m_dataDirectory(std::move(dataDirectory)), m_onError(std::move(onError))
{}

QCoro::Task<StorageUsageReport> SplashRescueScanner::scan() const
{
    return scanOnWorker(m_dataDirectory, m_onError);
}

StorageUsageReport SplashRescueScanner::measure(const std::string &dataDirectory,
                                                std::vector<std::exception_ptr> &errors)
{
    StorageUsageReport report;
    std::error_code code;
    // A path that is no directory yields the default report and adds no error.
    if (!fs::is_directory(dataDirectory, code))
        return report;
    fs::directory_iterator it(dataDirectory, code);
    for (const fs::directory_iterator end; !code && it != end; it.increment(code)) {
        const auto bucket = storageBucketOf(rescue_walk::entryName(it->path().string()));
        if (!bucket)
            continue;
        std::int64_t *sum = nullptr;
        // Each bucket needs a case: without one, sum stays null and is dereferenced below.
        switch (*bucket) {
        case StorageBucket::Downloads: sum = &report.videos; break;
        case StorageBucket::Database: sum = &report.database; break;
        case StorageBucket::Cache: sum = &report.cache; break;
        case StorageBucket::Logs: sum = &report.logs; break;
        }
        *sum += rescue_walk::entrySize(it->path(), errors);
    }
    // Covers a failure to open the directory as well as one in the middle of the listing; the sums
    // reached until then are still returned.
    if (code)
        errors.push_back(std::make_exception_ptr(
            fs::filesystem_error("cannot list the data directory", dataDirectory, code)));
    return report;
}

} // namespace zavro

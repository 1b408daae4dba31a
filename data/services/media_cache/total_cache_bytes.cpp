#include "data/services/media_cache/total_cache_bytes.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <system_error>

namespace zavro {

namespace fs = std::filesystem;

Result<std::int64_t> totalSegmentBytes(const fs::path &root)
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(root, error)))
        return std::int64_t{0};
    std::int64_t total = 0;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        if (!it->path().native().ends_with(".ts"))
            continue;
        std::error_code fileError;
        // A link is not followed: a segment is a regular file of its own.
        if (!it->is_regular_file(fileError) || it->is_symlink(fileError))
            continue;
        const auto size = it->file_size(fileError);
        // A file deleted while the folder is walked (an eviction, a cancelled fetch) counts as
        // gone.
        if (!fileError)
            total += static_cast<std::int64_t>(size);
    }
    if (error)
        return Failure::unknown("Cannot list " + root.filename().string() + ": " + error.message());
    return total;
}

GetTotalCacheBytesUseCaseImpl::GetTotalCacheBytesUseCaseImpl(fs::path downloadDir)
    : m_downloadDir(std::move(downloadDir))
{}

QCoro::Task<Result<std::int64_t>> GetTotalCacheBytesUseCaseImpl::call()
{
    // The worker reads only its own copy of the path.
    QFuture<Result<std::int64_t>> future =
        QtConcurrent::run([root = m_downloadDir]() -> Result<std::int64_t> {
            try {
                return totalSegmentBytes(root);
            } catch (const std::exception &e) {
                return Failure::unknown(e.what());
            }
        });
    Result<std::int64_t> total = co_await future;
    if (!total) {
        m_log.warning("getTotalCacheBytes failed", total.failure());
        co_return Failure::unknown(total.failure().message());
    }
    co_return total;
}

} // namespace zavro

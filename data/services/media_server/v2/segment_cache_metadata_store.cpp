#include "data/services/media_server/v2/segment_cache_metadata_store.h"

#include "core/json/bounded_json.h"
#include "core/result/file_failure.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QFile>

#include <system_error>

#include <unistd.h>

namespace zavro {

namespace {

/// A sidecar is a few hundred bytes; anything near this is not one.
constexpr qint64 maxSidecarBytes = 64 * 1024;

} // namespace

std::filesystem::path SegmentCacheMetadataStore::fileFor(const std::filesystem::path &segmentFile)
{
    auto sidecar = segmentFile;
    sidecar += std::string(sidecarSuffix);
    return sidecar;
}

std::optional<SegmentCacheMetadata>
SegmentCacheMetadataStore::readSync(const std::filesystem::path &segmentFile)
{
    QFile file(QString::fromStdString(fileFor(segmentFile).string()));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxSidecarBytes)
        return std::nullopt;
    const auto text = file.read(maxSidecarBytes).toStdString();
    JsonLimits limits;
    limits.maxBytes = static_cast<std::size_t>(maxSidecarBytes);
    limits.maxDepth = 4;
    const auto json = BoundedJson::parse(text, limits);
    if (!json)
        return std::nullopt;
    auto record = SegmentCacheMetadata::fromJson(json.value());
    if (!record)
        return std::nullopt;
    return std::move(record).value();
}

QCoro::Task<std::optional<SegmentCacheMetadata>>
SegmentCacheMetadataStore::read(std::filesystem::path segmentFile) const
{
    co_return readSync(segmentFile);
}

QCoro::Task<Result<void>> SegmentCacheMetadataStore::writeAtomic(std::filesystem::path segmentFile,
                                                                 SegmentCacheMetadata record) const
{
    const auto sidecar = fileFor(segmentFile);
    auto next = sidecar;
    next += std::string(nextSuffix);
    std::error_code error;
    std::filesystem::create_directories(sidecar.parent_path(), error);
    if (error)
        co_return fileSystemFailure("Creating the segment directory failed", sidecar.parent_path(),
                                    error);
    {
        QFile file(QString::fromStdString(next.string()));
        const auto text = QByteArray::fromStdString(BoundedJson::dump(record.toJson()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(text) != text.size() || !file.flush() || ::fsync(file.handle()) != 0) {
            const auto code = std::error_code(errno ? errno : EIO, std::generic_category());
            file.close();
            std::filesystem::remove(next, error);
            co_return fileSystemFailure("Writing the segment sidecar failed", next, code);
        }
    }
    // rename replaces the old sidecar in one step: no reader ever finds the segment without one.
    std::filesystem::rename(next, sidecar, error);
    if (error)
        co_return fileSystemFailure("Replacing the segment sidecar failed", sidecar, error);
    co_return Result<void>{};
}

QCoro::Task<bool> SegmentCacheMetadataStore::promote(std::function<bool()> isCurrent,
                                                     SegmentKey key,
                                                     std::filesystem::path segmentFile) const
{
    const auto stored = co_await read(segmentFile);
    if (!stored || stored->key != key || !isCurrent())
        co_return false;
    if (stored->persistenceStatus == SegmentPersistenceStatus::Persistent)
        co_return true;
    auto promoted = *stored;
    promoted.persistenceStatus = SegmentPersistenceStatus::Persistent;
    const auto written = co_await writeAtomic(segmentFile, promoted);
    const bool current = isCurrent();
    if (written && current)
        co_return true;
    if (!current) {
        // The account changed while the sidecar was written: what it fetched is not ours to keep.
        std::error_code ignored;
        std::filesystem::remove(fileFor(segmentFile), ignored);
        std::filesystem::remove(segmentFile, ignored);
    }
    co_return false;
}

std::optional<std::string> SegmentCacheMetadataStore::sha256Of(const std::filesystem::path &path)
{
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result().toHex().toStdString();
}

bool SegmentCacheMetadataStore::isValidSegment(const std::filesystem::path &segmentFile,
                                               const SegmentKey &key)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(segmentFile, error);
    if (error)
        return false;
    const auto sidecar = readSync(segmentFile);
    if (!sidecar || sidecar->key != key || sidecar->length != static_cast<std::int64_t>(size))
        return false;
    return sha256Of(segmentFile) == sidecar->sha256;
}

} // namespace zavro

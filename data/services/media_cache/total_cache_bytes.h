#pragma once

#include "domain/features/downloads/get_total_cache_bytes_use_case.h"

#include "core/log/zavro_logger.h"

#include <filesystem>

namespace zavro {

/// The sum of the lengths of all files below `root` whose names end in ".ts", the segments of
/// both cache layouts (playlists, sidecars and manifests are not counted); links are not
/// followed. 0 when `root` does not exist; a failure when a folder cannot be listed.
Result<std::int64_t> totalSegmentBytes(const std::filesystem::path &root);

/// Totals the download folder on a worker thread, so that a large cache does not stall the
/// loop. Main thread only.
class GetTotalCacheBytesUseCaseImpl final : public GetTotalCacheBytesUseCase
{
public:
    explicit GetTotalCacheBytesUseCaseImpl(std::filesystem::path downloadDir);
    QCoro::Task<Result<std::int64_t>> call() override;

private:
    std::filesystem::path m_downloadDir;
    ZavroLogger m_log{"GetTotalCacheBytesUseCase"};
};

} // namespace zavro

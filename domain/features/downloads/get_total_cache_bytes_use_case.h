#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <cstdint>

namespace zavro {

/// The bytes of downloaded media on this device: every segment file, offline copies and the
/// playback cache alike.
class GetTotalCacheBytesUseCase
{
public:
    virtual ~GetTotalCacheBytesUseCase() = default;

    /// 0 when nothing was ever downloaded; an unknown failure holding the text of what went wrong
    /// (already logged as "getTotalCacheBytes failed") when the folder cannot be read.
    virtual QCoro::Task<Result<std::int64_t>> call() = 0;
};

} // namespace zavro

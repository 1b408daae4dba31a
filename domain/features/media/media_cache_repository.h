#pragma once

#include "core/stream/stream.h"

#include <cstdint>

namespace zavro {

/// The local media cache as far as watchers of sessions care: a revision that grows whenever
/// downloaded media are added, changed or removed. Main thread only.
class MediaCacheRepository
{
public:
    virtual ~MediaCacheRepository() = default;
    /// A new listener first receives the current revision.
    virtual Stream<std::int64_t> watchRevision() = 0;
};

} // namespace zavro

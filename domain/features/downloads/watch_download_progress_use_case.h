#pragma once

#include "domain/features/downloads/session_download_progress.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <string>

namespace zavro {

/// The download engine's progress of one session, per video. Main thread only.
class WatchDownloadProgressUseCase
{
public:
    virtual ~WatchDownloadProgressUseCase() = default;
    virtual Stream<Result<SessionDownloadProgress>> call(std::string sessionId) = 0;
};

} // namespace zavro

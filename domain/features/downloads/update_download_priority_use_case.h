#pragma once

#include <chrono>
#include <string>

namespace zavro {

/// Asks the download engine to fetch a video around a media position first (the playhead).
/// Returns at once. Main thread only.
class UpdateDownloadPriorityUseCase
{
public:
    virtual ~UpdateDownloadPriorityUseCase() = default;
    virtual void call(std::string mediaId, std::chrono::milliseconds position) = 0;
};

} // namespace zavro

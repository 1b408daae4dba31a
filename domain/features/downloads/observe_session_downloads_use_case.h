#pragma once

#include <string>

namespace zavro {

/// Makes the download engine follow a session of a team: new videos and grown recordings are
/// fetched as they appear. Returns at once. Main thread only.
class ObserveSessionDownloadsUseCase
{
public:
    virtual ~ObserveSessionDownloadsUseCase() = default;
    virtual void call(std::string entityId, std::string sessionId) = 0;
};

} // namespace zavro

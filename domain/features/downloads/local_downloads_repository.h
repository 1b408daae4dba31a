#pragma once

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

/// The downloads stored on this device, as the workspace asks about them.
class LocalDownloadsRepository
{
public:
    virtual ~LocalDownloadsRepository() = default;

    /// Whether a media download on this device has the key `mediaId` (a media id or a recording
    /// id) and holds data.
    virtual QCoro::Task<bool> hasLocalData(std::string mediaId) = 0;
};

} // namespace zavro

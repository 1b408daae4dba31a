#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace zavro {

class SessionDownloadContainer;
class StorageFullSheet;

/// How a switch's toggle ended, for the caller's log.
struct SessionDownloadToggleOutcome
{
    /// The last toggle's answer; a success when the view went away first.
    Result<void> result;
    /// How often the storage-full sheet showed: 0, 1 or 2.
    int sheetsShown = 0;
};

/// Toggles a session's download the way the download switches do: a refusal for lack of room
/// shows the storage-full sheet; when the user freed space there, the toggle runs once more, and
/// a second refusal shows the sheet once more without another attempt. `mounted` says whether
/// the view (and with it `container`) still exists; it is asked after every wait. Without a
/// sheet a refusal just ends the toggle.
QCoro::Task<SessionDownloadToggleOutcome>
toggleSessionDownload(SessionDownloadContainer *container, std::shared_ptr<StorageFullSheet> sheet,
                      std::function<bool()> mounted);

} // namespace zavro

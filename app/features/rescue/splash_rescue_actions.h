#pragma once

#include "app/features/rescue/rescue_models.h"
#include "app/features/rescue/splash_rescue_scanner.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace zavro {

class BootRecoveryLog;

/// The rescue screen's three clean-up actions over the data directory. Each writes one line to
/// the boot recovery log and answers what it freed; failures go to the error sink and turn into
/// ok = false. The log lock file and the boot recovery log survive every action. Main thread; the
/// file work runs on a worker thread.
class SplashRescueActions
{
public:
    SplashRescueActions(std::string dataDirectory, std::shared_ptr<BootRecoveryLog> recoveryLog,
                        RescueCoordinate coordinate, RescueErrorSink onError);

    /// Deletes "media_downloads"; it does not touch the log files, so it runs without coordinate.
    QCoro::Task<RescueActionResult> deleteDownloads();
    /// Deletes the caches, the error reporter's backlog and the logs, through coordinate.
    QCoro::Task<RescueActionResult> clearCache();
    /// Deletes every top-level entry but the protected housekeeping files, through coordinate.
    QCoro::Task<RescueActionResult> nuke();

private:
    std::string m_dataDirectory;
    std::shared_ptr<BootRecoveryLog> m_log;
    RescueCoordinate m_coordinate;
    RescueErrorSink m_onError;
};

} // namespace zavro

#pragma once

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/result/result.h"
#include "domain/features/downloads/upload_progress.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zavro {

class ServerRepo;
class UploadProgressBus;

/// Polls the cloud for the upload progress of the sessions an entity page shows and seeds the
/// bus with the answers. Never two fetches at once: calls meanwhile collapse into one rerun after
/// the fetch. Owned by its page's state container, which stops it when it closes. Main thread
/// only.
class EntityUploadProgressPoller
{
public:
    struct Dependencies
    {
        /// The signed-in account, whose live connection asks the cloud.
        std::shared_ptr<ServerRepo> server;
        std::shared_ptr<UploadProgressBus> bus;
        std::shared_ptr<TimerSource> timers = qtTimerSource();
        std::chrono::milliseconds interval = std::chrono::seconds{30};
    };

    explicit EntityUploadProgressPoller(Dependencies dependencies);
    ~EntityUploadProgressPoller();

    /// Sorted, the ids replace the current ones when they differ (same ids in another order do
    /// not); a change starts the timer and polls at once.
    void updateSessionIds(std::vector<std::string> sessionIds);
    /// For good: a stopped poller never polls again and drops a late answer.
    void stop();

private:
    QCoro::Task<> refresh();
    void armTimer();

    Dependencies m_deps;
    std::unique_ptr<OneShotTimer> m_timer;
    std::vector<std::string> m_sessionIds;
    bool m_inFlight = false;
    bool m_rerunRequested = false;
    bool m_stopped = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

} // namespace zavro

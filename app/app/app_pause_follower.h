#pragma once

#include "core/stream/stream.h"

#include <memory>

namespace zavro {

class AppBloc;
class CommitSessionDeletionsUseCase;
class DesktopDiagnostics;
class DesktopLifecycle;
class PendingSessionDeletions;
class ServiceLocator;
class ShareInboxRefreshLoop;
class StorageBudgetRepository;
class TaskSet;
class TimerSource;

/// Maps the desktop's windows, sleep and quit request onto the App's pause and resume: the App
/// pauses while its windows are hidden or the system sleeps and resumes when neither holds (the
/// share inbox is followed only while it runs, the storage budgets are read again on resuming).
/// Hiding the windows and going to sleep commit the scheduled session deletions, and a quit
/// waits for them and for the log. With diagnostics each change is logged. After `dispose`
/// nothing is followed. Main thread only; owned by the App.
class AppPauseFollower
{
public:
    AppPauseFollower(ServiceLocator &locator, AppBloc &appBloc,
                     std::shared_ptr<DesktopDiagnostics> diagnostics,
                     std::shared_ptr<TimerSource> timers, std::shared_ptr<TaskSet> tasks);
    ~AppPauseFollower();

    void windowHidden();
    void windowShown();
    void dispose();

private:
    void systemSleeping(bool sleeping);
    void updatePaused();
    void commitScheduledDeletions();

    AppBloc &m_appBloc;
    std::shared_ptr<DesktopDiagnostics> m_diagnostics;
    std::shared_ptr<TaskSet> m_tasks;
    std::shared_ptr<ShareInboxRefreshLoop> m_inbox;
    std::shared_ptr<StorageBudgetRepository> m_budgets;
    std::shared_ptr<CommitSessionDeletionsUseCase> m_commitDeletions;
    std::shared_ptr<PendingSessionDeletions> m_pendingDeletions;
    // The desktop's windows, sleep and quit request; ends with the App.
    std::unique_ptr<DesktopLifecycle> m_lifecycle;
    Subscription m_events;
    bool m_windowHidden = false;
    bool m_suspended = false;
    bool m_paused = false;
    bool m_disposed = false;
};

} // namespace zavro

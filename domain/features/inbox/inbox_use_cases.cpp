#include "domain/features/inbox/inbox_use_cases.h"

#include "core/stream/stream_combinators.h"

namespace zavro {

WatchInboxItemCountUseCase::WatchInboxItemCountUseCase(std::shared_ptr<InboxRepo> inbox)
    : m_inbox(std::move(inbox))
{}

Stream<Result<int>> WatchInboxItemCountUseCase::call() const
{
    return m_inbox->watchInboxItemCount();
}

WatchInboxAvailabilityUseCase::WatchInboxAvailabilityUseCase(std::shared_ptr<InboxRepo> inbox)
    : m_inbox(std::move(inbox))
{}

Stream<bool> WatchInboxAvailabilityUseCase::call() const
{
    return map(m_inbox->watchInboxItemCount(),
               [](const Result<int> &count) { return count.ok() && *count > 0; });
}

WatchInboxSessionsUseCase::WatchInboxSessionsUseCase(std::shared_ptr<InboxRepo> inbox)
    : m_inbox(std::move(inbox))
{}

Stream<std::vector<ImportedSession>> WatchInboxSessionsUseCase::call() const
{
    return m_inbox->watchImportedSessions();
}

WatchInboxSessionUseCase::WatchInboxSessionUseCase(std::shared_ptr<InboxRepo> inbox)
    : m_inbox(std::move(inbox))
{}

Stream<std::optional<ImportedSession>> WatchInboxSessionUseCase::call(std::string sessionId) const
{
    return m_inbox->watchImportedSession(std::move(sessionId));
}

RemoveInboxSessionUseCase::RemoveInboxSessionUseCase(std::shared_ptr<InboxRepo> inbox)
    : m_inbox(std::move(inbox))
{}

QCoro::Task<Result<void>> RemoveInboxSessionUseCase::call(std::string sessionId) const
{
    return m_inbox->deleteImportedSession(std::move(sessionId));
}

WatchInboxScenesUseCase::WatchInboxScenesUseCase(std::shared_ptr<InboxRepo> inbox)
    : m_inbox(std::move(inbox))
{}

Stream<std::vector<InboxScene>> WatchInboxScenesUseCase::call() const
{
    return m_inbox->watchSavedScenes();
}

ClearInboxSessionsUseCase::ClearInboxSessionsUseCase(std::shared_ptr<InboxRepo> inbox)
    : m_inbox(std::move(inbox))
{}

QCoro::Task<Result<void>> ClearInboxSessionsUseCase::call() const
{
    return m_inbox->clearAllImportedSessionPointers();
}

ClearInboxScenesUseCase::ClearInboxScenesUseCase(std::shared_ptr<InboxRepo> inbox)
    : m_inbox(std::move(inbox))
{}

QCoro::Task<Result<void>> ClearInboxScenesUseCase::call() const
{
    return m_inbox->clearAllSharedScenes();
}

} // namespace zavro

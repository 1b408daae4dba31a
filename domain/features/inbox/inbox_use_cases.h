#pragma once

#include "domain/features/sharing/inbox_repo.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The number of inbox items: saved scenes plus imported sessions of any status.
class WatchInboxItemCountUseCase
{
public:
    explicit WatchInboxItemCountUseCase(std::shared_ptr<InboxRepo> inbox);
    Stream<Result<int>> call() const;

private:
    std::shared_ptr<InboxRepo> m_inbox;
};

/// Whether the inbox holds anything; a failed count counts as empty.
class WatchInboxAvailabilityUseCase
{
public:
    explicit WatchInboxAvailabilityUseCase(std::shared_ptr<InboxRepo> inbox);
    Stream<bool> call() const;

private:
    std::shared_ptr<InboxRepo> m_inbox;
};

class WatchInboxSessionsUseCase
{
public:
    explicit WatchInboxSessionsUseCase(std::shared_ptr<InboxRepo> inbox);
    Stream<std::vector<ImportedSession>> call() const;

private:
    std::shared_ptr<InboxRepo> m_inbox;
};

/// One imported session of the inbox by its session id, live; none while the inbox holds none.
class WatchInboxSessionUseCase
{
public:
    explicit WatchInboxSessionUseCase(std::shared_ptr<InboxRepo> inbox);
    Stream<std::optional<ImportedSession>> call(std::string sessionId) const;

private:
    std::shared_ptr<InboxRepo> m_inbox;
};

/// Removes one imported session; one that is not there is no failure.
class RemoveInboxSessionUseCase
{
public:
    explicit RemoveInboxSessionUseCase(std::shared_ptr<InboxRepo> inbox);
    QCoro::Task<Result<void>> call(std::string sessionId) const;

private:
    std::shared_ptr<InboxRepo> m_inbox;
};

class WatchInboxScenesUseCase
{
public:
    explicit WatchInboxScenesUseCase(std::shared_ptr<InboxRepo> inbox);
    Stream<std::vector<InboxScene>> call() const;

private:
    std::shared_ptr<InboxRepo> m_inbox;
};

/// Removes every imported session, share imports included.
class ClearInboxSessionsUseCase
{
public:
    explicit ClearInboxSessionsUseCase(std::shared_ptr<InboxRepo> inbox);
    QCoro::Task<Result<void>> call() const;

private:
    std::shared_ptr<InboxRepo> m_inbox;
};

class ClearInboxScenesUseCase
{
public:
    explicit ClearInboxScenesUseCase(std::shared_ptr<InboxRepo> inbox);
    QCoro::Task<Result<void>> call() const;

private:
    std::shared_ptr<InboxRepo> m_inbox;
};

} // namespace zavro

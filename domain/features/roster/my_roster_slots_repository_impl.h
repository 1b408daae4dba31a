#pragma once

#include "domain/features/roster/my_roster_slots_repository.h"
#include "domain/features/roster/my_roster_snapshot.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

namespace zavro {

class AuthStateRepository;
template <typename T> class SharedOutcome;

/// Keeps the signed-in user's roster slots: none while not yet known after a sign-in, empty when
/// signed out, refreshed from the cloud at sign-in and whenever someone asks. A refresh asked for
/// while one runs waits for it and for one more fetch after it, so a caller that asks after a
/// change never gets an answer the cloud gave before that change. Main thread only; an
/// app-lifetime service.
class MyRosterSlotsRepositoryImpl final : public MyRosterSlotsRepository
{
public:
    /// The cloud's answer; a failure keeps what the repository holds.
    using FetchSlots = std::function<QCoro::Task<Result<MyRosterSnapshot>>()>;

    MyRosterSlotsRepositoryImpl(std::shared_ptr<AuthStateRepository> auth, FetchSlots fetch);
    ~MyRosterSlotsRepositoryImpl() override;

    /// Follows the user; a second call does nothing.
    void start();
    /// Completes when a fetch that began after this call has answered. An exception of the
    /// fetch reaches every caller waiting for that fetch.
    QCoro::Task<> refresh();

    Stream<std::optional<std::set<std::string>>> watchMySlotIds() override;
    /// Replayed; none while not yet known.
    Stream<std::optional<MyRosterSnapshot>> watchSnapshot() { return m_snapshot.stream(); }
    std::optional<MyRosterSnapshot> currentSnapshot() const { return m_snapshot.value(); }
    bool isRefreshing() const { return m_running; }

private:
    QCoro::Task<> drain();

    std::shared_ptr<AuthStateRepository> m_auth;
    FetchSlots m_fetch;
    BehaviorSubject<std::optional<std::set<std::string>>> m_slotIds{std::nullopt};
    BehaviorSubject<std::optional<MyRosterSnapshot>> m_snapshot{std::nullopt};
    bool m_started = false;
    bool m_running = false;
    // The fetch under way, and the one that follows it for callers who came while it ran.
    std::shared_ptr<SharedOutcome<bool>> m_current;
    std::shared_ptr<SharedOutcome<bool>> m_next;
    Subscription m_users;
    ZavroLogger m_logger{"MyRosterSlotsRepository"};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

/// `roster`'s refresh, holding it for the wait; done at once when there is none.
QCoro::Task<> refreshRosterSlotsOf(std::shared_ptr<MyRosterSlotsRepositoryImpl> roster);

} // namespace zavro

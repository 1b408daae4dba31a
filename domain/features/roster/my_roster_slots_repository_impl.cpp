/*
 * Publishes the signed-in user's roster slots and fetches them again on a user change or a
 * refresh() call. start() begins following the sign-in state. refresh() picks a round and waits
 * for its shared outcome, while drain() runs the rounds one after another and publishes each
 * successful answer. m_current is the round in flight and m_next the one queued behind it.
 */
#include "domain/features/roster/my_roster_slots_repository_impl.h"

#include "domain/features/account/auth_state_repository.h"

#include "core/async/shared_outcome.h"

#include <exception>
#include <utility>

namespace zavro {

MyRosterSlotsRepositoryImpl::MyRosterSlotsRepositoryImpl(std::shared_ptr<AuthStateRepository> auth,
                                                         FetchSlots fetch)
    : m_auth(std::move(auth)), m_fetch(std::move(fetch))
{}

MyRosterSlotsRepositoryImpl::~MyRosterSlotsRepositoryImpl()
{
    *m_alive = false;
}

Stream<std::optional<std::set<std::string>>> MyRosterSlotsRepositoryImpl::watchMySlotIds()
{
    return m_slotIds.stream();
}

void MyRosterSlotsRepositoryImpl::start()
{
    if (m_started)
        return;
    m_started = true;
    m_users = m_auth->watchUserId().listen([this](const std::optional<std::string> &user) {
        if (!user) {
            m_snapshot.add(MyRosterSnapshot{});
            m_slotIds.add(std::set<std::string>{});
            return;
        }
        // Another user's slots must not stand for this one's until the cloud answered.
        if (m_slotIds.value())
            m_slotIds.add(std::nullopt);
        m_snapshot.add(std::nullopt);
        m_tasks.start(refresh());
    });
}

QCoro::Task<> MyRosterSlotsRepositoryImpl::refresh()
{
    std::shared_ptr<SharedOutcome<bool>> mine;
    if (!m_running) {
        m_current = std::make_shared<SharedOutcome<bool>>();
        mine = m_current;
        // drain() runs at once up to its first suspension, so m_running is already set when
        // another caller checks it.
        m_tasks.start(drain());
    } else {
        // The running fetch may have left before the change this caller knows of.
        if (!m_next)
            m_next = std::make_shared<SharedOutcome<bool>>();
        // Callers that arrive during a fetch share one queued round: three calls then cause one
        // more fetch, not three.
        mine = m_next;
    }
    co_await SharedOutcome<bool>::wait(std::move(mine));
}

QCoro::Task<> MyRosterSlotsRepositoryImpl::drain()
{
    // This copy of the shared flag stays readable after the repository is destroyed; once it reads
    // false, no member may be touched.
    const auto alive = m_alive;
    m_running = true;
    while (*alive && m_current) {
        const auto outcome = m_current;
        std::exception_ptr error;
        try {
            // The local copy keeps the callable alive across the co_await even if the repository
            // goes away meanwhile.
            auto fetch = m_fetch;
            auto fetching = fetch();
            auto answer = co_await std::move(fetching);
            if (*alive) {
                if (answer) {
                    const auto snapshot = std::move(answer).value();
                    m_snapshot.add(snapshot);
                    m_slotIds.add(snapshot.slotIds());
                } else {
                    // A failure answer still completes the round with true; an exception is what
                    // makes it fail.
                    m_logger.warning("mySlots refresh failed: " + answer.failure().toString() +
                                     " \u2014 keeping current set");
                }
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (!*alive) {
            outcome->complete(false);
            co_return;
        }
        m_current = std::exchange(m_next, nullptr);
        if (error)
            outcome->fail(error);
        else
            outcome->complete(true);
    }
    if (*alive)
        m_running = false;
}

// The shared pointer held by this coroutine keeps the repository alive until the refresh ends.
QCoro::Task<> refreshRosterSlotsOf(std::shared_ptr<MyRosterSlotsRepositoryImpl> roster)
{
    if (!roster)
        co_return;
    auto refreshing = roster->refresh();
    co_await std::move(refreshing);
}

} // namespace zavro

#include "domain/features/sync/local_write_gate.h"

#include <utility>

namespace zavro {

LocalWriteGate::~LocalWriteGate()
{
    m_inFlight = 0;
    for (auto waiter : std::exchange(m_waiters, {}))
        waiter.resume();
}

QCoro::Task<> LocalWriteGate::waitForIdle()
{
    co_await IdleAwaiter{this};
}

void LocalWriteGate::leave()
{
    if (m_inFlight > 0)
        --m_inFlight;
    if (m_inFlight != 0)
        return;
    // A resumed waiter may start a new write; it joins the next round, not this one.
    for (auto waiter : std::exchange(m_waiters, {}))
        waiter.resume();
}

} // namespace zavro

/*
 * Runs box connect passes one at a time and merges the requests that arrive meanwhile. A request
 * fills or overwrites the single pending slot, starts a drain if none is running, and waits until
 * a pass for that slot has ended or the queue is invalidated. If B and C arrive while A's pass
 * runs, one further pass uses C's health and wakes both callers.
 */
#include "data/repositories/box/box_connect_queue.h"

#include "core/async/shared_outcome.h"

#include <chrono>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

const char *connectReasonName(BoxConnectReason reason)
{
    switch (reason) {
    case BoxConnectReason::Discovery: return "discovery";
    case BoxConnectReason::Recovery: return "recovery";
    case BoxConnectReason::AdminToken: return "adminToken";
    case BoxConnectReason::AuthChanged: return "authChanged";
    case BoxConnectReason::AppResumed: return "appResumed";
    }
    return "discovery";
}

struct BoxConnectQueue::PendingConnect
{
    RecorderHealth health;
    BoxConnectReason reason = BoxConnectReason::Discovery;
    std::vector<std::shared_ptr<SharedOutcome<bool>>> waiters;

    // The value true carries no verdict: waiters are also released after a pass that threw, or by
    // an invalidation.
    void complete()
    {
        for (const auto &waiter : waiters)
            waiter->complete(true);
    }
};

BoxConnectQueue::BoxConnectQueue(TaskSet &tasks, KeepAlive keepAlive, Pass pass)
    : m_tasks(tasks), m_keepAlive(std::move(keepAlive)), m_pass(std::move(pass))
{}

BoxConnectQueue::~BoxConnectQueue() = default;

QCoro::Task<> BoxConnectQueue::request(RecorderHealth health, BoxConnectReason reason)
{
    auto waiter = std::make_shared<SharedOutcome<bool>>();
    if (m_closed)
        co_return;
    if (!m_pending) {
        m_pending = std::make_shared<PendingConnect>();
        m_pending->health = std::move(health);
        m_pending->reason = reason;
        m_pending->waiters.push_back(waiter);
    } else {
        m_pending->health = std::move(health);
        m_pending->reason = reason;
        m_pending->waiters.push_back(waiter);
        m_logger.debug(std::string("Coalesced box connect request (") + connectReasonName(reason) +
                       "); " + std::to_string(m_pending->waiters.size()) +
                       " callers await the latest pass");
    }
    if (!m_draining) {
        // Set before drain is called, since a QCoro task runs at once up to its first suspension.
        // Set afterwards, it could overwrite the false of a drain that had already finished, and
        // no later request would start one.
        m_draining = true;
        m_tasks.start(drain());
    }
    auto waiting = SharedOutcome<bool>::wait(waiter);
    co_await std::move(waiting);
}

QCoro::Task<> BoxConnectQueue::drain()
{
    const auto owner = m_keepAlive();
    while (m_pending && !m_closed) {
        // Emptying the slot first sends requests made during the pass into a new one, which the
        // loop picks up next.
        auto request = std::exchange(m_pending, nullptr);
        m_inFlight = request;
        // Taken once per pass, so after an invalidate the running pass still holds the older
        // number.
        const auto generation = m_generation;
        const int attempt = ++m_attempts;
        const auto started = std::chrono::steady_clock::now();
        m_logger.info("Box connect attempt " + std::to_string(attempt) +
                      " started (reason=" + connectReasonName(request->reason) + ")");
        // An exception must not leave the loop, or the waiters would hang and m_draining would
        // stay true.
        try {
            auto pass = m_pass(request->health, generation);
            co_await std::move(pass);
        } catch (...) {
            m_logger.warning("Box connect attempt " + std::to_string(attempt) + " failed",
                             ErrorInfo::of(std::current_exception()));
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        m_logger.info("Box connect attempt " + std::to_string(attempt) + " finished in " +
                      std::to_string(elapsed.count()) + " ms");
        request->complete();
        if (m_inFlight == request)
            m_inFlight.reset();
    }
    m_draining = false;
}

// Releases the callers of both the pending and the running request. The pending one is never run,
// while the running pass is not stopped here.
void BoxConnectQueue::invalidate()
{
    ++m_generation;
    if (auto pending = std::exchange(m_pending, nullptr))
        pending->complete();
    if (m_inFlight)
        m_inFlight->complete();
}

void BoxConnectQueue::close()
{
    // Set first, so a caller that is released and asks again returns at once instead of queueing.
    m_closed = true;
    invalidate();
}

} // namespace zavro

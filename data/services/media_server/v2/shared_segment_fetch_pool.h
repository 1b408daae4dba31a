#pragma once

#include "data/services/media_server/v2/http_v2_upstream_client.h"
#include "data/services/remote/http_client.h"

#include "core/async/shared_outcome.h"
#include "core/async/task_set.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

namespace detail {
template <typename T> struct SharedFetchPoolCore;
template <typename T> struct SharedFetchEntry;
} // namespace detail

/// One caller's hold on a shared fetch: its own result, which the shared fetch completes unless
/// the caller cancelled first. The holder releases it on every way out; dropping the last
/// reference releases it too. Made only by `SharedSegmentFetchPool`; main thread only.
template <typename T> class SegmentFetchLease
{
public:
    ~SegmentFetchLease() { release(); }
    SegmentFetchLease(const SegmentFetchLease &) = delete;
    SegmentFetchLease &operator=(const SegmentFetchLease &) = delete;

    /// Ids start at 1 and grow across all keys of the pool.
    std::int64_t id() const { return m_id; }
    /// The shared fetch's value or failure; `v2RequestCancelled()` once cancelled.
    QCoro::Task<Result<T>> result() { return SharedOutcome<Result<T>>::wait(m_result); }
    bool isReleased() const { return m_released; }
    /// Detaches from the shared fetch; the fetch is cancelled when this was its last lease.
    void release();
    /// Completes this lease's result with `v2RequestCancelled()` unless it has one, then
    /// releases it. Nothing once released.
    void cancel();

private:
    friend struct detail::SharedFetchPoolCore<T>;
    friend struct detail::SharedFetchEntry<T>;
    SegmentFetchLease(std::int64_t id, std::shared_ptr<detail::SharedFetchEntry<T>> entry,
                      std::weak_ptr<detail::SharedFetchPoolCore<T>> pool)
        : m_id(id), m_entry(std::move(entry)), m_pool(std::move(pool))
    {}
    void complete(const Result<T> &value) { m_result->complete(value); }

    std::int64_t m_id;
    std::shared_ptr<detail::SharedFetchEntry<T>> m_entry;
    std::weak_ptr<detail::SharedFetchPoolCore<T>> m_pool;
    std::shared_ptr<SharedOutcome<Result<T>>> m_result =
        std::make_shared<SharedOutcome<Result<T>>>();
    bool m_released = false;
};

/// Single flight per key for the v2 handler's segment fetches: the first caller of a key starts
/// the fetch, every caller gets its own lease on the shared result, and when the last lease of a
/// running fetch goes the fetch's cancellation fires. A cancelled fetch is never reused: the next
/// caller of its key starts a new one while the old one winds down. Main thread only; owned by
/// the v2 handler.
template <typename T> class SharedSegmentFetchPool
{
public:
    using Lease = SegmentFetchLease<T>;
    /// Asked of every caller before anything is created; false refuses the caller.
    using Authorize = std::function<QCoro::Task<bool>()>;
    /// The fetch of one key; it stops when the cancellation it is given fires.
    using Fetch =
        std::function<QCoro::Task<Result<T>>(std::shared_ptr<HttpCancelToken> cancellation)>;

    SharedSegmentFetchPool() : m_core(std::make_shared<detail::SharedFetchPoolCore<T>>())
    {
        m_core->self = m_core;
    }
    /// Cancels what still runs; fetches that settle later touch nothing of the pool.
    ~SharedSegmentFetchPool()
    {
        m_core->cancelAll();
        m_core->tasks.close();
    }
    SharedSegmentFetchPool(const SharedSegmentFetchPool &) = delete;
    SharedSegmentFetchPool &operator=(const SharedSegmentFetchPool &) = delete;

    /// A lease on the running fetch of `key`, or on a new one; none when `authorize` refuses.
    /// Between the authorisation and the attached lease nothing waits, so two callers of one key
    /// share one fetch unless it was cancelled in between.
    QCoro::Task<std::shared_ptr<Lease>> acquire(Authorize authorize, std::string key, Fetch fetch)
    {
        const std::weak_ptr<detail::SharedFetchPoolCore<T>> weak = m_core;
        const bool allowed = co_await authorize();
        const auto core = weak.lock();
        if (!allowed || !core)
            co_return std::shared_ptr<Lease>{};
        co_return core->attach(key, std::move(fetch));
    }

    /// Cancels every running fetch and every lease (their results: `v2RequestCancelled()`).
    void cancelAll() { m_core->cancelAll(); }
    /// `cancelAll`, then waits until every fetch function has finished, also those cancelled
    /// earlier that are still winding down.
    QCoro::Task<> quiesce()
    {
        const auto core = m_core;
        core->cancelAll();
        while (!core->live.empty()) {
            std::vector<std::shared_ptr<SharedOutcome<bool>>> waits;
            for (const auto &entry : core->live)
                waits.push_back(entry->settledSignal);
            for (const auto &wait : waits)
                co_await SharedOutcome<bool>::wait(wait);
        }
    }

    /// Fetches running or winding down.
    std::size_t liveCount() const { return m_core->live.size(); }

private:
    std::shared_ptr<detail::SharedFetchPoolCore<T>> m_core;
};

namespace detail {

template <typename T> struct SharedFetchEntry
{
    std::string key;
    std::shared_ptr<HttpCancelToken> cancellation = std::make_shared<HttpCancelToken>();
    /// The leases still attached; a lease detaches itself before it goes.
    std::map<std::int64_t, SegmentFetchLease<T> *> leases;
    std::optional<Result<T>> result;
    std::shared_ptr<SharedOutcome<bool>> settledSignal = std::make_shared<SharedOutcome<bool>>();
    bool cancelled = false;
    bool settled = false;

    void forwardTo(SegmentFetchLease<T> &lease) const
    {
        if (result)
            lease.complete(*result);
    }
};

template <typename T> struct SharedFetchPoolCore
{
    using Entry = SharedFetchEntry<T>;

    std::map<std::string, std::shared_ptr<Entry>> entries;
    std::set<std::shared_ptr<Entry>> live;
    std::int64_t leaseCounter = 0;
    TaskSet tasks;

    std::shared_ptr<SegmentFetchLease<T>> attach(const std::string &key,
                                                 typename SharedSegmentFetchPool<T>::Fetch fetch)
    {
        auto found = entries.find(key);
        std::shared_ptr<Entry> entry;
        bool fresh = false;
        if (found == entries.end() || found->second->cancelled) {
            entry = std::make_shared<Entry>();
            entry->key = key;
            entries[key] = entry;
            live.insert(entry);
            fresh = true;
        } else {
            entry = found->second;
        }
        // The lease is attached before the fetch starts: a fetch that settles without waiting
        // still finds its first caller.
        std::shared_ptr<SegmentFetchLease<T>> lease(
            new SegmentFetchLease<T>(++leaseCounter, entry, weakSelf()));
        entry->leases.emplace(lease->id(), lease.get());
        if (fresh)
            tasks.start(run(entry, std::move(fetch), weakSelf()));
        else
            entry->forwardTo(*lease);
        return lease;
    }

    std::weak_ptr<SharedFetchPoolCore> weakSelf() { return self; }

    static QCoro::Task<> run(std::shared_ptr<Entry> entry,
                             typename SharedSegmentFetchPool<T>::Fetch fetch,
                             std::weak_ptr<SharedFetchPoolCore> pool)
    {
        std::optional<Result<T>> outcome;
        try {
            outcome.emplace(co_await fetch(entry->cancellation));
        } catch (...) {
            // A fetch that throws, at once or later, fails its leases like a failed fetch.
            outcome.emplace(failureFromException(std::current_exception()));
        }
        entry->settled = true;
        entry->result = *outcome;
        const auto leases = entry->leases;
        for (const auto &[id, lease] : leases) {
            if (entry->leases.count(id))
                entry->forwardTo(*lease);
        }
        if (const auto core = pool.lock()) {
            const auto stored = core->entries.find(entry->key);
            if (stored != core->entries.end() && stored->second == entry)
                core->entries.erase(stored);
            core->live.erase(entry);
        }
        entry->settledSignal->complete(true);
    }

    void release(Entry &entry, std::int64_t id)
    {
        if (entry.leases.erase(id) == 0)
            return;
        if (!entry.leases.empty() || entry.settled)
            return;
        entry.cancelled = true;
        const auto stored = entries.find(entry.key);
        if (stored != entries.end() && stored->second.get() == &entry)
            entries.erase(stored);
        entry.cancellation->cancel();
    }

    void cancelAll()
    {
        const auto taken = std::exchange(entries, {});
        for (const auto &[key, entry] : taken) {
            entry->cancelled = true;
            entry->cancellation->cancel();
            const auto leases = std::exchange(entry->leases, {});
            for (const auto &[id, lease] : leases) {
                lease->m_released = true;
                lease->complete(v2RequestCancelled());
            }
        }
    }

    std::weak_ptr<SharedFetchPoolCore> self;
};

} // namespace detail

template <typename T> void SegmentFetchLease<T>::release()
{
    if (m_released)
        return;
    m_released = true;
    if (const auto pool = m_pool.lock())
        pool->release(*m_entry, m_id);
    else
        m_entry->leases.erase(m_id);
}

template <typename T> void SegmentFetchLease<T>::cancel()
{
    if (m_released)
        return;
    complete(v2RequestCancelled());
    release();
}

} // namespace zavro

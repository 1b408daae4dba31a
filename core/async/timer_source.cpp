/*
 * Provides two sources of restartable single-shot timers behind one interface: one driven by
 * QTimer on the event loop, one by a virtual clock that moves only in advance(). The Qt timer
 * splits a wait longer than its longest arm into parts and keeps a steady-clock deadline across
 * them. The manual source and its timers share one Queue: the source owns it, while a timer holds
 * a weak pointer and the id of its entry. Starting or stopping a manual timer only edits that
 * entry; advance() later picks the due entries and runs their callbacks.
 */
#include "core/async/timer_source.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <map>
#include <optional>

namespace zavro {

namespace {

// The longest span one QTimer is armed for: a day, well inside its int of milliseconds.
constexpr std::chrono::milliseconds longestArm = std::chrono::hours{24};

class QtOneShotTimer final : public OneShotTimer
{
public:
    QtOneShotTimer(std::function<void()> onTimeout, std::chrono::milliseconds longestArm)
        : m_onTimeout(std::move(onTimeout)), m_longestArm(longestArm)
    {
        m_timer.setSingleShot(true);
        // A timeout with a deadline set may be just the end of one part. With a 24 h arm, a 60 h
        // wait runs as 24 h, 24 h and 12 h, and only the third timeout reaches the callback. What
        // is left is computed from the deadline, so a part that ended early or late does not shift
        // the end.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_deadline) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    *m_deadline - std::chrono::steady_clock::now());
                if (left.count() > 0) {
                    m_timer.start(std::min(left, m_longestArm));
                    return;
                }
                m_deadline.reset();
            }
            // The callback may destroy this timer; it runs from a copy and nothing here is
            // touched after it returns. Qt allows a QTimer to be deleted from its own timeout.
            const auto onTimeout = m_onTimeout;
            if (onTimeout)
                onTimeout();
        });
    }

    void start(std::chrono::milliseconds interval) override
    {
        interval = std::max<std::chrono::milliseconds>(interval, std::chrono::milliseconds{0});
        // QTimer keeps its interval in an int of milliseconds (about 24.8 days): a longer wait
        // is armed in parts until its deadline.
        if (interval > m_longestArm) {
            m_deadline = std::chrono::steady_clock::now() + interval;
            m_timer.start(m_longestArm);
            return;
        }
        // A short start after a long one must drop the old deadline, or the timeout would re-arm
        // for the forgotten wait instead of calling back.
        m_deadline.reset();
        m_timer.start(interval);
    }
    void stop() override
    {
        m_deadline.reset();
        m_timer.stop();
    }
    bool isActive() const override { return m_timer.isActive(); }

private:
    std::function<void()> m_onTimeout;
    std::chrono::milliseconds m_longestArm;
    // Set only while a wait longer than `m_longestArm` is running in parts; empty for a wait that
    // fits one arm.
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    QTimer m_timer;
};

class QtTimerSource final : public TimerSource
{
public:
    explicit QtTimerSource(std::chrono::milliseconds longestArm) : m_longestArm(longestArm) {}
    std::unique_ptr<OneShotTimer> createTimer(std::function<void()> onTimeout) override
    {
        return std::make_unique<QtOneShotTimer>(std::move(onTimeout), m_longestArm);
    }

private:
    std::chrono::milliseconds m_longestArm;
};

} // namespace

std::shared_ptr<TimerSource> qtTimerSource()
{
    return std::make_shared<QtTimerSource>(longestArm);
}

struct ManualTimerSource::Queue
{
    struct Entry
    {
        std::function<void()> onTimeout;
        bool active = false;
        std::chrono::milliseconds due{0};
        // Breaks ties between equal due times. Each start takes a new number, so restarting a
        // timer moves it behind others due at the same moment.
        std::uint64_t startOrder = 0;
    };

    std::chrono::milliseconds now{0};
    std::uint64_t nextId = 1;
    std::uint64_t nextStartOrder = 1;
    std::map<std::uint64_t, Entry> entries;
};

namespace {

class ManualTimer final : public OneShotTimer
{
public:
    ManualTimer(std::weak_ptr<ManualTimerSource::Queue> queue, std::uint64_t id)
        : m_queue(std::move(queue)), m_id(id)
    {}
    ~ManualTimer() override
    {
        if (auto queue = m_queue.lock())
            queue->entries.erase(m_id);
    }

    void start(std::chrono::milliseconds interval) override
    {
        auto queue = m_queue.lock();
        if (!queue)
            return;
        // The entry exists as long as this timer does: createTimer() adds it and only the timer's
        // destructor erases it, so at() finds it.
        auto &entry = queue->entries.at(m_id);
        entry.active = true;
        entry.due = queue->now + std::max<std::chrono::milliseconds>(interval, {});
        entry.startOrder = queue->nextStartOrder++;
    }
    void stop() override
    {
        if (auto queue = m_queue.lock())
            queue->entries.at(m_id).active = false;
    }
    bool isActive() const override
    {
        const auto queue = m_queue.lock();
        return queue && queue->entries.at(m_id).active;
    }

private:
    std::weak_ptr<ManualTimerSource::Queue> m_queue;
    std::uint64_t m_id;
};

} // namespace

ManualTimerSource::ManualTimerSource() : m_queue(std::make_shared<Queue>()) {}
ManualTimerSource::~ManualTimerSource() = default;

std::unique_ptr<OneShotTimer> ManualTimerSource::createTimer(std::function<void()> onTimeout)
{
    const auto id = m_queue->nextId++;
    // The entry begins inactive; nothing fires until start() gives it a due time.
    m_queue->entries.emplace(id, Queue::Entry{std::move(onTimeout)});
    return std::make_unique<ManualTimer>(m_queue, id);
}

void ManualTimerSource::advance(std::chrono::milliseconds by)
{
    // This copy keeps the queue alive if a callback destroys the source.
    const auto queue = m_queue;
    const auto target = queue->now + std::max<std::chrono::milliseconds>(by, {});
    while (true) {
        // The search starts over in every round, because the callback before it may have added,
        // erased or restarted entries and no iterator is kept across it.
        auto next = queue->entries.end();
        for (auto it = queue->entries.begin(); it != queue->entries.end(); ++it) {
            if (!it->second.active || it->second.due > target)
                continue;
            if (next == queue->entries.end() || it->second.due < next->second.due ||
                (it->second.due == next->second.due &&
                 it->second.startOrder < next->second.startOrder)) {
                next = it;
            }
        }
        if (next == queue->entries.end())
            break;
        // The clock stands at the due time while the callback runs, so a start() inside it counts
        // from there. A 10 ms timer that restarts itself fires at 10, 20 and 30 in advance(30 ms).
        queue->now = next->second.due;
        // Cleared before the callback, so that a restart made inside it stays active.
        next->second.active = false;
        // The callback may destroy its timer, or start and destroy others.
        const auto onTimeout = next->second.onTimeout;
        if (onTimeout)
            onTimeout();
    }
    queue->now = target;
}

std::chrono::milliseconds ManualTimerSource::elapsed() const
{
    return m_queue->now;
}

std::size_t ManualTimerSource::activeTimers() const
{
    return static_cast<std::size_t>(std::count_if(m_queue->entries.begin(), m_queue->entries.end(),
                                                  [](const auto &e) { return e.second.active; }));
}

} // namespace zavro

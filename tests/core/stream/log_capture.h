/*
 * Test helper that registers an observer with the shared LogHub for its own lifetime, so a test
 * can read what was logged meanwhile.
 */
#pragma once

#include "core/log/log_hub.h"

#include <memory>
#include <vector>

namespace zavro::test {

/// Collects what the log hub sees while it lives.
class LogCapture
{
public:
    LogCapture() { LogHub::instance().setObserver(m_observer); }
    // Sets no observer rather than restoring an earlier one, so two captures must not overlap in
    // time.
    ~LogCapture() { LogHub::instance().setObserver(nullptr); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const std::vector<LogRecord> &records() const { return m_observer->records; }
    void clear() { m_observer->records.clear(); }

private:
    struct Observer : LogObserver
    {
        std::vector<LogRecord> records;
        void onRecord(const LogRecord &record) override { records.push_back(record); }
    };
    std::shared_ptr<Observer> m_observer = std::make_shared<Observer>();
};

} // namespace zavro::test

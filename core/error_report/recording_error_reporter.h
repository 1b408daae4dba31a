#pragma once

#include "core/error_report/error_reporter.h"

#include <vector>

namespace zavro {

/// An error reporter that keeps what it would send, for tests and for runs without a service.
class RecordingErrorReporter : public ErrorReporter
{
public:
    const std::vector<ErrorEvent> &events() const { return m_events; }
    void clearEvents() { m_events.clear(); }

protected:
    void deliver(const ErrorEvent &event) override { m_events.push_back(event); }

private:
    std::vector<ErrorEvent> m_events;
};

} // namespace zavro

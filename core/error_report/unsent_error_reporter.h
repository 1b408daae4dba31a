#pragma once

#include "core/error_report/error_reporter.h"

namespace zavro {

/// The error reporter for a build without a reporting DSN: it keeps the trail and drops events;
/// nothing it is given is ever delivered.
class UnsentErrorReporter : public ErrorReporter
{
public:
    void whenDelivered(std::function<void(bool)> done) override { done(false); }

protected:
    void deliver(const ErrorEvent &) override {}
};

} // namespace zavro

#pragma once

#include "core/log/log_record.h"

#include <exception>
#include <functional>

namespace zavro {

/// Receives every exception that escapes a started-not-awaited task or an event handler. One per
/// process: the guarded start-up installs its own, and until then errors are logged at error
/// level through the log hub.
using UncaughtErrorHandler = std::function<void(std::exception_ptr error)>;

/// An empty handler puts the default (log through the hub) back.
void setUncaughtErrorHandler(UncaughtErrorHandler handler);

/// Hands `error` to the current handler. Never throws: a handler that throws is itself reported
/// through the hub.
void reportUncaughtError(std::exception_ptr error) noexcept;

/// The log attachment for a thrown thing: a thrown Failure under its kind ("NetworkFailure"),
/// anything else under its type.
ErrorInfo describeError(const std::exception_ptr &error);

} // namespace zavro

#pragma once

#include "core/log/log_record.h"

namespace zavro {

/// Sees every record before anything else does; the persistent log observer is the one user. The
/// hub knows only this interface, so the observer's side never includes the hub.
class LogObserver
{
public:
    virtual ~LogObserver() = default;
    virtual void onRecord(const LogRecord &record) = 0;
};

} // namespace zavro

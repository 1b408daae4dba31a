#pragma once

#include "core/log/log_observer.h"

namespace zavro {

/// The log hub's observer that feeds every record to `PersistentLogWriter::instance()`; does
/// nothing while no writer runs. Main thread only.
class PersistentLogObserver : public LogObserver
{
public:
    void onRecord(const LogRecord &record) override;
};

} // namespace zavro

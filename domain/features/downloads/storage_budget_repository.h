#pragma once

#include "domain/models/download/download_records.h"

#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace zavro {

/// How much room offline downloads may take: the budget measured from the data folder, the free
/// disk space and the user's cap, refreshed at start, periodically, on settings changes and when
/// asked. Main thread only; one instance for the process.
class StorageBudgetRepository
{
public:
    virtual ~StorageBudgetRepository() = default;

    /// Completes once the first refresh is done; later calls return at once.
    virtual QCoro::Task<> start() = 0;
    /// Measures now and publishes the new budget; `reason` reaches only the log.
    virtual QCoro::Task<StorageBudget> refreshNow(std::string reason) = 0;
    /// Replays the latest budget to a new listener, then every refresh (also an equal one).
    virtual Stream<StorageBudget> watch() = 0;
    /// The latest budget; none before the first refresh completed.
    virtual std::optional<StorageBudget> current() const = 0;
};

} // namespace zavro

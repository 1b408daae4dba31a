#pragma once

#include "data/services/zavro_db/zavro_db.h"
#include "tests/support/run_task.h"

#include <functional>
#include <future>
#include <optional>

namespace zavro::test {

/// Keeps the store's database thread busy from construction until `release()`, so that what a
/// test starts meanwhile waits in the queue behind it (an App quitting during a read).
class DatabaseHold
{
public:
    explicit DatabaseHold(ZavroDb &db)
    {
        std::function<Result<bool>(DbConnection &)> hold =
            [released = m_released](DbConnection &) -> Result<bool> {
            released.wait();
            return true;
        };
        m_holding.emplace(db.run<bool>(std::move(hold)));
    }
    /// Lets the database thread go on and waits until the hold has ended; false when it failed.
    bool release()
    {
        m_release.set_value();
        return runTask(std::move(*m_holding)).ok();
    }

private:
    std::promise<void> m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
    std::optional<QCoro::Task<Result<bool>>> m_holding;
};

} // namespace zavro::test

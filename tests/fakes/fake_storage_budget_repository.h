#pragma once

#include "domain/features/downloads/storage_budget_repository.h"

#include <deque>
#include <string>
#include <vector>

namespace zavro::test {

/// A storage budget the test publishes by hand. A refresh publishes the next scripted budget
/// (none left: the current one again) and keeps its reason.
class FakeStorageBudgetRepository final : public StorageBudgetRepository
{
public:
    QCoro::Task<> start() override { co_return; }
    QCoro::Task<StorageBudget> refreshNow(std::string reason) override
    {
        reasons.push_back(std::move(reason));
        if (!nextRefreshes.empty()) {
            m_budgets.add(nextRefreshes.front());
            nextRefreshes.pop_front();
        }
        const StorageBudget budget = m_budgets.valueOrNull().value_or(StorageBudget{});
        co_return budget;
    }
    Stream<StorageBudget> watch() override { return m_budgets.stream(); }
    std::optional<StorageBudget> current() const override { return m_budgets.valueOrNull(); }
    void publish(const StorageBudget &budget) { m_budgets.add(budget); }

    /// What the next refreshes measure, in order.
    std::deque<StorageBudget> nextRefreshes;
    std::vector<std::string> reasons;

private:
    BehaviorSubject<StorageBudget> m_budgets;
};

} // namespace zavro::test

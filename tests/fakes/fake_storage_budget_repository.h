#pragma once

#include "domain/features/downloads/storage_budget_repository.h"

namespace zavro::test {

/// A storage budget the test publishes by hand.
class FakeStorageBudgetRepository final : public StorageBudgetRepository
{
public:
    QCoro::Task<> start() override { co_return; }
    QCoro::Task<StorageBudget> refreshNow(std::string) override
    {
        const StorageBudget budget = m_budgets.valueOrNull().value_or(StorageBudget{});
        co_return budget;
    }
    Stream<StorageBudget> watch() override { return m_budgets.stream(); }
    std::optional<StorageBudget> current() const override { return m_budgets.valueOrNull(); }
    void publish(const StorageBudget &budget) { m_budgets.add(budget); }

private:
    BehaviorSubject<StorageBudget> m_budgets;
};

} // namespace zavro::test

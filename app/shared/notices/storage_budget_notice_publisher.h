#pragma once

#include "app/shared/notices/state_notice_publisher.h"
#include "domain/models/download/download_records.h"

#include <memory>
#include <optional>

namespace zavro {

class BudgetExceededNotifier;
class StorageBudgetNoticeAcknowledgementStore;
class StorageBudgetRepository;

/// Keeps "storage-budget" in line with the storage budget: a warning, critical or full notice
/// with the room left, each shown until the user acknowledges it (closing it, its action or a
/// tap, which also opens the data settings). A budget that recovers removes it and forgets
/// every acknowledgement. While automatic downloads are blocked and the budget stays full, the
/// notifier's own notice stays as it is. Main thread only.
class StorageBudgetNoticePublisher final : public StateNoticePublisher
{
public:
    StorageBudgetNoticePublisher(
        NoticePublisherContext context, std::shared_ptr<StorageBudgetRepository> budgets,
        std::shared_ptr<BudgetExceededNotifier> notifier,
        std::shared_ptr<StorageBudgetNoticeAcknowledgementStore> acknowledgements);

private:
    // Every publish writes the notice from the budget alone; nothing to forget.
    void forgetPublished() override {}
    void publish(const AppLocalizations &l10n) override;

    std::shared_ptr<StorageBudgetRepository> m_budgets;
    std::shared_ptr<BudgetExceededNotifier> m_notifier;
    std::shared_ptr<StorageBudgetNoticeAcknowledgementStore> m_acknowledgements;
    std::optional<StorageBudget> m_budget;
};

} // namespace zavro

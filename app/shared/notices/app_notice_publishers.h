#pragma once

#include "app/shared/notices/state_notice_publisher.h"

#include <functional>
#include <memory>
#include <vector>

namespace zavro {

class BudgetExceededNotifier;
class StorageBudgetNoticeAcknowledgementStore;
class StorageBudgetRepository;
class SyncManager;
class WatchPermissionRejectedDocumentsUseCase;

/// The streams the App's state publishers follow; a publisher whose stream is not given does not
/// start.
struct AppNoticePublisherServices
{
    std::shared_ptr<StorageBudgetRepository> budgets;
    std::shared_ptr<BudgetExceededNotifier> budgetExceeded;
    std::shared_ptr<StorageBudgetNoticeAcknowledgementStore> acknowledgements;
    std::shared_ptr<SyncManager> sync;
    std::shared_ptr<WatchPermissionRejectedDocumentsUseCase> rejectedDocuments;
};

/// The App's state publishers around every page, outermost first: the storage budget, the clock
/// hold, the baseline stall, refused documents and the box's refusal. Main thread only; owned by
/// the App.
class AppNoticePublishers
{
public:
    AppNoticePublishers(const AppNoticePublisherServices &services, NoticePublisherContext context);
    ~AppNoticePublishers();

    /// Stops every publisher; notices already up stay.
    void dispose();
    std::size_t count() const { return m_publishers.size(); }

private:
    std::vector<std::unique_ptr<StateNoticePublisher>> m_publishers;
};

} // namespace zavro

/*
 * Creates the state publishers whose services were given, all with the same context, and stops
 * them together. The vector keeps them in creation order, which is the outermost-first order the
 * header promises, so a new publisher's place in the constructor matters.
 */
#include "app/shared/notices/app_notice_publishers.h"

#include "app/shared/notices/budget_exceeded_notifier.h"
#include "app/shared/notices/storage_budget_notice_acknowledgement_store.h"
#include "app/shared/notices/storage_budget_notice_publisher.h"
#include "app/shared/notices/sync_notice_publishers.h"
#include "domain/features/downloads/storage_budget_repository.h"
#include "domain/features/sync/rejected_local_changes_repository.h"
#include "domain/features/sync/sync_manager.h"

namespace zavro {

AppNoticePublishers::AppNoticePublishers(const AppNoticePublisherServices &services,
                                         NoticePublisherContext context)
{
    // All three services are needed; with one missing this publisher is left out and count() is
    // one lower.
    if (services.budgets && services.budgetExceeded && services.acknowledgements)
        m_publishers.push_back(std::make_unique<StorageBudgetNoticePublisher>(
            context, services.budgets, services.budgetExceeded, services.acknowledgements));
    const auto &sync = services.sync;
    // The clock is passed as a function, so the time is read at each call instead of being fixed
    // at construction.
    if (sync)
        m_publishers.push_back(std::make_unique<SyncClockHoldNoticePublisher>(
            context, sync->syncState(), [] { return std::chrono::system_clock::now(); }));
    if (sync)
        m_publishers.push_back(
            std::make_unique<SyncBaselineStallNoticePublisher>(context, sync->syncState()));
    if (services.rejectedDocuments)
        m_publishers.push_back(std::make_unique<SyncPermissionRejectedNoticePublisher>(
            context, services.rejectedDocuments->call()));
    if (sync)
        m_publishers.push_back(
            std::make_unique<RecorderSyncNoticePublisher>(context, sync->syncState()));
}

AppNoticePublishers::~AppNoticePublishers()
{
    dispose();
}

void AppNoticePublishers::dispose()
{
    // The vector is not emptied, so an explicit dispose followed by the destructor reaches each
    // publisher twice; their dispose has to bear that.
    for (const auto &publisher : m_publishers)
        publisher->dispose();
}

} // namespace zavro

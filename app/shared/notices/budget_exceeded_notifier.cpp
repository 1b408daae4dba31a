/*
 * Raises the error notice for blocked automatic downloads and links its buttons to the
 * acknowledgement store. The action and a tap on the body both acknowledge the current alert,
 * lower m_downloadBlocked and open the storage view; a dismissal only acknowledges. The opener is
 * looked up when it is called, so one set after the notice went up is still used.
 */
#include "app/shared/notices/budget_exceeded_notifier.h"

#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/storage_budget_alert.h"
#include "app/shared/notices/storage_budget_notice_acknowledgement_store.h"
#include "domain/features/downloads/storage_budget_repository.h"

namespace zavro {

BudgetExceededNotifier::BudgetExceededNotifier(
    std::shared_ptr<AppNoticeCenter> centre, std::shared_ptr<StorageBudgetRepository> budgets,
    std::shared_ptr<StorageBudgetNoticeAcknowledgementStore> acknowledgements,
    std::function<void()> openStorage)
    : m_centre(std::move(centre)), m_budgets(std::move(budgets)),
      m_acknowledgements(std::move(acknowledgements)), m_openStorage(std::move(openStorage))
{}

void BudgetExceededNotifier::setOpenStorage(std::function<void()> openStorage)
{
    m_openStorage = std::move(openStorage);
}

void BudgetExceededNotifier::openStorage() const
{
    if (m_openStorage)
        m_openStorage();
}

void BudgetExceededNotifier::notifyAutoDownloadBlocked(std::string actionLabel, std::string message)
{
    m_downloadBlocked = true;
    // Blocked downloads are news whatever was acknowledged before.
    m_acknowledgements->clear();
    AppNoticeSpec spec;
    // The fixed id makes a repeated call replace the notice already up instead of stacking a
    // second one.
    spec.id = AppNoticeCenter::storageBudgetId;
    spec.message = std::move(message);
    spec.variant = AppNoticeVariant::Error;
    spec.icon = AppNoticeIcon::Storage;
    spec.source = AppNoticeSource::State;
    spec.actionLabel = std::move(actionLabel);
    // Weak, because the notifier shares ownership of the centre and the centre keeps these
    // callbacks: a shared pointer would form a cycle. It locks only if a shared_ptr owns this
    // notifier; otherwise the buttons do nothing.
    const std::weak_ptr<BudgetExceededNotifier> self = weak_from_this();
    const auto open = [self] {
        if (const auto alive = self.lock())
            alive->resetAndOpenStorage();
    };
    spec.onAction = open;
    spec.onTap = open;
    spec.onDismiss = [self] {
        if (const auto alive = self.lock())
            alive->acknowledgeCurrentAlert();
    };
    m_centre->upsert(std::move(spec));
}

void BudgetExceededNotifier::acknowledgeCurrentAlert()
{
    if (!m_budgets)
        return;
    // The budget is read at the click, so what gets acknowledged is the present alert, not the one
    // at the time the notice was raised.
    const auto budget = m_budgets->current();
    if (!budget)
        return;
    const auto alert = StorageBudgetAlert::fromBudget(*budget);
    // A budget that raises no alert leaves the store untouched.
    if (alert.level != StorageBudgetAlertLevel::None)
        m_acknowledgements->acknowledge(alert);
}

void BudgetExceededNotifier::resetAndOpenStorage()
{
    // Flag and acknowledgement are settled before the opener, which is outside code, runs.
    m_downloadBlocked = false;
    acknowledgeCurrentAlert();
    openStorage();
}

} // namespace zavro

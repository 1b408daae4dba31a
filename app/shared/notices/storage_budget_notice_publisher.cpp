/*
 * Turns the current storage budget into one notice under a fixed id. Each budget from the
 * repository is kept and a publish is scheduled; publish derives an alert from it, leaves the
 * notice alone while blocked mode meets a full budget, asks the acknowledgement store whether the
 * user still needs to see the alert, and then writes or removes the notice. The notice's callbacks
 * feed back into that store, so closing or tapping it changes what later publishes show.
 */
#include "app/shared/notices/storage_budget_notice_publisher.h"

#include "app/shared/format/size_format.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/budget_exceeded_notifier.h"
#include "app/shared/notices/storage_budget_alert.h"
#include "app/shared/notices/storage_budget_notice_acknowledgement_store.h"
#include "domain/features/downloads/storage_budget_repository.h"

#include <QCoreApplication>
#include <QString>

namespace zavro {

namespace {

// The texts, marked for the catalogues where they are written down.
constexpr const char *warningMessage =
    QT_TRANSLATE_NOOP("StorageBudgetNotices",
                      "Zavro storage is running low: %1 left. Clean up before the next match.");
constexpr const char *criticalMessage = QT_TRANSLATE_NOOP(
    "StorageBudgetNotices", "Only %1 of Zavro storage remains. The next match download may stop.");
constexpr const char *fullMessage = QT_TRANSLATE_NOOP(
    "StorageBudgetNotices", "Zavro's storage limit is reached — auto-downloads are paused.");
constexpr const char *openStorageLabel = QT_TRANSLATE_NOOP("StorageBudgetNotices", "Open storage");

} // namespace

StorageBudgetNoticePublisher::StorageBudgetNoticePublisher(
    NoticePublisherContext context, std::shared_ptr<StorageBudgetRepository> budgets,
    std::shared_ptr<BudgetExceededNotifier> notifier,
    std::shared_ptr<StorageBudgetNoticeAcknowledgementStore> acknowledgements)
    : StateNoticePublisher(std::move(context)), m_budgets(std::move(budgets)),
      m_notifier(std::move(notifier)), m_acknowledgements(std::move(acknowledgements))
{
    // Seeds the budget before subscribing, so a publish that runs before the watch delivers
    // anything already works from the repository's current value.
    m_budget = m_budgets->current();
    hold(m_budgets->watch().listen([this](const StorageBudget &budget) {
        m_budget = budget;
        schedulePublish();
    }));
}

void StorageBudgetNoticePublisher::publish(const AppLocalizations &l10n)
{
    const StorageBudgetAlert alert =
        m_budget ? StorageBudgetAlert::fromBudget(*m_budget) : StorageBudgetAlert{};
    if (alert.level == StorageBudgetAlertLevel::None) {
        m_notifier->clearDownloadBlockedMode();
        centre().remove(AppNoticeCenter::storageBudgetId);
        // Forgetting the acknowledgements here lets the next shortage start over: a warning closed
        // last time is shown again.
        m_acknowledgements->clear();
        return;
    }
    // Blocked mode lasts only while the level is Full. A drop from Full to Critical ends the mode
    // and falls through, so the ordinary critical notice can be written.
    if (m_notifier->downloadBlockedMode()) {
        if (alert.level == StorageBudgetAlertLevel::Full)
            return;
        m_notifier->clearDownloadBlockedMode();
    }
    if (!m_acknowledgements->shouldShow(alert)) {
        // Returning alone would not do: with Warning acknowledged and an unacknowledged Full
        // notice standing, freeing space back to Warning must take the Full notice down.
        centre().remove(AppNoticeCenter::storageBudgetId);
        return;
    }
    // A missing headroom is worded as zero bytes; the full text has no placeholder and does not
    // use the value.
    const QString headroom =
        QString::fromStdString(formatRoundedBytes(alert.headroomBytes.value_or(0)));
    AppNoticeSpec spec;
    spec.id = AppNoticeCenter::storageBudgetId;
    spec.source = AppNoticeSource::State;
    switch (alert.level) {
    case StorageBudgetAlertLevel::Warning:
        spec.variant = AppNoticeVariant::Warning;
        spec.icon = AppNoticeIcon::Storage;
        spec.message =
            l10n.translate("StorageBudgetNotices", warningMessage).arg(headroom).toStdString();
        break;
    case StorageBudgetAlertLevel::Critical:
        spec.variant = AppNoticeVariant::Error;
        spec.icon = AppNoticeIcon::Warning;
        spec.message =
            l10n.translate("StorageBudgetNotices", criticalMessage).arg(headroom).toStdString();
        break;
    case StorageBudgetAlertLevel::Full:
    case StorageBudgetAlertLevel::None:
        spec.variant = AppNoticeVariant::Error;
        spec.icon = AppNoticeIcon::Warning;
        spec.message = l10n.translate("StorageBudgetNotices", fullMessage).toStdString();
        break;
    }
    spec.actionLabel = l10n.translate("StorageBudgetNotices", openStorageLabel).toStdString();
    // The notice may outlive this publisher; the services it acts on hold no notice back.
    const std::weak_ptr<StorageBudgetNoticeAcknowledgementStore> acknowledgements =
        m_acknowledgements;
    const std::weak_ptr<BudgetExceededNotifier> notifier = m_notifier;
    // The alert is captured by value, so the user acknowledges the level that was on screen even
    // if the budget has moved on by the time of the click.
    spec.onAction = [acknowledgements, notifier, alert] {
        if (const auto store = acknowledgements.lock())
            store->acknowledge(alert);
        if (const auto opener = notifier.lock())
            opener->openStorage();
    };
    spec.onTap = spec.onAction;
    spec.onDismiss = [acknowledgements, alert] {
        if (const auto store = acknowledgements.lock())
            store->acknowledge(alert);
    };
    centre().upsert(std::move(spec));
}

} // namespace zavro

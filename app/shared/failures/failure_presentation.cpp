/*
 * Turns a failure into a notice for the notice centre and, on request, into a details dialog.
 * showFailureSnackBar builds the notice, whose Details action starts showFailureDialog; that fills
 * the dialog's fields, signals and suspends until settle completes the pending outcome. Closing,
 * dismissing, a newer dialog and destruction go through settle, so one dialog is open at a time.
 * Without current root view texts neither is shown.
 */
#include "app/shared/failures/failure_presentation.h"

#include "app/shared/failures/failure_texts.h"
#include "app/shared/keys/view_keys.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/root_view_localizations.h"
#include "core/async/shared_outcome.h"
#include "core/json/bounded_json.h"

#include <QPointer>

#include <nlohmann/json.hpp>

namespace zavro {

FailurePresentation::FailurePresentation(std::shared_ptr<AppNoticeCenter> centre,
                                         std::shared_ptr<RootViewLocalizations> rootView,
                                         QObject *parent)
    : QObject(parent), m_centre(std::move(centre)), m_rootView(std::move(rootView))
{}

FailurePresentation::~FailurePresentation()
{
    settle(std::nullopt);
}

// The id depends on the kind alone, so two failures of one kind share it even when their messages
// differ.
std::string FailurePresentation::noticeIdOf(const Failure &failure)
{
    return std::string{"failure-"} + failure.kindName();
}

AppNoticeSpec FailurePresentation::failureNotice(const Failure &failure,
                                                 const AppLocalizations &l10n,
                                                 std::function<void()> onDetails,
                                                 std::function<void()> onOpenStorage)
{
    AppNoticeSpec spec;
    spec.id = noticeIdOf(failure);
    spec.message = standardMessage(failure, l10n);
    // A download without a source is retried by the engine: the user learns that, and what
    // they can check meanwhile.
    if (failure.kind() == FailureKind::NoDownloadSource)
        spec.message += " " + failureNextStep(failure, FailurePeer::Cloud, &l10n);
    spec.variant = AppNoticeVariant::Error;
    spec.icon = AppNoticeIcon::ErrorOutline;
    spec.source = AppNoticeSource::Direct;
    // Returns before the Details branch, so a full disk gets no Details button even when the
    // failure has a message; without a callback the notice has no action.
    if (isStorageFull(failure)) {
        // What helps is room on the disk, not the engine's details.
        spec.icon = AppNoticeIcon::Storage;
        if (onOpenStorage) {
            spec.actionLabel = l10n.translate("StorageBudgetNotices", "Open storage").toStdString();
            spec.actionKey = "shared.failure_notice.open_storage";
            spec.onAction = onOpenStorage;
            spec.onTap = std::move(onOpenStorage);
        }
        return spec;
    }
    if (failure.message()) {
        spec.actionLabel = l10n.translate("FailureTexts", "Details").toStdString();
        spec.actionKey = std::string(SharedViewKeys::failureDialogDetailsButton);
        spec.onAction = std::move(onDetails);
    }
    return spec;
}

// The text is for reading, not parsing: strings go in without quotes or escapes, so
// {"a":"x","b":"y"} becomes {a: x, b: y}. An empty object gives {}, absent or non-object data an
// empty text.
std::string FailurePresentation::supportDataText(const Failure &failure)
{
    const auto *data = failure.supportData();
    if (!data || !data->is_object())
        return {};
    std::string text = "{";
    bool first = true;
    for (auto it = data->begin(); it != data->end(); ++it) {
        text += (first ? "" : ", ") + it.key() + ": " +
                (it.value().is_string() ? it.value().get<std::string>()
                                        : BoundedJson::dump(it.value()));
        first = false;
    }
    return text + "}";
}

void FailurePresentation::showFailureSnackBar(const Failure &failure,
                                              std::optional<FailedOperation> operation)
{
    const AppLocalizations *l10n = m_rootView->current();
    if (!l10n)
        return;
    // The notice's callbacks can run after this object is gone; the guarded pointer then makes
    // them do nothing.
    QPointer<FailurePresentation> self(this);
    std::function<void()> openStorage;
    // Stays empty without a handler, so that failureNotice offers no button. The handler is read
    // again at the click, so a later setOpenStorage takes effect.
    if (m_openStorage)
        openStorage = [self] {
            if (self && self->m_openStorage)
                self->m_openStorage();
        };
    auto notice = failureNotice(
        failure, *l10n,
        [self, failure] {
            if (self)
                self->m_tasks.start(self->showFailureDialog(failure));
        },
        std::move(openStorage));
    // Replaces the whole message, including the next step added for a missing download source; id,
    // icon and action stay.
    if (operation)
        notice.message = failedOperationText(*operation, failure, l10n);
    m_centre->upsert(std::move(notice));
}

QCoro::Task<std::optional<bool>> FailurePresentation::showFailureDialog(Failure failure)
{
    const AppLocalizations *l10n = m_rootView->current();
    if (!l10n)
        co_return std::optional<bool>{};
    // Ends an earlier dialog's wait with none; after m_dialogOpen is set, this call would close
    // the new dialog instead.
    settle(std::nullopt);
    m_title = QString::fromStdString(standardMessage(failure, *l10n));
    m_details = failure.message() ? QString::fromStdString(*failure.message())
                                  : l10n->translate("FailureTexts", "No details available");
    m_supportData = QString::fromStdString(supportDataText(failure));
    m_dialogOpen = true;
    auto pending = std::make_shared<SharedOutcome<std::optional<bool>>>();
    // Set before the signal, so a slot that closes the dialog at once finds the outcome to
    // complete.
    m_pending = pending;
    Q_EMIT dialogChanged();
    auto result = co_await SharedOutcome<std::optional<bool>>::wait(pending);
    co_return result;
}

void FailurePresentation::setOpenStorage(std::function<void()> openStorage)
{
    m_openStorage = std::move(openStorage);
}

void FailurePresentation::closeDialog(bool result)
{
    settle(result);
}

void FailurePresentation::dismissDialog()
{
    settle(std::nullopt);
}

void FailurePresentation::settle(std::optional<bool> result)
{
    // Taken out first, so a slot that calls back in cannot complete this outcome twice, and a
    // dialog it opens keeps its own.
    auto pending = std::exchange(m_pending, nullptr);
    if (m_dialogOpen) {
        m_dialogOpen = false;
        Q_EMIT dialogChanged();
    }
    if (pending)
        pending->complete(result);
}

} // namespace zavro

#include "moc_failure_presentation.cpp"

/*
 * Builds a dialog model for each showing, announces it through dialogChanged, and passes the
 * answer back to the presenter's caller once the dialog closes.
 */
#include "app/features/changelog/whats_new_dialog_slot.h"

#include "app/features/changelog/whats_new_dialog_model.h"

#include <QQmlEngine>

namespace zavro {

WhatsNewDialogSlot::WhatsNewDialogSlot(std::shared_ptr<WhatsNewPresenter> presenter)
    : m_presenter(std::move(presenter))
{
    // The callback holds the slot weakly: once the slot is gone, a showing answers false.
    m_presenter->attach(
        [self = QPointer<WhatsNewDialogSlot>(this)](ChangelogEntry entry, std::string version) {
            return show(self, std::move(entry), std::move(version));
        });
}

WhatsNewDialogSlot::~WhatsNewDialogSlot() = default;

void WhatsNewDialogSlot::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_presenter->detach();
    // An open dialog ends unseen; its showing answers false.
    if (const auto open = std::exchange(m_dialog, nullptr)) {
        // m_dialog is already null here, so show() does not announce the change again when it
        // resumes; `open` keeps the model alive until this block ends.
        Q_EMIT dialogChanged();
        open->attachView(false);
    }
}

QCoro::Task<bool> WhatsNewDialogSlot::show(QPointer<WhatsNewDialogSlot> slot, ChangelogEntry entry,
                                           std::string version)
{
    if (!slot || slot->m_disposed || slot->m_dialog)
        co_return false;
    // Deleted on a later turn: the dialog's view may still read it while it goes.
    std::shared_ptr<WhatsNewDialogModel> dialog(
        new WhatsNewDialogModel(), [](WhatsNewDialogModel *gone) { gone->deleteLater(); });
    // The shared pointer owns the model, so the QML engine must not collect it.
    QQmlEngine::setObjectOwnership(dialog.get(), QQmlEngine::CppOwnership);
    // Must come before present(), which answers false for a model without a view.
    dialog->attachView(true);
    slot->m_dialog = dialog;
    Q_EMIT slot->dialogChanged();
    auto presenting = dialog->present(std::move(entry), std::move(version));
    const bool shown = co_await std::move(presenting);
    if (slot && slot->m_dialog == dialog) {
        slot->m_dialog.reset();
        Q_EMIT slot->dialogChanged();
    }
    co_return shown;
}

} // namespace zavro

#include "moc_whats_new_dialog_slot.cpp"

/*
 * Holds the state of the logout confirmation and hands the answer to the coroutine that waits on
 * `show`. The pending outcome marks the dialog as open and also identifies the showing, which lets
 * a late sync recognise that its dialog is over. Confirming, cancelling, showing again and
 * destruction each complete that outcome.
 */
#include "app/shared/views/account/logout_confirm_dialog_model.h"

#include "app/shared/format/size_format.h"
#include "core/async/shared_outcome.h"
#include "core/async/task_set.h"

#include <QPointer>

namespace zavro {

LogoutConfirmDialogModel::LogoutConfirmDialogModel(QObject *parent)
    : QObject(parent), m_tasks(std::make_unique<TaskSet>())
{}

LogoutConfirmDialogModel::~LogoutConfirmDialogModel()
{
    // A waiting flow hears "dismissed" rather than waiting for ever.
    if (m_outcome)
        std::exchange(m_outcome, nullptr)->complete(std::nullopt);
}

QCoro::Task<std::optional<LogoutConfirmResult>>
LogoutConfirmDialogModel::show(LogoutConfirmRequest request)
{
    // A second `show` dismisses the first, whose waiter would otherwise lose its outcome
    // unanswered.
    if (m_outcome)
        std::exchange(m_outcome, nullptr)->complete(std::nullopt);
    m_request = std::move(request);
    m_unsynced = m_request.unsyncedChanges;
    // Deletion is preselected when the cache holds anything.
    m_deleteFiles = m_request.cacheBytes > 0;
    m_syncing = false;
    m_syncAttempted = false;
    auto outcome = std::make_shared<SharedOutcome<std::optional<LogoutConfirmResult>>>();
    m_outcome = outcome;
    Q_EMIT changed();
    return SharedOutcome<std::optional<LogoutConfirmResult>>::wait(outcome);
}

QString LogoutConfirmDialogModel::cacheSizeText() const
{
    return QString::fromStdString(formatBytes(m_request.cacheBytes));
}

void LogoutConfirmDialogModel::setDeleteFiles(bool deleteFiles)
{
    if (deleteFiles == m_deleteFiles)
        return;
    m_deleteFiles = deleteFiles;
    Q_EMIT changed();
}

void LogoutConfirmDialogModel::cancel()
{
    close(std::nullopt);
}

void LogoutConfirmDialogModel::confirm()
{
    if (!m_outcome || m_syncing)
        return;
    // An empty cache yields false even if the option was switched on.
    close(LogoutConfirmResult{m_request.cacheBytes >= 1 && m_deleteFiles});
}

void LogoutConfirmDialogModel::syncFirst()
{
    // A failed count may hide changes: syncing them first is offered then too.
    if (!m_outcome || m_syncing || (m_unsynced && *m_unsynced <= 0) || !m_request.syncFirst)
        return;
    m_tasks->start(runSyncFirst(m_outcome));
}

QCoro::Task<> LogoutConfirmDialogModel::runSyncFirst(
    std::shared_ptr<SharedOutcome<std::optional<LogoutConfirmResult>>> outcome)
{
    // The model may be destroyed during the await, so `self` is tested before any member is read.
    QPointer self(this);
    m_syncing = true;
    Q_EMIT changed();
    auto syncing = m_request.syncFirst();
    const auto left = co_await std::move(syncing);
    // The dialog may have been cancelled, or opened anew, while the sync ran.
    if (!self || m_outcome != outcome)
        co_return;
    m_syncing = false;
    m_syncAttempted = true;
    m_unsynced = left;
    Q_EMIT changed();
}

void LogoutConfirmDialogModel::close(std::optional<LogoutConfirmResult> result)
{
    if (!m_outcome)
        return;
    // The outcome is detached first and completed last, from a local: listeners to `changed`
    // already see a closed dialog, and no member is touched once the waiter has its answer.
    auto outcome = std::exchange(m_outcome, nullptr);
    m_syncing = false;
    Q_EMIT changed();
    outcome->complete(result);
}

} // namespace zavro

#include "moc_logout_confirm_dialog_model.cpp"

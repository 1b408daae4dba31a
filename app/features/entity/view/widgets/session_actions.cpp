/*
 * Carries a confirmed session deletion through to the notice that can still take it back, and
 * decides which actions the user's rights permit. `deleteConfirmed` starts `runDeletion`, which
 * schedules the deletion, waits for the result and then shows either the failure snack bar or the
 * deletion notice. That notice can outlive the model: its callbacks hold their own use cases and
 * texts, and lead to `undoDeletion` or `commitDeletion`. `m_outcome` ends the sheet; once it is
 * set, the actions do nothing.
 */
#include "app/features/entity/view/widgets/session_actions.h"

#include "app/shared/keys/view_keys.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/use_cases/session_deletion_use_cases.h"

#include <QCoro/QCoroCore>

#include <chrono>

namespace zavro {

namespace {

using namespace std::chrono_literals;

/// The undo window of a scheduled deletion, which the notice lasts.
constexpr std::chrono::milliseconds deletedNoticeDuration = 10s;
constexpr std::chrono::milliseconds failureSnackBarDuration = 3s;

// `upsert` works by id, so a repeated failure for one session updates its notice rather than
// adding another.
void showFailure(AppNoticeCenter &centre, const std::string &id, const QString &message)
{
    TransientNoticeOptions options;
    options.variant = AppNoticeVariant::Error;
    options.icon = AppNoticeIcon::ErrorOutline;
    options.duration = 6s;
    centre.upsert(AppNoticeSpec::transient(id, message.toStdString(), std::move(options)));
}

// Takes its arguments by value because the coroutine goes on after the notice callback has
// returned. The centre is a weak pointer, tested after the wait, since it may be destroyed
// meanwhile.
QCoro::Task<> undoDeletion(std::shared_ptr<CancelSessionDeletionUseCase> cancel,
                           QPointer<AppNoticeCenter> centre, std::string sessionId, QString tooLate)
{
    auto cancelling = cancel->call(sessionId);
    const auto cancelled = co_await std::move(cancelling);
    if (!centre)
        co_return;
    // Nothing was pending any more: the deletion has been written (its window ran out before
    // the notice's did), so the session is gone and the user must not believe otherwise.
    if (!cancelled.ok() || !cancelled.value())
        showFailure(*centre, sessionUndoFailedNoticeId(sessionId), tooLate);
}

// Success stays silent. A failure uses the same notice id as a failed undo, so one session shows
// at most one of the two.
QCoro::Task<> commitDeletion(std::shared_ptr<CommitSessionDeletionsUseCase> commit,
                             QPointer<AppNoticeCenter> centre, std::string sessionId,
                             QString failed)
{
    auto committing = commit->call(sessionId);
    const auto committed = co_await std::move(committing);
    if (!committed.ok() && centre)
        showFailure(*centre, sessionUndoFailedNoticeId(sessionId), failed);
}

} // namespace

std::string sessionDeletedNoticeId(const std::string &sessionId)
{
    return "session-deleted-" + sessionId;
}

std::string sessionUndoFailedNoticeId(const std::string &sessionId)
{
    return "session-delete-failed-" + sessionId;
}

void showSessionDeletedNotice(const AppLocalizations &texts, AppNoticeCenter &centre,
                              const std::string &sessionId, const std::string &sessionName,
                              SessionDeletedNoticeSteps steps)
{
    // Both failure texts are resolved here because the callbacks run later, when the `texts`
    // reference may no longer be valid.
    const QString tooLate =
        texts.translate("SessionActions", "The session was already deleted and cannot be restored");
    const QString failed = texts.translate("SessionActions", "Could not delete session");
    QPointer<AppNoticeCenter> guard(&centre);
    // The Undo runs first and the closing after it (an action removes its notice), so a
    // cancelled deletion is gone by the time the commit looks for it.
    auto undone = std::make_shared<bool>(false);
    TransientNoticeOptions options;
    options.duration = deletedNoticeDuration;
    options.actionLabel = texts.translate("SessionActions", "Undo").toStdString();
    options.actionKey = std::string(EntityViewKeys::sessionDeletedUndoAction);
    // The flag is set even without a cancel step, so pressing Undo keeps the closing callback from
    // committing in either case.
    options.onAction = [cancel = steps.cancel, guard, sessionId, tooLate, undone] {
        *undone = true;
        if (cancel)
            QCoro::connect(undoDeletion(cancel, guard, sessionId, tooLate), guard.data(), [] {});
    };
    // Without an Undo, closing the notice passes this session's id to the commit step.
    options.onClosed = [commit = steps.commit, guard, sessionId, failed, undone] {
        if (*undone || !commit)
            return;
        QCoro::connect(commitDeletion(commit, guard, sessionId, failed), guard.data(), [] {});
    };
    const QString message = texts.translate("SessionActions", "Session “%1” deleted")
                                .arg(QString::fromStdString(sessionName));
    centre.upsert(AppNoticeSpec::transient(sessionDeletedNoticeId(sessionId), message.toStdString(),
                                           std::move(options)));
}

SessionActionsModel::SessionActionsModel(std::string entityId, std::string sessionId,
                                         std::string sessionName, bool recording,
                                         SessionActionsServices services, QObject *parent)
    : QObject(parent), m_entityId(std::move(entityId)), m_sessionId(std::move(sessionId)),
      m_sessionName(std::move(sessionName)), m_recording(recording), m_services(std::move(services))
{
    if (m_services.permissionContext)
        m_context = m_services.permissionContext();
    // The context read above is the baseline: the listener compares with it, so an equal context
    // causes no signal and the tiles are not evaluated again.
    if (m_services.watchPermissionContext) {
        m_contextSubscription =
            m_services.watchPermissionContext().listen([this](const PermissionContext &context) {
                if (context == m_context)
                    return;
                m_context = context;
                Q_EMIT rightsChanged();
            });
    }
}

// `runDeletion` holds a copy of this flag, so a coroutine that resumes after the destruction
// learns of it without touching the model.
SessionActionsModel::~SessionActionsModel()
{
    *m_alive = false;
}

// Without a permission service everything is refused, so a missing service withholds rights
// instead of granting them.
bool SessionActionsModel::allows(Permission permission) const
{
    if (!m_services.permissions)
        return false;
    return m_services.permissions
        ->decide(m_context, permission, SessionScope{m_entityId, std::nullopt})
        .isAllowed();
}

bool SessionActionsModel::canShare() const
{
    return m_services.openShareSheet && allows(Permission::ShareSession);
}

bool SessionActionsModel::canDelete() const
{
    return bool(m_services.schedule) && allows(Permission::DeleteSession);
}

const AppLocalizations &SessionActionsModel::texts() const
{
    return m_services.localizations ? m_services.localizations() : fallbackAppLocalizations();
}

void SessionActionsModel::share(QQuickItem *host, bool dark)
{
    if (!canShare() || m_outcome)
        return;
    finish(Outcome::Closed);
    m_services.openShareSheet(host, m_sessionId, dark);
}

// Checks no right, unlike `share`. The sheet closes even when no download dialog is provided.
void SessionActionsModel::manageDownloads(QQuickItem *host, bool dark)
{
    if (m_outcome)
        return;
    finish(Outcome::Closed);
    if (m_services.openDownloadDialog)
        m_services.openDownloadDialog(host, m_entityId, m_sessionId, dark);
}

void SessionActionsModel::deleteConfirmed()
{
    if (m_recording || m_deleting || m_outcome || !canDelete())
        return;
    // Set before the coroutine starts, so a second confirmation during the wait is refused and one
    // deletion is scheduled.
    m_deleting = true;
    Q_EMIT deletingChanged();
    QCoro::connect(runDeletion(), this, [] {});
}

// Records the outcome without emitting `finished`, and keeps one that is already there.
void SessionActionsModel::dismissed()
{
    if (!m_outcome)
        m_outcome = Outcome::Closed;
}

QCoro::Task<> SessionActionsModel::runDeletion()
{
    // The centre is taken before the wait, so the outcome can still be shown when the card has
    // left the grid (the session disappears from it once scheduled).
    auto centre = m_services.notices;
    auto steps = m_services.noticeSteps;
    const std::string sessionId = m_sessionId;
    const std::string sessionName = m_sessionName;
    auto alive = m_alive;

    auto scheduling = m_services.schedule->call({m_entityId, m_sessionId});
    const auto scheduled = co_await std::move(scheduling);
    // `alive` has to be tested first: when the model is gone, reading `m_outcome` would touch
    // freed memory.
    if (!*alive || m_outcome)
        co_return;
    m_deleting = false;
    Q_EMIT deletingChanged();
    if (!scheduled.ok()) {
        m_log.warning("delete failed for " + sessionId + ": " + scheduled.failure().toString());
        const QString failedText = texts().translate("SessionActions", "Could not delete session");
        if (centre)
            AppNoticeMessenger(centre.get())
                .showSnackBar(failedText.toStdString(), failureSnackBarDuration);
        finish(Outcome::DeleteFailed);
        co_return;
    }
    // The notice is shown before `finish`, because a handler of `finished` may destroy the model
    // that `texts()` reads from.
    if (centre)
        showSessionDeletedNotice(texts(), *centre, sessionId, sessionName, std::move(steps));
    finish(Outcome::Deleted);
}

void SessionActionsModel::finish(Outcome outcome)
{
    // Stored before the signal, so a handler that calls `dismissed` finds it set and cannot
    // overwrite it.
    m_outcome = outcome;
    Q_EMIT finished(outcome);
}

} // namespace zavro

#include "moc_session_actions.cpp"

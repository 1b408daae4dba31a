#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/features/permissions/permission.h"
#include "domain/features/permissions/permission_context.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QQuickItem;
Q_MOC_INCLUDE(<QtQuick / QQuickItem>)

namespace zavro {

class AppLocalizations;
class AppNoticeCenter;
class CancelSessionDeletionUseCase;
class CommitSessionDeletionsUseCase;
class PermissionService;
class ScheduleSessionDeletionUseCase;

/// The id of a session's deletion notice: a second deletion of the same session replaces it.
std::string sessionDeletedNoticeId(const std::string &sessionId);
/// The id of the notice that says an Undo came too late.
std::string sessionUndoFailedNoticeId(const std::string &sessionId);

/// The two verbs behind the deletion notice.
struct SessionDeletedNoticeSteps
{
    std::shared_ptr<CancelSessionDeletionUseCase> cancel;
    std::shared_ptr<CommitSessionDeletionsUseCase> commit;
};

/// Shows the 10 s notice that a session was deleted: Undo drops the pending deletion, and
/// closing the notice in any other way writes it at once. An Undo that finds nothing pending any
/// more (the deletion was already written) shows a failure notice instead of pretending, and a
/// deletion that cannot be written is reported too. `texts` is read now, so the notice is in the
/// language of the moment of deletion.
void showSessionDeletedNotice(const AppLocalizations &texts, AppNoticeCenter &centre,
                              const std::string &sessionId, const std::string &sessionName,
                              SessionDeletedNoticeSteps steps);

/// What the actions sheet and its card need; empty members turn their part off (no share tile
/// without `openShareSheet`, no deletion without the use cases).
struct SessionActionsServices
{
    std::shared_ptr<const PermissionService> permissions;
    /// The context of the moment, and its changes (the tiles follow them while the sheet is open).
    std::function<PermissionContext()> permissionContext;
    std::function<Stream<PermissionContext>()> watchPermissionContext;
    std::shared_ptr<ScheduleSessionDeletionUseCase> schedule;
    SessionDeletedNoticeSteps noticeSteps;
    std::shared_ptr<AppNoticeCenter> notices;
    /// Opens the share sheet of a session (the sharing feature's) over `host`.
    std::function<void(QQuickItem *host, std::string sessionId, bool dark)> openShareSheet;
    /// Opens the session's download dialog over `host`.
    std::function<void(QQuickItem *host, std::string entityId, std::string sessionId, bool dark)>
        openDownloadDialog;
    /// The texts of the current language; none: the default catalogue.
    std::function<const AppLocalizations &()> localizations;
};

/// The session actions sheet of one session card: which tiles show for the user's rights,
/// whether delete is possible, and the deletion itself (scheduled, then reported back as the
/// deletion notice or the failure snack bar). Main thread only; one per opened sheet.
class SessionActionsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the team page for one session")
    Q_PROPERTY(QString sessionId READ sessionId CONSTANT)
    Q_PROPERTY(QString sessionName READ sessionName CONSTANT)
    Q_PROPERTY(bool canShare READ canShare NOTIFY rightsChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY rightsChanged)
    /// The connected box records the session live: delete stays greyed out.
    Q_PROPERTY(bool recording READ recording CONSTANT)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
public:
    enum class Outcome { Closed, Deleted, DeleteFailed };
    Q_ENUM(Outcome)

    SessionActionsModel(std::string entityId, std::string sessionId, std::string sessionName,
                        bool recording, SessionActionsServices services, QObject *parent = nullptr);
    ~SessionActionsModel() override;

    QString sessionId() const { return QString::fromStdString(m_sessionId); }
    QString sessionName() const { return QString::fromStdString(m_sessionName); }
    bool canShare() const;
    bool canDelete() const;
    bool recording() const { return m_recording; }
    bool deleting() const { return m_deleting; }

    /// Closes the sheet, then opens the share sheet over `host`.
    Q_INVOKABLE void share(QQuickItem *host = nullptr, bool dark = false);
    /// Closes the sheet, then opens the download dialog over `host`.
    Q_INVOKABLE void manageDownloads(QQuickItem *host, bool dark);
    /// The user confirmed the delete dialog: schedules the deletion and reports the outcome.
    /// Refused while recording, without the right, or while one is already on its way.
    Q_INVOKABLE void deleteConfirmed();
    /// The sheet went away (dragged off, tapped outside): nothing more is reported.
    Q_INVOKABLE void dismissed();

    /// The outcome of the sheet, once it is known.
    std::optional<Outcome> outcome() const { return m_outcome; }

Q_SIGNALS:
    void rightsChanged();
    void deletingChanged();
    /// The sheet closes with this outcome.
    void finished(zavro::SessionActionsModel::Outcome outcome);

private:
    bool allows(Permission permission) const;
    QCoro::Task<> runDeletion();
    void finish(Outcome outcome);
    const AppLocalizations &texts() const;

    std::string m_entityId;
    std::string m_sessionId;
    std::string m_sessionName;
    bool m_recording = false;
    SessionActionsServices m_services;
    PermissionContext m_context;
    Subscription m_contextSubscription;
    bool m_deleting = false;
    std::optional<Outcome> m_outcome;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_log{"SessionActionsSheet._DeleteTile"};
};

} // namespace zavro

#pragma once

#include "app/shared/views/account/logout_flow.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>

namespace zavro {

template <typename T> class SharedOutcome;
class TaskSet;

/// The state of the logout confirmation while it is open: the unconfirmed changes (set when it
/// opens, then by "Sync first"), the choice to delete the offline videos (checked when there are
/// any), and whether a sync runs or has run. The view renders it and forwards the buttons. Main
/// thread only; owned by the user menu.
class LogoutConfirmDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the user menu")
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(int unsyncedChanges READ unsyncedChanges NOTIFY changed)
    /// The unconfirmed changes could not be counted: some may be lost.
    Q_PROPERTY(bool countFailed READ countFailed NOTIFY changed)
    Q_PROPERTY(bool hasDownloads READ hasDownloads NOTIFY changed)
    Q_PROPERTY(QString cacheSizeText READ cacheSizeText NOTIFY changed)
    Q_PROPERTY(bool deleteFiles READ deleteFiles WRITE setDeleteFiles NOTIFY changed)
    Q_PROPERTY(bool syncing READ isSyncing NOTIFY changed)
    Q_PROPERTY(bool syncAttempted READ syncAttempted NOTIFY changed)
public:
    explicit LogoutConfirmDialogModel(QObject *parent = nullptr);
    ~LogoutConfirmDialogModel() override;

    /// Opens the dialog and waits: the user's confirmation, or none when cancelled or dismissed
    /// (also when another request replaces this one).
    QCoro::Task<std::optional<LogoutConfirmResult>> show(LogoutConfirmRequest request);

    bool isOpen() const { return m_outcome != nullptr; }
    int unsyncedChanges() const { return static_cast<int>(m_unsynced.value_or(0)); }
    bool countFailed() const { return !m_unsynced.has_value(); }
    bool hasDownloads() const { return m_request.cacheBytes > 0; }
    QString cacheSizeText() const;
    bool deleteFiles() const { return m_deleteFiles; }
    void setDeleteFiles(bool deleteFiles);
    bool isSyncing() const { return m_syncing; }
    bool syncAttempted() const { return m_syncAttempted; }

    Q_INVOKABLE void cancel();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void syncFirst();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<>
    runSyncFirst(std::shared_ptr<SharedOutcome<std::optional<LogoutConfirmResult>>> outcome);
    void close(std::optional<LogoutConfirmResult> result);

    LogoutConfirmRequest m_request;
    std::optional<std::int64_t> m_unsynced = 0;
    bool m_deleteFiles = false;
    bool m_syncing = false;
    bool m_syncAttempted = false;
    std::shared_ptr<SharedOutcome<std::optional<LogoutConfirmResult>>> m_outcome;
    std::unique_ptr<TaskSet> m_tasks;
};

} // namespace zavro

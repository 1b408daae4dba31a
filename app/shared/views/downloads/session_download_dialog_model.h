#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "domain/features/downloads/session_download_container.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>

Q_MOC_INCLUDE("app/shared/views/downloads/download_progress_pills_presenter.h")

namespace zavro {

class AppLocalizations;
class DownloadProgressPillsPresenter;
class LanguageChangeWatch;
class StorageFullSheet;

/// What the session download dialog shows of its state holder: loading, the failure, or the
/// loaded switch, connectivity warning, overall progress and delete button; and the user's
/// verbs. It owns the state holder for the dialog's lifetime and closes it in `close()`. Main
/// thread only; owned by whoever opened the dialog.
class SessionDownloadDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by showSessionDownloadDialog with the session's state holder")
    Q_PROPERTY(zavro::SessionDownloadDialogModel::Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    /// The failure's own message, else the standard text of its kind.
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    /// The failure is a source that is not ready yet: shown muted rather than as an error.
    Q_PROPERTY(bool failureMuted READ failureMuted NOTIFY changed)
    Q_PROPERTY(bool mobileBlocked READ mobileBlocked NOTIFY changed)
    Q_PROPERTY(bool downloadEnabled READ downloadEnabled NOTIFY changed)
    Q_PROPERTY(bool deleting READ deleting NOTIFY changed)
    Q_PROPERTY(bool showConnectivityWarning READ showConnectivityWarning NOTIFY changed)
    Q_PROPERTY(QString connectivityWarning READ connectivityWarning NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(bool dimmed READ dimmed NOTIFY changed)
    Q_PROPERTY(QColor barColor READ barColor NOTIFY changed)
    Q_PROPERTY(bool showDeleteButton READ showDeleteButton NOTIFY changed)
    Q_PROPERTY(zavro::DownloadProgressPillsPresenter *pills READ pills CONSTANT)
public:
    enum class Phase { Loading, Failed, Loaded };
    Q_ENUM(Phase)

    /// `sheet` may be null (no storage-full sheet in this build): a failure for lack of room is
    /// then only logged. `localizations` gives the catalogue of the moment.
    SessionDownloadDialogModel(std::unique_ptr<SessionDownloadContainer> container,
                               std::shared_ptr<StorageFullSheet> sheet,
                               std::function<const AppLocalizations &()> localizations,
                               QColor disabledColor, QObject *parent = nullptr);
    ~SessionDownloadDialogModel() override;

    /// Runs the toggle; on a failure for lack of room shows the storage-full sheet and, when the
    /// user freed space, toggles once more, as long as the same kind of failure comes back.
    Q_INVOKABLE void toggleDownload();
    /// Deletes the session's files; the view asks the user first.
    Q_INVOKABLE void deleteFiles();
    /// Exports the session's download diagnostics and hands the answer to the diagnostics
    /// handler (none: the answer is only logged).
    Q_INVOKABLE void shareDiagnostics();
    void setDiagnosticsHandler(std::function<void(const Result<std::string> &)> handler)
    {
        m_onDiagnostics = std::move(handler);
    }
    /// Closes the state holder; nothing runs on after it.
    void close();

    /// "loading", "failed" or "loaded".
    Phase phase() const;
    QString title() const;
    QString errorMessage() const;
    QString failureText() const;
    bool failureMuted() const;
    bool mobileBlocked() const;
    bool downloadEnabled() const;
    bool deleting() const;
    bool showConnectivityWarning() const;
    QString connectivityWarning() const;
    QString statusText() const;
    QString percentText() const;
    double fraction() const;
    bool dimmed() const;
    QColor barColor() const;
    bool showDeleteButton() const;
    DownloadProgressPillsPresenter *pills() const { return m_pills.get(); }

    const SessionDownloadState &state() const { return m_state; }

Q_SIGNALS:
    void changed();

private:
    void onState(const SessionDownloadState &state);
    const SessionDownloadView *view() const;
    QCoro::Task<> runToggle();
    QCoro::Task<> runExport();

    std::unique_ptr<SessionDownloadContainer> m_container;
    std::shared_ptr<StorageFullSheet> m_sheet;
    std::function<const AppLocalizations &()> m_localizations;
    QColor m_disabledColor;
    std::function<void(const Result<std::string> &)> m_onDiagnostics;
    std::unique_ptr<DownloadProgressPillsPresenter> m_pills;
    std::unique_ptr<LanguageChangeWatch> m_languageWatch;
    SessionDownloadState m_state;
    Subscription m_subscription;
    TaskSet m_tasks;
    bool m_closed = false;
    ZavroLogger m_log{"SessionDownloadDialogModel"};
};

} // namespace zavro

#pragma once

#include "app/shared/services/save_file_dialog.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class ServiceLocator;
class TaskSet;

/// What the about page shows besides the update check.
struct AboutPageServices
{
    /// The version, a space and the build in parentheses.
    std::string appVersion;
    /// The build's source revision.
    std::string gitRevision;
    /// The connected box's software version: none unless a box is connected and names one.
    Stream<std::optional<std::string>> recorderVersion;
    std::optional<std::string> currentRecorderVersion;
    /// Whether the signed-in user may see the developer entries, now and as it changes.
    bool mayViewDebugLogs = false;
    Stream<bool> viewDebugLogs;
    /// Whether the desktop diagnostics exist (the persistent log writer runs).
    bool diagnostics = false;
    /// Why this run keeps no persistent log, when it could not be opened.
    std::optional<std::string> logUnavailable;
    /// Starts the App's update flow; its result is the launcher's to log.
    std::function<void()> openUpdateFlow;
    /// This desktop has no share sheet, so the database is shared as a safe copy saved where the
    /// user chooses: the chosen path once the copy lies there, none when the user cancelled, or
    /// the failure.
    std::function<QCoro::Task<Result<std::optional<std::string>>>()> saveDatabase;

    /// The App's registered services and box state; `openUpdateFlow` is the App's.
    static AboutPageServices from(ServiceLocator &locator, std::function<void()> openUpdateFlow);
};

/// Where the database copy goes: the platform's save dialog unless the locator holds another
/// chooser (a test's answer).
struct DatabaseCopyTarget
{
    SaveFileChooser choose;
};

/// The about page's facts and actions beside the update check: the versions, the connected
/// box's version, whether the diagnostics and the developer entries show, the update flow and
/// the database share. Main thread only; owned with its page by the page slot.
class AboutPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the about page by the page factory")
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString gitRevision READ gitRevision CONSTANT)
    /// "" unless a box is connected and names its version.
    Q_PROPERTY(QString recorderVersion READ recorderVersion NOTIFY changed)
    Q_PROPERTY(bool showsDeveloperEntries READ showsDeveloperEntries NOTIFY changed)
    Q_PROPERTY(bool showsDiagnostics READ showsDiagnostics CONSTANT)
    /// The persistent log could not be opened: the diagnostics section is a notice instead.
    Q_PROPERTY(bool logUnavailable READ logUnavailable CONSTANT)
    /// Its reason, redacted; "" when the log runs.
    Q_PROPERTY(QString logUnavailableReason READ logUnavailableReason CONSTANT)
    /// Where the last database copy was saved, "" while none.
    Q_PROPERTY(QString databaseSavedTo READ databaseSavedTo NOTIFY changed)
    /// The last database copy could not be saved.
    Q_PROPERTY(bool databaseSaveFailed READ databaseSaveFailed NOTIFY changed)
    /// A database copy is being chosen or written.
    Q_PROPERTY(bool databaseSaving READ databaseSaving NOTIFY changed)
public:
    explicit AboutPageModel(AboutPageServices services, QObject *parent = nullptr);
    ~AboutPageModel() override;

    QString appVersion() const { return QString::fromStdString(m_services.appVersion); }
    QString gitRevision() const { return QString::fromStdString(m_services.gitRevision); }
    QString recorderVersion() const;
    bool showsDeveloperEntries() const { return m_developer; }
    bool showsDiagnostics() const { return m_services.diagnostics; }
    bool logUnavailable() const { return m_services.logUnavailable.has_value(); }
    QString logUnavailableReason() const
    {
        return QString::fromStdString(m_services.logUnavailable.value_or(""));
    }
    QString databaseSavedTo() const { return m_databaseSavedTo; }
    bool databaseSaveFailed() const { return m_databaseSaveFailed; }
    bool databaseSaving() const { return m_databaseSaving; }

    Q_INVOKABLE void openUpdateFlow();
    Q_INVOKABLE void shareDatabase();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runShare();

    AboutPageServices m_services;
    std::optional<std::string> m_recorderVersion;
    bool m_developer = false;
    QString m_databaseSavedTo;
    bool m_databaseSaveFailed = false;
    bool m_databaseSaving = false;
    Subscription m_recorderSubscription;
    Subscription m_permissionSubscription;
    std::unique_ptr<TaskSet> m_tasks;
};

} // namespace zavro

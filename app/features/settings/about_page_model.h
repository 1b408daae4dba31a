#pragma once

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

class App;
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
    /// Hands a safe copy of the database to the platform's share sheet; the failure's text when
    /// that cannot be done.
    std::function<QCoro::Task<std::optional<std::string>>()> shareDatabase;

    /// The App's services and box state.
    static AboutPageServices from(App &app);
};

/// The about page's facts and actions beside the update check: the versions, the connected
/// box's version, whether the diagnostics and the developer entries show, the update flow and
/// the database share. Main thread only; owned by the about page's host.
class AboutPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the about page host")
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
    /// The failure of the last database share, "" while none.
    Q_PROPERTY(QString shareFailure READ shareFailure NOTIFY changed)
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
    QString shareFailure() const { return m_shareFailure; }

    Q_INVOKABLE void openUpdateFlow();
    Q_INVOKABLE void shareDatabase();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runShare();

    AboutPageServices m_services;
    std::optional<std::string> m_recorderVersion;
    bool m_developer = false;
    QString m_shareFailure;
    Subscription m_recorderSubscription;
    Subscription m_permissionSubscription;
    std::unique_ptr<TaskSet> m_tasks;
};

} // namespace zavro

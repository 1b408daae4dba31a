#pragma once

#include "app/features/settings/settings_kinds.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <memory>

namespace zavro {

class DesktopDiagnostics;
class TaskSet;

/// The about page's diagnostics section: the state of the persistent log, read at first and
/// after every save, one save at a time, and the log folder. Every failure of an action ends in
/// the action-failed message; nothing is thrown. Main thread only; owned with its page by the page
/// slot.
class DiagnosticsSectionModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the about page by the page factory")
    Q_PROPERTY(zavro::settings_kinds::LogStatus statusKind READ statusKind NOTIFY changed)
    /// The log's bytes in decimal megabytes with one decimal ("12.3").
    Q_PROPERTY(QString megabytes READ megabytes NOTIFY changed)
    Q_PROPERTY(QString fromDate READ fromDate NOTIFY changed)
    Q_PROPERTY(QString toDate READ toDate NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    /// `Saved` comes with `savedPath`.
    Q_PROPERTY(zavro::settings_kinds::SaveMessage messageKind READ messageKind NOTIFY changed)
    Q_PROPERTY(QString savedPath READ savedPath NOTIFY changed)
    Q_PROPERTY(QString directory READ directory CONSTANT)
public:
    explicit DiagnosticsSectionModel(std::shared_ptr<DesktopDiagnostics> diagnostics,
                                     QObject *parent = nullptr);
    ~DiagnosticsSectionModel() override;

    LogStatus statusKind() const { return m_statusKind; }
    QString megabytes() const { return m_megabytes; }
    QString fromDate() const { return m_from; }
    QString toDate() const { return m_to; }
    bool busy() const { return m_busy; }
    SaveMessage messageKind() const { return m_messageKind; }
    QString savedPath() const { return m_savedPath; }
    QString directory() const;

    /// Reads the status afresh.
    QCoro::Task<> readStatus();
    /// A save while one runs does nothing.
    QCoro::Task<> save();
    QCoro::Task<> openFolder();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void startSave();
    Q_INVOKABLE void startOpenFolder();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<DesktopDiagnostics> m_diagnostics;
    LogStatus m_statusKind = LogStatus::LogsPending;
    QString m_megabytes;
    QString m_from;
    QString m_to;
    bool m_busy = false;
    SaveMessage m_messageKind = SaveMessage::NoSaveMessage;
    QString m_savedPath;
    std::unique_ptr<TaskSet> m_tasks;
};

} // namespace zavro

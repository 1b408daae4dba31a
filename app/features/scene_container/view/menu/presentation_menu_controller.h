#pragma once

#include "core/log/zavro_logger.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

class PresentationService;

/// The presentation panel: the status of the first listed display, one button that presents on
/// the first display that does not mirror (or stops), one that lists the displays again, and the
/// line of a failed start until the next press. Without a service it only says that presenting is
/// not available. Lives with the workspace page; main thread only.
class PresentationMenuController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the workspace menus")
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(bool presenting READ presenting NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString mainLabel READ mainLabel NOTIFY changed)
    Q_PROPERTY(bool mainEnabled READ mainEnabled NOTIFY changed)
public:
    explicit PresentationMenuController(PresentationService *service, QObject *parent = nullptr);

    bool available() const { return m_service != nullptr; }
    bool presenting() const;
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    QString statusTitle() const;
    QString statusText() const;
    QString mainLabel() const;
    bool mainEnabled() const;

    /// Starts or stops; a press while one runs does nothing.
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void rescan();

Q_SIGNALS:
    void changed();

private:
    /// Outlives the controller: the locator holds it for the process.
    PresentationService *m_service = nullptr;
    bool m_busy = false;
    QString m_error;
    ZavroLogger m_log{"ContainerPresentationMenu"};
};

} // namespace zavro

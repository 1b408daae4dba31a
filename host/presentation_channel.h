#pragma once

#include "app/shared/channels/method_channel.h"
#include "host/presentation_engine.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <optional>
#include <string>

class QWindow;

namespace zavro {

/// The host's half of presenting on an external display: lists the displays other than the main
/// window's, opens the presentation engine on the chosen one, relays the App's snapshots to the
/// mirror and the mirror's acknowledgements back, and closes the presentation on request, when
/// its display goes or when its window closes. The host never reads a snapshot: it keeps the
/// latest value in one slot and forwards that very value. Main thread only; the main window owns
/// it and it holds the main window weakly.
class PresentationChannel : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *channelName = "zavro/presentation";

    /// `fromApp` is "zavro/presentation" as the App calls it (this installs the handler there);
    /// `toApp` is the same channel as the host calls it. `primaryEngine` stands for the main
    /// engine's view: without it "present" answers "no_engine".
    PresentationChannel(QPointer<QWindow> primaryWindow, QPointer<QObject> primaryEngine,
                        MethodChannel &fromApp, MethodChannel &toApp,
                        PresentationScreenSource &screens, PresentationEngineFactory startEngine,
                        QObject *parent = nullptr);
    ~PresentationChannel() override;

    /// The answer to one call from the App.
    MethodReply handle(const MethodCall &call);
    /// The display maps of the screens other than the main window's, computed afresh.
    QVariantList externalDisplays() const;
    bool isPresenting() const { return m_engine != nullptr; }
    /// The display presented on; none while idle.
    const std::optional<std::string> &presentedDisplayId() const { return m_presentedDisplayId; }

private:
    MethodReply present(const QVariant &arguments);
    MethodReply handleSurface(const MethodCall &call);
    void closeSecondaryWindow(bool notify);
    void windowWillClose();
    void sendPendingSnapshotToSurface();
    void screensChanged();
    std::vector<PresentationScreen> externalScreens() const;

    QPointer<QWindow> m_primaryWindow;
    QPointer<QObject> m_primaryEngine;
    MethodChannel &m_fromApp;
    MethodChannel &m_toApp;
    PresentationScreenSource &m_screens;
    PresentationEngineFactory m_startEngine;
    std::unique_ptr<PresentationEngine> m_engine;
    std::optional<std::string> m_presentedDisplayId;
    std::optional<QVariant> m_pendingSnapshot;
};

} // namespace zavro

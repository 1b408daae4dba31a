#pragma once

#include "core/stream/stream.h"
#include "domain/features/sync/sync_manager.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>

namespace zavro {

/// Blocks the App behind a card while the cloud says this client's sync wire protocol is
/// outdated: nothing can sync until the App is updated, so the update flow is the only way on.
/// Follows every change of the cloud connection state, so the card goes away by itself when the
/// state leaves WireOutdated. Main thread only; owned by the App.
class WireOutdatedGate : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WireOutdatedGateState)
    QML_UNCREATABLE("the App makes its wire-outdated gate")
    Q_PROPERTY(bool wireOutdated READ wireOutdated NOTIFY changed)
public:
    /// `connectionStates` is the sync engine's replayed cloud connection state.
    WireOutdatedGate(Stream<SyncConnectionState> connectionStates,
                     std::function<void()> openUpdateFlow, QObject *parent = nullptr);
    ~WireOutdatedGate() override;

    bool wireOutdated() const { return m_wireOutdated; }
    Q_INVOKABLE void openUpdateFlow();
    void dispose() { m_subscription.cancel(); }

Q_SIGNALS:
    void changed();

private:
    Subscription m_subscription;
    std::function<void()> m_openUpdateFlow;
    bool m_wireOutdated = false;
};

} // namespace zavro

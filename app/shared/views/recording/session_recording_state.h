#pragma once

#include "core/stream/stream.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <string>

namespace zavro {

class ZavroBoxStateSource;
struct ZavroBoxState;

/// Whether the connected box records a session: `live` while it lists a live recording of the
/// session (the REC ribbon on the session card), `active` while such a recording is not aborted
/// either (the pulsing dot in the workspace). Both stay false without a box link. Main thread
/// only; owned by the view's owner.
class SessionRecordingState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the view's owner with the box state")
    Q_PROPERTY(bool live READ isLive NOTIFY changed)
    Q_PROPERTY(bool active READ isActive NOTIFY changed)
public:
    SessionRecordingState(std::shared_ptr<ZavroBoxStateSource> box, std::string sessionId,
                          QObject *parent = nullptr);
    ~SessionRecordingState() override;

    bool isLive() const { return m_live; }
    bool isActive() const { return m_active; }

Q_SIGNALS:
    void changed();

private:
    void onState(const ZavroBoxState &state);

    std::string m_sessionId;
    Subscription m_subscription;
    bool m_live = false;
    bool m_active = false;
};

} // namespace zavro

#pragma once

#include "core/stream/stream.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <string>

namespace zavro {

/// Whether a session is live by its schedule, as its owner's stream of live flags says; the LIVE
/// ribbon shows while it is true. Main thread only; owned by the view's owner.
class LiveFlag : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the view's owner with its stream of live flags")
    Q_PROPERTY(bool live READ isLive NOTIFY changed)
public:
    /// `source` names what the flags follow (the session whose schedule they read): streams of
    /// one source are the same stream to this flag.
    LiveFlag(Stream<bool> flags, bool initial, std::string source, QObject *parent = nullptr);
    ~LiveFlag() override;

    /// Follows `flags` from now on, unless they come from the source already followed; the flag
    /// keeps its value until the new stream sends one.
    void setFlags(Stream<bool> flags, std::string source);
    bool isLive() const { return m_live; }

Q_SIGNALS:
    void changed();

private:
    void onFlag(bool live);

    std::string m_source;
    Subscription m_subscription;
    bool m_live;
};

} // namespace zavro

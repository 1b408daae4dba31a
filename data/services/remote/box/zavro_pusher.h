#pragma once

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "data/services/push/reverb_push_channel.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace zavro {

/// The public channels of the box's push server over ONE WebSocket: the box channel "sync" is
/// the socket's own channel, every further channel (a session's voice channel) is subscribed on
/// the same socket, and all of them again after every reconnection.
class ZavroPusher
{
public:
    /// The box channel, the socket's own.
    static constexpr const char *boxChannel = "sync";

    ZavroPusher(PushChannelConfig base, PushChannelSeams seams);
    ~ZavroPusher();

    QCoro::Task<> connect();
    /// Events of the channel; the subscription is made once per name, every call gives a new
    /// stream over it.
    Stream<PushEvent> subscribeChannel(const std::string &name);
    /// The link's one WebSocket.
    const std::shared_ptr<ReverbPushChannel> &primary() const { return m_socket; }
    QCoro::Task<> dispose();

private:
    std::shared_ptr<ReverbPushChannel> m_socket;
    bool m_disposed = false;
    ZavroLogger m_logger{"ZavroPusher(Box)"};
};

} // namespace zavro

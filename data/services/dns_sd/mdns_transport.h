#pragma once

#include "core/result/result.h"

#include <QByteArray>
#include <QHostAddress>

#include <functional>
#include <memory>

class QUdpSocket;

namespace zavro {

/// Where mDNS questions go and answers come from. The App sends to the mDNS group; tests point
/// the same transport at a unicast responder on 127.0.0.1. Main thread only.
class MdnsTransport
{
public:
    virtual ~MdnsTransport() = default;
    /// Every datagram that arrives after `start()` goes to this receiver.
    virtual Result<void> start(std::function<void(const QByteArray &)> receiver) = 0;
    virtual void stop() = 0;
    virtual void send(const QByteArray &packet) = 0;
};

/// mDNS over UDP from an ephemeral port: questions carry the unicast-response bit, so answers
/// come back to this socket and the system's own responder on port 5353 is left alone.
class UdpMdnsTransport final : public MdnsTransport
{
public:
    /// The mDNS group 224.0.0.251, port 5353.
    UdpMdnsTransport();
    /// Another destination: the fake responder of the tests.
    UdpMdnsTransport(QHostAddress destination, quint16 port);
    ~UdpMdnsTransport() override;

    Result<void> start(std::function<void(const QByteArray &)> receiver) override;
    void stop() override;
    void send(const QByteArray &packet) override;

private:
    QHostAddress m_destination;
    quint16 m_port;
    std::unique_ptr<QUdpSocket> m_socket;
};

using MdnsTransportFactory = std::function<std::unique_ptr<MdnsTransport>()>;

} // namespace zavro

/*
 * Sends mDNS packets and hands received datagrams to a callback through one UDP socket. `start()`
 * drops the previous socket, binds a new one and wires its `readyRead` signal to the receiver;
 * `send()` writes through that same socket, so replies sent back to the sender's port reach it.
 * `stop()` drops the socket, and the destructor runs it too.
 */
#include "data/services/dns_sd/mdns_transport.h"

#include "data/services/dns_sd/mdns_message.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace zavro {

UdpMdnsTransport::UdpMdnsTransport() : UdpMdnsTransport(QHostAddress("224.0.0.251"), 5353) {}

UdpMdnsTransport::UdpMdnsTransport(QHostAddress destination, quint16 port)
    : m_destination(std::move(destination)), m_port(port)
{}

UdpMdnsTransport::~UdpMdnsTransport()
{
    stop();
}

Result<void> UdpMdnsTransport::start(std::function<void(const QByteArray &)> receiver)
{
    stop();
    auto socket = std::make_unique<QUdpSocket>();
    // A loopback destination gets a loopback source, so nothing outside the machine can reach the
    // socket.
    const QHostAddress local =
        m_destination.isLoopback() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress::AnyIPv4;
    if (!socket->bind(local, 0))
        return Failure::network("mdns socket bind failed: " + socket->errorString().toStdString());
    QUdpSocket *raw = socket.get();
    QObject::connect(raw, &QUdpSocket::readyRead, raw, [raw, receiver = std::move(receiver)] {
        while (raw->hasPendingDatagrams()) {
            // A datagram past the decoder's bound is read and dropped without being copied.
            if (raw->pendingDatagramSize() > qint64(maxMdnsPacketBytes)) {
                raw->receiveDatagram(0);
                continue;
            }
            const auto datagram = raw->receiveDatagram();
            receiver(datagram.data());
        }
    });
    // Stored last, so a failed bind leaves `m_socket` null and `send()` silently drops its
    // packets.
    m_socket = std::move(socket);
    return {};
}

void UdpMdnsTransport::stop()
{
    if (m_socket) {
        m_socket->disconnect();
        m_socket->close();
        m_socket.reset();
    }
}

void UdpMdnsTransport::send(const QByteArray &packet)
{
    if (m_socket)
        m_socket->writeDatagram(packet, m_destination, m_port);
}

} // namespace zavro

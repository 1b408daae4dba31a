#pragma once

#include "data/services/dns_sd/mdns_message.h"

#include <QNetworkDatagram>
#include <QObject>
#include <QUdpSocket>

#include <string>
#include <vector>

namespace zavro::test {

/// An mDNS responder on 127.0.0.1 at a free port that answers by unicast: each question gets the
/// records of its name and type (and, with `answerWith`, raw bytes instead). Records what it was
/// asked. Tests point a `UdpMdnsTransport` at it; nothing goes to a real interface.
class FakeMdnsResponder : public QObject
{
public:
    FakeMdnsResponder()
    {
        m_socket.bind(QHostAddress::LocalHost, 0);
        connect(&m_socket, &QUdpSocket::readyRead, this, [this] { onReadable(); });
    }

    quint16 port() const { return m_socket.localPort(); }
    void add(DnsRecord record) { m_records.push_back(std::move(record)); }
    /// Every question is answered with these bytes first, as they are: a malformed packet.
    void answerFirstWith(QByteArray raw) { m_raw = std::move(raw); }
    const std::vector<DnsQuestion> &questions() const { return m_questions; }

    static DnsRecord ptr(std::string name, std::string target)
    {
        return DnsRecord{std::move(name), std::uint16_t(DnsRecordType::Ptr), 120,
                         std::move(target)};
    }
    static DnsRecord srv(std::string name, std::string target, std::uint16_t port)
    {
        return DnsRecord{std::move(name), std::uint16_t(DnsRecordType::Srv), 120,
                         DnsSrvData{0, 0, port, std::move(target)}};
    }
    static DnsRecord a(std::string name, std::string address)
    {
        return DnsRecord{std::move(name), std::uint16_t(DnsRecordType::A), 120, std::move(address)};
    }
    static DnsRecord txt(std::string name, std::vector<std::string> strings)
    {
        return DnsRecord{std::move(name), std::uint16_t(DnsRecordType::Txt), 120,
                         DnsTxtData{std::move(strings)}};
    }

private:
    void onReadable()
    {
        while (m_socket.hasPendingDatagrams()) {
            const auto datagram = m_socket.receiveDatagram();
            const auto message = decodeMdnsMessage(datagram.data());
            if (!message)
                continue;
            for (const auto &question : message.value().questions) {
                m_questions.push_back(question);
                if (!m_raw.isEmpty())
                    m_socket.writeDatagram(m_raw, datagram.senderAddress(), datagram.senderPort());
                std::vector<DnsRecord> answers;
                for (const auto &record : m_records)
                    if (record.type == question.type && sameDnsName(record.name, question.name))
                        answers.push_back(record);
                if (!answers.empty())
                    m_socket.writeDatagram(encodeMdnsResponse(answers), datagram.senderAddress(),
                                           datagram.senderPort());
            }
        }
    }

    QUdpSocket m_socket;
    std::vector<DnsRecord> m_records;
    std::vector<DnsQuestion> m_questions;
    QByteArray m_raw;
};

} // namespace zavro::test

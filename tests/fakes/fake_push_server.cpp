#include "tests/fakes/fake_push_server.h"

#include <QMessageAuthenticationCode>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace zavro::test {

namespace {

// A self-signed certificate for 127.0.0.1, made for these tests alone: nothing outside them trusts
// it, and its key guards nothing.
constexpr const char *kCertificatePem =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBjzCCATagAwIBAgIUUKuyMsIOiSJE48QkRBFPL57YzNcwCgYIKoZIzj0EAwIw\n"
    "FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNjAxNTUxM1oYDzIxMjYxMTIy\n"
    "MDE1NTEzWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO\n"
    "PQMBBwNCAASk1NwYKlnLpF5SeofEAD8GZpmxfoxB7EdAiOMgIXVT3adl75a/jAFW\n"
    "Avtae3x9GkPrqCPQc4FpBi2ogryZUk0jo2QwYjAdBgNVHQ4EFgQUF3U8Y/HOu30o\n"
    "EX0f3Q+PwmhhuOIwHwYDVR0jBBgwFoAUF3U8Y/HOu30oEX0f3Q+PwmhhuOIwDwYD\n"
    "VR0RBAgwBocEfwAAATAPBgNVHRMBAf8EBTADAQH/MAoGCCqGSM49BAMCA0cAMEQC\n"
    "IH0VXXIUHY5d/DNbcUi2Hs+V3ln9fahYsSOtK8NGm2zsAiAb7lRqhx7NNWqlRSSH\n"
    "0UdQdbQhcZWTYz1eK/d7CcncZA==\n"
    "-----END CERTIFICATE-----\n";

constexpr const char *kKeyPem = "-----BEGIN PRIVATE KEY-----\n"
                                "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgFwVwzQDDWduAhAOz\n"
                                "aocdsC6FfVi2KVYfwg4Oyg/aSfqhRANCAASk1NwYKlnLpF5SeofEAD8GZpmxfoxB\n"
                                "7EdAiOMgIXVT3adl75a/jAFWAvtae3x9GkPrqCPQc4FpBi2ogryZUk0j\n"
                                "-----END PRIVATE KEY-----\n";

QSslCertificate certificate()
{
    return QSslCertificate(QByteArray(kCertificatePem), QSsl::Pem);
}

} // namespace

FakePushServer::FakePushServer(Transport transport, quint16 port)
    : m_server(std::make_unique<QWebSocketServer>(QStringLiteral("fake-push"),
                                                  transport == Transport::tls
                                                      ? QWebSocketServer::SecureMode
                                                      : QWebSocketServer::NonSecureMode))
{
    connect(m_server.get(), &QWebSocketServer::newConnection, this, &FakePushServer::onConnection);
    if (transport == Transport::handover)
        return;
    if (transport == Transport::plain) {
        m_server->listen(QHostAddress::LocalHost, port);
        return;
    }
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(certificate());
    ssl.setPrivateKey(QSslKey(QByteArray(kKeyPem), QSsl::Ec, QSsl::Pem));
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(ssl);
    m_server->listen(QHostAddress::LocalHost, port);
}

FakePushServer::~FakePushServer()
{
    for (auto &connection : m_connections) {
        if (connection.socket) {
            QObject::disconnect(connection.socket, nullptr, this, nullptr);
            connection.socket->abort();
            delete connection.socket;
        }
    }
    m_server->close();
}

quint16 FakePushServer::port() const
{
    return m_server->serverPort();
}

QSslConfiguration FakePushServer::clientSsl()
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates({certificate()});
    return ssl;
}

std::string FakePushServer::signature(const std::string &socketId, const std::string &channel) const
{
    const auto mac = QMessageAuthenticationCode::hash(
        QByteArray::fromStdString(socketId + ":" + channel), QByteArray::fromStdString(appSecret),
        QCryptographicHash::Sha256);
    return appKey + ":" + mac.toHex().toStdString();
}

void FakePushServer::takeOver(QTcpSocket *socket)
{
    m_server->handleConnection(socket);
}

int FakePushServer::publish(const std::string &channel, const std::string &event,
                            const nlohmann::ordered_json &data)
{
    // Servers of this protocol send an event's data as a string holding JSON.
    const nlohmann::ordered_json frame = {
        {"event", event}, {"channel", channel}, {"data", data.dump()}};
    int delivered = 0;
    for (const auto &connection : m_connections) {
        if (connection.socket && connection.socket->isValid() &&
            connection.channels.contains(channel)) {
            connection.socket->sendTextMessage(QString::fromStdString(frame.dump()));
            ++delivered;
        }
    }
    return delivered;
}

std::set<std::string> FakePushServer::subscribedChannels() const
{
    std::set<std::string> out;
    for (const auto &connection : m_connections)
        if (connection.socket && connection.socket->isValid())
            out.insert(connection.channels.begin(), connection.channels.end());
    return out;
}

std::vector<std::string> FakePushServer::framesWithEvent(const std::string &event) const
{
    std::vector<std::string> out;
    for (const auto &connection : m_connections) {
        for (const auto &frame : connection.frames) {
            const auto parsed = nlohmann::json::parse(frame, nullptr, false);
            if (parsed.is_object() && parsed.value("event", std::string()) == event)
                out.push_back(frame);
        }
    }
    return out;
}

void FakePushServer::sendText(const QString &text)
{
    if (!m_connections.empty() && m_connections.back().socket)
        m_connections.back().socket->sendTextMessage(text);
}

void FakePushServer::broadcastText(const QString &text)
{
    for (const auto &connection : m_connections)
        if (connection.socket && connection.socket->isValid())
            connection.socket->sendTextMessage(text);
}

void FakePushServer::closeLatest(int code)
{
    if (!m_connections.empty() && m_connections.back().socket)
        m_connections.back().socket->close(static_cast<QWebSocketProtocol::CloseCode>(code));
}

void FakePushServer::onConnection()
{
    while (auto *socket = m_server->nextPendingConnection()) {
        const std::size_t index = m_connections.size();
        const QUrl url = socket->requestUrl();
        m_connections.push_back(Connection{socket,
                                           url.path(QUrl::FullyEncoded).toStdString() + "?" +
                                               url.query(QUrl::FullyEncoded).toStdString(),
                                           {},
                                           {},
                                           {}});
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, index](const QString &text) { onFrame(index, text); });
        if (greet) {
            auto &socketId = m_connections.back().socketId;
            socketId = std::to_string(index + 1) + "." + std::to_string(1000 + index);
            nlohmann::ordered_json data = {{"socket_id", socketId}};
            if (activityTimeout)
                data["activity_timeout"] = *activityTimeout;
            // Servers of this protocol send the greeting's data as a string holding JSON.
            const nlohmann::ordered_json frame = {{"event", "pusher:connection_established"},
                                                  {"data", data.dump()}};
            socket->sendTextMessage(QString::fromStdString(frame.dump()));
        }
    }
}

void FakePushServer::onFrame(std::size_t index, const QString &text)
{
    auto &connection = m_connections.at(index);
    connection.frames.push_back(text.toStdString());
    const auto frame = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (!frame.is_object() || !connection.socket)
        return;
    const auto event = frame.value("event", std::string());
    const auto data = frame.contains("data") && frame["data"].is_object()
                          ? frame["data"]
                          : nlohmann::json::object();
    if (event == "pusher:ping" && answerPings) {
        connection.socket->sendTextMessage(QStringLiteral(R"({"event":"pusher:pong","data":{}})"));
    } else if (event == "pusher:unsubscribe") {
        connection.channels.erase(data.value("channel", std::string()));
    } else if (event == "pusher:subscribe") {
        const auto channel = data.value("channel", std::string());
        nlohmann::ordered_json answer = {{"channel", channel}};
        if (!appSecret.empty() && channel.starts_with("private-") &&
            data.value("auth", std::string()) != signature(connection.socketId, channel)) {
            answer["event"] = "pusher:subscription_error";
            answer["data"] = {
                {"type", "AuthError"}, {"error", "invalid signature"}, {"status", 401}};
        } else if (subscribeAnswer == SubscribeAnswer::succeed) {
            connection.channels.insert(channel);
            answer["event"] = "pusher_internal:subscription_succeeded";
            answer["data"] = "{}";
        } else if (subscribeAnswer == SubscribeAnswer::refuse) {
            answer["event"] = "pusher:subscription_error";
            answer["data"] = refuseStatus ? nlohmann::ordered_json{{"status", refuseStatus}}
                                          : nlohmann::ordered_json::object();
        } else {
            return;
        }
        connection.socket->sendTextMessage(QString::fromStdString(answer.dump()));
    }
}

} // namespace zavro::test

#include "moc_fake_push_server.cpp"

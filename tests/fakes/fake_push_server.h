#pragma once

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace zavro::test {

/// A push server of protocol 7 over TLS on 127.0.0.1 at a free port. Its certificate is a
/// test-only one: `clientSsl()` gives the TLS settings that trust it, which only tests hand to a
/// channel. It greets each connection, answers pings and subscriptions as scripted, and records
/// the URL and every frame each connection sent. `plain` makes it speak ws without TLS, as the
/// recorder box does; `handover` listens nowhere and takes plain connections that an HTTP peer
/// hands over (`takeOver`), so that it answers beside an API at the API's own address.
class FakePushServer : public QObject
{
    Q_OBJECT
public:
    struct Connection
    {
        QPointer<QWebSocket> socket;
        /// Path and query the client opened.
        std::string target;
        std::vector<std::string> frames;
        /// The greeting's socket id; empty without a greeting.
        std::string socketId;
        /// The channels whose subscription succeeded and was not ended.
        std::set<std::string> channels;
    };

    enum class Transport { tls, plain, handover };
    /// On `port` when given (nothing listens when it is taken: `port()` is 0), else a free one.
    explicit FakePushServer(Transport transport = Transport::tls, quint16 port = 0);
    ~FakePushServer() override;

    quint16 port() const;
    /// TLS settings that trust this server's certificate and nothing else.
    static QSslConfiguration clientSsl();

    /// Sent on each new connection unless `greet` is false; "<n>.<n>" socket ids.
    bool greet = true;
    /// The greeting's "activity_timeout"; none leaves the key out.
    std::optional<int> activityTimeout = 30;
    /// Answers "pusher:ping" with "pusher:pong".
    bool answerPings = true;
    /// How a "pusher:subscribe" is answered: a success, a subscription error with this status
    /// (0: an error without status), or nothing.
    enum class SubscribeAnswer { succeed, refuse, none };
    SubscribeAnswer subscribeAnswer = SubscribeAnswer::succeed;
    int refuseStatus = 403;
    /// With a secret, a subscription to a "private-" channel succeeds only with the signature
    /// `signature` gives for the connection's socket id and the channel; any other is refused
    /// with status 401.
    std::string appKey;
    std::string appSecret;
    /// "<app key>:<hex HMAC-SHA256 of "<socket id>:<channel>" under the app secret>": what the API
    /// hands a client it lets onto the channel.
    std::string signature(const std::string &socketId, const std::string &channel) const;

    /// Takes over a plain TCP connection whose WebSocket handshake is still unread.
    void takeOver(QTcpSocket *socket);
    /// Sends an event to every open connection subscribed to `channel`; how many got it.
    int publish(const std::string &channel, const std::string &event,
                const nlohmann::ordered_json &data);
    /// The channels some open connection is subscribed to.
    std::set<std::string> subscribedChannels() const;

    const std::vector<Connection> &connections() const { return m_connections; }
    int connectionCount() const { return static_cast<int>(m_connections.size()); }
    /// Frames received with this event, over all connections.
    std::vector<std::string> framesWithEvent(const std::string &event) const;
    /// Sends a text frame on the latest connection.
    void sendText(const QString &text);
    /// Sends a text frame on every open connection.
    void broadcastText(const QString &text);
    /// Closes the latest connection with `code`.
    void closeLatest(int code = 4200);

private:
    void onConnection();
    void onFrame(std::size_t index, const QString &text);

    std::unique_ptr<QWebSocketServer> m_server;
    std::vector<Connection> m_connections;
};

} // namespace zavro::test

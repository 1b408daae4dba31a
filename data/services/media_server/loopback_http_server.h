#pragma once

#include "data/services/media_server/media_http.h"

#include "core/result/result.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace zavro {

class TimerSource;

/// Why a bind failed: the port was taken or refused (try the next), or something else.
struct BindFailure
{
    bool socketError = false;
    std::string text;
};

/// How much the server takes at once. Players open a handful of connections; a connection past
/// these limits is answered 503 and closed at once rather than held.
struct LoopbackLimits
{
    /// Connections held at once. At the cap a new connection takes the place of the one that has
    /// waited longest for a request head: first one that never sent a whole head, then one idle
    /// between requests. Only when every connection is in the middle of a request is the new
    /// one answered 503, so sockets that merely stay open cannot keep the player out.
    std::size_t maxConnections = 64;
    /// New connections accepted within `window`.
    std::size_t maxConnectionsPerWindow = 512;
    std::chrono::milliseconds window{std::chrono::seconds{1}};
    /// A request head must be whole this long after the connection's accept (the first head) or
    /// after its own first byte (a later one); bytes trickled meanwhile do not extend it, and the
    /// connection is closed at the deadline. A player writes its head of a few hundred bytes at
    /// once, which on loopback takes microseconds: 5 s leaves room for a machine under heavy load
    /// and still frees a slot long before a player's own time-outs.
    std::chrono::milliseconds headDeadline{std::chrono::seconds{5}};
};

/// A GET-only HTTP/1.1 server on 127.0.0.1 for the player. It refuses what a web page could send
/// (a Host other than 127.0.0.1:<port> or localhost:<port>, an Origin header, a body), answers
/// 405 to any other method, decodes every path segment once and answers 404 for a segment that
/// is not one plain name (outside /playback/v1/, whose handler reads its own target); everything
/// else goes to the handler. Bodies stream in large chunks as
/// the socket drains, never whole in memory. A header name that is not one token, or a second
/// Host, Content-Length or Transfer-Encoding, is answered 400. Main thread only.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<QCoro::Task<MediaResponse>(std::shared_ptr<const MediaRequest>)>;

    explicit LoopbackHttpServer(Handler handler, QObject *parent = nullptr);
    LoopbackHttpServer(Handler handler, LoopbackLimits limits, QObject *parent = nullptr);
    /// `timers` run the head deadline and the idle time-out of the connections (tests pass
    /// virtual ones).
    LoopbackHttpServer(Handler handler, LoopbackLimits limits, std::shared_ptr<TimerSource> timers,
                       QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    /// Binds 127.0.0.1 at the port (0: any free port) and answers the port bound.
    std::variant<quint16, BindFailure> listen(quint16 port);
    bool isListening() const;
    quint16 port() const;
    /// Stops listening and drops every open connection at once.
    void closeForcibly();
    std::size_t openConnections() const;

private:
    /// A refused connection lingers at most this long for its 503 to go out.
    static constexpr auto busyLinger = std::chrono::seconds{2};

    void accept();
    /// At the cap: closes the connection that has waited longest for a head, preferring one that
    /// never sent a whole head; false when every connection is in the middle of a request.
    bool makeRoom();
    void refuseBusy(QTcpSocket *socket);

    Handler m_handler;
    LoopbackLimits m_limits;
    std::shared_ptr<TimerSource> m_timers;
    std::deque<std::chrono::steady_clock::time_point> m_recentAccepts;
    std::unique_ptr<QTcpServer> m_listener;
    std::vector<QPointer<QObject>> m_connections;
};

} // namespace zavro

#include "data/services/media_server/loopback_http_server.h"

#include "data/services/media_server/upstream_client.h"

#include "core/async/timer_source.h"
#include "core/format/trim.h"
#include "core/log/zavro_logger.h"
#include "core/path/safe_path.h"

#include <QFile>
#include <QHostAddress>
#include <QIODevice>
#include <QNetworkReply>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string_view>
#include <utility>
#include <variant>

#ifdef __linux__
#include <sys/sendfile.h>
#endif

namespace zavro {

namespace {

using namespace std::chrono_literals;

/// A request head larger than this is refused: the player's heads are a few hundred bytes.
constexpr qsizetype maxHeadBytes = 32 * 1024;
/// Chunks read from a body device at a time, and the socket backlog above which reading pauses.
constexpr qint64 chunkBytes = 256 * 1024;
constexpr qint64 socketHighWater = 1024 * 1024;
constexpr auto idleTimeout = 60s;

const ZavroLogger &loopbackHttpServerLogger()
{
    static const ZavroLogger log("LoopbackHttpServer");
    return log;
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const char *reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 410: return "Gone";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

/// An HTTP token: the characters a header name may have.
bool isToken(const QByteArray &name)
{
    static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return std::isalnum(byte) || extra.find(c) != std::string_view::npos;
    });
}

struct ParsedHead
{
    std::shared_ptr<MediaRequest> request;
    /// A status to answer at once instead of calling the handler; 0 for none.
    int refusal = 0;
    bool keepAlive = true;
};

/// Splits the path into segments decoded exactly once; none when a segment is not a plain name.
std::optional<std::vector<std::string>> decodedSegments(const QByteArray &path)
{
    std::vector<std::string> segments;
    for (const auto &raw : path.split('/')) {
        if (raw.isEmpty())
            continue;
        auto segment = QByteArray::fromPercentEncoding(raw).toStdString();
        if (!SafePath::isSafeSegment(segment))
            return std::nullopt;
        segments.push_back(std::move(segment));
    }
    return segments;
}

ParsedHead parseHead(const QByteArray &head, quint16 port)
{
    ParsedHead parsed;
    auto request = std::make_shared<MediaRequest>();
    const auto lines = head.split('\n');
    const auto requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        parsed.refusal = 400;
        parsed.keepAlive = false;
        return parsed;
    }
    request->method = requestLine[0].toStdString();
    request->target = requestLine[1].toStdString();
    request->httpVersion = requestLine[2].mid(5).toStdString();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const auto line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        if (line.isEmpty())
            continue;
        const auto colon = line.indexOf(':');
        // "Origin : x" or a folded line would be another header to us than to the next hop:
        // a name is one token right up to its colon.
        if (colon <= 0 || !isToken(line.left(colon))) {
            parsed.refusal = 400;
            parsed.keepAlive = false;
            return parsed;
        }
        request->headers.emplace_back(lowered(line.left(colon).toStdString()),
                                      trimmed(line.mid(colon + 1).toStdString(), " \t"));
    }
    // Two of these could be read either way along the path: which one holds is not ours to guess.
    for (const char *single : {"host", "content-length", "transfer-encoding"}) {
        const auto count = std::count_if(request->headers.begin(), request->headers.end(),
                                         [single](const auto &h) { return h.first == single; });
        if (count > 1) {
            parsed.refusal = 400;
            parsed.keepAlive = false;
            return parsed;
        }
    }
    const auto connection = lowered(request->header("connection").value_or(""));
    parsed.keepAlive =
        request->httpVersion == "1.1" ? connection != "close" : connection == "keep-alive";
    parsed.request = request;
    // Only the player on this machine may talk to us: a page in a browser sends its Origin, and
    // a DNS-rebinding page sends its own host name.
    const auto host = lowered(request->header("host").value_or(""));
    const auto suffix = ":" + std::to_string(port);
    if (request->header("origin") ||
        (host != "127.0.0.1" + suffix && host != "localhost" + suffix)) {
        parsed.refusal = 403;
        parsed.keepAlive = false;
        return parsed;
    }

    // A GET-only server reads no bodies: after one the connection cannot be framed and closes.
    const bool hasBody = request->header("transfer-encoding") ||
                         request->header("content-length").value_or("0") != "0";
    if (request->method != "GET") {
        parsed.refusal = 405;
        parsed.keepAlive = parsed.keepAlive && !hasBody;
        return parsed;
    }
    if (hasBody) {
        parsed.refusal = 400;
        parsed.keepAlive = false;
        return parsed;
    }

    const auto target = requestLine[1];
    if (!target.startsWith('/')) {
        parsed.refusal = 400;
        return parsed;
    }
    const auto queryAt = target.indexOf('?');
    const auto path = queryAt < 0 ? target : target.left(queryAt);
    if (queryAt >= 0)
        request->query = target.mid(queryAt + 1).toStdString();
    const auto segments = decodedSegments(path);
    // The registry-backed paths carry track ids, which may hold any character; their handler
    // reads the target itself and never joins a path from it, so they are not refused here.
    if (!segments && !path.startsWith("/playback/v1/")) {
        parsed.refusal = 404;
        return parsed;
    }
    if (segments)
        request->pathSegments = *segments;
    return parsed;
}

} // namespace

/// One accepted socket: reads heads, hands requests to the handler one at a time, writes the
/// answers. Owned by the Qt parent (the server); deletes itself when the peer goes.
class LoopbackConnection : public QObject
{
    Q_OBJECT
public:
    using Handler = LoopbackHttpServer::Handler;

    LoopbackConnection(QTcpSocket *socket, quint16 port, const Handler &handler,
                       TimerSource &timers, std::chrono::milliseconds headDeadline, QObject *parent)
        : QObject(parent), m_socket(socket), m_port(port), m_handler(handler),
          m_headDeadline(headDeadline), m_idle(timers.createTimer([this] { drop(); })),
          m_headTimer(timers.createTimer([this] { drop(); })),
          m_waitingSince(std::chrono::steady_clock::now())
    {
        m_socket->setParent(this);
        // Without it the last partial packet of a body waits for the player's delayed ACK
        // (Nagle): tens of milliseconds on every keep-alive request on loopback.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Room for a whole segment in the kernel: one sendfile call, not one wake-up per
        // default-sized buffer.
        m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4 * 1024 * 1024);
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { readHeads(); });
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this] { pump(); });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] { drop(); });
        m_idle->start(idleTimeout);
        // The first head is due from the accept on, whether or not any byte of it came.
        m_headTimer->start(m_headDeadline);
    }

    void drop()
    {
        if (m_dropped)
            return;
        m_dropped = true;
        m_idle->stop();
        m_headTimer->stop();
        m_writable.reset();
        m_file = nullptr;
        m_body.reset();
        m_socket->abort();
        deleteLater();
    }

    /// No request is being answered: the connection waits for (the rest of) a head.
    bool isWaitingForHead() const { return !m_busy && !m_dropped && !m_closing; }
    /// A whole head came on this connection once: a client that speaks HTTP, unlike a socket that
    /// only ever sent part of one.
    bool hasSentHead() const { return m_sentHead; }
    /// Since the accept, or since the last answer went out.
    std::chrono::steady_clock::time_point waitingSince() const { return m_waitingSince; }

private:
    void readHeads()
    {
        if (m_dropped)
            return;
        m_buffer += m_socket->readAll();
        while (!m_busy && !m_dropped && !m_closing) {
            const auto end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_buffer.size() > maxHeadBytes)
                    refuse(431, false);
                else if (!m_buffer.isEmpty() && !m_headTimer->isActive())
                    m_headTimer->start(m_headDeadline); // a later head's first bytes
                return;
            }
            if (end > maxHeadBytes) {
                refuse(431, false);
                return;
            }
            const auto head = m_buffer.left(end);
            m_buffer.remove(0, end + 4);
            m_idle->stop();
            m_headTimer->stop();
            m_sentHead = true;
            auto parsed = parseHead(head, m_port);
            m_keepAlive = parsed.keepAlive;
            if (parsed.refusal) {
                refuse(parsed.refusal, parsed.keepAlive);
                continue;
            }
            m_busy = true;
            dispatch(std::move(parsed.request));
        }
    }

    void refuse(int status, bool keepAlive)
    {
        m_keepAlive = keepAlive;
        auto response = MediaResponse::text(status, "");
        if (status == 405)
            response.headers.emplace_back("allow", "GET");
        m_busy = true;
        send(std::move(response));
    }

    void dispatch(std::shared_ptr<const MediaRequest> request)
    {
        m_pendingTask.emplace(answer(std::move(request)));
    }

    QCoro::Task<> answer(std::shared_ptr<const MediaRequest> request)
    {
        QPointer self(this);
        MediaResponse response;
        try {
            response = co_await m_handler(request);
        } catch (const std::exception &error) {
            loopbackHttpServerLogger().warning("Request failed: " + request->target,
                                               ErrorInfo(error));
            response = MediaResponse::text(500, "Internal Server Error");
        } catch (...) {
            response = MediaResponse::text(500, "Internal Server Error");
        }
        if (!self || m_dropped)
            co_return;
        send(std::move(response));
    }

    void send(MediaResponse response)
    {
        HttpHeaders headers = std::move(response.headers);
        for (const char *framing : {"content-length", "transfer-encoding", "connection"})
            removeHeader(headers, framing);
        m_chunked = false;
        if (response.stream && response.stream->length)
            headers.emplace_back("content-length", std::to_string(*response.stream->length));
        else if (response.stream)
            m_chunked = true;
        else
            headers.emplace_back("content-length", std::to_string(response.body.size()));
        if (m_chunked)
            headers.emplace_back("transfer-encoding", "chunked");
        headers.emplace_back("connection", m_keepAlive ? "keep-alive" : "close");

        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " " +
                          reasonPhrase(response.status) + "\r\n";
        for (const auto &[name, value] : headers)
            head +=
                QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
        head += "\r\n";
        m_socket->write(head);
        if (!response.stream) {
            m_socket->write(response.body);
            finishResponse();
            return;
        }
        m_body = std::move(response.stream);
        m_remaining = m_body->length.value_or(-1);
        auto *device = m_body->device.get();
        // A cached file of known length goes from the page cache to the socket by sendfile:
        // nothing of it is copied through this process.
#ifdef __linux__
        m_file = qobject_cast<QFile *>(device);
        if (m_file && (m_chunked || m_remaining <= 0 || m_file->handle() < 0))
            m_file = nullptr;
#else
        // Elsewhere the file goes through the socket's buffer in chunks like any other body.
        m_file = nullptr;
#endif
        if (m_file) {
            m_fileOffset = m_file->pos();
            pump();
            return;
        }
        connect(device, &QIODevice::readyRead, this, [this] { pump(); });
        if (auto *reply = qobject_cast<QNetworkReply *>(device))
            connect(reply, &QNetworkReply::finished, this, [this] { pump(); });
        pump();
    }

    bool bodyEnded() const
    {
        auto *device = m_body->device.get();
        if (auto *reply = qobject_cast<QNetworkReply *>(device))
            return reply->isFinished() && reply->bytesAvailable() == 0;
        return device->atEnd() || !device->isOpen();
    }

    void pump()
    {
        if (m_dropped || !m_body)
            return;
        if (m_file) {
            // flush() may report bytesWritten, which lands here again.
            if (m_sending)
                return;
            m_sending = true;
            sendFile();
            m_sending = false;
            return;
        }
        while (m_socket->bytesToWrite() < socketHighWater) {
            if (!mayKeepSending())
                return;
            auto *device = m_body->device.get();
            qint64 want = chunkBytes;
            if (m_remaining >= 0)
                want = std::min(want, m_remaining);
            const auto chunk = want > 0 ? device->read(want) : QByteArray{};
            if (!chunk.isEmpty()) {
                if (m_remaining >= 0)
                    m_remaining -= chunk.size();
                if (m_chunked)
                    m_socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
                else
                    m_socket->write(chunk);
                continue;
            }
            if (m_remaining == 0) {
                endBody();
                return;
            }
            if (!bodyEnded())
                return; // more arrives later: readyRead or finished calls pump again
            const auto *reply = qobject_cast<QNetworkReply *>(device);
            if (m_remaining > 0 || (reply && isTransportError(reply->error()))) {
                // The upstream broke off: the promised length cannot be kept, so the player
                // must see a broken transfer rather than a short segment.
                drop();
                return;
            }
            endBody();
            return;
        }
    }

    /// Sends the rest of the file once Qt's own buffer (the head) has drained; waits for the
    /// socket to take more whenever its buffer is full.
    void sendFile()
    {
#ifdef __linux__
        if (m_socket->bytesToWrite() > 0) {
            m_socket->flush();
            if (m_socket->bytesToWrite() > 0)
                return; // bytesWritten calls pump again
        }
        const auto out = static_cast<int>(m_socket->socketDescriptor());
        while (m_remaining > 0) {
            if (!mayKeepSending())
                return;
            const auto sent = ::sendfile(
                out, m_file->handle(), &m_fileOffset,
                static_cast<std::size_t>(std::min<qint64>(m_remaining, qint64{1} << 30)));
            if (sent > 0) {
                m_remaining -= sent;
                continue;
            }
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!m_writable) {
                    m_writable = std::make_unique<QSocketNotifier>(out, QSocketNotifier::Write);
                    connect(m_writable.get(), &QSocketNotifier::activated, this,
                            [this] { pump(); });
                }
                m_writable->setEnabled(true);
                return;
            }
            // The file ended before its length (it was cut meanwhile) or the player went away:
            // the promised length cannot be kept.
            drop();
            return;
        }
#endif
        m_writable.reset();
        m_file = nullptr;
        endBody();
    }

    /// The body's guard; a failed one drops the connection, which breaks the transfer off.
    bool mayKeepSending()
    {
        if (!m_body->keepSending || m_body->keepSending())
            return true;
        drop();
        return false;
    }

    void endBody()
    {
        if (m_chunked)
            m_socket->write("0\r\n\r\n");
        m_body.reset();
        finishResponse();
    }

    void finishResponse()
    {
        m_busy = false;
        if (!m_keepAlive) {
            m_closing = true;
            m_socket->disconnectFromHost();
            return;
        }
        m_waitingSince = std::chrono::steady_clock::now();
        m_idle->start(idleTimeout);
        // Requests the player sent ahead of this answer wait in the buffer.
        QTimer::singleShot(0, this, [this] { readHeads(); });
    }

    QTcpSocket *m_socket;
    quint16 m_port;
    const Handler &m_handler;
    QByteArray m_buffer;
    std::chrono::milliseconds m_headDeadline;
    std::unique_ptr<OneShotTimer> m_idle;
    /// Runs while a head is due: from the accept, or from a later head's first byte.
    std::unique_ptr<OneShotTimer> m_headTimer;
    std::chrono::steady_clock::time_point m_waitingSince;
    bool m_sentHead = false;
    std::unique_ptr<MediaBodyStream> m_body;
    /// The body's file while it is sent by sendfile, and the next offset to send.
    QFile *m_file = nullptr;
    off_t m_fileOffset = 0;
    std::unique_ptr<QSocketNotifier> m_writable;
    bool m_sending = false;
    std::optional<QCoro::Task<>> m_pendingTask;
    qint64 m_remaining = -1;
    bool m_busy = false;
    bool m_keepAlive = true;
    bool m_chunked = false;
    bool m_dropped = false;
    /// The answer said "connection: close"; nothing more is read.
    bool m_closing = false;
};

LoopbackHttpServer::LoopbackHttpServer(Handler handler, QObject *parent)
    : LoopbackHttpServer(std::move(handler), LoopbackLimits{}, parent)
{}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, LoopbackLimits limits, QObject *parent)
    : LoopbackHttpServer(std::move(handler), limits, qtTimerSource(), parent)
{}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, LoopbackLimits limits,
                                       std::shared_ptr<TimerSource> timers, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_limits(limits),
      m_timers(timers ? std::move(timers) : qtTimerSource())
{
    // sendfile to a socket the player closed raises SIGPIPE, whose default ends the process;
    // the failed call's EPIPE is all the server needs. Qt's own sends pass MSG_NOSIGNAL.
    std::signal(SIGPIPE, SIG_IGN);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    closeForcibly();
}

std::variant<quint16, BindFailure> LoopbackHttpServer::listen(quint16 port)
{
    if (m_listener && m_listener->isListening())
        return m_listener->serverPort();
    auto listener = std::make_unique<QTcpServer>();
    if (!listener->listen(QHostAddress::LocalHost, port)) {
        const auto error = listener->serverError();
        const bool socketError = error == QAbstractSocket::AddressInUseError ||
                                 error == QAbstractSocket::SocketAccessError ||
                                 error == QAbstractSocket::ConnectionRefusedError;
        return BindFailure{socketError, listener->errorString().toStdString()};
    }
    connect(listener.get(), &QTcpServer::newConnection, this, [this] { accept(); });
    m_listener = std::move(listener);
    return m_listener->serverPort();
}

bool LoopbackHttpServer::isListening() const
{
    return m_listener && m_listener->isListening();
}

quint16 LoopbackHttpServer::port() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

void LoopbackHttpServer::closeForcibly()
{
    if (m_listener) {
        m_listener->close();
        m_listener.reset();
    }
    for (auto &connection : std::exchange(m_connections, {})) {
        if (auto *open = qobject_cast<LoopbackConnection *>(connection.data()))
            open->drop();
    }
}

std::size_t LoopbackHttpServer::openConnections() const
{
    return static_cast<std::size_t>(std::count_if(m_connections.begin(), m_connections.end(),
                                                  [](const auto &c) { return !c.isNull(); }));
}

void LoopbackHttpServer::accept()
{
    std::erase_if(m_connections, [](const auto &c) { return c.isNull(); });
    while (m_listener && m_listener->hasPendingConnections()) {
        auto *socket = m_listener->nextPendingConnection();
        const auto now = std::chrono::steady_clock::now();
        while (!m_recentAccepts.empty() && now - m_recentAccepts.front() >= m_limits.window)
            m_recentAccepts.pop_front();
        if (m_recentAccepts.size() >= m_limits.maxConnectionsPerWindow ||
            (m_connections.size() >= m_limits.maxConnections && !makeRoom())) {
            refuseBusy(socket);
            continue;
        }
        m_recentAccepts.push_back(now);
        m_connections.emplace_back(new LoopbackConnection(
            socket, m_listener->serverPort(), m_handler, *m_timers, m_limits.headDeadline, this));
    }
}

bool LoopbackHttpServer::makeRoom()
{
    // Any local process can open sockets and send part of a head, or one head and then nothing:
    // such a socket gives way to a new connection, which may be the player's. One that is being
    // answered never does.
    LoopbackConnection *longest = nullptr;
    for (const auto &connection : m_connections) {
        auto *open = qobject_cast<LoopbackConnection *>(connection.data());
        if (!open || !open->isWaitingForHead())
            continue;
        if (!longest || std::pair(open->hasSentHead(), open->waitingSince()) <
                            std::pair(longest->hasSentHead(), longest->waitingSince()))
            longest = open;
    }
    if (!longest)
        return false;
    longest->drop();
    // Deleted later: its slot is free now.
    std::erase_if(m_connections, [longest](const auto &c) { return c.data() == longest; });
    return true;
}

void LoopbackHttpServer::refuseBusy(QTcpSocket *socket)
{
    // A connection over the limits costs a few bytes and is gone; the player retries after the
    // pause it is told.
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(busyLinger, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->write("HTTP/1.1 503 Service Unavailable\r\nretry-after: 1\r\n"
                  "content-length: 0\r\nconnection: close\r\n\r\n");
    socket->disconnectFromHost();
}

} // namespace zavro

#include "loopback_http_server.moc"
#include "moc_loopback_http_server.cpp"

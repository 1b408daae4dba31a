/*
 * Runs a small HTTP/1.1 server on a loopback port. Incoming bytes gather in a buffer per socket;
 * whole requests are cut from it, recorded and matched to a reply: the responder first, then the
 * path's script, then a 404. The reply goes out at once, after a delay, or waits for releaseHeld
 * or releaseBodies, and a disconnect drops what is still held and counts it in m_abandoned. If
 * webSocketUpgrade is set, a socket whose head asks for a WebSocket is handed over to it instead.
 */
#include "tests/fakes/fake_http_peer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace zavro::test {

namespace {

// Computes the CRC-32 that the gzip trailer needs. The table holds the result of eight shift steps
// for each byte value, so the loop below takes one step per byte; it is built once, on the first
// call. Empty input gives 0.
std::uint32_t crc32Of(const QByteArray &data)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Lowest byte first, as gzip and deflate store numbers: 0x1234 in 2 bytes is written as 34 12.
void appendLittleEndian(QByteArray &out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

/// A request head with "Connection: Upgrade" and "Upgrade: websocket".
bool asksForWebSocket(const QByteArray &head)
{
    bool upgrade = false;
    bool websocket = false;
    for (const auto &raw : head.split('\n')) {
        // Splitting at the line feed leaves a carriage return at the end, which trimming removes.
        const auto line = raw.trimmed();
        const auto colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const auto name = line.left(colon).trimmed().toLower();
        const auto value = line.mid(colon + 1).trimmed().toLower();
        // Connection may list several tokens, as in "keep-alive, Upgrade", so containing the word
        // is enough; the Upgrade value must match whole. Both were lowercased above.
        if (name == "connection")
            upgrade = value.contains("upgrade");
        else if (name == "upgrade")
            websocket = value == "websocket";
    }
    return upgrade && websocket;
}

} // namespace

// Wraps the data as valid gzip without compressing it: a 10-byte header, stored blocks with 5
// bytes of overhead each, and an 8-byte trailer. 100000 bytes become blocks of 65535 and 34465
// bytes, 100028 bytes in all.
QByteArray gzipStored(const QByteArray &data)
{
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    qsizetype offset = 0;
    // The body runs at least once, so empty data still gets the final block that a deflate stream
    // must end with.
    do {
        // A stored block has a 16-bit length field, hence the limit.
        const auto length = std::min<qsizetype>(data.size() - offset, 65535);
        const bool last = offset + length >= data.size();
        // The lowest bit marks the last block and the zero bits after it mean "stored", so one
        // whole byte serves as the block header.
        out.append(static_cast<char>(last ? 1 : 0));
        appendLittleEndian(out, static_cast<std::uint32_t>(length), 2);
        // The length is followed by its complement, which a decoder checks: for 5 that is 0xFFFA.
        appendLittleEndian(out, static_cast<std::uint32_t>(~length & 0xFFFF), 2);
        out.append(data.mid(offset, length));
        offset += length;
    } while (offset < data.size());
    appendLittleEndian(out, crc32Of(data), 4);
    appendLittleEndian(out, static_cast<std::uint32_t>(data.size()), 4);
    return out;
}

FakeHttpPeer::FakeHttpPeer() : m_server(std::make_unique<QTcpServer>())
{
    // Port 0 lets the system pick a free port, so several peers can run side by side; port() tells
    // which one it was.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server.get(), &QTcpServer::newConnection, this, [this] { onConnection(); });
}

FakeHttpPeer::~FakeHttpPeer() = default;

quint16 FakeHttpPeer::port() const
{
    return m_server->serverPort();
}

std::string FakeHttpPeer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port());
}

void FakeHttpPeer::scriptSequence(const std::string &path, std::vector<FakeReply> replies)
{
    // Replaces any earlier script of this path. An empty list leaves the path answering 404.
    m_scripts[path] = std::deque<FakeReply>(replies.begin(), replies.end());
}

int FakeHttpPeer::requestCount(const std::string &path) const
{
    int count = 0;
    for (const auto &request : m_requests) {
        // Without a query, find gives npos and substr keeps the whole target. "/a?x=1" counts for
        // "/a".
        const auto query = request.target.find('?');
        if (request.target.substr(0, query) == path)
            ++count;
    }
    return count;
}

void FakeHttpPeer::onConnection()
{
    // One signal may stand for several waiting connections, so they are all taken here.
    while (m_server->hasPendingConnections()) {
        auto *socket = m_server->nextPendingConnection();
        // From here the peer owns the socket, not the server, until it disconnects or is handed to
        // webSocketUpgrade.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Everything keyed by this socket's address goes before the socket is deleted.
            m_buffers.erase(socket);
            // The drop in both list sizes is what was abandoned: two held replies and one held
            // body of this socket add 3. Replies still waiting for their delay are not counted.
            const auto before = m_held.size() + m_heldBodies.size();
            std::erase_if(m_held, [socket](const Pending &p) { return p.socket == socket; });
            std::erase_if(m_heldBodies,
                          [socket](const auto &held) { return held.first == socket; });
            m_abandoned += static_cast<int>(before - m_held.size() - m_heldBodies.size());
            socket->deleteLater();
        });
    }
}

void FakeHttpPeer::scriptJson(const std::string &path, int status, const std::string &body)
{
    FakeReply reply;
    reply.status = status;
    reply.headers = {{"content-type", "application/json"}};
    reply.body = QByteArray::fromStdString(body);
    script(path, std::move(reply));
}

void FakeHttpPeer::onReadable(QTcpSocket *socket)
{
    // Only the start of a request can ask for an upgrade, and it must stay unread: the WebSocket
    // server reads the handshake itself. So the head is looked at without taking it, and a head
    // still arriving is waited for.
    if (webSocketUpgrade && m_buffers[socket].isEmpty()) {
        // A head that has not ended within this many bytes is no longer waited for and goes on as
        // ordinary HTTP.
        constexpr qint64 headLimit = 16 * 1024;
        const auto peeked = socket->peek(headLimit);
        const auto end = peeked.indexOf("\r\n\r\n");
        if (end < 0 && peeked.size() < headLimit)
            return;
        if (end >= 0 && asksForWebSocket(peeked.left(end))) {
            // The peer's handlers are cut before the handover, so it no longer reads from the
            // socket or deletes it on disconnect. Clearing the parent keeps the peer's destruction
            // from taking the socket along; the receiver must own it.
            QObject::disconnect(socket, nullptr, this, nullptr);
            m_buffers.erase(socket);
            socket->setParent(nullptr);
            webSocketUpgrade(socket);
            return;
        }
    }
    auto &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // The buffer may hold part of a request or several in a row. Each pass takes one whole
    // request, and an incomplete rest stays for the next readyRead.
    while (true) {
        const auto end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const auto lines = buffer.left(end).split('\n');
        // value() gives an empty string for a missing part, so a malformed request line yields an
        // empty method or target instead of an invalid index.
        const auto requestLine = lines.value(0).trimmed().split(' ');
        RecordedRequest recorded;
        recorded.method = requestLine.value(0).toStdString();
        recorded.target = requestLine.value(1).toStdString();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const auto line = lines[i].trimmed();
            const auto colon = line.indexOf(':');
            if (colon > 0) {
                // Names are lowercased, so responders must look them up that way. For a repeated
                // header, headers keeps the last value, while headerOrder lists each occurrence.
                auto name = line.left(colon).toLower().toStdString();
                recorded.headerOrder.push_back(name);
                recorded.headers[std::move(name)] = line.mid(colon + 1).trimmed().toStdString();
            }
        }
        // A missing or unreadable length counts as 0.
        const auto length = recorded.headers.find("content-length");
        qsizetype bodyLength = length == recorded.headers.end()
                                   ? 0
                                   : QByteArray::fromStdString(length->second).toLongLong();
        // Bounded: a test body is small, and a wrong length only makes this request wait.
        bodyLength = std::clamp<qsizetype>(bodyLength, 0, qsizetype{64} << 20);
        // The 4 is the blank line after the head: with the head ending at 100 and a body of 20,
        // 124 bytes are needed. Until then nothing is recorded or removed, and the head is parsed
        // again when more arrives.
        if (buffer.size() < end + 4 + bodyLength)
            return;
        const auto body = buffer.mid(end + 4, bodyLength);
        buffer.remove(0, end + 4 + bodyLength);
        recorded.body = body;
        // Recorded before the responder runs, so requestCount called from inside it includes the
        // current request.
        m_requests.push_back(recorded);
        const auto path = recorded.target.substr(0, recorded.target.find('?'));
        FakeReply reply;
        reply.status = 404;
        std::optional<FakeReply> computed;
        if (responder)
            computed = responder(recorded);
        if (computed) {
            reply = std::move(*computed);
        } else if (auto script = m_scripts.find(path);
                   script != m_scripts.end() && !script->second.empty()) {
            // A reply is dropped only while another follows, so the last one repeats: a script of
            // 500, 200 answers 500, 200, 200.
            reply = script->second.front();
            if (script->second.size() > 1)
                script->second.pop_front();
        }
        // A held reply does not stop the loop: further requests on the same connection are still
        // read and may be answered before it.
        if (reply.hold) {
            m_held.push_back(Pending{socket, reply});
            continue;
        }
        if (reply.delay.count() > 0) {
            // The guard turns null if the socket is deleted during the delay, and then the reply
            // is dropped.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(reply.delay, this, [this, guard, reply] {
                if (guard)
                    answer(guard, reply);
            });
            continue;
        }
        answer(socket, reply);
    }
}

void FakeHttpPeer::answer(QTcpSocket *socket, const FakeReply &reply)
{
    // Compressed first, because the length and the chunks below must describe the bytes actually
    // sent.
    const auto body = reply.gzip ? gzipStored(reply.body) : reply.body;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " +
                      QByteArray::fromStdString(reply.reason) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
    if (reply.gzip)
        head += "content-encoding: gzip\r\n";
    // A chunked reply returns from this branch, so trickle and firstBodyBytes apply only to
    // replies with a content-length.
    if (reply.chunked) {
        head += "transfer-encoding: chunked\r\n\r\n";
        socket->write(head);
        constexpr qsizetype chunkBytes = 4096;
        // Chunk sizes are written in hex: 10000 bytes go out as 1000, 1000 and 710, then the zero
        // chunk ends the body. An empty body is just that zero chunk.
        for (qsizetype at = 0; at < body.size(); at += chunkBytes) {
            const auto chunk = body.mid(at, chunkBytes);
            socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        }
        socket->write("0\r\n\r\n");
        return;
    }
    head += "content-length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    // The head already promises the full length, so while the rest is trickled or held back the
    // client sees an unfinished body.
    socket->write(head);
    if (reply.trickle) {
        // The timer is the socket's child: it goes with the connection.
        auto *timer = new QTimer(socket);
        // Shared because the timer's handler keeps using the remaining bytes after this function
        // has returned.
        auto rest = std::make_shared<QByteArray>(body);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, rest] {
            if (rest->isEmpty()) {
                timer->stop();
                return;
            }
            socket->write(rest->left(1));
            rest->remove(0, 1);
        });
        timer->start(*reply.trickle);
        return;
    }
    // A count that covers the whole body holds nothing back. With 10 bytes and a count of 4, 4 go
    // out now and 6 wait for releaseBodies.
    if (reply.firstBodyBytes && *reply.firstBodyBytes < body.size()) {
        socket->write(body.left(*reply.firstBodyBytes));
        m_heldBodies.emplace_back(socket, body.mid(*reply.firstBodyBytes));
        return;
    }
    socket->write(body);
}

void FakeHttpPeer::releaseHeld()
{
    // The list is emptied before answering, so the loop walks its own copy and a second release
    // sends nothing twice.
    for (auto &pending : std::exchange(m_held, {})) {
        if (pending.socket) {
            pending.reply.hold = false;
            answer(pending.socket, pending.reply);
        }
    }
}

void FakeHttpPeer::releaseBodies()
{
    // Writes only the remaining bytes, since the head and the first part are already out; a socket
    // that no longer exists is skipped.
    for (auto &[socket, rest] : std::exchange(m_heldBodies, {})) {
        if (socket)
            socket->write(rest);
    }
}

} // namespace zavro::test

#include "moc_fake_http_peer.cpp"

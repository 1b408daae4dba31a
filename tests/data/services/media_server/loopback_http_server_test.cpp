/*
 * Runs the HTTP server on a real loopback port and talks to it with Qt sockets in the same event
 * loop, so a test must let the loop turn before the other side can react. The tests cover a body
 * broken off by its guard, the rate of new connections, the deadline for a request head, and who
 * gives way when the connection limit is reached. A gated handler holds chosen requests open, and
 * where deadlines are tested the clock is virtual and moves by `advance` alone.
 */
#include "data/services/media_server/loopback_http_server.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "tests/support/run_task.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace zavro;
using namespace zavro::test;

namespace {

// Has to exceed one chunk: with a guard that allows a single question the body must still be
// incomplete.
constexpr qint64 bodyBytes = 3 * 1024 * 1024;

/// One body the handler answers with: a file (sent by sendfile) or a buffer (sent in chunks),
/// under a guard that holds for `allowed` questions.
struct BodyCase
{
    const char *name;
    bool file;
    int allowed;
    bool whole;
};

QCoro::Task<MediaResponse> answerWith(BodyCase body, QString path, QByteArray bytes)
{
    MediaResponse response;
    response.headers = {{"content-type", "video/mp2t"}};
    response.stream = std::make_unique<MediaBodyStream>();
    // The full length is announced even when the guard will cut the body, which is how a client
    // can tell the two apart.
    response.stream->length = bytes.size();
    if (body.file) {
        auto file = std::make_unique<QFile>(path);
        file->open(QIODevice::ReadOnly);
        response.stream->device = std::move(file);
    } else {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        response.stream->device = std::move(buffer);
    }
    // The count sits behind a shared pointer, so copies of the callable go on with the same
    // number. With `allowed` 1 the first question gives 0 < 1, true, and the second 1 < 1, false.
    auto asked = std::make_shared<int>(0);
    response.stream->keepSending = [asked, allowed = body.allowed] { return (*asked)++ < allowed; };
    co_return response;
}

/// A client socket of the connection tests, with what the server answered on it.
struct LoopbackClient
{
    QTcpSocket socket;
    QByteArray received;
    bool closed = false;

    explicit LoopbackClient(quint16 port)
    {
        // The slots are connected before `connectToHost`, so no signal is missed; they hold
        // `this`, so the object must stay where it is.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
        // Each trickled byte goes out at once, not once the server acknowledged the last one.
        QObject::connect(&socket, &QTcpSocket::connected,
                         [this] { socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    /// Writes `bytes` and lets the server's loop read them.
    void send(const QByteArray &bytes)
    {
        // Qt queues what is written while the connection is still being made, so a client may send
        // right after its construction.
        socket.write(bytes);
        runUntil([this] { return socket.bytesToWrite() == 0; });
        // An empty write buffer says nothing about the server having read the bytes; these turns
        // give its side of the loop the time.
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    /// Waits for the next whole answer head and answers its status line.
    std::string nextStatus()
    {
        runUntil([this] { return closed || received.contains("\r\n\r\n"); });
        const auto end = received.indexOf("\r\n\r\n");
        if (end < 0)
            return {};
        const auto status = received.left(received.indexOf("\r\n")).toStdString();
        received.remove(0, end + 4);
        return status;
    }
};

QByteArray loopbackHead(quint16 port, const QByteArray &path)
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n";
}

/// Answers "/hold" only once the gate opens, everything else at once; counts the requests.
struct GatedHandler
{
    std::shared_ptr<SharedOutcome<bool>> gate = std::make_shared<SharedOutcome<bool>>();
    std::shared_ptr<int> asked = std::make_shared<int>(0);

    LoopbackHttpServer::Handler handler() const
    {
        return [gate = gate, asked = asked](std::shared_ptr<const MediaRequest> request) {
            // Counted before any waiting, so a held request is included as soon as the server
            // passes it on.
            ++*asked;
            return answerGated(gate, request->target == "/hold");
        };
    }
    // Takes its own reference to the gate, which stays alive in the coroutine frame while the
    // request is held.
    static QCoro::Task<MediaResponse> answerGated(std::shared_ptr<SharedOutcome<bool>> gate,
                                                  bool held)
    {
        if (held) {
            auto waiting = SharedOutcome<bool>::wait(std::move(gate));
            co_await std::move(waiting);
        }
        co_return MediaResponse::text(200, "ok");
    }
};

} // namespace

TEST(LoopbackHttpServer, ABodyWhoseGuardFailsBreaksOffShortOfItsLength)
{
    QTemporaryDir dir;
    const QByteArray bytes(bodyBytes, 'v');
    const auto path = dir.filePath("segment.ts");
    {
        // The block closes the file, and so flushes it, before a server opens it by path.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    const BodyCase cases[] = {
        {"a file, guard holding", true, 1'000'000, true},
        {"a file, guard failing before the first part", true, 0, false},
        {"a buffer, guard holding", false, 1'000'000, true},
        {"a buffer, guard failing after the first chunk", false, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server([c, path, bytes](std::shared_ptr<const MediaRequest>) {
            return answerWith(c, path, bytes);
        });
        const auto bound = server.listen(0);
        ASSERT_TRUE(std::holds_alternative<quint16>(bound));
        const auto port = std::get<quint16>(bound);

        QTcpSocket player;
        QByteArray received;
        bool closed = false;
        QObject::connect(&player, &QTcpSocket::readyRead, [&] { received += player.readAll(); });
        QObject::connect(&player, &QTcpSocket::disconnected, [&] { closed = true; });
        player.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(player.waitForConnected(5000));
        player.write("GET /segment.ts HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                     "\r\n\r\n");
        const auto headEnd = [&] { return received.indexOf("\r\n\r\n"); };
        // Without a blank line there is no body yet. The 4 is the length of that separator: found
        // at 100 with 150 bytes received, it leaves 46.
        const auto bodyReceived = [&] {
            return headEnd() < 0 ? qint64{0} : qint64(received.size() - headEnd() - 4);
        };
        // Either end stops the wait, so a wrong outcome shows in the checks below and not as a
        // time-out.
        ASSERT_TRUE(runUntil([&] { return closed || bodyReceived() == bodyBytes; }));
        if (c.whole) {
            EXPECT_TRUE(received.contains("content-length: " + QByteArray::number(bodyBytes)));
            EXPECT_EQ(bodyReceived(), bodyBytes);
            EXPECT_FALSE(closed); // keep-alive: the next request may follow
        } else {
            // Dropped: whatever was still queued goes with the connection.
            EXPECT_TRUE(closed);
            EXPECT_LT(bodyReceived(), bodyBytes);
        }
    }
}

TEST(LoopbackHttpServer, NewConnectionsPastTheRateWithinItsWindowAreRefusedWith503)
{
    LoopbackLimits limits;
    // Each call of `statusLine` opens a fresh connection and asks for it to be closed, so what
    // adds up is the number of connections made within the window, not those still open. The
    // one-minute window has to span all four calls.
    limits.maxConnectionsPerWindow = 3;
    limits.window = std::chrono::minutes{1};
    LoopbackHttpServer server(
        [](std::shared_ptr<const MediaRequest>) -> QCoro::Task<MediaResponse> {
            co_return MediaResponse::text(200, "ok");
        },
        limits);
    const auto bound = server.listen(0);
    ASSERT_TRUE(std::holds_alternative<quint16>(bound));
    const auto port = std::get<quint16>(bound);
    const auto statusLine = [port] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.write("GET /x HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                     "\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        runUntil([&] {
            answer += socket.readAll();
            return answer.contains("\r\n");
        });
        return answer.left(answer.indexOf("\r\n"));
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(statusLine(), "HTTP/1.1 200 OK") << i;
    EXPECT_EQ(statusLine(), "HTTP/1.1 503 Service Unavailable");
}

TEST(LoopbackHttpServer, AHeadNotWholeByItsDeadlineEndsTheConnectionHoweverItTrickles)
{
    struct Case
    {
        const char *name;
        /// A whole request is answered on the connection first.
        bool answeredFirst;
        /// Then part of a head follows, a byte more every virtual second.
        bool trickled;
        /// When the connection ends, counted from the accept, the first byte of the later head,
        /// or the answer.
        std::chrono::seconds endsAfter;
    };
    const LoopbackLimits limits;
    // The loop below steps in whole seconds; a fraction in the limit would be cut off here.
    const auto deadline = std::chrono::duration_cast<std::chrono::seconds>(limits.headDeadline);
    const Case cases[] = {
        {"a first head, due from the accept on", false, true, deadline},
        {"a later head, due from its first byte on", true, true, deadline},
        // A player keeps its connection open between requests: only the idle time-out ends it.
        {"a kept-alive connection that sends nothing", true, false, std::chrono::seconds{60}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto timers = std::make_shared<ManualTimerSource>();
        GatedHandler handler;
        LoopbackHttpServer server(handler.handler(), limits, timers);
        const auto bound = server.listen(0);
        ASSERT_TRUE(std::holds_alternative<quint16>(bound));
        const auto port = std::get<quint16>(bound);
        LoopbackClient client(port);
        // The first deadline runs from the accept, so the virtual clock must not move before it.
        ASSERT_TRUE(runUntil([&] { return server.openConnections() == 1; }));
        if (c.answeredFirst) {
            client.send(loopbackHead(port, "/first"));
            EXPECT_EQ(client.nextStatus(), "HTTP/1.1 200 OK");
        }
        // The head stops inside a header value. Each later `a` lengthens that value, and the blank
        // line that would complete the head does not come.
        if (c.trickled)
            client.send("GET /second HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                        "\r\nX-Pad: ");
        // Stops one second short: with 60 s it advances 59 times, and the step after the check for
        // an early end adds the last one. Were the deadline renewed by each byte, the connection
        // would still be open then.
        for (auto passed = std::chrono::seconds{0}; passed + std::chrono::seconds{1} < c.endsAfter;
             passed += std::chrono::seconds{1}) {
            timers->advance(std::chrono::seconds{1});
            if (c.trickled)
                client.send("a");
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(client.closed) << "ended before its time";
        timers->advance(std::chrono::seconds{1});
        EXPECT_TRUE(runUntil([&] { return client.closed; }));
        // The unfinished head must not reach the handler, so the 1 comes from `/first` alone.
        EXPECT_EQ(*handler.asked, c.answeredFirst ? 1 : 0);
    }
}

TEST(LoopbackHttpServer, AtTheCapTheConnectionWaitingLongestForAHeadMakesRoomNeverOneBeingAnswered)
{
    LoopbackLimits limits;
    limits.maxConnections = 3;
    GatedHandler handler;
    LoopbackHttpServer server(handler.handler(), limits);
    const auto bound = server.listen(0);
    ASSERT_TRUE(std::holds_alternative<quint16>(bound));
    const auto port = std::get<quint16>(bound);
    const auto accepted = [&](std::size_t count) {
        return runUntil([&] { return server.openConnections() == count; });
    };

    LoopbackClient answering(port);
    // Held by the gate, so this connection counts as being answered until the gate opens at the
    // end.
    answering.send(loopbackHead(port, "/hold"));
    LoopbackClient idle(port);
    idle.send(loopbackHead(port, "/x"));
    EXPECT_EQ(idle.nextStatus(), "HTTP/1.1 200 OK");
    // Opened after the idle one's answer, so it has waited less long, but it never sent a head.
    LoopbackClient halfOpen(port);
    ASSERT_TRUE(accepted(3));
    halfOpen.send("GET /never HTTP/1.1\r\nHost: 127.0.0.1:");

    // The half-open one gives way although `idle` has waited longer: a connection that has sent no
    // whole head goes first.
    LoopbackClient second(port);
    second.send(loopbackHead(port, "/x"));
    EXPECT_EQ(second.nextStatus(), "HTTP/1.1 200 OK");
    EXPECT_TRUE(runUntil([&] { return halfOpen.closed; }));
    EXPECT_FALSE(idle.closed);

    // No socket without a head is left: the one idle longest between requests gives way.
    LoopbackClient third(port);
    // `idle` was answered before `second`, so it is the one to go.
    third.send(loopbackHead(port, "/hold"));
    EXPECT_TRUE(runUntil([&] { return idle.closed; }));
    EXPECT_FALSE(second.closed);

    // Every connection is being answered now but `second`, which takes the next: then all are.
    LoopbackClient fourth(port);
    fourth.send(loopbackHead(port, "/hold"));
    EXPECT_TRUE(runUntil([&] { return second.closed; }));
    // Five requests: one each from `answering`, `idle`, `second`, `third` and `fourth`. Waiting
    // for the last makes sure it is being answered before the next client connects; otherwise it
    // could be the one pushed out.
    ASSERT_TRUE(runUntil([&] { return *handler.asked == 5; }));
    LoopbackClient refused(port);
    refused.send(loopbackHead(port, "/x"));
    EXPECT_EQ(refused.nextStatus(), "HTTP/1.1 503 Service Unavailable");
    EXPECT_FALSE(answering.closed || third.closed || fourth.closed);

    // One completion frees the three held requests, and their answers show that none was dropped
    // for the refused client.
    handler.gate->complete(true);
    for (auto *client : {&answering, &third, &fourth})
        EXPECT_EQ(client->nextStatus(), "HTTP/1.1 200 OK");
}

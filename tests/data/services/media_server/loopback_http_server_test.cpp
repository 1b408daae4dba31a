#include "data/services/media_server/loopback_http_server.h"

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
    auto asked = std::make_shared<int>(0);
    response.stream->keepSending = [asked, allowed = body.allowed] { return (*asked)++ < allowed; };
    co_return response;
}

} // namespace

TEST(LoopbackHttpServer, ABodyWhoseGuardFailsBreaksOffShortOfItsLength)
{
    QTemporaryDir dir;
    const QByteArray bytes(bodyBytes, 'v');
    const auto path = dir.filePath("segment.ts");
    {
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
        const auto bodyReceived = [&] {
            return headEnd() < 0 ? qint64{0} : qint64(received.size() - headEnd() - 4);
        };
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

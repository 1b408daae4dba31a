#pragma once

#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/support/run_task.h"

#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/media_server/playback_credential_registry.h"
#include "data/services/media_server/playback_handle_registry.h"

#include "core/async/timer_source.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace zavro::test {

/// What the player got for one request.
struct PlayerReply
{
    int status = 0;
    std::map<std::string, std::string> headers;
    QByteArray body;
};

/// A first port of a run of `count` free ports on 127.0.0.1, each held by a listener the caller
/// may keep (to make them busy) or drop (to free them). Never the app's own range.
inline quint16 freePortRun(int count, std::vector<std::unique_ptr<QTcpServer>> &holders)
{
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto base = static_cast<quint16>(20000 + random() % 30000);
        holders.clear();
        bool all = true;
        for (int i = 0; i < count && all; ++i) {
            auto holder = std::make_unique<QTcpServer>();
            all = holder->listen(QHostAddress::LocalHost, static_cast<quint16>(base + i));
            holders.push_back(std::move(holder));
        }
        if (all)
            return base;
    }
    ADD_FAILURE() << "no run of free ports";
    return 0;
}

/// The grant the fake cloud API hands out for a track: none without an answer.
inline QCoro::Task<std::optional<std::string>>
grantFrom(std::function<std::optional<std::string>(const std::string &)> answer,
          std::string trackId)
{
    if (!answer)
        co_return std::nullopt;
    co_return answer(trackId);
}

struct MediaServerFixture : ::testing::Test
{
    QTemporaryDir dir;
    std::filesystem::path cacheRoot = std::filesystem::path(dir.path().toStdString()) / "media";
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
    FakeHttpPeer box;
    FakeHttpPeer cloud;
    FakeHttpPeer storage;
    FakeOnlineStateRepository online{
        FakeOnlineStateRepository::online(ConnectedRecorderInfo{"box-node", "http://box.test"})};
    PlaybackHandleRegistry handles;
    PlaybackCredentialRegistry credentials;
    /// The cloud API's playback grant of a track; a test sets it before the first request.
    std::function<std::optional<std::string>(const std::string &)> playbackGrant;
    CloudGrantRegistry grants{
        {}, [this](std::string trackId) { return grantFrom(playbackGrant, std::move(trackId)); }};
    std::vector<std::unique_ptr<QTcpServer>> portHolders;
    quint16 basePort = freePortRun(18, portHolders);
    std::unique_ptr<MediaServerImpl> server;
    QNetworkAccessManager player;

    void SetUp() override
    {
        portHolders.clear();
        MediaServerOptions options;
        options.cacheRoot = cacheRoot;
        options.basePort = basePort;
        options.timers = timers;
        options.steadyClock = [this] { return epoch + timers->elapsed(); };
        server = std::make_unique<MediaServerImpl>(options, handles, credentials, grants, &online);
        // The online state arrives on the next turn of the loop.
        QCoreApplication::processEvents();
    }

    void startServer()
    {
        const auto started = runTask(server->start());
        ASSERT_TRUE(started.ok()) << started.failure().toString();
    }

    std::string url(const std::string &path) const
    {
        return "http://127.0.0.1:" + std::to_string(server->port()) + path;
    }

    /// The format of media "m1" with the box as primary and the cloud as the other remote.
    MediaFormat boxAndCloudFormat() const
    {
        ProxyHlsRequest request;
        request.mediaId = "m1";
        request.type = "HlsHevc";
        request.vodSource = box.baseUrl() + "/m1/HlsHevc/playlist.m3u8";
        request.vodPlaylistName = "vod.m3u8";
        request.additionalRemotes[MediaSource::Server] = cloud.baseUrl() + "/cdn/m1/index.m3u8";
        return *server->proxyHlsMediaFormat(request);
    }

    QNetworkReply *send(const std::string &path, const std::map<std::string, std::string> &headers)
    {
        QNetworkRequest request(QUrl(QString::fromStdString(url(path))));
        for (const auto &[name, value] : headers)
            request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        return player.get(request);
    }

    static PlayerReply collect(QNetworkReply *reply)
    {
        PlayerReply answer;
        EXPECT_TRUE(runUntil([reply] { return reply->isFinished(); }, std::chrono::seconds{10}));
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        for (const auto &[name, value] : reply->rawHeaderPairs())
            answer.headers[name.toLower().toStdString()] = value.toStdString();
        answer.body = reply->readAll();
        reply->deleteLater();
        return answer;
    }

    PlayerReply get(const std::string &path, const std::map<std::string, std::string> &headers = {})
    {
        return collect(send(path, headers));
    }

    /// Raw bytes to the server and everything it answers until it closes or 2 s pass.
    QByteArray raw(const QByteArray &request)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        EXPECT_TRUE(runUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write(request);
        QByteArray answer;
        runUntil(
            [&] {
                answer += socket.readAll();
                return answer.contains("\r\n\r\n") &&
                       socket.state() != QAbstractSocket::ConnectedState;
            },
            std::chrono::seconds{2});
        answer += socket.readAll();
        return answer;
    }
};

/// A segment body the local handler accepts, `packets` MPEG-TS packets long.
inline QByteArray tsSegment(int packets, char fill = 'x')
{
    QByteArray bytes(188 * packets, fill);
    for (int i = 0; i < packets; ++i)
        bytes[188 * i] = '\x47';
    return bytes;
}

} // namespace zavro::test

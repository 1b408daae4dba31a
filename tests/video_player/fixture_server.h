#pragma once

#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QRegularExpression>

#include <string>

namespace zavro::test {

inline const QString fixtureDir = QStringLiteral(ZAVRO_FIXTURES_DIR "/video_player/hls/");

inline QByteArray fixture(const QString &name)
{
    QFile file(fixtureDir + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Serves the checked-in HLS fixture on 127.0.0.1: the finished archive under /vod/ and, under
/// /live/, a playlist without an end that grows by one segment per request.
struct FixtureServer
{
    QHttpServer server;
    quint16 port = 0;
    int liveRequests = 0;

    FixtureServer()
    {
        server.route("/vod/<arg>", [](const QString &name) { return serve(name); });
        server.route("/live/<arg>", [this](const QString &name) {
            if (name != QLatin1String("playlist.m3u8"))
                return serveLiveSegment(name);
            return QHttpServerResponse("application/vnd.apple.mpegurl", livePlaylist());
        });
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    /// A window of the newest three segments, one more per request, without end: the player
    /// reads past its first segments only while the stream keeps growing, as a box's does. The
    /// fixture's three segments repeat, each repeat marked as a discontinuity.
    QByteArray livePlaylist()
    {
        const int newest = 2 + liveRequests++;
        const int first = newest - 2;
        QByteArray playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n"
                              "#EXT-X-MEDIA-SEQUENCE:" +
                              QByteArray::number(first) +
                              "\n#EXT-X-DISCONTINUITY-SEQUENCE:" + QByteArray::number(first / 3) +
                              "\n";
        for (int i = first; i <= newest; ++i) {
            if (i % 3 == 0 && i > first)
                playlist += "#EXT-X-DISCONTINUITY\n";
            playlist += "#EXTINF:1.000000,\nlive_" + QByteArray::number(i) + ".ts\n";
        }
        return playlist;
    }
    static QHttpServerResponse serveLiveSegment(const QString &name)
    {
        static const QRegularExpression pattern(QStringLiteral("^live_(\\d{1,6})\\.ts$"));
        const auto match = pattern.match(name);
        if (!match.hasMatch())
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        return serve(QStringLiteral("segment_%1.ts").arg(match.captured(1).toInt() % 3));
    }
    static QHttpServerResponse serve(const QString &name)
    {
        const auto body = fixture(name);
        if (body.isEmpty())
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        const QByteArray type =
            name.endsWith(QLatin1String(".m3u8")) ? "application/vnd.apple.mpegurl" : "video/mp2t";
        return QHttpServerResponse(type, body);
    }
    std::string url(const std::string &path) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

} // namespace zavro::test

// Throughput and tail latency of the media server serving 1 MB cached segments over keep-alive
// HTTP/1.1 at 1, 4 and 16 connections, against nginx with one worker serving the same files on
// 127.0.0.1, driven by the same load generator in the same run. The server must reach at least
// half the baseline's throughput with a p99 latency at most twice the baseline's. Without nginx
// (it is installed for this benchmark only, never by the dependency script) the baseline is a raw
// QTcpServer file sender in this process, and the run says so.
//
// The second playback architecture runs the same load against its cached segments, each answer
// checked against its sidecar first. Its live reloads fetch the box's playlist and merge it into
// the canonical manifest: one reload with one new segment may cost at most three times as much
// CPU on a manifest of 1,800 segments as on one of 100. Three players starting on one segment
// that is not cached yet make exactly one request to the box.
#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/media_server/playback_credential_registry.h"
#include "data/services/media_server/playback_handle_registry.h"

#include "bench/cpu_time_reporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace zavro;

namespace {

constexpr int segmentCount = 8;
constexpr qint64 segmentBytes = 188 * 5578; // just over 1 MB of whole MPEG-TS packets
constexpr auto runFor = std::chrono::milliseconds{2000};

struct LoadResult
{
    double megabytesPerSecond = 0;
    double p99Ms = 0;
    std::size_t requests = 0;
};

/// One keep-alive connection that asks for the segments in turn and times each answer.
class LoadConnection : public QObject
{
public:
    LoadConnection(quint16 port, const std::vector<QByteArray> &paths, int offset,
                   std::vector<double> &latencies, qint64 &bytes, const std::atomic<bool> &stop)
        : m_port(port), m_paths(paths), m_next(offset), m_latencies(latencies), m_bytes(bytes),
          m_stop(stop)
    {
        connect(&m_socket, &QTcpSocket::connected, this, [this] { request(); });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { read(); });
        m_socket.connectToHost(QHostAddress::LocalHost, m_port);
    }

private:
    void request()
    {
        if (m_stop)
            return;
        const auto &path = m_paths[static_cast<std::size_t>(m_next++) % m_paths.size()];
        m_socket.write("GET " + path +
                       " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) + "\r\n\r\n");
        m_clock.start();
        m_head.clear();
        m_remaining = -1;
    }

    void read()
    {
        while (m_socket.bytesAvailable() > 0) {
            if (m_remaining < 0) {
                m_head += m_socket.read(4096);
                const auto end = m_head.indexOf("\r\n\r\n");
                if (end < 0)
                    continue;
                const auto lengthAt = m_head.toLower().indexOf("content-length:");
                const auto lineEnd = m_head.indexOf("\r\n", lengthAt);
                const auto length =
                    m_head.mid(lengthAt + 15, lineEnd - lengthAt - 15).trimmed().toLongLong();
                m_remaining = length - (m_head.size() - end - 4);
            } else {
                m_remaining -=
                    m_socket.read(std::min<qint64>(m_socket.bytesAvailable(), 1 << 20)).size();
            }
            if (m_remaining == 0) {
                m_latencies.push_back(static_cast<double>(m_clock.nsecsElapsed()) / 1e6);
                m_bytes += segmentBytes;
                request();
            }
        }
    }

    QTcpSocket m_socket;
    quint16 m_port;
    const std::vector<QByteArray> &m_paths;
    int m_next;
    std::vector<double> &m_latencies;
    qint64 &m_bytes;
    const std::atomic<bool> &m_stop;
    QElapsedTimer m_clock;
    QByteArray m_head;
    qint64 m_remaining = -1;
};

/// Runs `connections` load connections on a thread of their own against the port, each asking
/// for `paths` in turn.
LoadResult runLoad(quint16 port, const std::vector<QByteArray> &paths, int connections)
{
    std::vector<double> latencies;
    qint64 bytes = 0;
    std::atomic<bool> stop{false};
    QThread thread;
    QObject anchor;
    anchor.moveToThread(&thread);
    std::vector<LoadConnection *> clients;
    QObject::connect(&thread, &QThread::started, &anchor, [&] {
        for (int i = 0; i < connections; ++i)
            clients.push_back(new LoadConnection(port, paths, i, latencies, bytes, stop));
        QTimer::singleShot(runFor, &anchor, [&] {
            stop = true;
            for (auto *client : clients)
                delete client;
            thread.quit();
        });
    });
    QElapsedTimer wall;
    wall.start();
    thread.start();
    // The server runs on this thread: it sleeps until its sockets or the end of the load wake it,
    // as in the app, instead of spinning against the load generator for the cores.
    QObject waker;
    QObject::connect(
        &thread, &QThread::finished, &waker, [] {}, Qt::QueuedConnection);
    while (!thread.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    thread.wait();
    const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
    std::sort(latencies.begin(), latencies.end());
    LoadResult result;
    result.requests = latencies.size();
    result.megabytesPerSecond = static_cast<double>(bytes) / 1e6 / seconds;
    if (!latencies.empty())
        result.p99Ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    return result;
}

/// A bare HTTP/1.1 peer on 127.0.0.1: answers every GET with what `answer` gives for its target,
/// after `delay` when one is set. The baseline without nginx, and the box of the v2 runs.
class BenchPeer : public QObject
{
public:
    using Answer = std::function<QByteArray(const QByteArray &target)>;

    explicit BenchPeer(Answer answer) : m_answer(std::move(answer))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (auto *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
    }
    /// Serves the files of `dir` by the last segment of the target.
    static Answer files(std::filesystem::path dir)
    {
        return [dir = std::move(dir)](const QByteArray &target) {
            QFile file(
                QString::fromStdString((dir / target.split('/').last().toStdString()).string()));
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        };
    }
    quint16 port() const { return m_server.serverPort(); }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port()); }
    int requests(const QByteArray &target) const
    {
        const auto found = m_requests.find(target);
        return found == m_requests.end() ? 0 : found->second;
    }
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }

private:
    void serve(QTcpSocket *socket)
    {
        auto &buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (auto end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
            const auto target = buffer.left(end).split(' ').value(1);
            buffer.remove(0, end + 4);
            ++m_requests[target];
            const auto body = m_answer(target);
            QByteArray reply = "HTTP/1.1 200 OK\r\ncontent-type: video/mp2t\r\ncontent-length: " +
                               QByteArray::number(body.size()) + "\r\n\r\n" + body;
            if (m_delay.count() == 0) {
                socket->write(reply);
                continue;
            }
            QPointer<QTcpSocket> guarded(socket);
            QTimer::singleShot(m_delay, this, [guarded, reply] {
                if (guarded)
                    guarded->write(reply);
            });
        }
    }

    Answer m_answer;
    QTcpServer m_server;
    std::map<QTcpSocket *, QByteArray> m_buffers;
    std::map<QByteArray, int> m_requests;
    std::chrono::milliseconds m_delay{0};
};

/// A free port on 127.0.0.1 at the time of asking.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

/// nginx as a packaged install runs it, with one worker and access logging off, serving `root`
/// on 127.0.0.1; stopped when this object goes.
class Nginx
{
public:
    static constexpr const char *binary = "/usr/sbin/nginx";

    Nginx(const std::filesystem::path &root, const std::filesystem::path &prefix)
        : m_port(freePort())
    {
        std::filesystem::create_directories(prefix / "logs");
        const auto config = prefix / "nginx.conf";
        // Run as root (as the sandbox does), the worker would drop to "nobody" and could not read
        // the private temporary directory.
        std::ofstream(config) << (::geteuid() == 0 ? "user root;\n" : "")
                              << "daemon off;\nworker_processes 1;\npid " << (prefix / "nginx.pid")
                              << ";\nerror_log " << (prefix / "logs" / "error.log")
                              << ";\nevents { worker_connections 256; }\n"
                              << "http {\n  access_log off;\n  sendfile on;\n  tcp_nopush on;\n"
                              << "  keepalive_requests 1000000;\n"
                              << "  client_body_temp_path " << (prefix / "body") << ";\n"
                              << "  proxy_temp_path " << (prefix / "proxy") << ";\n"
                              << "  fastcgi_temp_path " << (prefix / "fastcgi") << ";\n"
                              << "  uwsgi_temp_path " << (prefix / "uwsgi") << ";\n"
                              << "  scgi_temp_path " << (prefix / "scgi") << ";\n"
                              << "  types { video/mp2t ts; }\n"
                              << "  server {\n    listen 127.0.0.1:" << m_port << ";\n    root "
                              << root << ";\n  }\n}\n";
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(binary, {"-p", QString::fromStdString(prefix.string()), "-c",
                                 QString::fromStdString(config.string())});
        if (!m_process.waitForStarted(5000))
            return;
        // Ready once it accepts a connection; bounded to about five seconds.
        for (int attempt = 0; attempt < 100 && !m_ready; ++attempt) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            m_ready = socket.waitForConnected(50);
            if (!m_ready)
                QThread::msleep(50);
        }
    }
    ~Nginx()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

    bool ready() const { return m_ready; }
    quint16 port() const { return m_port; }

private:
    quint16 m_port;
    QProcess m_process;
    bool m_ready = false;
};

/// One GET to the server on 127.0.0.1, read until the server closes; bounded to ten seconds.
class Fetch : public QObject
{
public:
    Fetch(quint16 port, QByteArray path) : m_path(std::move(path))
    {
        connect(&m_socket, &QTcpSocket::connected, this, [this, port] {
            m_socket.write("GET " + m_path + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                           QByteArray::number(port) + "\r\nConnection: close\r\n\r\n");
        });
        connect(&m_socket, &QTcpSocket::readyRead, this,
                [this] { m_answer += m_socket.readAll(); });
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] { m_done = true; });
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] { m_done = true; });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_clock.start();
    }
    bool done() const { return m_done || m_clock.elapsed() > 10'000; }
    /// The status of a complete answer; 0 for none.
    int status() const { return m_answer.startsWith("HTTP/1.1 ") ? m_answer.mid(9, 3).toInt() : 0; }

private:
    QTcpSocket m_socket;
    QByteArray m_path;
    QByteArray m_answer;
    QElapsedTimer m_clock;
    bool m_done = false;
};

void spinUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

int get(quint16 port, const QByteArray &path)
{
    Fetch fetch(port, path);
    spinUntil([&] { return fetch.done(); });
    return fetch.status();
}

/// An HLS playlist of 2 s segments `from` to `to`, named "<prefix><n>.ts".
QByteArray playlist(int from, int to, bool ended, const std::string &prefix = {})
{
    std::string text =
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:" +
        std::to_string(from) + "\n";
    for (int n = from; n <= to; ++n)
        text += "#EXTINF:2.0,\n" + prefix + std::to_string(n) + ".ts\n";
    if (ended)
        text += "#EXT-X-ENDLIST\n";
    return QByteArray::fromStdString(text);
}

/// The v2 paths of one registered track.
struct V2Track
{
    std::string handle;
    std::string trackId;

    QByteArray manifest(const char *purpose) const
    {
        return QByteArray::fromStdString("/playback/v1/" + handle + "/" + trackId + "/" + purpose +
                                         "/manifest.m3u8");
    }
    QByteArray segment(int sequence) const
    {
        return QByteArray::fromStdString("/playback/v1/" + handle + "/" + trackId + "/segments/" +
                                         trackId + "%3A0%3A" + std::to_string(sequence) + ".ts");
    }
};

V2Track registerBoxTrack(PlaybackHandleRegistry &handles, const std::string &boxBase,
                         const std::string &trackId, TrackLifecycle lifecycle)
{
    PlaybackSourceDescriptor source;
    source.kind = SourceKind::Recorder;
    source.manifestUri = boxBase + "/" + trackId + "/vod.m3u8";
    source.liveManifestUri = boxBase + "/" + trackId + "/live.m3u8";
    VideoTrack track;
    track.trackId = trackId;
    track.lifecycle = lifecycle;
    track.sources = {source};
    return {handles.registerTracks(1, "owner-1", {track}).handleId, trackId};
}

/// A live track at the box: its archive holds `archived` segments and its live window of six
/// gains one segment with every request.
struct LiveTrack
{
    int archived = 0;
    int head = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const std::filesystem::path root = std::filesystem::path(dir.path().toStdString()) / "media";
    const auto segments = root / "m1" / "HlsHevc";
    std::filesystem::create_directories(segments);
    for (int i = 0; i < segmentCount; ++i) {
        std::string bytes(segmentBytes, 'v');
        for (qint64 p = 0; p < segmentBytes; p += 188)
            bytes[static_cast<std::size_t>(p)] = '\x47';
        std::ofstream(segments / ("seg" + std::to_string(i) + ".ts"), std::ios::binary) << bytes;
    }

    PlaybackHandleRegistry handles;
    PlaybackCredentialRegistry credentials;
    CloudGrantRegistry grants{{}, {}};
    MediaServerOptions options;
    options.cacheRoot = root;
    options.basePort = 0; // any free port: never the app's range
    options.portAttempts = 1;
    MediaServerImpl server(options, handles, credentials, grants, nullptr);
    bool started = false;
    auto start = [&]() -> QCoro::Task<> { started = (co_await server.start()).ok(); };
    auto task = start();
    while (!task.isReady())
        QCoreApplication::processEvents();
    if (!started) {
        std::fprintf(stderr, "media server did not start\n");
        return 1;
    }
    handles.activateAccount(1, "owner-1");
    std::unique_ptr<Nginx> nginx;
    if (std::filesystem::exists(Nginx::binary)) {
        nginx = std::make_unique<Nginx>(root, root.parent_path() / "nginx");
        if (!nginx->ready()) {
            std::fprintf(stderr, "nginx did not start\n");
            return 1;
        }
    }
    BenchPeer raw(BenchPeer::files(segments));
    const quint16 baselinePort = nginx ? nginx->port() : raw.port();

    // The box of the v2 runs: the files of the segment folder by name, and live tracks whose
    // window grows with every request.
    std::map<std::string, LiveTrack> live;
    const auto files = BenchPeer::files(segments);
    BenchPeer box([&live, &files](const QByteArray &target) {
        const auto parts = target.split('/');
        const auto found = live.find(parts.value(1).toStdString());
        if (found == live.end() || !target.endsWith(".m3u8"))
            return files(target);
        auto &track = found->second;
        if (target.endsWith("/vod.m3u8"))
            return playlist(0, track.archived - 1, false);
        ++track.head;
        return playlist(std::max(0, track.head - 5), track.head, false);
    });
    {
        auto text = playlist(0, segmentCount - 1, true, "seg");
        std::ofstream(segments / "vod.m3u8", std::ios::binary) << text.toStdString();
        std::ofstream(segments / "live.m3u8", std::ios::binary) << text.toStdString();
    }

    // Every v2 segment is fetched once, so that the load is served from the cache.
    const auto cached = registerBoxTrack(handles, box.baseUrl(), "tv", TrackLifecycle::Finalized);
    std::vector<QByteArray> v1Paths;
    std::vector<QByteArray> v2Paths;
    for (int i = 0; i < segmentCount; ++i) {
        v1Paths.push_back("/m1/HlsHevc/seg" + QByteArray::number(i) + ".ts");
        v2Paths.push_back(cached.segment(i));
    }
    if (get(server.port(), cached.manifest("archive")) != 200) {
        std::fprintf(stderr, "the v2 archive manifest was not served\n");
        return 1;
    }
    for (const auto &path : v2Paths) {
        if (get(server.port(), path) != 200) {
            std::fprintf(stderr, "a v2 segment was not served\n");
            return 1;
        }
    }
    int boxSegmentRequests = 0;
    for (int i = 0; i < segmentCount; ++i)
        boxSegmentRequests += box.requests("/tv/seg" + QByteArray::number(i) + ".ts");

    bool met = true;
    const auto table = [&](const char *title, const std::vector<QByteArray> &paths,
                           const std::vector<QByteArray> &basePaths) {
        std::printf("%s\n%-12s %12s %10s %12s %10s %8s %8s\n", title, "connections", "server MB/s",
                    "p99 ms", nginx ? "nginx MB/s" : "raw MB/s", "p99 ms", "ratio", "p99 x");
        for (const int connections : {1, 4, 16}) {
            const auto ours = runLoad(server.port(), paths, connections);
            const auto base = runLoad(baselinePort, basePaths, connections);
            const double ratio =
                base.megabytesPerSecond > 0 ? ours.megabytesPerSecond / base.megabytesPerSecond : 0;
            const double tail = base.p99Ms > 0 ? ours.p99Ms / base.p99Ms : 0;
            std::printf("%-12d %12.1f %10.2f %12.1f %10.2f %8.2f %8.2f\n", connections,
                        ours.megabytesPerSecond, ours.p99Ms, base.megabytesPerSecond, base.p99Ms,
                        ratio, tail);
            met = met && ratio >= 0.5 && tail <= 2.0 && ours.requests > 0;
        }
    };
    table("legacy cached segments", v1Paths, v1Paths);
    table("v2 cached segments, sidecar-checked", v2Paths, v1Paths);
    int afterLoad = 0;
    for (int i = 0; i < segmentCount; ++i)
        afterLoad += box.requests("/tv/seg" + QByteArray::number(i) + ".ts");
    std::printf("v2 segments fetched from the box: %d to fill the cache, %d during the load\n",
                boxSegmentRequests, afterLoad - boxSegmentRequests);
    met = met && afterLoad == boxSegmentRequests;
    std::printf(nginx ? "baseline: nginx, one worker, sendfile, on 127.0.0.1\n"
                      : "baseline: a raw QTcpServer file sender in this process (nginx is not "
                        "installed)\n");

    // Live reloads: the canonical manifest is first filled from the archive, then every
    // iteration is one player reload that brings one new segment.
    bool reloadsAnswered = true;
    for (const int archived : {100, 1800}) {
        const auto trackId = "live" + std::to_string(archived);
        live[trackId] = LiveTrack{archived, archived - 1};
        const auto track =
            registerBoxTrack(handles, box.baseUrl(), trackId, TrackLifecycle::Growing);
        reloadsAnswered = reloadsAnswered && get(server.port(), track.manifest("archive")) == 200;
        benchmark::RegisterBenchmark("BM_V2LiveReload",
                                     [&server, &reloadsAnswered, track](benchmark::State &state) {
                                         for (auto _ : state)
                                             reloadsAnswered =
                                                 reloadsAnswered &&
                                                 get(server.port(), track.manifest("live")) == 200;
                                     })
            ->Arg(archived)
            ->Iterations(100)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    zavro::bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto reloadRatio =
        reporter.ratio("BM_V2LiveReload/1800/iterations:100", "BM_V2LiveReload/100/iterations:100");
    reporter.printRatio("live reload, 1,800 against 100 segments",
                        "BM_V2LiveReload/1800/iterations:100", "BM_V2LiveReload/100/iterations:100",
                        "target <= 3");
    met = met && reloadsAnswered && reloadRatio && *reloadRatio <= 3.0;
    if (!reloadsAnswered)
        std::printf("a live reload was not answered with 200\n");

    // Three players starting on one segment the cache does not hold yet, while the box is slow.
    const auto shared = registerBoxTrack(handles, box.baseUrl(), "tc", TrackLifecycle::Finalized);
    box.setDelay(std::chrono::milliseconds{200});
    bool sharedServed = get(server.port(), shared.manifest("archive")) == 200;
    {
        std::vector<std::unique_ptr<Fetch>> players;
        for (int i = 0; i < 3; ++i)
            players.push_back(std::make_unique<Fetch>(server.port(), shared.segment(0)));
        spinUntil([&] {
            return std::all_of(players.begin(), players.end(),
                               [](const auto &player) { return player->done(); });
        });
        for (const auto &player : players)
            sharedServed = sharedServed && player->status() == 200;
    }
    const int upstream = box.requests("/tc/seg0.ts");
    std::printf("three players on one segment: %d upstream request(s), %s (target exactly 1)\n",
                upstream, sharedServed ? "all answered 200" : "not all answered 200");
    met = met && sharedServed && upstream == 1;

    std::printf("%s\n", met ? "target met" : "target missed");
    return met ? 0 : 1;
}

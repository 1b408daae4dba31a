// Throughput and tail latency of the media server serving 1 MB cached segments over keep-alive
// HTTP/1.1 at 1, 4 and 16 connections, against nginx with one worker serving the same files on
// 127.0.0.1, driven by the same load generator in the same run. The server must reach at least
// half the baseline's throughput with a p99 latency at most twice the baseline's. Without nginx
// (it is installed for this benchmark only, never by the dependency script) the baseline is a raw
// QTcpServer file sender in this process, and the run says so.
#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/media_server/playback_credential_registry.h"
#include "data/services/media_server/playback_handle_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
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
#include <memory>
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
    LoadConnection(quint16 port, int offset, std::vector<double> &latencies, qint64 &bytes,
                   const std::atomic<bool> &stop)
        : m_port(port), m_next(offset), m_latencies(latencies), m_bytes(bytes), m_stop(stop)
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
        const auto path = "/m1/HlsHevc/seg" + QByteArray::number(m_next++ % segmentCount) + ".ts";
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
    int m_next;
    std::vector<double> &m_latencies;
    qint64 &m_bytes;
    const std::atomic<bool> &m_stop;
    QElapsedTimer m_clock;
    QByteArray m_head;
    qint64 m_remaining = -1;
};

/// Runs `connections` load connections on a thread of their own against the port.
LoadResult runLoad(quint16 port, int connections)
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
            clients.push_back(new LoadConnection(port, i, latencies, bytes, stop));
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

/// The baseline: reads each requested file and writes it back, nothing else.
class RawFileSender : public QObject
{
public:
    explicit RawFileSender(std::filesystem::path dir) : m_dir(std::move(dir))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (auto *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void serve(QTcpSocket *socket)
    {
        auto &buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (auto end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
            const auto target = buffer.left(end).split(' ').value(1);
            buffer.remove(0, end + 4);
            QFile file(
                QString::fromStdString((m_dir / target.split('/').last().toStdString()).string()));
            file.open(QIODevice::ReadOnly);
            const auto body = file.readAll();
            socket->write("HTTP/1.1 200 OK\r\ncontent-type: video/mp2t\r\ncontent-length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n");
            socket->write(body);
        }
    }

    QTcpServer m_server;
    std::filesystem::path m_dir;
    std::map<QTcpSocket *, QByteArray> m_buffers;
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
    std::unique_ptr<Nginx> nginx;
    if (std::filesystem::exists(Nginx::binary)) {
        nginx = std::make_unique<Nginx>(root, root.parent_path() / "nginx");
        if (!nginx->ready()) {
            std::fprintf(stderr, "nginx did not start\n");
            return 1;
        }
    }
    RawFileSender raw(segments);
    const quint16 baselinePort = nginx ? nginx->port() : raw.port();

    std::printf("%-12s %12s %10s %12s %10s %8s %8s\n", "connections", "server MB/s", "p99 ms",
                nginx ? "nginx MB/s" : "raw MB/s", "p99 ms", "ratio", "p99 x");
    bool met = true;
    for (const int connections : {1, 4, 16}) {
        const auto ours = runLoad(server.port(), connections);
        const auto base = runLoad(baselinePort, connections);
        const double ratio =
            base.megabytesPerSecond > 0 ? ours.megabytesPerSecond / base.megabytesPerSecond : 0;
        const double tail = base.p99Ms > 0 ? ours.p99Ms / base.p99Ms : 0;
        std::printf("%-12d %12.1f %10.2f %12.1f %10.2f %8.2f %8.2f\n", connections,
                    ours.megabytesPerSecond, ours.p99Ms, base.megabytesPerSecond, base.p99Ms, ratio,
                    tail);
        met = met && ratio >= 0.5 && tail <= 2.0 && ours.requests > 0;
    }
    std::printf(nginx ? "baseline: nginx, one worker, sendfile, on 127.0.0.1\n"
                      : "baseline: a raw QTcpServer file sender in this process (nginx is not "
                        "installed)\n");
    std::printf("%s\n", met ? "target met" : "target missed");
    return met ? 0 : 1;
}

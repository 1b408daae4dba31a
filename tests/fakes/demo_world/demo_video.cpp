#include "tests/fakes/demo_world/demo_video.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#ifndef ZAVRO_DEMO_VIDEO_CACHE
#define ZAVRO_DEMO_VIDEO_CACHE "demo_video"
#endif

namespace zavro::test {

namespace {

/// Enough for the 90 minutes on a slow machine; a run that takes longer is stopped.
constexpr int generationTimeoutMs = 10 * 60 * 1000;

/// The exclusive lock on "<slug>.lock" beside a video, held by whoever makes the video: worlds
/// started at once (parallel test batches, `make demo` beside the tests) share one cache folder,
/// and two makers would empty and refill each other's scratch folder. A second world waits for
/// the first and reads what it made. The kernel lets go of the lock with the process that holds
/// it, so a killed maker leaves nothing held; the file itself stays and is never written.
class MakerLock
{
public:
    explicit MakerLock(const std::filesystem::path &path)
        : m_path(path), m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {}
    ~MakerLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MakerLock(const MakerLock &) = delete;
    MakerLock &operator=(const MakerLock &) = delete;

    /// Waits until this holds the lock, at most `patience`; false with `error` set when the file
    /// cannot be locked or another maker held it that long.
    bool acquire(std::chrono::milliseconds patience, std::string *error) const
    {
        if (m_fd < 0) {
            *error = m_path.string() + ": " + std::strerror(errno);
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                *error = m_path.string() + ": " + std::strerror(errno);
                return false;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                *error = m_path.string() + ": another world made this video for longer than " +
                         std::to_string(patience.count() / 1000) + " s";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

private:
    std::filesystem::path m_path;
    int m_fd;
};

} // namespace

DemoVideoGenerator::DemoVideoGenerator(std::filesystem::path cacheDir)
    : m_cacheDir(std::move(cacheDir))
{}

std::filesystem::path DemoVideoGenerator::defaultCacheDir()
{
    const auto overridden = qEnvironmentVariable("ZAVRO_DEMO_VIDEO_DIR");
    return overridden.isEmpty() ? std::filesystem::path(ZAVRO_DEMO_VIDEO_CACHE)
                                : std::filesystem::path(overridden.toStdString());
}

std::optional<DemoCameraVideo> DemoVideoGenerator::read(const std::filesystem::path &dir)
{
    std::ifstream in(dir / "playlist.m3u8");
    if (!in)
        return std::nullopt;
    DemoCameraVideo video;
    video.dir = dir;
    std::string line;
    std::optional<std::chrono::milliseconds> pending;
    while (std::getline(in, line)) {
        if (line.rfind("#EXTINF:", 0) == 0) {
            const auto seconds = std::strtod(line.c_str() + 8, nullptr);
            pending = std::chrono::milliseconds(std::llround(seconds * 1000));
        } else if (!line.empty() && line[0] != '#' && pending) {
            if (!std::filesystem::exists(dir / line))
                return std::nullopt;
            video.segments.emplace_back(line, *pending);
            video.length += *pending;
            pending.reset();
        }
    }
    if (video.segments.empty())
        return std::nullopt;
    return video;
}

std::optional<DemoCameraVideo> DemoVideoGenerator::camera(const std::string &slug,
                                                          const std::string &label, int minutes,
                                                          std::string *error) const
{
    const auto dir = m_cacheDir / (std::to_string(minutes) + "min") / slug;
    if (auto cached = read(dir))
        return cached;
    const auto ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        *error = "ffmpeg is not installed (scripts/install-deps installs it)";
        return std::nullopt;
    }
    std::error_code failed;
    std::filesystem::create_directories(dir.parent_path(), failed);
    if (failed) {
        *error = dir.parent_path().string() + ": " + failed.message();
        return std::nullopt;
    }
    const MakerLock lock(dir.parent_path() / (slug + ".lock"));
    // A maker that runs into its own time-out lets go well before this.
    if (!lock.acquire(std::chrono::milliseconds(generationTimeoutMs) + std::chrono::minutes(1),
                      error))
        return std::nullopt;
    // Made by the world that held the lock before this one.
    if (auto cached = read(dir))
        return cached;
    const auto scratch = dir.parent_path() / (slug + ".partial");
    std::filesystem::remove_all(scratch, failed);
    std::filesystem::create_directories(scratch, failed);
    if (failed) {
        *error = scratch.string() + ": " + failed.message();
        return std::nullopt;
    }
    // The name and the match clock in the top left corner of a moving test picture; a key frame
    // every 4 s, so that every segment starts with one.
    const auto overlay =
        QStringLiteral("drawtext=text='%1  %{pts\\:hms}':fontcolor=white:fontsize=16:box=1:"
                       "boxcolor=black@0.6:boxborderw=4:x=8:y=8")
            .arg(QString::fromStdString(label));
    const QStringList arguments{
        QStringLiteral("-hide_banner"),
        QStringLiteral("-loglevel"),
        QStringLiteral("error"),
        QStringLiteral("-nostdin"),
        QStringLiteral("-f"),
        QStringLiteral("lavfi"),
        QStringLiteral("-i"),
        QStringLiteral("testsrc2=size=320x180:rate=5:duration=%1").arg(minutes * 60),
        QStringLiteral("-vf"),
        overlay,
        QStringLiteral("-c:v"),
        QStringLiteral("libx264"),
        QStringLiteral("-preset"),
        QStringLiteral("ultrafast"),
        QStringLiteral("-b:v"),
        QStringLiteral("48k"),
        QStringLiteral("-g"),
        QStringLiteral("20"),
        QStringLiteral("-keyint_min"),
        QStringLiteral("20"),
        QStringLiteral("-sc_threshold"),
        QStringLiteral("0"),
        QStringLiteral("-pix_fmt"),
        QStringLiteral("yuv420p"),
        QStringLiteral("-f"),
        QStringLiteral("hls"),
        QStringLiteral("-hls_time"),
        QString::number(segmentLength.count()),
        QStringLiteral("-hls_playlist_type"),
        QStringLiteral("vod"),
        QStringLiteral("-hls_segment_filename"),
        QString::fromStdString((scratch / "segment_%04d.ts").string()),
        QString::fromStdString((scratch / "playlist.m3u8").string()),
    };
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ffmpeg, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(generationTimeoutMs) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        *error = "ffmpeg failed: " + process.readAll().trimmed().toStdString();
        std::filesystem::remove_all(scratch, failed);
        return std::nullopt;
    }
    std::filesystem::remove_all(dir, failed);
    std::filesystem::rename(scratch, dir, failed);
    if (failed) {
        *error = dir.string() + ": " + failed.message();
        return std::nullopt;
    }
    auto video = read(dir);
    if (!video)
        *error = dir.string() + ": ffmpeg wrote no playable playlist";
    return video;
}

std::string demoPlaylist(const DemoCameraVideo &video, std::size_t count, bool ended)
{
    std::ostringstream text;
    text << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:"
         << DemoVideoGenerator::segmentLength.count() << "\n#EXT-X-MEDIA-SEQUENCE:0\n";
    text << (ended ? "#EXT-X-PLAYLIST-TYPE:VOD\n" : "#EXT-X-PLAYLIST-TYPE:EVENT\n");
    count = std::min(count, video.segments.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto &[name, length] = video.segments[i];
        text << "#EXTINF:" << length.count() / 1000 << "."
             << std::to_string(1000 + length.count() % 1000).substr(1) << ",\n"
             << name << "\n";
    }
    if (ended)
        text << "#EXT-X-ENDLIST\n";
    return text.str();
}

} // namespace zavro::test

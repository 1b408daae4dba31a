#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zavro::test {

/// One camera's recording of the demo match as HLS on disk: a playlist and its segments, each
/// frame showing the camera's name and the running match clock.
struct DemoCameraVideo
{
    std::filesystem::path dir;
    /// The segment files in playlist order, with their lengths.
    std::vector<std::pair<std::string, std::chrono::milliseconds>> segments;
    std::chrono::milliseconds length{0};
};

/// Makes the demo match's camera videos with Debian's ffmpeg (small picture, low frame rate and
/// bitrate, 4 s segments) and keeps them in a cache folder, so that only the first start of a
/// world pays for them: a video is written into a scratch folder and moved into place when it is
/// complete, so an interrupted run never leaves a half video behind. Worlds that start at once
/// make each video once: one holds the video's lock while it makes it, the others wait for the
/// lock and then read what it made.
class DemoVideoGenerator
{
public:
    static constexpr std::chrono::seconds segmentLength{4};

    /// `cacheDir` holds one folder per match length and camera.
    explicit DemoVideoGenerator(std::filesystem::path cacheDir);

    /// The video of the camera `slug` (a folder name) labelled `label`, `minutes` long; made now
    /// when the cache has none. None, with `error` set, when ffmpeg is missing or fails.
    std::optional<DemoCameraVideo> camera(const std::string &slug, const std::string &label,
                                          int minutes, std::string *error) const;

    /// The cache folder of the build tree, or `ZAVRO_DEMO_VIDEO_DIR` when that is set.
    static std::filesystem::path defaultCacheDir();

    /// Reads a finished video's playlist; none when it is missing or names no segment.
    static std::optional<DemoCameraVideo> read(const std::filesystem::path &dir);

private:
    std::filesystem::path m_cacheDir;
};

/// A playlist of the first `count` segments of `video`, naming them relatively; `ended` closes it
/// as a finished recording, else it reads as one that is still growing.
std::string demoPlaylist(const DemoCameraVideo &video, std::size_t count, bool ended);

} // namespace zavro::test

#pragma once

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace zavro {

/// Keeps the segments no offline playlist protects (the media server's ephemeral playback cache
/// under "v2", and legacy format folders without any playlist) under a byte cap by deleting the
/// oldest first. Downloads with a playlist and segments the media server keeps are never touched.
/// Runs at most once per interval; walks follow no links. Main thread only.
class LiveCacheLru
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::int64_t defaultMaxBytes = std::int64_t{1} << 31;
    static constexpr std::chrono::seconds minInterval{5};

    explicit LiveCacheLru(std::filesystem::path root, std::int64_t maxBytes = defaultMaxBytes,
                          Clock clock = std::chrono::steady_clock::now);

    /// Trims when the last run ended at least minInterval ago; completes when done.
    QCoro::Task<void> maybeEnforce();

private:
    struct LiveSegment
    {
        std::filesystem::path file;
        std::int64_t size = 0;
        std::filesystem::file_time_type modified;
        bool hasSidecar = false;
    };
    void enforceNow();
    std::vector<LiveSegment> scan() const;
    void scanLegacyMedia(const std::filesystem::path &mediaDir,
                         std::vector<LiveSegment> &found) const;
    void scanV2(const std::filesystem::path &dir, std::vector<LiveSegment> &found) const;

    std::filesystem::path m_root;
    std::int64_t m_maxBytes;
    Clock m_clock;
    std::optional<std::chrono::steady_clock::time_point> m_lastRun;
    ZavroLogger m_log{"LiveCacheLru"};
};

} // namespace zavro

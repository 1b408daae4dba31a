#include "data/services/media_cache/live_cache_lru.h"

#include "data/services/media_cache/media_cache_path_resolver.h"
#include "data/services/media_server/v2/segment_cache_metadata_store.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

namespace zavro {

namespace fs = std::filesystem;

namespace {

bool isRegularNotLink(const fs::directory_entry &entry)
{
    std::error_code error;
    return fs::is_regular_file(entry.symlink_status(error)) && !error;
}

bool isDirectoryNotLink(const fs::directory_entry &entry)
{
    std::error_code error;
    return fs::is_directory(entry.symlink_status(error)) && !error;
}

} // namespace

LiveCacheLru::LiveCacheLru(fs::path root, std::int64_t maxBytes, Clock clock)
    : m_root(std::move(root)), m_maxBytes(maxBytes), m_clock(std::move(clock))
{}

QCoro::Task<void> LiveCacheLru::maybeEnforce()
{
    if (m_lastRun && m_clock() - *m_lastRun < minInterval)
        co_return;
    // The run is synchronous, so no second run can start while this one is under way.
    try {
        enforceNow();
    } catch (...) {
        m_lastRun = m_clock();
        throw;
    }
    m_lastRun = m_clock();
}

void LiveCacheLru::enforceNow()
{
    std::error_code error;
    if (m_root.empty() || !m_root.is_absolute() || !fs::is_directory(m_root, error))
        return;
    auto segments = scan();
    std::int64_t total = 0;
    for (const auto &segment : segments)
        total += segment.size;
    if (total <= m_maxBytes)
        return;
    m_log.info("live-cache over cap: " + std::to_string(total) + " B > " +
               std::to_string(m_maxBytes) + " — evicting oldest");
    std::sort(segments.begin(), segments.end(),
              [](const LiveSegment &a, const LiveSegment &b) { return a.modified < b.modified; });
    std::int64_t freed = 0;
    int removed = 0;
    for (const auto &segment : segments) {
        if (total - freed <= m_maxBytes)
            break;
        std::error_code removeError;
        if (!fs::remove(segment.file, removeError) || removeError) {
            m_log.warning("live-cache evict failed for " + segment.file.string(),
                          ErrorInfo("FileSystemException", removeError.message()));
            continue;
        }
        if (segment.hasSidecar) {
            std::error_code sidecarError;
            fs::remove(SegmentCacheMetadataStore::fileFor(segment.file), sidecarError);
        }
        ++removed;
        freed += segment.size;
    }
    m_log.info("live-cache eviction done: removed " + std::to_string(removed) +
               " segments, freed " + std::to_string(freed) + " B");
}

std::vector<LiveCacheLru::LiveSegment> LiveCacheLru::scan() const
{
    std::vector<LiveSegment> found;
    std::error_code error;
    fs::directory_iterator it(m_root, error);
    if (error)
        return found;
    for (const auto &entry : it) {
        if (!isDirectoryNotLink(entry))
            continue;
        if (entry.path().filename() == "v2")
            scanV2(entry.path(), found);
        else
            scanLegacyMedia(entry.path(), found);
    }
    return found;
}

void LiveCacheLru::scanLegacyMedia(const fs::path &mediaDir, std::vector<LiveSegment> &found) const
{
    std::error_code error;
    fs::directory_iterator it(mediaDir, error);
    if (error) {
        m_log.warning("live-cache scan aborted mid-iteration",
                      ErrorInfo("FileSystemException", error.message()));
        return;
    }
    // A format folder is a download when it, or a folder naming the same format in another
    // spelling ("hls_h264" beside "HlsH264"), holds any playlist: the playlist may list its
    // segments through the matching rule of the path resolver.
    std::map<std::string, std::vector<fs::path>> formats;
    std::set<std::string> protectedFormats;
    for (const auto &entry : it) {
        if (!isDirectoryNotLink(entry))
            continue;
        const auto key =
            MediaCachePathResolver::normalizeFormatType(entry.path().filename().string());
        formats[key].push_back(entry.path());
        std::error_code listError;
        for (const auto &file : fs::directory_iterator(entry.path(), listError)) {
            if (file.path().filename().string().ends_with(".m3u8")) {
                protectedFormats.insert(key);
                break;
            }
        }
        if (listError)
            protectedFormats.insert(key); // unreadable: never guess that it is free to trim
    }
    for (const auto &[key, dirs] : formats) {
        if (protectedFormats.count(key))
            continue;
        for (const auto &dir : dirs) {
            std::error_code listError;
            for (const auto &file : fs::directory_iterator(dir, listError)) {
                if (!isRegularNotLink(file) || !file.path().filename().string().ends_with(".ts"))
                    continue;
                std::error_code statError;
                const auto size = file.file_size(statError);
                const auto modified = file.last_write_time(statError);
                if (statError) {
                    m_log.debug("stat failed for " + file.path().string());
                    continue;
                }
                found.push_back({file.path(), std::int64_t(size), modified, false});
            }
        }
    }
}

void LiveCacheLru::scanV2(const fs::path &dir, std::vector<LiveSegment> &found) const
{
    std::error_code error;
    fs::recursive_directory_iterator it(dir, fs::directory_options::none, error);
    if (error)
        return;
    for (auto end = fs::recursive_directory_iterator(); it != end; it.increment(error)) {
        if (error) {
            m_log.warning("live-cache scan aborted mid-iteration",
                          ErrorInfo("FileSystemException", error.message()));
            return;
        }
        const auto &entry = *it;
        if (!isRegularNotLink(entry) || !entry.path().filename().string().ends_with(".ts"))
            continue;
        const auto sidecar = SegmentCacheMetadataStore::readSync(entry.path());
        if (!sidecar || sidecar->persistenceStatus != SegmentPersistenceStatus::Ephemeral)
            continue;
        std::error_code statError;
        const auto size = entry.file_size(statError);
        const auto modified = entry.last_write_time(statError);
        if (statError) {
            m_log.debug("stat failed for " + entry.path().string());
            continue;
        }
        found.push_back({entry.path(), std::int64_t(size), modified, true});
    }
}

} // namespace zavro

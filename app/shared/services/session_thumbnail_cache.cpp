/*
 * Puts the rule of the picture stages on top of the file cache, which does the storing and
 * fetching. A served file comes back through a callback carrying its key, and an official key
 * removes the two earlier stages; removing a whole video drops all three.
 */
#include "app/shared/services/session_thumbnail_cache.h"

#include <array>
#include <string_view>

namespace zavro {

namespace {

constexpr std::string_view officialSuffix = ":official";
// The order matters: removeSuperseded takes the first two entries as the superseded ones.
constexpr std::array<std::string_view, 3> stages = {"initial", "session_plus_five", "official"};

} // namespace

FileCacheConfig SessionThumbnailCache::config(std::filesystem::path imageCacheDir)
{
    return FileCacheConfig{cacheKey, std::move(imageCacheDir), indexFileName, stalePeriod,
                           maxObjects};
}

SessionThumbnailCache::SessionThumbnailCache(std::shared_ptr<FileCache> files)
    : m_files(std::move(files))
{}

SessionThumbnailCache::~SessionThumbnailCache()
{
    *m_alive = false;
}

Stream<Result<FileCacheEvent>> SessionThumbnailCache::getFileStream(std::string url,
                                                                    std::optional<std::string> key)
{
    // The file cache looks the key up in its index first and fetches only when that misses.
    return m_files->getFileStream(std::move(url), std::move(key), true,
                                  [this, alive = m_alive](const FileCacheFile &file) {
                                      // The stream may outlive this object, so the flag is read
                                      // before any member is touched.
                                      if (*alive)
                                          removeSuperseded(file.key);
                                  });
}

void SessionThumbnailCache::removeSuperseded(const std::string &key)
{
    if (!key.ends_with(officialSuffix))
        return;
    // "v1:official" has 11 characters; without the 9 of the suffix "v1" is left, so "v1:initial"
    // and "v1:session_plus_five" go.
    const auto videoId = key.substr(0, key.size() - officialSuffix.size());
    for (const auto stage : {stages[0], stages[1]}) {
        // A failure is only logged, and the other stage is still tried.
        if (auto removed = m_files->removeFile(videoId + ":" + std::string(stage)); !removed)
            m_log.warning("A superseded thumbnail cannot be removed", removed.failure());
    }
}

Result<void> SessionThumbnailCache::removeVideo(const std::string &videoId)
{
    for (const auto stage : stages) {
        if (auto removed = m_files->removeFile(videoId + ":" + std::string(stage)); !removed)
            return removed;
    }
    return Result<void>{};
}

} // namespace zavro

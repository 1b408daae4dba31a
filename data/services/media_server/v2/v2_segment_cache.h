#pragma once

#include "data/services/media_server/v2/v2_playback_handler.h"

#include <QUrl>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zavro {

/// The outcome of one attempt to fetch a segment from one source.
enum class V2SegmentFetchResult { Success, Failure, GrantExpired };

/// The segment files of the v2 content: where each lives in the account's cache, whether it is
/// valid, and how one is written. A file is valid when its SHA-256 sidecar matches it; an
/// invalid one is deleted unless a running fetch of its key is replacing it.
/// A file is written under a temporary name and renamed into place after its sidecar, so no
/// file is ever seen in place without the record it is checked against.
/// Nothing is written once the track's account is no longer current or the fetch was cancelled.
/// A served file stops streaming when its handle no longer resolves to the same account.
/// Every result after the cache is destroyed is a failure. Main thread only.
class V2SegmentCache final
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    V2SegmentCache(V2PlaybackHandler &handler, Clock clock);
    ~V2SegmentCache();
    V2SegmentCache(const V2SegmentCache &) = delete;
    V2SegmentCache &operator=(const V2SegmentCache &) = delete;

    /// The cache file of a segment of the track, its directory derived once per track.
    Result<std::filesystem::path> segmentFile(const RegisteredPlaybackTrack &track,
                                              const SegmentKey &key);
    /// Whether the file is there and matches its sidecar; one stat when it was checked before.
    bool isValidCacheFile(const std::filesystem::path &file, const SegmentKey &key,
                          const std::string &fetchKey);
    /// A shared fetch of `fetchKey` starts or ends: its files are not deleted meanwhile.
    void beginFetch(const std::string &fetchKey);
    void endFetch(const std::string &fetchKey);

    /// One attempt at one source that ends by `deadline`, writing `file` and its sidecar.
    QCoro::Task<V2SegmentFetchResult> fetchSegment(std::shared_ptr<HttpCancelToken> cancellation,
                                                   std::chrono::steady_clock::time_point deadline,
                                                   SegmentKey key, RegisteredPlaybackTrack track,
                                                   PlaybackSourceDescriptor source, QUrl uri,
                                                   std::filesystem::path file);
    /// Copies the legacy cache's non-empty `legacy` file to `file` as a persistent segment;
    /// false when there is none or the copy stopped.
    QCoro::Task<bool> adoptLegacySegment(std::shared_ptr<HttpCancelToken> cancellation,
                                         std::optional<std::filesystem::path> legacy,
                                         SegmentKey key, RegisteredPlaybackTrack track,
                                         std::filesystem::path file);

    /// The file streamed as the segment's answer, else the answer to wait.
    MediaResponse fileResponse(const std::filesystem::path &file,
                               const RegisteredPlaybackTrack &track,
                               std::shared_ptr<HttpCancelToken> cancellation) const;
    /// 503 with a retry: the segment may come, or the cloud policy blocks it.
    MediaResponse segmentWait(const RegisteredPlaybackTrack &track) const;

    /// The active account holds the track's canonical manifest and one segment with a matching
    /// sidecar.
    bool hasLocalSnapshot(const std::string &trackId) const;
    /// The segments of the track the cache holds with content and a sidecar.
    std::set<SegmentKey> storedKeys(const RegisteredPlaybackTrack &track) const;
    /// The cache is still to be written for the track and the fetch was not cancelled.
    bool stillWanted(const RegisteredPlaybackTrack &track,
                     const std::shared_ptr<HttpCancelToken> &cancellation) const;

    void forget();

private:
    /// A regular file's size and modification time, as one stat gives them.
    struct ValidatedFile
    {
        std::uintmax_t size = 0;
        std::int64_t modifiedSeconds = 0;
        std::int64_t modifiedNanoseconds = 0;

        bool operator==(const ValidatedFile &) const = default;
    };

    /// None when the file is missing or no regular file.
    static std::optional<ValidatedFile> fileState(const std::filesystem::path &file);
    /// Renames a written temporary file and its sidecar over the segment's; throws when the
    /// segment's rename fails, leaving no sidecar behind.
    void moveIntoPlace(const std::filesystem::path &temporary, const std::filesystem::path &file,
                       const char *what);
    void rememberValid(const std::filesystem::path &file);
    /// Microseconds since the epoch, strictly growing within the process, so two fetches of one
    /// key never share a temporary name.
    std::int64_t temporaryStamp();

    V2PlaybackHandler &m_handler;
    Clock m_clock;
    std::map<std::filesystem::path, ValidatedFile> m_validated;
    /// The cache directory per owner, epoch and track.
    std::map<std::string, std::filesystem::path> m_trackDirectories;
    /// The fetch keys whose shared fetch is running: their files are being replaced, and a
    /// validity check in that moment must not delete what the fetch is completing.
    std::map<std::string, int> m_fetching;
    std::int64_t m_lastStamp = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro

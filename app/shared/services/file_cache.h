#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace zavro {

class HttpClient;
class TaskSet;

/// How one file cache keeps its files.
struct FileCacheConfig
{
    /// Names the cache in logs; caches with different keys never share entries.
    std::string cacheKey;
    std::filesystem::path folder;
    /// A JSON file inside `folder`.
    std::string indexFileName;
    /// An entry older than this is fetched again.
    std::chrono::seconds stalePeriod{0};
    /// Beyond this many entries the least recently used ones are removed.
    std::size_t maxObjects = 0;
};

/// Bytes of one download so far; `total` when the peer announced it.
struct FileCacheProgress
{
    std::string key;
    std::int64_t downloaded = 0;
    std::optional<std::int64_t> total;
    bool operator==(const FileCacheProgress &) const = default;
};

/// A cached file on disk.
struct FileCacheFile
{
    std::string key;
    std::filesystem::path path;
    /// The URL asked for; empty when the file was looked up by key alone.
    std::string url;
    /// Read from the cache rather than fetched now.
    bool fromCache = false;
    bool operator==(const FileCacheFile &) const = default;
};

using FileCacheEvent = std::variant<FileCacheProgress, FileCacheFile>;

/// Fetches the bytes of a URL for a file cache, reporting progress as it goes.
class FileFetcher
{
public:
    using Progress =
        std::function<void(std::int64_t downloaded, std::optional<std::int64_t> total)>;
    virtual ~FileFetcher() = default;
    virtual QCoro::Task<Result<QByteArray>> fetch(std::string url, Progress progress) = 0;
};

/// The fetcher over the App's HTTP client. The client hands a body over whole, so progress is
/// reported once, when the bytes are there.
std::shared_ptr<FileFetcher> httpFileFetcher(std::shared_ptr<HttpClient> client);

/// An on-disk cache of downloaded files: a JSON index of entries (key, when it goes stale, when
/// last used; no URL, since signed URLs are long and change) beside the files, which are named by
/// the SHA-256 of their key, so that no key (an id from a peer, say) ever becomes part of a path.
/// Files and index are written to a temporary name and renamed over the target. Main thread only;
/// the owner keeps it for the process.
class FileCache
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    /// Creates the folder with its parents and reads the index; an unreadable index is logged
    /// and the cache starts empty.
    FileCache(FileCacheConfig config, std::shared_ptr<FileFetcher> fetcher, Clock now = {});
    ~FileCache();
    FileCache(const FileCache &) = delete;
    FileCache &operator=(const FileCache &) = delete;

    const FileCacheConfig &config() const { return m_config; }

    /// The entry's file when the index holds a fresh entry for the key and its file is on disk.
    std::optional<FileCacheFile> cachedFile(const std::string &key);
    using FileHook = std::function<void(const FileCacheFile &)>;

    /// The cached file when there is one; else progress events (when asked for) and the fetched
    /// file. A failed fetch or write is a `Failure` value; the stream then ends. `beforeFile` runs
    /// just before the file is handed on, from disk or fresh. The work starts when the first
    /// listener arrives.
    Stream<Result<FileCacheEvent>> getFileStream(std::string url,
                                                 std::optional<std::string> key = std::nullopt,
                                                 bool withProgress = false,
                                                 FileHook beforeFile = {});
    /// Removes the entry and its file; a missing entry is no failure.
    Result<void> removeFile(const std::string &key);

    /// "<sha-256 of the key in hex>", the name of the key's file inside the folder.
    static std::string fileNameOf(const std::string &key);
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry
    {
        std::chrono::system_clock::time_point validTill;
        std::chrono::system_clock::time_point touched;
    };
    using Controller = StreamController<Result<FileCacheEvent>>;

    QCoro::Task<> run(std::int64_t id, std::string url, std::string key, bool withProgress,
                      FileHook beforeFile);
    Result<FileCacheFile> store(const std::string &key, std::string url, const QByteArray &bytes);
    Result<void> ensureFolder() const;
    void loadIndex();
    Result<void> saveIndex() const;
    void evictBeyondLimit();

    FileCacheConfig m_config;
    std::shared_ptr<FileFetcher> m_fetcher;
    Clock m_now;
    std::map<std::string, Entry> m_entries;
    std::map<std::int64_t, std::shared_ptr<Controller>> m_streams;
    std::int64_t m_nextStream = 0;
    std::unique_ptr<TaskSet> m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_log{"FileCache"};
};

} // namespace zavro

/*
 * Caches downloaded files in one folder, described by a JSON index kept beside them. Work on a
 * stream starts when it is listened to: `run` answers from a valid entry, or fetches the bytes,
 * checks their size and passes them to `store`, which writes the file, updates the entry, evicts
 * and saves the index. Progress events, if asked for, come before the final file or failure.
 * Coroutines and callbacks can outlast the cache, so a shared flag is tested before its members
 * are touched. The constructor reads the index; a damaged one means an empty cache, not an error.
 */
#include "app/shared/services/file_cache.h"

#include "core/async/task_set.h"
#include "core/disk/bounded_file.h"
#include "core/json/bounded_json.h"
#include "core/log/secret_redactor.h"
#include "core/result/failure.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/transport_failure.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QSaveFile>

#include <algorithm>
#include <system_error>
#include <vector>

namespace zavro {

namespace {

// Must match the number in the index file exactly: `loadIndex` drops an index with any other
// version, and the cache then starts empty.
constexpr int indexVersion = 1;
/// A thumbnail is a few hundred kilobytes; anything past this is not one.
constexpr std::int64_t maxFileBytes = std::int64_t{16} << 20;
constexpr auto fetchTimeout = std::chrono::seconds{30};

// Anything finer than a millisecond is cut off, so a time read back from the index can be slightly
// earlier than the one that was saved.
std::int64_t epochMs(std::chrono::system_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

std::chrono::system_clock::time_point fromEpochMs(std::int64_t ms)
{
    return std::chrono::system_clock::time_point{std::chrono::milliseconds{ms}};
}

// QSaveFile writes to a temporary file and puts it in the target's place on `commit`. When an
// earlier step fails, the temporary file is discarded and a previous target keeps its content.
Result<void> writeAtomically(const std::filesystem::path &target, const QByteArray &bytes)
{
    QSaveFile file(QString::fromStdString(target.string()));
    if (!file.open(QIODevice::WriteOnly))
        return Failure::unknown("cannot write " + target.filename().string() + ": " +
                                file.errorString().toStdString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        return Failure::unknown("cannot write " + target.filename().string() + ": " +
                                file.errorString().toStdString());
    return Result<void>{};
}

class HttpFileFetcher final : public FileFetcher
{
public:
    explicit HttpFileFetcher(std::shared_ptr<HttpClient> client) : m_client(std::move(client)) {}

    QCoro::Task<Result<QByteArray>> fetch(std::string url, Progress progress) override
    {
        HttpRequest request;
        request.method = HttpMethod::Get;
        request.url = std::move(url);
        request.timeouts.connect = fetchTimeout;
        request.timeouts.receive = fetchTimeout;
        auto sending = m_client->send(std::move(request));
        auto outcome = co_await std::move(sending);
        if (auto *error = std::get_if<HttpError>(&outcome))
            co_return failureFromTransportError(*error);
        auto body = std::get<HttpResponse>(std::move(outcome)).body;
        // Progress is reported once, after the whole body has arrived, with the downloaded size
        // equal to the total.
        if (progress)
            progress(body.size(), body.size());
        co_return body;
    }

private:
    std::shared_ptr<HttpClient> m_client;
};

} // namespace

std::shared_ptr<FileFetcher> httpFileFetcher(std::shared_ptr<HttpClient> client)
{
    return std::make_shared<HttpFileFetcher>(std::move(client));
}

FileCache::FileCache(FileCacheConfig config, std::shared_ptr<FileFetcher> fetcher, Clock now)
    : m_config(std::move(config)), m_fetcher(std::move(fetcher)),
      m_now(now ? std::move(now) : Clock([] { return std::chrono::system_clock::now(); })),
      m_tasks(std::make_unique<TaskSet>())
{
    // Not fatal: `store` and `saveIndex` try to create the folder again.
    if (auto created = ensureFolder(); !created)
        m_log.warning("The cache folder cannot be created", created.failure());
    loadIndex();
}

FileCache::~FileCache()
{
    *m_alive = false;
    for (auto &[id, stream] : m_streams)
        stream->close();
}

std::string FileCache::fileNameOf(const std::string &key)
{
    // The hash gives 64 hexadecimal characters for a key of any length, so a URL with slashes or a
    // query still makes a plain file name.
    return QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::optional<FileCacheFile> FileCache::cachedFile(const std::string &key)
{
    const auto it = m_entries.find(key);
    // The entry has already expired at `validTill` itself: stored at 12:00 with a stale period of
    // one hour, it is served until just before 13:00.
    if (it == m_entries.end() || m_now() >= it->second.validTill)
        return std::nullopt;
    const auto path = m_config.folder / fileNameOf(key);
    std::error_code error;
    // A file deleted from outside makes this a miss although the entry is still there; the next
    // `store` of the key writes both anew.
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    // Changed in memory only; the new time reaches the disk with the next `saveIndex`.
    it->second.touched = m_now();
    return FileCacheFile{key, path, {}, true};
}

Stream<Result<FileCacheEvent>> FileCache::getFileStream(std::string url,
                                                        std::optional<std::string> key,
                                                        bool withProgress, FileHook beforeFile)
{
    // Streams are numbered instead of found by key, because the same key can be requested by
    // several streams at once.
    const auto id = m_nextStream++;
    auto controller = std::make_shared<Controller>();
    // The map owns the controller until the work ends; the hook holds no reference to it.
    controller->setOnListen(
        [this, alive = m_alive, id, url, key = key.value_or(url), withProgress, beforeFile] {
            // The stream may first be listened to after the cache is gone, so the flag, which the
            // lambda shares, is read before `this` is used.
            if (*alive)
                m_tasks->start(run(id, url, key, withProgress, beforeFile));
        });
    m_streams.emplace(id, controller);
    return controller->stream();
}

QCoro::Task<> FileCache::run(std::int64_t id, std::string url, std::string key, bool withProgress,
                             FileHook beforeFile)
{
    const auto alive = m_alive;
    const auto streamIt = m_streams.find(id);
    if (streamIt == m_streams.end())
        co_return;
    const auto controller = streamIt->second;
    // The lambda holds the controller itself, so delivery works without the map. The flag is
    // tested after `add` and `close`, just before the one step that needs the cache.
    const auto finish = [this, alive, id, controller](Result<FileCacheEvent> last) {
        controller->add(last);
        controller->close();
        if (*alive)
            m_streams.erase(id);
    };

    // A hit makes no request and sends no progress. The URL is filled in here because an entry
    // does not keep it.
    if (auto cached = cachedFile(key)) {
        cached->url = url;
        if (beforeFile)
            beforeFile(*cached);
        finish(FileCacheEvent{*cached});
        co_return;
    }
    FileFetcher::Progress progress;
    if (withProgress) {
        // Captures the controller and the key but not `this`, so a late progress call does not
        // touch the cache.
        progress = [controller, key](std::int64_t downloaded, std::optional<std::int64_t> total) {
            controller->add(FileCacheEvent{FileCacheProgress{key, downloaded, total}});
        };
    }
    auto fetching = m_fetcher->fetch(url, std::move(progress));
    auto bytes = co_await std::move(fetching);
    // The cache may have been destroyed during the fetch. This check has to come before any member
    // is used; the bytes are then dropped and the stream ends without an event.
    if (!*alive) {
        controller->close();
        co_return;
    }
    if (!bytes) {
        finish(bytes.failure());
        co_return;
    }
    // Tested once the download is complete: 16,777,216 bytes pass, one more is refused. The URL is
    // redacted because the failure's message may end up in a log.
    if (bytes->size() > maxFileBytes) {
        finish(Failure::unknown("The file at " + redactSensitiveUrl(url) + " is too large"));
        co_return;
    }
    auto stored = store(key, url, *bytes);
    if (!stored) {
        finish(stored.failure());
        co_return;
    }
    // The hook runs after the file is on disk and before the listener receives the event, as it
    // does for a hit.
    if (beforeFile)
        beforeFile(*stored);
    finish(FileCacheEvent{std::move(stored).value()});
}

Result<FileCacheFile> FileCache::store(const std::string &key, std::string url,
                                       const QByteArray &bytes)
{
    // The folder may have been removed behind the cache's back (a user clearing caches).
    if (auto created = ensureFolder(); !created)
        return created.failure();
    const auto path = m_config.folder / fileNameOf(key);
    // The file is written before its entry is made, so a failed write adds no entry for a missing
    // file, and an earlier entry for the key stays as it was.
    if (auto written = writeAtomically(path, bytes); !written)
        return written.failure();
    const auto now = m_now();
    // Replaces an earlier entry for the key, which renews both its expiry and its last use.
    // Eviction follows, so the new entry counts towards the limit.
    m_entries[key] = Entry{now + m_config.stalePeriod, now};
    evictBeyondLimit();
    // A failure here is only logged: the file and its entry are usable in this run, though the
    // index on disk does not have the change.
    if (auto saved = saveIndex(); !saved)
        m_log.warning("The cache index cannot be written", saved.failure());
    return FileCacheFile{key, path, std::move(url), false};
}

Result<void> FileCache::removeFile(const std::string &key)
{
    const auto it = m_entries.find(key);
    std::error_code error;
    // Removing a file that does not exist is not an error, and the file is removed even when no
    // entry names it. On a real error the entry is kept.
    std::filesystem::remove(m_config.folder / fileNameOf(key), error);
    if (error)
        return Failure::unknown("cannot remove a cached file: " + error.message());
    if (it == m_entries.end())
        return Result<void>{};
    m_entries.erase(it);
    return saveIndex();
}

Result<void> FileCache::ensureFolder() const
{
    std::error_code error;
    std::filesystem::create_directories(m_config.folder, error);
    if (error)
        return Failure::unknown("cannot create the cache folder: " + error.message());
    return Result<void>{};
}

void FileCache::loadIndex()
{
    // An entry takes some 120 bytes: a full cache's index is far above the limit for one row.
    JsonLimits limits;
    // With 10,000 objects the limit is at least 2,560,000 bytes; for a small or zero `maxObjects`
    // the default of JsonLimits stands.
    limits.maxBytes = std::max(limits.maxBytes, m_config.maxObjects * std::size_t{256});
    const auto bad = [this](std::string_view why) {
        m_log.warning("The cache index is unusable (" + std::string(why) +
                      "); the cache starts empty");
        m_entries.clear();
    };
    // An index past the limit is refused before any of it is read, as damaged as one that does
    // not parse.
    const auto text = BoundedFile::read(m_config.folder / m_config.indexFileName, limits.maxBytes);
    if (!text) {
        const auto &failure = text.failure();
        // No index yet is the normal state of a new cache, so there is no warning.
        if (failure.kind() == FailureKind::NotFound)
            return;
        if (failure.kind() == FailureKind::Decoding)
            return bad(failure.message().value_or("too large"));
        m_log.warning("The cache index cannot be read; the cache starts empty", failure);
        return;
    }
    auto parsed = BoundedJson::parse(*text, limits);
    if (!parsed)
        return bad(parsed.failure().message().value_or("not JSON"));
    const auto &json = *parsed;
    // `value` throws on anything but an object, so that test comes first. A missing member yields
    // null, which equals neither the version nor the key and so counts as an unknown form.
    if (!json.is_object() || json.value("version", nlohmann::ordered_json()) != indexVersion ||
        json.value("cache", nlohmann::ordered_json()) != m_config.cacheKey)
        return bad("unknown form");
    const auto entries = json.find("entries");
    if (entries == json.end() || !entries->is_array())
        return bad("no entries");
    for (const auto &item : *entries) {
        // An entry from a damaged file is skipped alone; the others stay usable.
        if (!item.is_object())
            continue;
        const auto key = item.find("key");
        const auto validTill = item.find("validTill");
        const auto touched = item.find("touched");
        if (key == item.end() || !key->is_string() || validTill == item.end() ||
            !validTill->is_number_integer() || touched == item.end() ||
            !touched->is_number_integer())
            continue;
        // A key that occurs twice keeps its last entry. Expired entries are loaded as well;
        // `cachedFile` turns them away.
        m_entries[key->get<std::string>()] = Entry{fromEpochMs(validTill->get<std::int64_t>()),
                                                   fromEpochMs(touched->get<std::int64_t>())};
    }
}

Result<void> FileCache::saveIndex() const
{
    // The index is rebuilt in full from `m_entries` at every save, so entries skipped while
    // loading disappear from it here.
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const auto &[key, entry] : m_entries) {
        entries.push_back({{"key", key},
                           {"validTill", epochMs(entry.validTill)},
                           {"touched", epochMs(entry.touched)}});
    }
    nlohmann::ordered_json json;
    json["version"] = indexVersion;
    json["cache"] = m_config.cacheKey;
    json["entries"] = std::move(entries);
    if (auto created = ensureFolder(); !created)
        return created.failure();
    return writeAtomically(m_config.folder / m_config.indexFileName,
                           QByteArray::fromStdString(BoundedJson::dump(json)));
}

void FileCache::evictBeyondLimit()
{
    // A `maxObjects` of zero means no limit.
    if (m_config.maxObjects == 0 || m_entries.size() <= m_config.maxObjects)
        return;
    // Keys are copied out first, because the loop below erases from `m_entries`.
    std::vector<std::pair<std::chrono::system_clock::time_point, std::string>> byUse;
    byUse.reserve(m_entries.size());
    for (const auto &[key, entry] : m_entries)
        byUse.emplace_back(entry.touched, key);
    // Pairs sort by last use and then by key, so the least recently used come first and equal
    // times still have a fixed order.
    std::sort(byUse.begin(), byUse.end());
    // With 203 entries and a limit of 200, the first three in `byUse` go. The early return above
    // keeps this unsigned subtraction from wrapping.
    const auto excess = m_entries.size() - m_config.maxObjects;
    for (std::size_t i = 0; i < excess; ++i) {
        std::error_code error;
        std::filesystem::remove(m_config.folder / fileNameOf(byUse[i].second), error);
        m_entries.erase(byUse[i].second);
    }
}

} // namespace zavro

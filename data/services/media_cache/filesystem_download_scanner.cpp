/*
 * Takes stock of downloaded media on disk and deletes it, across two layouts under one root:
 * legacy folders <media>/<format> with .ts files, and the v2 tree, where a sidecar beside each
 * segment says which track it belongs to. Listings go through list, which reads the legacy folders
 * itself, takes the v2 tracks from scanV2 and merges the two. The per-format queries share
 * segmentFiles. No results are cached here: each call reads the file system afresh. Links are not
 * counted as segments or walked as folders.
 */
#include "data/services/media_cache/filesystem_download_scanner.h"

#include "data/services/media_cache/total_cache_bytes.h"
#include "data/services/media_server/v2/canonical_manifest_store.h"
#include "data/services/media_server/v2/playback_cache_layout.h"
#include "data/services/media_server/v2/segment_cache_metadata_store.h"

#include "core/disk/bounded_file.h"
#include "core/json/bounded_json.h"
#include "core/path/safe_path.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <system_error>

namespace zavro {

namespace fs = std::filesystem;

namespace {

// Names only the last path component, so messages do not spell out the full folder path.
Failure fileFailure(const std::string &what, const fs::path &path, const std::error_code &error)
{
    return Failure::unknown(what + " " + path.filename().string() + ": " + error.message());
}

/// The folders directly in `dir`, links left out, in name order so listings are stable.
Result<std::vector<fs::path>> subfolders(const fs::path &dir)
{
    std::vector<fs::path> found;
    std::error_code error;
    fs::directory_iterator it(dir, error);
    if (error)
        return fileFailure("Cannot list", dir, error);
    for (const auto &entry : it) {
        // An entry whose status cannot be read is left out; only a folder that cannot be opened
        // fails the listing.
        std::error_code statError;
        if (fs::is_directory(entry.symlink_status(statError)) && !statError)
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// False for a missing path, for a link to a folder and for a status that cannot be read. Callers
// take false to mean that there is nothing to list or delete.
bool isFolder(const fs::path &path)
{
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error)) && !error;
}

// Each kind of damage, from an unreadable file to JSON that is no manifest, gives nullopt, so that
// isV2Complete can turn to the previous file.
std::optional<HlsManifest> readManifestFile(const fs::path &file)
{
    // Read within the limits the media server reads the same file with; a file past their size
    // is damaged and is refused before any of it is read.
    const auto limits = JsonLimits::documentState();
    const auto text = BoundedFile::read(file, limits.maxBytes);
    if (!text)
        return std::nullopt;
    const auto json = BoundedJson::parse(*text, limits);
    if (!json || !json->is_object())
        return std::nullopt;
    auto manifest = CanonicalManifestStore::fromJson(*json);
    if (!manifest)
        return std::nullopt;
    return std::move(*manifest);
}

/// The track's finalized manifest names exactly the persisted segments. The manifest is read as
/// the media server reads it: the main file, else the one it replaced.
bool isV2Complete(const fs::path &trackDir, const std::set<SegmentKey> &persisted)
{
    const auto main = trackDir / std::string(PlaybackCacheLayout::canonicalManifestName);
    auto manifest = readManifestFile(main);
    // The previous file steps in only when the main one cannot be read. A readable main manifest
    // that is not finalized decides the matter, even if the older one looks complete.
    if (!manifest)
        manifest = readManifestFile(
            fs::path(main.string() + std::string(CanonicalManifestStore::previousSuffix)));
    if (!manifest || manifest->lifecycle != TrackLifecycle::Finalized ||
        manifest->trackId.empty() || manifest->segments.empty())
        return false;
    // The keys take the manifest's own track id, so a manifest for another track matches none of
    // the persisted segments. Segments listed twice collapse into one key.
    std::set<SegmentKey> listed;
    for (const auto &segment : manifest->segments)
        listed.insert(SegmentKey{manifest->trackId, segment.key.discontinuitySequence,
                                 segment.key.mediaSequence});
    // Equal sizes plus each listed key being persisted proves the sets equal. With 1, 2, 3 listed
    // and 1, 2 persisted the sizes differ; with 1, 2, 4 persisted the sizes agree, but 3 is not
    // found below.
    if (listed.size() != persisted.size())
        return false;
    for (const auto &key : listed)
        if (!persisted.count(key))
            return false;
    return true;
}

// A path that is already gone counts as deleted, because remove_all reports no error for it. A
// failure partway leaves the rest of the tree in place.
Result<void> removeAll(const fs::path &path)
{
    std::error_code error;
    fs::remove_all(path, error);
    if (error)
        return fileFailure("Cannot delete", path, error);
    return {};
}

} // namespace

// Gathers the .ts files directly inside each folder the resolver names for this format and medium,
// without descending. One folder that cannot be opened fails the whole call rather than giving a
// short list.
Result<std::vector<FilesystemDownloadScanner::SegmentFile>>
FilesystemDownloadScanner::segmentFiles(const std::string &formatType,
                                        const std::string &mediaId) const
{
    const auto dirs = m_resolver.resolveDirs(formatType, mediaId);
    if (!dirs)
        return dirs.failure();
    std::vector<SegmentFile> files;
    // Names are unique across the folders and the earlier folder wins: if two of them hold "a.ts",
    // only the first file's path and size are kept.
    std::set<std::string> seen;
    for (const auto &dir : *dirs) {
        std::error_code error;
        fs::directory_iterator it(dir, error);
        if (error)
            return Failure::unknown("Cannot list " + dir.filename().string() + ": " +
                                    error.message());
        for (const auto &entry : it) {
            const auto name = entry.path().filename().string();
            std::error_code statError;
            // symlink_status: a link is never counted, so nothing outside the tree is read.
            if (!fs::is_regular_file(entry.symlink_status(statError)) || statError)
                continue;
            // The length test must come first: for a name of one letter, size() - 3 would wrap
            // round to a huge position and compare would throw.
            if (name.size() < 3 || name.compare(name.size() - 3, 3, ".ts") != 0)
                continue;
            if (!seen.insert(name).second)
                continue;
            // A file whose size cannot be read stays in the list with 0 bytes, so its name still
            // counts as downloaded.
            const auto bytes = entry.file_size(statError);
            files.push_back({name, entry.path(), statError ? 0 : std::int64_t(bytes)});
        }
    }
    return files;
}

// Adds up the files after names are made unique, so a segment present in two folders counts once.
Result<std::int64_t> FilesystemDownloadScanner::getDownloadedBytes(const std::string &formatType,
                                                                   const std::string &mediaId) const
{
    const auto files = segmentFiles(formatType, mediaId);
    if (!files)
        return files.failure();
    std::int64_t total = 0;
    for (const auto &file : *files)
        total += file.bytes;
    return total;
}

Result<std::set<std::string>>
FilesystemDownloadScanner::getDownloadedSegments(const std::string &formatType,
                                                 const std::string &mediaId) const
{
    const auto files = segmentFiles(formatType, mediaId);
    if (!files)
        return files.failure();
    std::set<std::string> names;
    for (const auto &file : *files)
        names.insert(file.name);
    return names;
}

// Returns the names whose content does not look like MPEG-TS. They are a subset of what
// getDownloadedSegments gives for the same files, as both start from segmentFiles.
Result<std::set<std::string>>
FilesystemDownloadScanner::getInvalidSegments(const std::string &formatType,
                                              const std::string &mediaId) const
{
    const auto files = segmentFiles(formatType, mediaId);
    if (!files)
        return files.failure();
    std::set<std::string> names;
    for (const auto &file : *files)
        if (!isLikelyMpegTsSegment(file.path))
            names.insert(file.name);
    return names;
}

Result<std::vector<MediaDownloadInventory>> FilesystemDownloadScanner::listAllMediaDownloads() const
{
    // No set at all means every medium, which is not the same as an empty set; list and scanV2
    // both rely on that difference.
    return list(std::nullopt);
}

Result<std::vector<MediaDownloadInventory>>
FilesystemDownloadScanner::listMediaDownloads(const std::set<std::string> &mediaIds) const
{
    // Asking for no media gives no entries, without touching the disk.
    if (mediaIds.empty())
        return std::vector<MediaDownloadInventory>{};
    return list(mediaIds);
}

// Builds one entry per legacy format folder, then one per v2 track. A missing root gives an empty
// list, not a failure. With ids given, only those media are looked at.
Result<std::vector<MediaDownloadInventory>>
FilesystemDownloadScanner::list(const std::optional<std::set<std::string>> &mediaIds) const
{
    const auto &root = m_resolver.root();
    std::vector<MediaDownloadInventory> legacy;
    if (!isFolder(root))
        return legacy;
    std::vector<fs::path> mediaDirs;
    if (mediaIds) {
        for (const auto &id : *mediaIds)
            // An id that is no plain folder name, or names the v2 tree, has no legacy folder.
            if (SafePath::isSafeSegment(id) && id != PlaybackCacheLayout::versionDirectory &&
                isFolder(root / id))
                mediaDirs.push_back(root / id);
    } else {
        auto all = subfolders(root);
        if (!all)
            return all.failure();
        // The v2 tree lies beside the media folders under the same root and would otherwise be
        // listed as a medium of its own.
        for (auto &dir : *all)
            if (dir.filename() != PlaybackCacheLayout::versionDirectory)
                mediaDirs.push_back(std::move(dir));
    }
    for (const auto &mediaDir : mediaDirs) {
        auto formats = subfolders(mediaDir);
        if (!formats)
            return formats.failure();
        for (const auto &formatDir : *formats) {
            std::int64_t bytes = 0;
            std::error_code error;
            fs::directory_iterator it(formatDir, error);
            if (error)
                return fileFailure("Cannot list", formatDir, error);
            for (const auto &entry : it) {
                std::error_code statError;
                if (!fs::is_regular_file(entry.symlink_status(statError)) || statError ||
                    !entry.path().filename().string().ends_with(".ts"))
                    continue;
                const auto size = entry.file_size(statError);
                // Unlike in segmentFiles, an unreadable size fails the listing, so an entry never
                // shows too small a total.
                if (statError)
                    return fileFailure("Cannot size", entry.path(), statError);
                bytes += std::int64_t(size);
            }
            std::error_code playlistError;
            const bool playlist =
                fs::exists(formatDir / MediaCachePathResolver::offlinePlaylistName, playlistError);
            // A folder with 0 bytes is listed only if its medium was asked for by id and it holds
            // an offline playlist. The full listing leaves such a folder out.
            if (bytes > 0 || (mediaIds && playlist))
                legacy.push_back({mediaDir.filename().string(), formatDir.filename().string(),
                                  bytes, DownloadCacheSchema::Legacy, false});
        }
    }
    auto v2 = scanV2(mediaIds);
    if (!v2)
        return v2.failure();
    // A medium found in both layouts is listed only as v2: if "m1" has two legacy formats and a v2
    // track, both legacy entries are dropped and the v2 one stays.
    std::set<std::string> v2Ids;
    for (const auto &entry : *v2)
        v2Ids.insert(entry.mediaUuid);
    std::vector<MediaDownloadInventory> listed;
    for (auto &entry : legacy)
        if (!v2Ids.count(entry.mediaUuid))
            listed.push_back(std::move(entry));
    for (auto &entry : *v2)
        listed.push_back(std::move(entry));
    return listed;
}

// Walks the v2 tree, arranged as owner, number and track folders, and groups the kept segments by
// track id. Only segments with a readable sidecar marked Persistent and of the recorded length
// count, so a track without any such segment gets no entry.
Result<std::vector<MediaDownloadInventory>>
FilesystemDownloadScanner::scanV2(const std::optional<std::set<std::string>> &mediaIds) const
{
    const auto v2Root = m_resolver.root() / std::string(PlaybackCacheLayout::versionDirectory);
    std::vector<MediaDownloadInventory> entries;
    if (!isFolder(v2Root))
        return entries;
    // Without ids one walk covers the whole tree. With ids only the matching track folders are
    // walked, and the same track may turn up under several owners or numbers.
    std::vector<fs::path> walkRoots;
    if (!mediaIds) {
        walkRoots.push_back(v2Root);
    } else {
        auto owners = subfolders(v2Root);
        if (!owners)
            return owners.failure();
        for (const auto &owner : *owners) {
            auto numbers = subfolders(owner);
            if (!numbers)
                return numbers.failure();
            for (const auto &number : *numbers)
                for (const auto &id : *mediaIds)
                    if (const auto track = number / encodeTrackId(id); isFolder(track))
                        walkRoots.push_back(track);
        }
    }
    // Running totals of one track over all the walks. The keys are what isV2Complete compares with
    // the manifest, and trackDir comes from the first segment kept.
    struct Group
    {
        std::int64_t bytes = 0;
        std::set<SegmentKey> keys;
        fs::path trackDir;
    };
    // The map sorts by track id, so this list remembers the order of first sight: tracks met as
    // "b", "a", "b" are returned as "b", "a".
    std::vector<std::string> order;
    std::map<std::string, Group> groups;
    for (const auto &walkRoot : walkRoots) {
        std::error_code error;
        fs::recursive_directory_iterator it(walkRoot, fs::directory_options::none, error);
        if (error)
            return fileFailure("Cannot list", walkRoot, error);
        for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
            if (error)
                return fileFailure("Cannot list", walkRoot, error);
            const auto &entry = *it;
            std::error_code statError;
            if (!fs::is_regular_file(entry.symlink_status(statError)) || statError ||
                !entry.path().filename().string().ends_with(".ts"))
                continue;
            // A .ts file alone proves nothing here: without a sidecar its track is unknown, and
            // with another status than Persistent it is not counted as a download.
            const auto sidecar = SegmentCacheMetadataStore::readSync(entry.path());
            if (!sidecar || sidecar->persistenceStatus != SegmentPersistenceStatus::Persistent)
                continue;
            // The folder name only narrows the walk. The track id in the sidecar decides, so a
            // segment of another track inside a walked folder is not reported.
            if (mediaIds && !mediaIds->count(sidecar->key.trackId))
                continue;
            const auto size = entry.file_size(statError);
            if (statError)
                return fileFailure("Cannot size", entry.path(), statError);
            // A segment cut short or replaced since its sidecar was written is not kept.
            if (std::int64_t(size) != sidecar->length)
                continue;
            // try_emplace leaves an existing group untouched, so only the first segment of a track
            // sets the order and the folder.
            auto [group, added] = groups.try_emplace(sidecar->key.trackId);
            if (added) {
                order.push_back(sidecar->key.trackId);
                // Segments lie one folder below the track: for track/x/1.ts the first parent is
                // track/x and the second is track, where isV2Complete looks for the manifest.
                group->second.trackDir = entry.path().parent_path().parent_path();
            }
            group->second.bytes += std::int64_t(size);
            group->second.keys.insert(sidecar->key);
        }
    }
    // Completeness is judged only now, since the set of keys is not full until all the walks are
    // done.
    for (const auto &trackId : order) {
        const auto &group = groups.at(trackId);
        entries.push_back({trackId, v2FormatType, group.bytes, DownloadCacheSchema::V2,
                           isV2Complete(group.trackDir, group.keys)});
    }
    return entries;
}

// Deletes one legacy format folder; v2 data of the same medium is left to deleteV2TrackData.
// Nothing there counts as success, so calling it twice does no harm, and a link in the folder's
// place is left alone.
Result<void> FilesystemDownloadScanner::deleteMediaDownload(const std::string &mediaId,
                                                            const std::string &formatType) const
{
    const auto dir = m_resolver.resolveDir(formatType, mediaId);
    if (!dir)
        return dir.failure();
    if (!isFolder(*dir))
        return {};
    return removeAll(*dir);
}

// Removes the track's folder under each owner and number, without reading sidecars or manifests.
// The first failure ends the run, and folders removed before it stay removed; a repeated call
// takes up the remaining ones.
Result<void> FilesystemDownloadScanner::deleteV2TrackData(const std::string &trackId) const
{
    const auto v2Root = m_resolver.root() / std::string(PlaybackCacheLayout::versionDirectory);
    if (!isFolder(v2Root))
        return {};
    const auto encoded = encodeTrackId(trackId);
    // The encoding keeps "." and "..": such ids would name the number folder or its parent.
    if (!SafePath::isSafeSegment(encoded))
        return {};
    auto owners = subfolders(v2Root);
    if (!owners)
        return owners.failure();
    for (const auto &owner : *owners) {
        auto numbers = subfolders(owner);
        if (!numbers)
            return numbers.failure();
        for (const auto &number : *numbers)
            if (const auto track = number / encoded; isFolder(track))
                if (auto removed = removeAll(track); !removed)
                    return removed;
    }
    return {};
}

Result<std::int64_t> FilesystemDownloadScanner::getTotalCacheBytes() const
{
    return totalSegmentBytes(m_resolver.root());
}

// Removes the root folder itself along with both layouts, so code that writes afterwards has to
// create it again.
Result<void> FilesystemDownloadScanner::deleteAll() const
{
    if (!isFolder(m_resolver.root()))
        return {};
    return removeAll(m_resolver.root());
}

// Only collects and deletes nothing; deletePaths takes a list of this form. The walk covers the
// whole root, legacy folders and v2 tree alike.
Result<std::vector<fs::path>> FilesystemDownloadScanner::collectStaleTempFiles() const
{
    const auto &root = m_resolver.root();
    std::vector<fs::path> stale;
    if (!isFolder(root))
        return stale;
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
    if (error)
        return fileFailure("Cannot list", root, error);
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return fileFailure("Cannot list", root, error);
        std::error_code statError;
        if (!fs::is_regular_file(it->symlink_status(statError)) || statError)
            continue;
        // By the file's own name: a folder called "x.tmp-1" makes nothing inside it stale.
        const auto name = it->path().filename().string();
        // "a.json.tmp" and "a.next" match by their ending and "a.tmp-12" by the marker inside the
        // name, whereas "a.tmpl" matches none of the three tests.
        if (name.ends_with(".tmp") || name.ends_with(".next") ||
            name.find(".tmp-") != std::string::npos)
            stale.push_back(it->path());
    }
    return stale;
}

// Paths outside the root are passed over without an error, so success does not mean that every
// given path is gone. The first real failure stops the run and leaves the later paths undeleted.
Result<void> FilesystemDownloadScanner::deletePaths(const std::vector<fs::path> &paths) const
{
    for (const auto &path : paths) {
        // Only what lies below the download folder is ever deleted.
        if (!SafePath::staysUnder(m_resolver.root(), path))
            continue;
        std::error_code error;
        fs::remove(path, error);
        // A file that vanished between collecting and deleting is no failure, as the wanted state
        // is already reached.
        if (error && error != std::errc::no_such_file_or_directory)
            return fileFailure("Cannot delete", path, error);
    }
    return {};
}

} // namespace zavro

/*
 * Moves download folders named with the legacy "box_" prefix to the same name without it. Each
 * such folder is renamed when the plain name is free; otherwise its files are merged into the
 * existing folder, and where both hold a file of the same name the fuller copy is kept. For
 * playlists, fuller is judged by segments and end marker before size. A file-system error while
 * moving one folder is logged and the loop goes on with the next, so a folder that failed keeps
 * its prefix and is tried again on the next call.
 */
#include "core/config/box_prefixed_download_migration.h"

#include "core/format/hls_extinf.h"
#include "core/log/log_record.h"
#include "core/log/zavro_logger.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zavro {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view legacyPrefix = "box_";

const ZavroLogger &logger()
{
    static const ZavroLogger log("initGlobalsData");
    return log;
}

struct PlaylistScore
{
    // Lines that start with the EXTINF tag, taken as the number of segments listed.
    std::size_t segments = 0;
    bool endMarker = false;
    bool operator==(const PlaylistScore &) const = default;
};

bool isEndMarkerLine(std::string_view line)
{
    // Only white space may follow the tag. The file is read in binary mode, so a line ending in CR
    // LF still carries its CR here; a longer tag with the same beginning does not count.
    if (!line.starts_with(hlsEndListTag))
        return false;
    line.remove_prefix(hlsEndListTag.size());
    return std::all_of(line.begin(), line.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

// A playlist that cannot be read counts as empty, so the other copy wins on its merits.
PlaylistScore playlistScore(const fs::path &file)
{
    PlaylistScore score;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return score;
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with(hlsExtinfTag))
            ++score.segments;
        if (isEndMarkerLine(line))
            score.endMarker = true;
    }
    // A read error midway discards the partial count, which could otherwise beat the other copy.
    if (in.bad())
        return {};
    return score;
}

// For playlists the segment count decides first, then the end marker: 12 segments without a marker
// beat 10 with one. If both agree, or for other files, the larger file wins, and equal sizes keep
// the current one.
bool preferLegacyFile(const fs::path &legacy, const fs::path &current)
{
    auto extension = legacy.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".m3u8") {
        const auto legacyScore = playlistScore(legacy);
        const auto currentScore = playlistScore(current);
        if (legacyScore.segments != currentScore.segments)
            return legacyScore.segments > currentScore.segments;
        if (legacyScore.endMarker != currentScore.endMarker)
            return legacyScore.endMarker;
    }
    return fs::file_size(legacy) > fs::file_size(current);
}

// A folder to merge into must be a real folder: through a symbolic link the merge would write
// outside the downloads directory.
void requireNoLinkAt(const fs::path &target)
{
    // symlink_status looks at the link itself, so a dangling link is caught too. The exception
    // travels up through the recursion and ends the merge of this legacy folder only.
    if (fs::is_symlink(fs::symlink_status(target)))
        throw fs::filesystem_error("a symbolic link stands where a folder is merged into", target,
                                   std::make_error_code(std::errc::file_exists));
}

// Merges `legacy` into `target` one level at a time. Symbolic links in the legacy folder are left
// alone and never followed.
void mergeDownloadDirectories(const fs::path &legacy, const fs::path &target)
{
    requireNoLinkAt(target);
    fs::create_directories(target);
    // The listing is taken in full before anything moves, because it is unspecified whether a
    // directory iterator notices entries removed while it runs.
    std::vector<fs::directory_entry> entries(fs::directory_iterator(legacy),
                                             fs::directory_iterator{});
    for (const auto &entry : entries) {
        const auto destination = target / entry.path().filename();
        const auto status = entry.symlink_status();
        if (fs::is_directory(status)) {
            mergeDownloadDirectories(entry.path(), destination);
            // Only an emptied folder goes; anything left in it makes this a file-system error.
            if (fs::exists(fs::symlink_status(entry.path())))
                fs::remove(entry.path());
        } else if (fs::is_regular_file(status)) {
            // Checked without following links, so that a link at the destination, even a dangling
            // one, counts as taken.
            if (fs::exists(fs::symlink_status(destination))) {
                if (preferLegacyFile(entry.path(), destination))
                    fs::rename(entry.path(), destination); // replaces the current file in one step
                else
                    fs::remove(entry.path());
            } else {
                fs::rename(entry.path(), destination);
            }
        }
    }
}

} // namespace

// There is no co_await inside and QCoro tasks start eagerly, so the whole migration has run,
// blocking the caller, by the time the Task is returned.
QCoro::Task<> migrateBoxPrefixedDownloadDirs(fs::path downloadsDir)
{
    std::error_code error;
    // The overload with an error code does not throw: a missing downloads directory simply means
    // there is nothing to migrate.
    if (!fs::is_directory(downloadsDir, error))
        co_return;
    std::vector<fs::directory_entry> entries;
    try {
        entries.assign(fs::directory_iterator(downloadsDir), fs::directory_iterator{});
    } catch (const fs::filesystem_error &e) {
        logger().warning("Failed to list legacy download dirs in " + downloadsDir.string(),
                         ErrorInfo(e));
        co_return;
    }
    for (const auto &entry : entries) {
        // A symbolic link to a folder is not a directory by this status and is skipped.
        if (!fs::is_directory(entry.symlink_status()))
            continue;
        const auto name = entry.path().filename().string();
        // A folder called just "box_" has no name left after the prefix; its target would be the
        // downloads directory itself.
        if (!name.starts_with(legacyPrefix) || name.size() == legacyPrefix.size())
            continue;
        const auto remainder = name.substr(legacyPrefix.size());
        // "box_.." would name the downloads directory's parent as the target.
        if (remainder == "." || remainder == "..") {
            logger().warning("Skipped legacy download dir " + name + ": not a download identifier");
            continue;
        }
        const auto target = downloadsDir / remainder;
        try {
            // "box_abc" is renamed to "abc" if nothing has that name. A link there counts as
            // existing, so it goes to the merge, which refuses it, instead of being replaced by
            // the rename.
            if (fs::exists(fs::symlink_status(target))) {
                mergeDownloadDirectories(entry.path(), target);
                if (fs::exists(fs::symlink_status(entry.path())))
                    fs::remove_all(entry.path());
                logger().info("Merged legacy download dir " + name + " into " + remainder);
            } else {
                fs::rename(entry.path(), target);
                logger().info("Renamed legacy download dir " + name + " → " + remainder);
            }
        } catch (const fs::filesystem_error &e) {
            logger().warning("Failed to migrate " + name + " → " + remainder, ErrorInfo(e));
        }
    }
}

} // namespace zavro

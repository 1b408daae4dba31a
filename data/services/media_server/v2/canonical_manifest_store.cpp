/*
 * Keeps the playlist of a track on disk as one JSON document plus a file of segment lines added
 * since it was written. mergeAndPersist loads the stored manifest and lets mergeInto choose:
 * segments that merely follow the stored ones are appended as lines, while other changes go
 * through merge and persistWhole, which swaps in a new document by renames. load reads the
 * document, or the previous one if that fails, and replays the lines that still fit. The isCurrent
 * callback is asked again after the bytes are written, and a caller that has been overtaken gets
 * its write undone and an empty answer.
 */
#include "data/services/media_server/v2/canonical_manifest_store.h"

#include "core/format/hls_tags.h"
#include "data/services/media_server/playback_handle_registry.h"

#include "core/disk/bounded_file.h"
#include "core/json/bounded_json.h"
#include "core/json/json_members.h"
#include "core/result/file_failure.h"

#include <nlohmann/json.hpp>

#include <QFile>

#include <algorithm>
#include <limits>
#include <map>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;
using std::chrono::microseconds;

// The suffix is joined to the file name without a separator, so the result is a sibling of the
// file and not an entry below it.
std::filesystem::path withSuffix(std::filesystem::path path, std::string_view suffix)
{
    path += std::string(suffix);
    return path;
}

// A missing, oversized, malformed or foreign file gives the same empty answer, which lets load
// simply go on to the next candidate.
std::optional<HlsManifest> readManifest(const std::filesystem::path &file,
                                        const std::string &trackId)
{
    // A file past the document size is damaged: it is refused before any of it is read.
    const auto limits = JsonLimits::documentState();
    const auto text = BoundedFile::read(file, limits.maxBytes);
    if (!text)
        return std::nullopt;
    const auto json = BoundedJson::parse(*text, limits);
    if (!json || !json.value().is_object())
        return std::nullopt;
    auto manifest = CanonicalManifestStore::fromJson(json.value());
    if (!manifest || manifest.value().trackId != trackId)
        return std::nullopt;
    return std::move(manifest).value();
}

/// The canonical order of segments: by media sequence, then discontinuity sequence.
std::pair<std::int64_t, std::int64_t> orderOf(const SegmentKey &key)
{
    // Pairs compare by their first member, then the second: (12, 0) comes before (12, 1), and both
    // before (13, 0).
    return {key.mediaSequence, key.discontinuitySequence};
}

// The position at which the next segment has to start: a last segment at 12,000,000 µs that runs
// 6,000,000 µs gives 18,000,000. An empty manifest starts at zero.
microseconds endOf(const HlsManifest &manifest)
{
    return manifest.segments.empty()
               ? microseconds{0}
               : manifest.segments.back().mediaPosition + manifest.segments.back().duration;
}

// Times are stored as whole microseconds, so they come back exactly; applyAppended compares
// positions for equality and depends on that. The track id is left out, since the reader takes it
// from the manifest.
Json segmentJson(const HlsSegment &segment)
{
    Json item = Json::object();
    item["discontinuitySequence"] = segment.key.discontinuitySequence;
    item["mediaSequence"] = segment.key.mediaSequence;
    item["durationUs"] = segment.duration.count();
    item["mediaPositionUs"] = segment.mediaPosition.count();
    item["tags"] = segment.tags;
    return item;
}

Result<HlsSegment> segmentFromJson(const Json &item, const std::string &trackId)
{
    if (!item.is_object())
        return Failure::decoding("Invalid canonical segment");
    const auto discontinuity = jsonNaturalInteger(item, "discontinuitySequence");
    const auto media = jsonNaturalInteger(item, "mediaSequence");
    const auto duration = jsonNaturalInteger(item, "durationUs");
    const auto position = jsonNaturalInteger(item, "mediaPositionUs");
    const auto tags = item.find("tags");
    if (!discontinuity || !media || !duration || !position || tags == item.end() ||
        !tags->is_array())
        return Failure::decoding("Invalid canonical segment fields");
    HlsSegment segment;
    // SegmentKey takes the discontinuity number before the media number, the reverse of the pair
    // that orderOf builds.
    segment.key = SegmentKey{trackId, *discontinuity, *media};
    segment.duration = microseconds{*duration};
    segment.mediaPosition = microseconds{*position};
    for (const auto &tag : *tags) {
        if (!tag.is_string())
            return Failure::decoding("Invalid canonical segment tags");
        segment.tags.push_back(tag.get<std::string>());
    }
    return segment;
}

/// Adds the appended file's segments that follow the manifest in order and position; a line
/// cut short by a crash, or one left from before the manifest was last rewritten, is skipped.
void applyAppended(HlsManifest &manifest, const std::filesystem::path &file)
{
    // Having no such file is normal, for instance right after a whole rewrite, and leaves the
    // manifest as it was read.
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        return;
    const auto text = in.readAll();
    // Empty pieces are expected, because a batch is written with a newline in front as well as at
    // its end.
    for (const auto &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        const auto json = BoundedJson::parse(std::string_view(line.constData(), line.size()),
                                             JsonLimits::documentState());
        if (!json)
            continue;
        auto segment = segmentFromJson(json.value(), manifest.trackId);
        if (!segment)
            continue;
        if (!manifest.segments.empty() &&
            orderOf(segment.value().key) <= orderOf(manifest.segments.back().key))
            continue;
        // A gap is not bridged: with the manifest ending at 18 s, a line for 24 s is skipped, and
        // so are the lines after it, until one starts at exactly 18 s.
        if (segment.value().mediaPosition != endOf(manifest))
            continue;
        manifest.segments.push_back(std::move(segment).value());
    }
}

/// The header lines of a merge: every sequence line names the first segment's numbers, and
/// both are there.
std::vector<std::string> normalizedHeaders(const std::vector<std::string> &lines,
                                           std::int64_t mediaSequence,
                                           std::int64_t discontinuitySequence)
{
    std::vector<std::string> headers;
    // Room for the two sequence lines, in case neither is among the input.
    headers.reserve(lines.size() + 2);
    bool sawMedia = false;
    bool sawDiscontinuity = false;
    for (const auto &line : lines) {
        // Sequence lines are rewritten where they stand and other lines keep their order, so
        // running the function again with the same numbers changes nothing. appendedSegments
        // relies on this when it compares fresh headers with stored ones.
        if (line.starts_with(hlsMediaSequenceTag)) {
            headers.push_back(std::string(hlsMediaSequenceTag) + std::to_string(mediaSequence));
            sawMedia = true;
        } else if (line.starts_with(hlsDiscontinuitySequenceTag)) {
            headers.push_back(std::string(hlsDiscontinuitySequenceTag) +
                              std::to_string(discontinuitySequence));
            sawDiscontinuity = true;
        } else {
            headers.push_back(line);
        }
    }
    if (!sawMedia)
        headers.push_back(std::string(hlsMediaSequenceTag) + std::to_string(mediaSequence));
    if (!sawDiscontinuity)
        headers.push_back(std::string(hlsDiscontinuitySequenceTag) +
                          std::to_string(discontinuitySequence));
    return headers;
}

/// Writes the bytes to the file and flushes them to the disk; appends when `append` is set.
std::optional<std::error_code> writeDurably(const std::filesystem::path &file,
                                            const QByteArray &bytes, bool append)
{
    QFile out(QString::fromStdString(file.string()));
    const auto mode = append ? QIODevice::WriteOnly | QIODevice::Append
                             : QIODevice::WriteOnly | QIODevice::Truncate;
    // Cleared so that an older error is not reported for this write; if a step fails without
    // setting errno, EIO stands in. The steps must run in this order: flush() passes Qt's buffer
    // to the system, and only then can fsync() force those bytes to the disk. A short write counts
    // as a failure too, and the caller removes what it left behind.
    errno = 0;
    if (!out.open(mode) || out.write(bytes) != bytes.size() || !out.flush() ||
        ::fsync(out.handle()) != 0)
        return std::error_code(errno ? errno : EIO, std::generic_category());
    return std::nullopt;
}

} // namespace

Json CanonicalManifestStore::toJson(const HlsManifest &manifest)
{
    Json json = Json::object();
    // fromJson accepts this number alone, so a change of the format has to touch both methods.
    json["schemaVersion"] = 1;
    json["trackId"] = manifest.trackId;
    // The reader knows just `growing` and `finalized`; a lifecycle written under another name
    // would make the whole document unreadable.
    json["lifecycle"] = memberName(manifest.lifecycle);
    json["targetDurationUs"] = manifest.targetDuration.count();
    json["mediaSequence"] = manifest.mediaSequence;
    json["discontinuitySequence"] = manifest.discontinuitySequence;
    json["headerLines"] = manifest.headerLines;
    Json segments = Json::array();
    for (const auto &segment : manifest.segments)
        segments.push_back(segmentJson(segment));
    json["segments"] = std::move(segments);
    return json;
}

Result<HlsManifest> CanonicalManifestStore::fromJson(const Json &json)
{
    if (!json.is_object())
        return Failure::decoding("Invalid canonical manifest");
    const auto version = json.find("schemaVersion");
    // The type is tested as well as the value, because the JSON library finds 1.0 equal to 1; a
    // version written as 1.0 is refused.
    if (version == json.end() || !version->is_number_integer() || *version != 1)
        return Failure::decoding("Unsupported canonical manifest schema");
    const auto trackId = json.find("trackId");
    const auto lifecycle = json.find("lifecycle");
    const auto target = jsonNaturalInteger(json, "targetDurationUs");
    const auto media = jsonNaturalInteger(json, "mediaSequence");
    const auto discontinuity = jsonNaturalInteger(json, "discontinuitySequence");
    const auto headers = json.find("headerLines");
    const auto segments = json.find("segments");
    // The checks run from left to right, so an iterator is compared with end() before it is
    // dereferenced, and a type is tested before get() would throw on it. An empty track id is
    // refused too.
    if (trackId == json.end() || !trackId->is_string() || trackId->get<std::string>().empty() ||
        lifecycle == json.end() || !lifecycle->is_string() || !target || !media || !discontinuity ||
        headers == json.end() || !headers->is_array() || segments == json.end() ||
        !segments->is_array())
        return Failure::decoding("Invalid canonical manifest");
    HlsManifest manifest;
    manifest.trackId = trackId->get<std::string>();
    // `growing` assigns nothing and leaves the default of HlsManifest in place; an unknown name is
    // an error and not taken as growing.
    const auto lifecycleName = lifecycle->get<std::string>();
    if (lifecycleName == "finalized")
        manifest.lifecycle = TrackLifecycle::Finalized;
    else if (lifecycleName != "growing")
        return Failure::decoding("Invalid canonical lifecycle");
    manifest.targetDuration = microseconds{*target};
    manifest.mediaSequence = *media;
    manifest.discontinuitySequence = *discontinuity;
    for (const auto &line : *headers) {
        if (!line.is_string())
            return Failure::decoding("Invalid canonical headers");
        manifest.headerLines.push_back(line.get<std::string>());
    }
    // One bad segment refuses the whole document, unlike a bad appended line, which is merely
    // skipped. The order of the file is kept without sorting, and the binary search in
    // appendedSegments needs it to be the order that merge produced.
    for (const auto &item : *segments) {
        auto segment = segmentFromJson(item, manifest.trackId);
        if (!segment)
            return segment.failure();
        manifest.segments.push_back(std::move(segment).value());
    }
    return manifest;
}

Result<HlsManifest> CanonicalManifestStore::merge(const std::optional<HlsManifest> &stored,
                                                  const HlsManifest &fresh)
{
    // A first manifest is merged with an emptied copy of itself, so it gets the same sorting,
    // positions and header lines as a later one. The second call has a stored side, which ends the
    // recursion.
    if (!stored) {
        HlsManifest empty = fresh;
        empty.segments.clear();
        return merge(empty, fresh);
    }
    if (stored->trackId != fresh.trackId)
        return Failure::decoding("Cannot merge manifests of different tracks");
    // Keyed by (media, discontinuity): the canonical order; a fresh segment replaces a stored one.
    std::map<std::pair<std::int64_t, std::int64_t>, const HlsSegment *> byKey;
    // The stored side goes first so that the fresh one overwrites it. The map holds plain pointers
    // into both arguments, which outlive it.
    for (const auto *side : {&*stored, &fresh}) {
        for (const auto &segment : side->segments)
            byKey[{segment.key.mediaSequence, segment.key.discontinuitySequence}] = &segment;
    }
    HlsManifest merged;
    merged.trackId = fresh.trackId;
    microseconds position{0};
    // Positions are counted anew from zero and those of the inputs are ignored: durations of 6, 4
    // and 6 s give positions 0, 6 and 10 s. A changed duration therefore moves all the segments
    // behind it.
    for (const auto &[order, segment] : byKey) {
        HlsSegment canonical;
        canonical.key = SegmentKey{fresh.trackId, order.second, order.first};
        canonical.duration = segment->duration;
        canonical.mediaPosition = position;
        canonical.tags = segment->tags;
        position += segment->duration;
        merged.segments.push_back(std::move(canonical));
    }
    // Finalized is a one-way state: a fresh manifest that still says growing does not reopen a
    // finished track.
    merged.lifecycle = stored->lifecycle == TrackLifecycle::Finalized ||
                               fresh.lifecycle == TrackLifecycle::Finalized
                           ? TrackLifecycle::Finalized
                           : TrackLifecycle::Growing;
    // The target duration can grow but not shrink, so it still covers older segments that were
    // announced under a larger one.
    merged.targetDuration = std::max(stored->targetDuration, fresh.targetDuration);
    // With stored segments from 10 on and a fresh window from 14 on, the result starts at 10,
    // whatever the fresh header says. The fresh numbers count only when there is no segment at
    // all.
    merged.mediaSequence =
        merged.segments.empty() ? fresh.mediaSequence : merged.segments.front().key.mediaSequence;
    merged.discontinuitySequence = merged.segments.empty()
                                       ? fresh.discontinuitySequence
                                       : merged.segments.front().key.discontinuitySequence;
    // The header lines come from one side as a whole and are not mixed; the stored ones serve only
    // when the fresh manifest has none.
    const auto &headers = fresh.headerLines.empty() ? stored->headerLines : fresh.headerLines;
    merged.headerLines =
        normalizedHeaders(headers, merged.mediaSequence, merged.discontinuitySequence);
    return merged;
}

QCoro::Task<std::optional<HlsManifest>>
CanonicalManifestStore::load(RegisteredPlaybackTrack track) const
{
    const auto file = m_layout.canonicalManifestFile(track);
    if (!file)
        co_return std::nullopt;
    // The previous file is what remains when persistWhole stops between its two renames, after the
    // main file was moved aside and before the new one took its name.
    for (const auto &candidate : {file.value(), withSuffix(file.value(), previousSuffix)}) {
        if (auto manifest = readManifest(candidate, track.track.trackId)) {
            // The appended file is named after the main file even when the previous one was read;
            // the checks on order and position decide which of its lines still belong.
            applyAppended(*manifest, withSuffix(file.value(), appendedSuffix));
            co_return manifest;
        }
    }
    co_return std::nullopt;
}

// Nothing returned means that the change cannot be written as added lines and needs a whole
// rewrite; an empty list means that the fresh manifest brings nothing new.
std::optional<std::vector<HlsSegment>>
CanonicalManifestStore::appendedSegments(const HlsManifest &stored, const HlsManifest &fresh)
{
    // Appended lines hold segments and nothing else, so a track that becomes finalized or a larger
    // target duration needs a new document. A smaller target does not matter, since the merge
    // would keep the stored one.
    if (stored.segments.empty() || stored.trackId != fresh.trackId ||
        (fresh.lifecycle == TrackLifecycle::Finalized &&
         stored.lifecycle != TrackLifecycle::Finalized) ||
        fresh.targetDuration > stored.targetDuration)
        return std::nullopt;
    // The fresh headers are compared under the stored sequence numbers, so a window that has moved
    // on from 10 to 14 does not look like a changed header.
    if (!fresh.headerLines.empty() &&
        normalizedHeaders(fresh.headerLines, stored.mediaSequence, stored.discontinuitySequence) !=
            stored.headerLines)
        return std::nullopt;
    const auto last = orderOf(stored.segments.back().key);
    const auto byOrder = [](const HlsSegment &segment,
                            const std::pair<std::int64_t, std::int64_t> &order) {
        return orderOf(segment.key) < order;
    };
    // Later duplicates in `fresh` win, as in the merge.
    std::map<std::pair<std::int64_t, std::int64_t>, const HlsSegment *> added;
    // With 10 to 15 stored and 14 to 17 fresh, 14 and 15 must match what is stored, while 16 and
    // 17 are collected as new. A known segment with another duration or other tags, or one that
    // falls into a hole, forces the rewrite. Its position is not compared, because fresh positions
    // play no part in the merge.
    for (const auto &segment : fresh.segments) {
        const auto order = orderOf(segment.key);
        if (order > last) {
            added[order] = &segment;
            continue;
        }
        const auto known =
            std::lower_bound(stored.segments.begin(), stored.segments.end(), order, byOrder);
        if (known == stored.segments.end() || orderOf(known->key) != order ||
            known->duration != segment.duration || known->tags != segment.tags)
            return std::nullopt;
    }
    std::vector<HlsSegment> appended;
    appended.reserve(added.size());
    // Counting goes on from the stored end, which gives the positions the loader will demand of
    // these lines.
    auto position = endOf(stored);
    for (const auto &[order, segment] : added) {
        HlsSegment canonical;
        canonical.key = SegmentKey{stored.trackId, order.second, order.first};
        canonical.duration = segment->duration;
        canonical.mediaPosition = position;
        canonical.tags = segment->tags;
        position += segment->duration;
        appended.push_back(std::move(canonical));
    }
    return appended;
}

// True means that the new document is in place, false that the caller was overtaken and the main
// file was not touched.
Result<bool> CanonicalManifestStore::persistWhole(const HlsManifest &merged,
                                                  const std::function<bool()> &isCurrent,
                                                  const std::filesystem::path &main) const
{
    const auto next = withSuffix(main, nextSuffix);
    const auto previous = withSuffix(main, previousSuffix);
    std::error_code error;
    std::filesystem::create_directories(main.parent_path(), error);
    if (error)
        return fileSystemFailure("Creating the track directory failed", main.parent_path(), error);
    const auto text = QByteArray::fromStdString(BoundedJson::dump(toJson(merged)));
    if (const auto failed = writeDurably(next, text, false)) {
        std::filesystem::remove(next, error);
        return fileSystemFailure("Writing the canonical manifest failed", next, *failed);
    }
    // Asked after the slow write and before the first rename, the last point at which removing one
    // file undoes everything.
    if (!isCurrent()) {
        std::filesystem::remove(next, error);
        return false;
    }
    std::filesystem::remove(previous, error);
    // The old document is moved aside, not overwritten, so that load finds it under the previous
    // name should the second rename never happen.
    if (std::filesystem::exists(main, error)) {
        std::filesystem::rename(main, previous, error);
        if (error)
            return fileSystemFailure("Keeping the previous canonical manifest failed", main, error);
    }
    std::filesystem::rename(next, main, error);
    if (error) {
        // The attempt to put the old document back has its own error code, so the failure reported
        // is still that of the rename.
        std::error_code restore;
        if (!std::filesystem::exists(main, restore) && std::filesystem::exists(previous, restore))
            std::filesystem::rename(previous, main, restore);
        return fileSystemFailure("Replacing the canonical manifest failed", main, error);
    }
    // The new manifest holds every appended segment; a crash before this removal leaves lines
    // that no longer follow it, and the loader skips them.
    std::filesystem::remove(withSuffix(main, appendedSuffix), error);
    std::filesystem::remove(previous, error);
    return true;
}

// `stored` is changed only after the disk holds the same content; on false or a failure it keeps
// its old value.
Result<bool> CanonicalManifestStore::mergeInto(HlsManifest &stored, const HlsManifest &fresh,
                                               const std::function<bool()> &isCurrent,
                                               const RegisteredPlaybackTrack &track) const
{
    if (!isCurrent())
        return false;
    const auto file = m_layout.canonicalManifestFile(track);
    if (!file)
        return file.failure();
    const auto &main = file.value();
    std::error_code error;
    if (auto appended = appendedSegments(stored, fresh)) {
        // Polling an unchanged playlist ends here without a write, and still counts as success.
        if (appended->empty())
            return true;
        const auto appendedFile = withSuffix(main, appendedSuffix);
        QByteArray lines;
        for (const auto &segment : *appended) {
            lines += QByteArray::fromStdString(BoundedJson::dump(segmentJson(segment)));
            lines += '\n';
        }
        const auto mainSize = std::filesystem::file_size(main, error);
        // Taken at once, because the calls below reuse `error`. Without a main file, as when load
        // fell back to the previous one, the whole document is written.
        const bool mainThere = !error;
        // With a document of 1000 bytes and 900 already appended, 90 more are appended, as 990
        // fits; 150 more would make 1050 and lead to the rewrite. A missing appended file counts
        // as zero bytes.
        const auto appendedSize = std::filesystem::exists(appendedFile, error)
                                      ? std::filesystem::file_size(appendedFile, error)
                                      : std::uintmax_t{0};
        // Past the manifest's own size, one rewrite folds the appended lines in: the bytes
        // written per appended segment stay bounded however long the track runs.
        if (mainThere && !error &&
            appendedSize + static_cast<std::uintmax_t>(lines.size()) <= mainSize) {
            // A line cut short by a crash ends without its newline; a leading one keeps the
            // next line apart from it.
            if (const auto failed = writeDurably(appendedFile, '\n' + lines, true)) {
                // Cutting the file back to its former length removes whatever part of the batch
                // arrived and keeps the earlier lines.
                std::filesystem::resize_file(appendedFile, appendedSize, error);
                return fileSystemFailure("Appending to the canonical manifest failed", appendedFile,
                                         *failed);
            }
            // The lines are already on disk at this point, so a caller that was overtaken has them
            // cut off again.
            if (!isCurrent()) {
                std::filesystem::resize_file(appendedFile, appendedSize, error);
                return false;
            }
            for (auto &segment : *appended)
                stored.segments.push_back(std::move(segment));
            return true;
        }
    }
    // Reached when the change is more than an addition, when the appended file would outgrow the
    // document, or when a file size could not be read.
    auto merged = merge(stored, fresh);
    if (!merged)
        return merged.failure();
    auto written = persistWhole(merged.value(), isCurrent, main);
    if (written.ok() && written.value())
        stored = std::move(merged).value();
    return written;
}

QCoro::Task<Result<std::optional<HlsManifest>>>
CanonicalManifestStore::mergeAndPersist(HlsManifest fresh, std::function<bool()> isCurrent,
                                        RegisteredPlaybackTrack track) const
{
    using Answer = Result<std::optional<HlsManifest>>;
    // An empty optional inside a successful result means overtaken; it is not a failure.
    if (!isCurrent())
        co_return Answer{std::optional<HlsManifest>{}};
    // Checked before load, which answers a layout failure with nothing, just as it does for a
    // track that has no manifest yet.
    const auto file = m_layout.canonicalManifestFile(track);
    if (!file)
        co_return file.failure();
    auto stored = co_await load(track);
    if (!stored) {
        auto merged = merge(std::nullopt, fresh);
        if (!merged)
            co_return merged.failure();
        stored = std::move(merged).value();
        const auto written = persistWhole(*stored, isCurrent, file.value());
        if (!written)
            co_return written.failure();
        if (!written.value())
            co_return Answer{std::optional<HlsManifest>{}};
        co_return Answer{std::move(stored)};
    }
    // mergeInto asks isCurrent again, as time may have passed during the load, and updates
    // `stored` in place, so the manifest returned below is the one on disk.
    const auto written = mergeInto(*stored, fresh, isCurrent, track);
    if (!written)
        co_return written.failure();
    if (!written.value())
        co_return Answer{std::optional<HlsManifest>{}};
    co_return Answer{std::move(stored)};
}

} // namespace zavro

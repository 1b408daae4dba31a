/*
 * Turns the download records into text, reads stored enum names back, and computes the storage
 * budget and the record hashes. One table per enum serves its conversions, so a stored name and
 * its log text cannot drift apart; the storage policy takes its names from `storageFullPolicyName`
 * instead. The budget methods build on each other: used bytes feed the effective budget, and both
 * feed the headroom and the over-cap test. Nothing here keeps state between calls, so the
 * functions may be called in any order.
 */
#include "domain/models/download/download_records.h"

#include "domain/features/settings/app_settings.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <utility>

namespace zavro {

namespace {

// Byte counts come from disk scans and the platform; a sum of two never wraps.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    // The builtin reports the overflow without undefined behaviour. Two numbers overflow only when
    // both have the same sign, so the sign of `b` alone tells which limit was passed: max + 1
    // gives max, min + -1 gives min.
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// N must equal the number of rows. More rows than N do not compile; with fewer, the rest are
// zero-filled pairs with an empty name, and `valueIn` would then accept an empty string as a
// value.
template <typename E, std::size_t N>
using NameTable = std::array<std::pair<E, std::string_view>, N>;

constexpr NameTable<DownloadStatus, 8> statusNames{{
    {DownloadStatus::Reconciling, "reconciling"},
    {DownloadStatus::Pending, "pending"},
    {DownloadStatus::Idle, "idle"},
    {DownloadStatus::Downloading, "downloading"},
    {DownloadStatus::Paused, "paused"},
    {DownloadStatus::Completed, "completed"},
    {DownloadStatus::Failed, "failed"},
    {DownloadStatus::Cancelled, "cancelled"},
}};
constexpr NameTable<UploadPhase, 5> phaseNames{{
    {UploadPhase::Pending, "pending"},
    {UploadPhase::Uploading, "uploading"},
    {UploadPhase::Uploaded, "uploaded"},
    {UploadPhase::Error, "error"},
    {UploadPhase::Excluded, "excluded"},
}};
constexpr NameTable<DownloadOrigin, 2> originNames{{
    {DownloadOrigin::Manual, "manual"},
    {DownloadOrigin::Auto, "auto"},
}};
// This table and those after it are read only by `toString`, so their names reach text output but
// are not parsed back here.
constexpr NameTable<DownloadCacheSchema, 2> schemaNames{{
    {DownloadCacheSchema::Legacy, "legacy"},
    {DownloadCacheSchema::V2, "v2"},
}};
constexpr NameTable<BackpressureChange, 3> changeNames{{
    {BackpressureChange::EpisodeStarted, "episodeStarted"},
    {BackpressureChange::Escalated, "escalated"},
    {BackpressureChange::Absorbed, "absorbed"},
}};
constexpr NameTable<BackpressureRecovery, 3> recoveryNames{{
    {BackpressureRecovery::None, "none"},
    {BackpressureRecovery::Grew, "grew"},
    {BackpressureRecovery::EpisodeEnded, "episodeEnded"},
}};
constexpr NameTable<SourceOutageChange, 3> outageNames{{
    {SourceOutageChange::Started, "started"},
    {SourceOutageChange::Escalated, "escalated"},
    {SourceOutageChange::Absorbed, "absorbed"},
}};
constexpr NameTable<BatchAuthorization, 3> authorizationNames{{
    {BatchAuthorization::Granted, "granted"},
    {BatchAuthorization::Recovering, "recovering"},
    {BatchAuthorization::Denied, "denied"},
}};

// A value without a row yields an empty view. `enumText` then prints just the type and the dot,
// such as "UploadPhase.", so a new enumerator needs its row too. The views point at string
// literals and stay valid for the whole run.
template <typename E, std::size_t N> std::string_view nameIn(const NameTable<E, N> &table, E value)
{
    for (const auto &[v, name] : table)
        if (v == value)
            return name;
    return {};
}

// The comparison is exact: "paused" is found, while "Paused" or an empty name ends in a Decoding
// failure that quotes the input and the type. Callers get no default value, so they have to handle
// the failure themselves.
template <typename E, std::size_t N>
Result<E> valueIn(const NameTable<E, N> &table, std::string_view name, const char *type)
{
    for (const auto &[v, n] : table)
        if (n == name)
            return v;
    return Failure::make(FailureKind::Decoding,
                         "Unknown enum value \"" + std::string(name) + "\" for " + type);
}

std::string enumText(const char *type, std::string_view name)
{
    return std::string(type) + "." + std::string(name);
}

// Whole microseconds, as the records keep them: a millisecond text would hide a sub-millisecond
// difference between two records that compare unequal.
std::string durationText(std::chrono::microseconds d)
{
    return std::to_string(d.count()) + "us";
}

std::string boolText(bool value)
{
    return value ? "true" : "false";
}

// The `toString` overload for T writes each item. The separator goes before every item but the
// first, so an empty list gives "[]" and two items give "[x, y]".
template <typename T> std::string listText(const std::vector<T> &items)
{
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i ? ", " : "") + toString(items[i]);
    return text + "]";
}

std::string optionalText(const std::optional<std::int64_t> &value)
{
    return value ? std::to_string(*value) : "null";
}

// The old seed is shifted and mixed into each step, so the order of the calls matters: the same
// values combined in another order generally give another hash.
void combine(std::size_t &seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace

// An input made only of underscores comes out empty. Bytes of a multi-byte UTF-8 character lie
// outside A to Z and are copied unchanged.
std::string normalizeDownloadFormatType(std::string_view formatType)
{
    std::string normalized;
    for (const char c : formatType) {
        // ASCII only: the locale must not decide which directories name one format.
        if (c != '_')
            normalized += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return normalized;
}

std::string_view downloadStatusName(DownloadStatus status)
{
    return nameIn(statusNames, status);
}

Result<DownloadStatus> downloadStatusFromName(std::string_view name)
{
    return valueIn(statusNames, name, "DownloadStatus");
}

std::string_view uploadPhaseName(UploadPhase phase)
{
    return nameIn(phaseNames, phase);
}

Result<UploadPhase> uploadPhaseFromName(std::string_view name)
{
    return valueIn(phaseNames, name, "UploadPhase");
}

// Asks `storageFullPolicyName` for each policy's name, so the spelling is not repeated here. A
// policy added to the enum must also join this list, or its name is refused as unknown.
Result<StorageFullPolicy> storageFullPolicyFromName(std::string_view name)
{
    for (const auto policy : {StorageFullPolicy::AskUser, StorageFullPolicy::EvictOldest})
        if (storageFullPolicyName(policy) == name)
            return policy;
    return Failure::make(FailureKind::Decoding,
                         "Unknown enum value \"" + std::string(name) + "\" for StorageFullPolicy");
}

std::string_view downloadOriginName(DownloadOrigin origin)
{
    return nameIn(originNames, origin);
}

Result<DownloadOrigin> downloadOriginFromName(std::string_view name)
{
    return valueIn(originNames, name, "DownloadOrigin");
}

std::string toString(DownloadStatus value)
{
    return enumText("DownloadStatus", nameIn(statusNames, value));
}
std::string toString(UploadPhase value)
{
    return enumText("UploadPhase", nameIn(phaseNames, value));
}
std::string toString(StorageFullPolicy value)
{
    return enumText("StorageFullPolicy", storageFullPolicyName(value));
}
std::string toString(DownloadOrigin value)
{
    return enumText("DownloadOrigin", nameIn(originNames, value));
}
std::string toString(DownloadCacheSchema value)
{
    return enumText("DownloadCacheSchema", nameIn(schemaNames, value));
}
std::string toString(BackpressureChange value)
{
    return enumText("BackpressureChange", nameIn(changeNames, value));
}
std::string toString(BackpressureRecovery value)
{
    return enumText("BackpressureRecovery", nameIn(recoveryNames, value));
}
std::string toString(SourceOutageChange value)
{
    return enumText("SourceOutageChange", nameIn(outageNames, value));
}
std::string toString(BatchAuthorization value)
{
    return enumText("_BatchAuthorization", nameIn(authorizationNames, value));
}

std::string toString(const DownloadedMediaRange &range)
{
    return "DownloadedRange(start: " + durationText(range.start) +
           ", end: " + durationText(range.end) + ")";
}

// The labels are fixed text and not always the member names: `mediaId` is printed as "mediaUuid",
// and in the session text below `media` appears as "mediaProgress".
std::string toString(const MediaDownloadProgress &p)
{
    return "MediaDownloadProgress(mediaUuid: " + p.mediaId + ", formatType: " + p.formatType +
           ", totalDuration: " + durationText(p.totalDuration) +
           ", downloadedDuration: " + durationText(p.downloadedDuration) +
           ", bytesDownloaded: " + std::to_string(p.bytesDownloaded) +
           ", status: " + toString(p.status) +
           ", downloadedRanges: " + listText(p.downloadedRanges) +
           ", manifestIsFinal: " + boolText(p.manifestIsFinal) +
           ", isLegacyManifest: " + boolText(p.isLegacyManifest) +
           ", invalidSegmentCount: " + std::to_string(p.invalidSegmentCount) + ")";
}

std::string toString(const SessionDownloadProgress &p)
{
    return "SessionDownloadProgress(sessionId: " + p.sessionId +
           ", mediaProgress: " + listText(p.media) + ", status: " + toString(p.status) +
           ", isSourceUnavailable: " + boolText(p.sourceUnavailable) + ")";
}

std::string toString(const SegmentInfo &s)
{
    return "SegmentInfo(filename: " + s.filename + ", index: " + std::to_string(s.index) +
           ", duration: " + durationText(s.duration) +
           ", remoteUrl: " + (s.remoteUrl ? *s.remoteUrl : std::string("null")) + ")";
}

std::string toString(const UploadProgress &p)
{
    return "UploadProgress(phase: " + toString(p.phase) +
           ", progress: " + std::to_string(p.progress) +
           ", segmentsUploaded: " + std::to_string(p.segmentsUploaded) +
           ", segmentsTotal: " + optionalText(p.segmentsTotal) + ")";
}

std::string toString(const StorageUsage &u)
{
    return "StorageUsage(downloadsBytes: " + std::to_string(u.downloadsBytes) +
           ", databaseBytes: " + std::to_string(u.databaseBytes) +
           ", cacheBytes: " + std::to_string(u.cacheBytes) +
           ", logsBytes: " + std::to_string(u.logsBytes) + ")";
}

// The sum saturates, so two huge counts give the largest value and not a negative one that would
// look like free budget.
std::int64_t StorageBudget::usedBytes() const
{
    return saturatingAdd(usage.downloadsBytes, usage.databaseBytes);
}

// The free disk figure leaves out what is already stored, so the used bytes are added back to get
// the total the data may reach. With 30 used, 50 free and a floor of 10 the disk allows 70; a cap
// of 60 then wins, a cap of 90 does not.
std::optional<std::int64_t> StorageBudget::effectiveBudgetBytes() const
{
    std::optional<std::int64_t> disk;
    if (freeDiskBytes) {
        constexpr std::int64_t diskTermLimit = std::int64_t{1} << 62;
        // The smallest 64-bit value has no positive counterpart, so the floor is raised to at
        // least -max before it is negated on the next line.
        const std::int64_t floor = std::max(floorBytes, -std::numeric_limits<std::int64_t>::max());
        const std::int64_t term = saturatingAdd(saturatingAdd(usedBytes(), *freeDiskBytes), -floor);
        // A floor above used plus free would give a negative term; it becomes 0, which still
        // counts as a known budget and not as a missing one.
        disk = std::clamp<std::int64_t>(term, 0, diskTermLimit);
    }
    // A missing cap returns the disk term as it is, so with the free space unknown too the result
    // is none. The clamp above applies to the disk term alone; a cap is passed on unchanged.
    if (!capBytes)
        return disk;
    if (!disk)
        return capBytes;
    return std::min(*capBytes, *disk);
}

std::optional<std::int64_t> StorageBudget::headroomBytes() const
{
    const auto effective = effectiveBudgetBytes();
    if (!effective)
        return std::nullopt;
    // When the disk is the tighter limit the used bytes cancel out: 30 used, 50 free and a floor
    // of 10 leave 70 - 30 = 40, which is free minus floor. A cap of 20 with 30 used gives 0, not
    // -10.
    return std::max<std::int64_t>(*effective - usedBytes(), 0);
}

bool StorageBudget::isOverCap() const
{
    const auto effective = effectiveBudgetBytes();
    // No budget means not over. Even without a cap this can be true: 30 used, 5 free and a floor
    // of 10 allow only 25.
    return effective && usedBytes() > *effective;
}

std::string toString(const StorageBudget &b)
{
    return "StorageBudget(capBytes: " + optionalText(b.capBytes) +
           ", floorBytes: " + std::to_string(b.floorBytes) +
           ", freeDiskBytes: " + optionalText(b.freeDiskBytes) + ", usage: " + toString(b.usage) +
           ", policy: " + toString(b.policy) + ")";
}

// `std::hash` promises equal results only within one run of the program, so the value suits
// in-memory tables and must not be stored.
std::size_t hashValue(const MediaDownloadProgress &p)
{
    std::size_t seed = 0;
    combine(seed, std::hash<std::string>{}(p.mediaId));
    combine(seed, std::hash<std::string>{}(p.formatType));
    combine(seed, std::hash<std::int64_t>{}(p.totalDuration.count()));
    combine(seed, std::hash<std::int64_t>{}(p.downloadedDuration.count()));
    combine(seed, std::hash<std::int64_t>{}(p.bytesDownloaded));
    combine(seed, std::hash<int>{}(static_cast<int>(p.status)));
    // Each range adds its start and then its end, so both the order of the ranges and their bounds
    // affect the hash. An empty list adds nothing.
    for (const auto &range : p.downloadedRanges) {
        combine(seed, std::hash<std::int64_t>{}(range.start.count()));
        combine(seed, std::hash<std::int64_t>{}(range.end.count()));
    }
    combine(seed, std::hash<bool>{}(p.manifestIsFinal));
    combine(seed, std::hash<bool>{}(p.isLegacyManifest));
    combine(seed, std::hash<std::int64_t>{}(p.invalidSegmentCount));
    return seed;
}

// Each media record enters as its own complete hash, so a change in a nested field carries through
// to the session's hash. The order of the media counts as well.
std::size_t hashValue(const SessionDownloadProgress &p)
{
    std::size_t seed = std::hash<std::string>{}(p.sessionId);
    for (const auto &media : p.media)
        combine(seed, hashValue(media));
    combine(seed, std::hash<int>{}(static_cast<int>(p.status)));
    combine(seed, std::hash<bool>{}(p.sourceUnavailable));
    return seed;
}

} // namespace zavro

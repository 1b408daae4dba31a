/*
 * Translates the session enums to and from text in two vocabularies: names for logs and words for
 * the wire. Enums whose two vocabularies agree share one table; the thumbnail and time line enums
 * keep snake-case words in a table and camel-case names in a switch. `nameIn` and `memberIn` read
 * the same table in opposite directions, so a written word reads back as the same member. Unknown
 * input is treated per enum: some readers fail, some fall back to a default and some give none.
 */
#include "domain/models/session/session_enums.h"

#include <array>
#include <utility>

namespace zavro {

namespace {

// Linear search from member to text. The result points to a string literal of the table, so
// callers may keep it without owning it.
template <typename E, std::size_t N>
const char *nameIn(const std::array<std::pair<E, const char *>, N> &table, E value)
{
    for (const auto &[member, name] : table) {
        if (member == value)
            return name;
    }
    // Reached only for a value without a row. Each table below lists every member of its enum; a
    // new member needs a row too, or it would be written as an empty word.
    return "";
}

// The reverse search, exact and case-sensitive: "Live" does not match "live". It reports a miss as
// none and leaves it to the caller whether that is a failure or a default.
template <typename E, std::size_t N>
std::optional<E> memberIn(const std::array<std::pair<E, const char *>, N> &table,
                          std::string_view word)
{
    for (const auto &[member, name] : table) {
        // Comparing a `string_view` with a `const char *` compares the characters, not the
        // addresses.
        if (word == name)
            return member;
    }
    return std::nullopt;
}

// The array size must equal the number of rows. A spare row would hold a null name, and `memberIn`
// would read through it on any word that matches no earlier row. The same holds for the tables
// below.
constexpr std::array<std::pair<SessionPlaybackMode, const char *>, 4> playbackModes{{
    {SessionPlaybackMode::Live, "live"},
    {SessionPlaybackMode::VodLocal, "vodLocal"},
    {SessionPlaybackMode::VodCloud, "vodCloud"},
    {SessionPlaybackMode::Unresolved, "unresolved"},
}};
constexpr std::array<std::pair<MediaSource, const char *>, 2> mediaSources{{
    {MediaSource::Recorder, "recorder"},
    {MediaSource::Server, "server"},
}};
constexpr std::array<std::pair<VideoStorageState, const char *>, 6> storageStateWords{{
    {VideoStorageState::Recording, "recording"},
    {VideoStorageState::Local, "local"},
    {VideoStorageState::Uploading, "uploading"},
    {VideoStorageState::Cloud, "cloud"},
    {VideoStorageState::Both, "both"},
    {VideoStorageState::Purged, "purged"},
}};
// These words differ from the log names: `SessionPlusFive` is "session_plus_five" here and
// "sessionPlusFive" in `thumbnailStageName`. Changing one must not change the other, as only the
// words here are read back.
constexpr std::array<std::pair<ThumbnailStage, const char *>, 3> thumbnailStageWords{{
    {ThumbnailStage::Initial, "initial"},
    {ThumbnailStage::SessionPlusFive, "session_plus_five"},
    {ThumbnailStage::Official, "official"},
}};
constexpr std::array<std::pair<VideoTimelineStatus, const char *>, 6> timelineStatusWords{{
    {VideoTimelineStatus::NotRequired, "not_required"},
    {VideoTimelineStatus::Analyzing, "analyzing"},
    {VideoTimelineStatus::NeedsConfirmation, "needs_confirmation"},
    {VideoTimelineStatus::Suggested, "suggested"},
    {VideoTimelineStatus::Confirmed, "confirmed"},
    {VideoTimelineStatus::Failed, "failed"},
}};
constexpr std::array<std::pair<VideoTimelineSource, const char *>, 10> timelineSourceWords{{
    {VideoTimelineSource::RecorderAppClock, "recorder_app_clock"},
    {VideoTimelineSource::ProviderTime, "provider_time"},
    {VideoTimelineSource::ContainerCreationTime, "container_creation_time"},
    {VideoTimelineSource::EmbeddedTimecode, "embedded_timecode"},
    {VideoTimelineSource::HlsProgramDateTime, "hls_program_date_time"},
    {VideoTimelineSource::SessionStartFallback, "session_start_fallback"},
    {VideoTimelineSource::AudioCorrelation, "audio_correlation"},
    {VideoTimelineSource::ManualOneAnchor, "manual_one_anchor"},
    {VideoTimelineSource::ManualTwoAnchor, "manual_two_anchor"},
    {VideoTimelineSource::Legacy, "legacy"},
}};

} // namespace

const char *sessionTypeName(SessionType type)
{
    // Without a default label, a compiler can warn when a new member has no case. The return after
    // the switch serves only values outside the enum.
    switch (type) {
    case SessionType::Game: return "game";
    case SessionType::Training: return "training";
    case SessionType::Analysis: return "analysis";
    }
    return "game";
}

const char *sessionStatusName(SessionStatus status)
{
    switch (status) {
    case SessionStatus::Planned: return "planned";
    case SessionStatus::Live: return "live";
    case SessionStatus::Finished: return "finished";
    case SessionStatus::Archived: return "archived";
    }
    return "planned";
}

const char *sessionPlaybackModeName(SessionPlaybackMode mode)
{
    return nameIn(playbackModes, mode);
}
const char *mediaSourceName(MediaSource source)
{
    return nameIn(mediaSources, source);
}

const char *mediaUnavailabilityReasonName(MediaUnavailabilityReason reason)
{
    // Any value other than `BoxOnly` takes the second name, so a third reason would need its own
    // branch.
    return reason == MediaUnavailabilityReason::BoxOnly ? "boxOnly" : "noKnownSource";
}

const char *thumbnailStageName(ThumbnailStage stage)
{
    switch (stage) {
    case ThumbnailStage::Initial: return "initial";
    case ThumbnailStage::SessionPlusFive: return "sessionPlusFive";
    case ThumbnailStage::Official: return "official";
    }
    return "initial";
}

const char *videoTimelineStatusName(VideoTimelineStatus status)
{
    switch (status) {
    case VideoTimelineStatus::NotRequired: return "notRequired";
    case VideoTimelineStatus::Analyzing: return "analyzing";
    case VideoTimelineStatus::NeedsConfirmation: return "needsConfirmation";
    case VideoTimelineStatus::Suggested: return "suggested";
    case VideoTimelineStatus::Confirmed: return "confirmed";
    case VideoTimelineStatus::Failed: return "failed";
    }
    // The same member that `videoTimelineStatusFromWire` falls back to.
    return "confirmed";
}

const char *videoTimelineSourceName(VideoTimelineSource source)
{
    switch (source) {
    case VideoTimelineSource::RecorderAppClock: return "recorderAppClock";
    case VideoTimelineSource::ProviderTime: return "providerTime";
    case VideoTimelineSource::ContainerCreationTime: return "containerCreationTime";
    case VideoTimelineSource::EmbeddedTimecode: return "embeddedTimecode";
    case VideoTimelineSource::HlsProgramDateTime: return "hlsProgramDateTime";
    case VideoTimelineSource::SessionStartFallback: return "sessionStartFallback";
    case VideoTimelineSource::AudioCorrelation: return "audioCorrelation";
    case VideoTimelineSource::ManualOneAnchor: return "manualOneAnchor";
    case VideoTimelineSource::ManualTwoAnchor: return "manualTwoAnchor";
    case VideoTimelineSource::Legacy: return "legacy";
    }
    return "legacy";
}

SessionType sessionTypeFromWire(const std::optional<std::string> &text)
{
    // An empty optional compares unequal to any text, so a missing field passes both tests and
    // ends as a game without a separate check.
    if (text == "training")
        return SessionType::Training;
    if (text == "analysis")
        return SessionType::Analysis;
    return SessionType::Game;
}

const char *sessionPlaybackModeWire(SessionPlaybackMode mode)
{
    // Shares its table with `sessionPlaybackModeName`, so renaming a log name here would also
    // change the word written to the wire.
    return nameIn(playbackModes, mode);
}

Result<SessionPlaybackMode> sessionPlaybackModeFromWire(std::string_view word)
{
    if (const auto mode = memberIn(playbackModes, word))
        return *mode;
    // The rejected word goes into the message so that the log shows what was received.
    return Failure::decoding("unknown SessionPlaybackMode: " + std::string{word});
}

const char *mediaSourceWire(MediaSource source)
{
    return nameIn(mediaSources, source);
}

Result<MediaSource> mediaSourceFromWire(std::string_view word)
{
    if (const auto source = memberIn(mediaSources, word))
        return *source;
    return Failure::decoding("unknown MediaSource: " + std::string{word});
}

VideoStorageState videoStorageStateFromWire(const std::optional<std::string> &text)
{
    if (!text)
        return VideoStorageState::Local;
    // An unrecognised word and a missing one end alike. A state read as local from an unknown word
    // is written back as "local", so the original word is lost.
    return memberIn(storageStateWords, *text).value_or(VideoStorageState::Local);
}

const char *videoStorageStateWire(VideoStorageState state)
{
    return nameIn(storageStateWords, state);
}

const char *thumbnailStageWire(ThumbnailStage stage)
{
    return nameIn(thumbnailStageWords, stage);
}

std::optional<ThumbnailStage> thumbnailStageFromWire(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    // Unlike the storage state there is no default: callers cannot tell a missing stage from an
    // unknown one, but they can tell both from `Initial`.
    return memberIn(thumbnailStageWords, *text);
}

const char *videoTimelineStatusWire(VideoTimelineStatus status)
{
    return nameIn(timelineStatusWords, status);
}

VideoTimelineStatus videoTimelineStatusFromWire(const std::optional<std::string> &text)
{
    if (!text)
        return VideoTimelineStatus::Confirmed;
    // Because `Confirmed` counts as usable in `isTimelineUsable`, an entry without a status, or
    // with an unknown one, is treated as aligned.
    return memberIn(timelineStatusWords, *text).value_or(VideoTimelineStatus::Confirmed);
}

bool isTimelineUsable(VideoTimelineStatus status)
{
    // Lists the usable states rather than the unusable ones, so a new status is unusable until it
    // is added here. `Suggested` is not enough: it still awaits confirmation.
    return status == VideoTimelineStatus::NotRequired || status == VideoTimelineStatus::Confirmed;
}

const char *videoTimelineSourceWire(VideoTimelineSource source)
{
    return nameIn(timelineSourceWords, source);
}

std::optional<VideoTimelineSource>
videoTimelineSourceFromWire(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    // An unknown source gives none and not `Legacy`, although `videoTimelineSourceName` uses
    // "legacy" for values outside the enum.
    return memberIn(timelineSourceWords, *text);
}

} // namespace zavro

#pragma once

#include "domain/documents/typed_document.h"
#include "domain/models/session/session_enums.h"
#include "domain/models/session/session_v2.h"

#include "core/log/zavro_logger.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

class HlcClock;

/// The keys of a session document.
struct SessionKeys
{
    static constexpr std::string_view type = "session";
    static constexpr std::string_view title = "title";
    static constexpr std::string_view sessionType = "sessionType";
    static constexpr std::string_view homeEntityId = "homeEntityId";
    static constexpr std::string_view awayEntityId = "awayEntityId";
    static constexpr std::string_view opponentName = "opponentName";
    static constexpr std::string_view analyzedTeamName = "analyzedTeamName";
    static constexpr std::string_view scheduledStart = "scheduledStart";
    /// "utc" when the scheduled start is a UTC time; older writers stored local times.
    static constexpr std::string_view scheduledStartFormat = "scheduledStartFormat";
    static constexpr std::string_view scheduledStartUtc = "utc";
    static constexpr std::string_view expectedDurationMinutes = "expectedDurationMinutes";
    static constexpr std::string_view sportSlug = "sportSlug";
    static constexpr std::string_view sportModeSlug = "sportModeSlug";
    static constexpr std::string_view sportModeId = "sportModeId";
    static constexpr std::string_view competitionFixtureId = "competitionFixtureId";
    static constexpr std::string_view venueName = "venueName";
    static constexpr std::string_view venueAddress = "venueAddress";
    static constexpr std::string_view venueCity = "venueCity";
    /// A map whose "id" names the pitch and whose "name" is its label.
    static constexpr std::string_view pitch = "pitch";
    static constexpr std::string_view pitchId = "id";
    static constexpr std::string_view pitchName = "name";
    static constexpr std::string_view isArchived = "isArchived";
    static constexpr std::string_view playerAccess = "playerAccess";
    static constexpr std::string_view playerAudioEnabled = "playerAudioEnabled";
    static constexpr std::string_view uploadExcluded = "uploadExcluded";
    /// The legacy map of scenes kept inside the session document.
    static constexpr std::string_view scenes = "scenes";
};

/// What a new session holds.
struct NewSession
{
    std::string id;
    std::string ownerId;
    std::string entityId;
    std::string title;
    std::string sessionType;
    std::chrono::system_clock::time_point scheduledStart;
    std::int64_t expectedDurationMinutes = 0;
    std::optional<std::string> sportSlug;
    std::optional<std::string> sportModeId;
    std::optional<std::string> analyzedTeamName;
    std::optional<std::string> opponentName;
};

/// The flags of a session that its owner switches.
enum class SessionSwitch { Deleted, UploadExcluded, PlayerAudioEnabled, PlayerAccess };

/// The schema of a session document: its typed reads (static) and its typed writes. Setters
/// return a new view and leave the meta alone.
class SessionDocument : public TypedDocument
{
public:
    static SessionDocument fromDocument(CrdtDocument document)
    {
        return SessionDocument(std::move(document));
    }

    // Reading. A single read fails with a decoding failure when a strictly read value has the
    // wrong kind; missing values take their defaults.

    /// The session's own values and usable videos, without scenes or actions.
    static Result<SessionV2> read(const CrdtDocument &document, const ZavroLogger &log);
    static Result<std::optional<std::string>> titleOf(const CrdtDocument &document);
    static Result<SessionType> typeOf(const CrdtDocument &document);
    static Result<std::optional<std::string>> homeEntityIdOf(const CrdtDocument &document);
    static Result<std::optional<std::string>> awayEntityIdOf(const CrdtDocument &document);
    /// Trimmed; none when blank.
    static std::optional<std::string> opponentNameOf(const CrdtDocument &document);
    static std::optional<std::string> analyzedTeamNameOf(const CrdtDocument &document);
    /// None when empty (not trimmed).
    static std::optional<std::string> sportModeIdOf(const CrdtDocument &document);
    static bool hasExpectedDuration(const CrdtDocument &document);
    static bool switchOf(const CrdtDocument &document, SessionSwitch which);
    /// The stored scheduled start, or none; never the creation time.
    static std::optional<std::chrono::system_clock::time_point>
    scheduledStartOf(const CrdtDocument &document);
    /// The stored start is a zone-less (local) time not covered by a UTC marker at least as new.
    static bool scheduledStartNeedsUtcMigration(const CrdtDocument &document);
    /// The ids of the deleted sessions among `documents` (other types are passed over).
    static std::set<std::string> deletedIdsOf(const std::vector<CrdtDocument> &documents);

    // Writing.

    /// The new session: stamps drawn in a fixed order (creation; title, type, home team, start
    /// format, start, expected duration; the optional texts that are given; the archive flag,
    /// which also stamps the update), so every value carries its own increasing stamp.
    static CrdtDocument create(const NewSession &session, HlcClock &clock);
    /// The stored document with the flag switched at `hlc`, the update stamp moved to it.
    static CrdtDocument withSwitch(CrdtDocument stored, SessionSwitch which, bool value,
                                   const Hlc &hlc);

    SessionDocument setExpectedDurationMinutes(std::int64_t minutes, const Hlc &hlc) const;

private:
    using TypedDocument::TypedDocument;
};

} // namespace zavro

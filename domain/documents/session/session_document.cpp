/*
 * Reads sessions out of their documents, as a whole or one value at a time, and builds new or
 * changed session documents. The full read is strict about texts such as title, type and teams,
 * where a failure ends it, and lenient about the start, the duration and the venue, which fall
 * back or stay unset. The on/off values go through one mapping from switch to flag key, shared by
 * reading and writing. New documents draw their stamps from a clock; changes to stored ones take a
 * stamp from the caller.
 */
#include "domain/documents/session/session_document.h"

#include "core/time/iso_time.h"
#include "domain/crdt/document_field_reader.h"
#include "domain/documents/document_values.h"
#include "domain/documents/video/video_entry.h"
#include "domain/models/session/session_duration_defaults.h"

#include "crdt/clock/hlc_clock.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// The one place that ties a switch to its flag key; switchOf and withSwitch both use it, so they
// cannot drift apart.
std::string_view keyOf(SessionSwitch which)
{
    switch (which) {
    case SessionSwitch::Deleted: return DocumentKeys::deleted;
    case SessionSwitch::UploadExcluded: return SessionKeys::uploadExcluded;
    case SessionSwitch::PlayerAudioEnabled: return SessionKeys::playerAudioEnabled;
    case SessionSwitch::PlayerAccess: return SessionKeys::playerAccess;
    }
    // Reached by a value without a case above. A new switch needs its own case, or it would read
    // and write the tombstone flag.
    return DocumentKeys::deleted;
}

} // namespace

Result<SessionV2> SessionDocument::read(const CrdtDocument &document, const ZavroLogger &log)
{
    const DocumentFieldReader fields(document);
    SessionV2 session;
    session.id = document.id;
    ZAVRO_READ(title, fields.strictText(SessionKeys::title));
    session.title = title.value_or("");
    ZAVRO_READ(type, typeOf(document));
    session.sessionType = type;
    ZAVRO_READ(home, fields.strictText(SessionKeys::homeEntityId));
    session.homeEntityId = std::move(home);
    ZAVRO_READ(away, fields.strictText(SessionKeys::awayEntityId));
    session.awayEntityId = std::move(away);
    ZAVRO_READ(opponent, fields.strictText(SessionKeys::opponentName));
    session.opponentName = std::move(opponent);
    ZAVRO_READ(analyzed, fields.strictText(SessionKeys::analyzedTeamName));
    session.analyzedTeamName = std::move(analyzed);
    // A start that is missing or does not parse becomes the creation time, so the model has a
    // start in either case and does not tell which one it got.
    session.scheduledStart = scheduledStartOf(document).value_or(documentCreationTime(document));
    // Presence decides, not size: a stored 0 is kept as 0. Without a readable number the sport and
    // its mode pick the default.
    if (const auto minutes = fields.lenientInt(SessionKeys::expectedDurationMinutes))
        session.expectedDurationMinutes = *minutes;
    else
        session.expectedDurationMinutes = SessionDurationDefaults::expectedDurationMinutes(
            fields.lenientText(SessionKeys::sportSlug),
            fields.lenientText(SessionKeys::sportModeSlug));
    session.isArchived = documentFlag(document, SessionKeys::isArchived);
    session.isDeleted = isDocumentDeleted(document);
    session.playerAccess = documentFlag(document, SessionKeys::playerAccess);
    ZAVRO_READ(fixture, fields.strictText(SessionKeys::competitionFixtureId));
    session.competitionFixtureId = std::move(fixture);

    SessionVenue venue{fields.lenientText(SessionKeys::venueName),
                       fields.lenientText(SessionKeys::venueAddress),
                       fields.lenientText(SessionKeys::venueCity)};
    // The venue is set only when it has something to show, a label or an address; otherwise the
    // session has none instead of an empty one.
    if (venue.displayLabel() || venue.address)
        session.venue = std::move(venue);
    // A pitch counts only as an object with a non-empty text id. The id serves as that test and is
    // not copied; the model takes the name, which may be none.
    if (const auto *pitch = fields.value(SessionKeys::pitch);
        pitch && pitch->is_object() && jsonNonEmptyText(jsonMember(*pitch, SessionKeys::pitchId)))
        session.pitch = SessionPitch{DocumentFieldReader(*pitch, std::string{SessionKeys::pitch})
                                         .lenientText(SessionKeys::pitchName)};

    // Videos are read last, and a failure there fails the whole session even though the fields
    // above were read.
    ZAVRO_READ(videos, VideoEntry::usableOf(document, log));
    session.videos = std::move(videos);
    return session;
}

Result<std::optional<std::string>> SessionDocument::titleOf(const CrdtDocument &document)
{
    return DocumentFieldReader(document).strictText(SessionKeys::title);
}

Result<SessionType> SessionDocument::typeOf(const CrdtDocument &document)
{
    ZAVRO_READ(type, DocumentFieldReader(document).strictText(SessionKeys::sessionType));
    return sessionTypeFromWire(type);
}

Result<std::optional<std::string>> SessionDocument::homeEntityIdOf(const CrdtDocument &document)
{
    return DocumentFieldReader(document).strictText(SessionKeys::homeEntityId);
}

Result<std::optional<std::string>> SessionDocument::awayEntityIdOf(const CrdtDocument &document)
{
    return DocumentFieldReader(document).strictText(SessionKeys::awayEntityId);
}

// Differs from the name in read, which is taken as stored: " Reds " gives "Reds" here, and a name
// of blanks gives none.
std::optional<std::string> SessionDocument::opponentNameOf(const CrdtDocument &document)
{
    return trimmedNonBlank(DocumentFieldReader(document).lenientText(SessionKeys::opponentName));
}

std::optional<std::string> SessionDocument::analyzedTeamNameOf(const CrdtDocument &document)
{
    return trimmedNonBlank(
        DocumentFieldReader(document).lenientText(SessionKeys::analyzedTeamName));
}

std::optional<std::string> SessionDocument::sportModeIdOf(const CrdtDocument &document)
{
    // Only a fully empty id becomes none; there is no trimming, so an id of blanks is returned as
    // it is.
    auto id = DocumentFieldReader(document).lenientText(SessionKeys::sportModeId);
    if (id && id->empty())
        return std::nullopt;
    return id;
}

// Uses the same lenient read as the full read does, so true means that read takes the stored
// minutes and false that it takes the default for the sport.
bool SessionDocument::hasExpectedDuration(const CrdtDocument &document)
{
    return DocumentFieldReader(document)
        .lenientInt(SessionKeys::expectedDurationMinutes)
        .has_value();
}

bool SessionDocument::switchOf(const CrdtDocument &document, SessionSwitch which)
{
    // Player audio is on unless the owner switched it off.
    return documentFlag(document, keyOf(which), which == SessionSwitch::PlayerAudioEnabled);
}

std::optional<std::chrono::system_clock::time_point>
SessionDocument::scheduledStartOf(const CrdtDocument &document)
{
    const auto text = DocumentFieldReader(document).lenientText(SessionKeys::scheduledStart);
    if (!text)
        return std::nullopt;
    const auto parsed = parseIsoTime(*text);
    if (!parsed)
        return std::nullopt;
    // A zone-less legacy text is the local wall clock; either way the instant is the same.
    return parsed->time;
}

// True when the stored start is zone-less text that no marker vouches for as UTC. Missing,
// non-text or unparsable starts and starts with a zone give false, as there is nothing to convert.
bool SessionDocument::scheduledStartNeedsUtcMigration(const CrdtDocument &document)
{
    const auto *start = document.fields.find(SessionKeys::scheduledStart);
    if (!start || !start->value.get().is_string())
        return false;
    const auto parsed = parseIsoTime(start->value.get().get_ref<const std::string &>());
    if (!parsed || parsed->hasZone)
        return false;
    const auto *format = document.fields.find(SessionKeys::scheduledStartFormat);
    // The marker covers just the start it was written with or after. A start rewritten later
    // without a new marker has the newer stamp, so the old marker no longer applies; equal stamps
    // count as covered.
    const bool markedUtc =
        format && format->value.get().is_string() &&
        format->value.get().get_ref<const std::string &>() == SessionKeys::scheduledStartUtc &&
        format->hlc.compareTo(start->hlc) >= 0;
    return !markedUtc;
}

std::set<std::string> SessionDocument::deletedIdsOf(const std::vector<CrdtDocument> &documents)
{
    std::set<std::string> ids;
    for (const auto &document : documents) {
        // The type check keeps out other deleted documents in the list, such as a scene, whose ids
        // are not session ids.
        if (document.type == SessionKeys::type && isDocumentDeleted(document))
            ids.insert(document.id);
    }
    return ids;
}

CrdtDocument SessionDocument::create(const NewSession &session, HlcClock &clock)
{
    // Drawn first, so the creation stamp comes before those of the registers and the flag. The
    // entity id goes into both the meta and the home team register.
    const Hlc created = clock.next();
    CrdtDocument document(session.id,
                          CrdtMeta{created, created, session.entityId, session.ownerId, {}, {}},
                          std::string{SessionKeys::type});
    const auto set = [&](std::string_view key, Json value) {
        document.fields.set(std::string{key},
                            LwwRegister{JsonValue(std::move(value)), clock.next()});
    };
    set(SessionKeys::title, session.title);
    set(SessionKeys::sessionType, session.sessionType);
    set(SessionKeys::homeEntityId, session.entityId);
    set(SessionKeys::scheduledStartFormat, std::string{SessionKeys::scheduledStartUtc});
    set(SessionKeys::scheduledStart, formatIsoTimeUtc(session.scheduledStart));
    set(SessionKeys::expectedDurationMinutes, session.expectedDurationMinutes);
    // Holds pointers to avoid copying the texts; session outlives the array. An absent value
    // writes no register and draws no stamp, while a present but empty text is written. With two
    // of the four given, the new document uses ten stamps: creation, eight registers and the flag.
    const std::pair<std::string_view, const std::optional<std::string> *> optionalFields[] = {
        {SessionKeys::sportSlug, &session.sportSlug},
        {SessionKeys::sportModeId, &session.sportModeId},
        {SessionKeys::analyzedTeamName, &session.analyzedTeamName},
        {SessionKeys::opponentName, &session.opponentName},
    };
    for (const auto &[key, value] : optionalFields) {
        if (*value)
            set(key, **value);
    }
    // The last stamp drawn; the flag and the update share it, so the update stamp is not older
    // than anything written above.
    const Hlc archived = clock.next();
    document.flags.set(std::string{SessionKeys::isArchived}, LwwFlag{false, archived});
    document.meta = document.meta.touch(archived);
    return document;
}

// Takes the document by value, so the caller's copy changes only if it is moved in. The flag is
// written and the update stamp touched even when the switch already has this value.
CrdtDocument SessionDocument::withSwitch(CrdtDocument stored, SessionSwitch which, bool value,
                                         const Hlc &hlc)
{
    stored.flags.set(std::string{keyOf(which)}, LwwFlag{value, hlc});
    stored.meta = stored.meta.touch(hlc);
    return stored;
}

// Once stored, the minutes replace the sport's default in read, and hasExpectedDuration turns
// true. The range is not checked here.
SessionDocument SessionDocument::setExpectedDurationMinutes(std::int64_t minutes,
                                                            const Hlc &hlc) const
{
    return SessionDocument(
        withField(SessionKeys::expectedDurationMinutes, JsonValue(Json(minutes)), hlc));
}

} // namespace zavro

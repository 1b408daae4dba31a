/*
 * Creates, reads and changes the documents that hold a session's actions. A new action starts as a
 * plain document whose registers are stamped one after the other and is then wrapped in the typed
 * view. Reading goes the other way and copies the registers into a SessionAction, ending at the
 * first field that fails. Changes go through withField and withFlag and leave the view they are
 * called on as it was.
 */
#include "domain/documents/action/session_action_document.h"

#include "domain/crdt/document_field_reader.h"
#include "domain/documents/document_values.h"
#include "domain/documents/scene/scene_document.h"

#include <nlohmann/json.hpp>

namespace zavro {

SessionActionDocument
SessionActionDocument::create(const Hlc &created, const std::string &eventType,
                              const std::string &id, const JsonValue &metadata,
                              const std::function<Hlc()> &nextStamp, const std::string &ownerId,
                              const std::string &sessionId, const std::string &timestamp)
{
    CrdtDocument document(id,
                          CrdtMeta{created, created, std::nullopt, ownerId, sessionId,
                                   std::string{SessionActionKeys::parentMap}},
                          std::string{SessionActionKeys::type});
    // Takes one stamp per call, so the order of the calls below decides which register gets which
    // stamp; moving a line changes the stamps.
    const auto set = [&](std::string_view key, JsonValue value) {
        document.fields.set(std::string{key}, LwwRegister{std::move(value), nextStamp()});
    };
    set(SessionActionKeys::eventType, nlohmann::ordered_json(eventType));
    set(SessionActionKeys::timestamp, nlohmann::ordered_json(timestamp));
    set(SessionActionKeys::periodRef, JsonValue());
    set(SessionActionKeys::entityId, JsonValue());
    set(SessionActionKeys::metadata,
        metadata.get().is_object() ? metadata : JsonValue(nlohmann::ordered_json::object()));
    set(SessionActionKeys::schemaVersion, nlohmann::ordered_json(1));
    return SessionActionDocument(std::move(document));
}

Result<SessionAction> SessionActionDocument::read(const CrdtDocument &document)
{
    // Strict reads fail on a value of the wrong kind and give none for a missing one, so the
    // defaults below cover missing values only.
    const DocumentFieldReader fields(document);
    SessionAction action;
    action.uuid = document.id;
    // Actions and scenes share the time line and its reading rules.
    static_assert(SessionActionKeys::timestamp == SceneKeys::timestamp);
    ZAVRO_READ(time, SceneDocument::readTime(document));
    action.startTime = time;
    ZAVRO_READ(eventType, fields.strictText(SessionActionKeys::eventType));
    // An action without an event type is still read, with empty text in its place.
    action.eventType = eventType.value_or("");
    ZAVRO_READ(periodRef, fields.strictText(SessionActionKeys::periodRef));
    action.periodRef = std::move(periodRef);
    ZAVRO_READ(entityId, fields.strictText(SessionActionKeys::entityId));
    action.entityId = std::move(entityId);
    // Metadata is the tolerant field: when it is missing or no object, the action keeps an empty
    // map and the read goes on.
    if (const auto *metadata = fields.value(SessionActionKeys::metadata);
        metadata && metadata->is_object()) {
        for (const auto &[key, value] : metadata->items())
            action.metadata.emplace(key, JsonValue{value});
    }
    ZAVRO_READ(schemaVersion, fields.strictInt(SessionActionKeys::schemaVersion));
    // A document without a version counts as version 1, the same number that create writes.
    action.schemaVersion = schemaVersion.value_or(1);
    ZAVRO_READ(managedBy, fields.strictText(SessionActionKeys::managedBy));
    action.managedBy = std::move(managedBy);
    ZAVRO_READ(managedSourceId, fields.strictText(SessionActionKeys::managedSourceId));
    action.managedSourceId = std::move(managedSourceId);
    ZAVRO_READ(managedSourceHlc, fields.strictText(SessionActionKeys::managedSourceHlc));
    action.managedSourceHlc = std::move(managedSourceHlc);
    return action;
}

// Reads leniently, so a caller can ask for the managing source of a document on which the full
// read would fail.
std::optional<std::string> SessionActionDocument::managedByOf(const CrdtDocument &document)
{
    return DocumentFieldReader(document).lenientText(SessionActionKeys::managedBy);
}

// The result is an object in either case, so callers can look up entries without testing its kind.
JsonValue SessionActionDocument::metadata() const
{
    const auto *value = DocumentFieldReader(document()).value(SessionActionKeys::metadata);
    if (value && value->is_object())
        return *value;
    return nlohmann::ordered_json::object();
}

// Pass an object: the value is handed on as it is, and metadata() reads any other kind back as an
// empty object.
SessionActionDocument SessionActionDocument::setMetadata(const JsonValue &metadata,
                                                         const Hlc &hlc) const
{
    return SessionActionDocument(withField(SessionActionKeys::metadata, metadata, hlc));
}

// Deleting sets a stamped flag, the one isDocumentDeleted looks at; the other fields are not
// touched here.
SessionActionDocument SessionActionDocument::markDeleted(const Hlc &hlc) const
{
    return SessionActionDocument(withFlag(DocumentKeys::deleted, true, hlc));
}

// Empty text counts as no managing source, so an action whose register holds "" is treated as this
// device's own.
bool SessionActionDocument::isSourceManaged() const
{
    const auto managed = managedBy();
    return managed && !managed->empty();
}

} // namespace zavro

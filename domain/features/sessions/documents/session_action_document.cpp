/*
 * Builds session actions and reads or changes their registers. create() fills a bare document
 * register by register, after which the setters derive new views from it through the base class.
 * The readers tolerate registers that are missing or of another kind, so they return a default
 * instead of a failure.
 */
#include "domain/features/sessions/documents/session_action_document.h"

#include "domain/crdt/document_field_reader.h"

#include <nlohmann/json.hpp>

namespace zavro {

SessionActionDocument
SessionActionDocument::create(const Hlc &created, const std::string &eventType,
                              const std::string &id, const JsonValue &metadata,
                              const std::function<Hlc()> &nextStamp, const std::string &ownerId,
                              const std::string &sessionId, const std::string &timestamp)
{
    // Only the meta uses `created`; the registers below take their stamps from `nextStamp`.
    CrdtDocument document(
        id, CrdtMeta{created, created, std::nullopt, ownerId, sessionId, "sessionActions"},
        "session_action");
    // Calls `nextStamp` once per register, six times in all, so reordering the calls below changes
    // which stamp each register gets. Metadata that is not an object, such as a list, is replaced
    // by an empty object.
    const auto set = [&](const char *key, JsonValue value) {
        document.fields.set(key, LwwRegister{std::move(value), nextStamp()});
    };
    set("eventType", nlohmann::ordered_json(eventType));
    set("timestamp", nlohmann::ordered_json(timestamp));
    set("periodRef", JsonValue());
    set("entityId", JsonValue());
    set("metadata",
        metadata.get().is_object() ? metadata : JsonValue(nlohmann::ordered_json::object()));
    set("schemaVersion", nlohmann::ordered_json(1));
    return SessionActionDocument(std::move(document));
}

JsonValue SessionActionDocument::metadata() const
{
    const auto *value = DocumentFieldReader(document()).value("metadata");
    // Returned by value, so changing the result leaves the document alone; a change has to go
    // through setMetadata().
    if (value && value->is_object())
        return *value;
    return nlohmann::ordered_json::object();
}

SessionActionDocument SessionActionDocument::setMetadata(const JsonValue &metadata,
                                                         const Hlc &hlc) const
{
    // Passes the value on without the object check of create(); metadata() would answer a stored
    // list with an empty object.
    return SessionActionDocument(withField("metadata", metadata, hlc));
}

SessionActionDocument SessionActionDocument::markDeleted(const Hlc &hlc) const
{
    return SessionActionDocument(withDeletedFlag(hlc));
}

std::optional<std::string> SessionActionDocument::managedBy() const
{
    return DocumentFieldReader(document()).lenientText("managedBy");
}

bool SessionActionDocument::isSourceManaged() const
{
    // An empty text counts as unmanaged, just like a missing register.
    const auto managed = managedBy();
    return managed && !managed->empty();
}

} // namespace zavro

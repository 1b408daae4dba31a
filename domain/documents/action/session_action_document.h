#pragma once

#include "domain/documents/typed_document.h"
#include "domain/models/scene/session_event.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// The keys of a session action document, a child of its session.
struct SessionActionKeys
{
    static constexpr std::string_view type = "session_action";
    /// The session's map that holds its actions.
    static constexpr std::string_view parentMap = "sessionActions";
    static constexpr std::string_view eventType = "eventType";
    static constexpr std::string_view timestamp = "timestamp";
    static constexpr std::string_view periodRef = "periodRef";
    static constexpr std::string_view entityId = "entityId";
    static constexpr std::string_view metadata = "metadata";
    static constexpr std::string_view schemaVersion = "schemaVersion";
    static constexpr std::string_view managedBy = "managedBy";
    static constexpr std::string_view managedSourceId = "managedSourceId";
    static constexpr std::string_view managedSourceHlc = "managedSourceHlc";
    /// The metadata entry that keeps the operator's note on an annulled action.
    static constexpr std::string_view operatorNote = "operator_note";
};

/// The schema of a session action document: its typed read (static) and its typed writes.
/// Setters return a new view and leave the meta alone.
class SessionActionDocument : public TypedDocument
{
public:
    /// The new action: meta with `created` as both stamps, the owner and the session as parent;
    /// then one fresh stamp from `nextStamp` per register in this order: event type, timestamp,
    /// period and entity (registers without a value), metadata (a JSON object) and schema
    /// version 1.
    static SessionActionDocument create(const Hlc &created, const std::string &eventType,
                                        const std::string &id, const JsonValue &metadata,
                                        const std::function<Hlc()> &nextStamp,
                                        const std::string &ownerId, const std::string &sessionId,
                                        const std::string &timestamp);

    static SessionActionDocument fromDocument(CrdtDocument document)
    {
        return SessionActionDocument(std::move(document));
    }

    /// The action; fails on a value of the wrong kind or a timestamp that does not parse.
    static Result<SessionAction> read(const CrdtDocument &document);
    /// The managing source of a stored action, none when missing or not text.
    static std::optional<std::string> managedByOf(const CrdtDocument &document);

    /// The metadata when it holds an object, else an empty object.
    JsonValue metadata() const;
    SessionActionDocument setMetadata(const JsonValue &metadata, const Hlc &hlc) const;
    SessionActionDocument markDeleted(const Hlc &hlc) const;
    /// The managing source as text; none when missing or not text.
    std::optional<std::string> managedBy() const { return managedByOf(document()); }
    /// Another source owns the action; this device only reads it.
    bool isSourceManaged() const;

private:
    using TypedDocument::TypedDocument;
};

} // namespace zavro

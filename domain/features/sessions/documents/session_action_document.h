#pragma once

#include "domain/crdt/typed_document.h"

#include <functional>
#include <optional>
#include <string>

namespace zavro {

/// The typed view of a "session_action" document, a child of its session (parent map
/// "sessionActions"). Setters return a new view and leave the meta alone.
class SessionActionDocument : public TypedDocument
{
public:
    /// The new action: meta with `created` as both stamps, the owner and the session as parent;
    /// then one fresh stamp from `nextStamp` per register in this order: "eventType",
    /// "timestamp", "periodRef" and "entityId" (registers without a value), "metadata" (a JSON
    /// object) and "schemaVersion" 1.
    static SessionActionDocument create(const Hlc &created, const std::string &eventType,
                                        const std::string &id, const JsonValue &metadata,
                                        const std::function<Hlc()> &nextStamp,
                                        const std::string &ownerId, const std::string &sessionId,
                                        const std::string &timestamp);
    static SessionActionDocument fromDocument(CrdtDocument document)
    {
        return SessionActionDocument(std::move(document));
    }

    /// The register "metadata" when it holds an object, else an empty object.
    JsonValue metadata() const;
    SessionActionDocument setMetadata(const JsonValue &metadata, const Hlc &hlc) const;
    SessionActionDocument markDeleted(const Hlc &hlc) const;
    /// The register "managedBy" as text; none when missing or not text.
    std::optional<std::string> managedBy() const;
    /// Another source owns the action; this device only reads it.
    bool isSourceManaged() const;

private:
    using TypedDocument::TypedDocument;
};

} // namespace zavro

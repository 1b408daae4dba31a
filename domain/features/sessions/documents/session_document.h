#pragma once

#include "domain/crdt/typed_document.h"

#include <cstdint>

namespace zavro {

/// The typed view of a "session" document. Setters return a new view and leave the meta alone.
class SessionDocument : public TypedDocument
{
public:
    static SessionDocument fromDocument(CrdtDocument document)
    {
        return SessionDocument(std::move(document));
    }

    SessionDocument setExpectedDurationMinutes(std::int64_t minutes, const Hlc &hlc) const;

private:
    using TypedDocument::TypedDocument;
};

} // namespace zavro

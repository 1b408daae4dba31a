#pragma once

#include "crdt/document/crdt_document.h"

#include "core/result/result.h"

namespace zavro {

/// Turns one shared document into a light read-only view, for screens that need a few fields of
/// many documents. Mappers hold no state and do not check the document type.
template <typename View> class CrdtDocumentMapper
{
public:
    virtual ~CrdtDocumentMapper() = default;
    /// Fails like the materialiser when a strictly read value has the wrong kind.
    virtual Result<View> fromDocument(const CrdtDocument &document) const = 0;
};

} // namespace zavro

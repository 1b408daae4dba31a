#pragma once

#include "domain/crdt/crdt_document_mapper.h"

#include <string>

namespace zavro {

/// The name of an entity (team or club) document.
struct EntityDocView
{
    std::string id;
    /// Empty when the document has none.
    std::string name;

    bool operator==(const EntityDocView &) const = default;
};

class EntityDocumentMapper : public CrdtDocumentMapper<EntityDocView>
{
public:
    Result<EntityDocView> fromDocument(const CrdtDocument &document) const override;
};

} // namespace zavro

#pragma once

#include "domain/crdt/crdt_document_mapper.h"
#include "domain/documents/entity/entity_document.h"

namespace zavro {

/// The name of an entity document (`EntityDocument::readView`).
class EntityDocumentMapper : public CrdtDocumentMapper<EntityDocView>
{
public:
    Result<EntityDocView> fromDocument(const CrdtDocument &document) const override;
};

} // namespace zavro

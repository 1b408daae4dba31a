/*
 * Forwards to EntityDocument::readView, so its failures reach the caller unchanged.
 */
#include "domain/crdt/entity_document_mapper.h"

namespace zavro {

Result<EntityDocView> EntityDocumentMapper::fromDocument(const CrdtDocument &document) const
{
    return EntityDocument::readView(document);
}

} // namespace zavro

/*
 * Forwards to SceneDocument::readView and returns its failures unchanged.
 */
#include "domain/crdt/scene_document_mapper.h"

namespace zavro {

Result<SceneDocView> SceneDocumentMapper::fromDocument(const CrdtDocument &document) const
{
    return SceneDocument::readView(document);
}

} // namespace zavro

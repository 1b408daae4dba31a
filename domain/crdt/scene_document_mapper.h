#pragma once

#include "domain/crdt/crdt_document_mapper.h"
#include "domain/documents/scene/scene_document.h"

namespace zavro {

/// The scene fields the highlights list shows (`SceneDocument::readView`).
class SceneDocumentMapper : public CrdtDocumentMapper<SceneDocView>
{
public:
    Result<SceneDocView> fromDocument(const CrdtDocument &document) const override;
};

} // namespace zavro

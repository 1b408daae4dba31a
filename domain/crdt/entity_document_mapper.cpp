#include "domain/crdt/entity_document_mapper.h"

#include "domain/crdt/document_field_reader.h"

namespace zavro {

Result<EntityDocView> EntityDocumentMapper::fromDocument(const CrdtDocument &document) const
{
    auto name = DocumentFieldReader(document).strictText("name");
    if (!name)
        return name.failure();
    return EntityDocView{document.id, name->value_or("")};
}

} // namespace zavro

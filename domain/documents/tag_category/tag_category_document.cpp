/*
 * Maps a tag category to and from its CRDT document. Label, colour, scope and sort order live in
 * registers, while the entity and owner ids travel in the document's meta. Writing only lays out
 * the wanted values; RegisterSave::save compares them with the stored document and draws the
 * stamps.
 */
#include "domain/documents/tag_category/tag_category_document.h"

#include "domain/crdt/document_field_reader.h"
#include "domain/documents/document_values.h"
#include "domain/documents/register_save.h"

#include <nlohmann/json.hpp>

namespace zavro {

using Json = nlohmann::ordered_json;

Result<std::optional<SceneTagCategory>> TagCategoryDocument::read(const CrdtDocument &document)
{
    const DocumentFieldReader fields(document);
    ZAVRO_READ(label, fields.strictText(TagCategoryKeys::label));
    // The label is checked before the other registers are read, so a document without one gives
    // none even if its colour or sort order has the wrong kind.
    if (!label)
        return std::optional<SceneTagCategory>{};
    SceneTagCategory category;
    category.id = document.id;
    category.label = std::move(*label);
    ZAVRO_READ(color, fields.strictText(TagCategoryKeys::colorHex));
    category.color = color.value_or(SceneTagCategory::defaultColor);
    ZAVRO_READ(scope, fields.strictText(TagCategoryKeys::scope));
    category.scope = tagDefinitionScopeFromDocument(scope);
    category.entityId = document.meta.entityId;
    category.ownerId = document.meta.ownerId;
    ZAVRO_READ(sortOrder, fields.strictInt(TagCategoryKeys::sortOrder));
    category.sortOrder = sortOrder.value_or(0);
    category.deleted = isDocumentDeleted(document);
    return std::optional<SceneTagCategory>{std::move(category)};
}

std::optional<CrdtDocument> TagCategoryDocument::write(const std::optional<CrdtDocument> &stored,
                                                       const SceneTagCategory &category,
                                                       HlcClock &clock)
{
    RegisterValues values;
    values.id = category.id;
    values.type = TagCategoryKeys::type;
    // The full set is listed on each call, changed or not, because the comparison happens in the
    // save. The deleted state is not among the values handed over.
    values.fields = {
        {TagCategoryKeys::label, JsonValue{Json(category.label)}},
        {TagCategoryKeys::colorHex, JsonValue{Json(category.color)}},
        {TagCategoryKeys::scope, JsonValue{Json(tagDefinitionScopeName(category.scope))}},
        {TagCategoryKeys::sortOrder, JsonValue{Json(category.sortOrder)}},
    };
    values.entityId = category.entityId;
    values.ownerId = category.ownerId;
    return RegisterSave::save(stored, values, clock);
}

} // namespace zavro

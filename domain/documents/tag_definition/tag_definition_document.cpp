/*
 * Maps a scene tag definition to and from its CRDT document, with the entity and owner ids kept in
 * the meta and the rest in registers. Reading is strict for text and numbers but tolerant for the
 * two display switches. Writing collects the wanted values and leaves comparison and stamping to
 * RegisterSave::save.
 */
#include "domain/documents/tag_definition/tag_definition_document.h"

#include "domain/crdt/document_field_reader.h"
#include "domain/documents/document_values.h"
#include "domain/documents/register_save.h"

#include <nlohmann/json.hpp>

namespace zavro {

using Json = nlohmann::ordered_json;

Result<std::optional<SceneTagDefinition>> TagDefinitionDocument::read(const CrdtDocument &document)
{
    const DocumentFieldReader fields(document);
    ZAVRO_READ(label, fields.strictText(TagDefinitionKeys::label));
    // Leaving here skips the remaining strict reads, so an unlabelled document cannot fail on
    // them.
    if (!label)
        return std::optional<SceneTagDefinition>{};
    SceneTagDefinition definition;
    definition.id = document.id;
    definition.label = std::move(*label);
    ZAVRO_READ(categoryId, fields.strictText(TagDefinitionKeys::categoryId));
    // The optional is kept as it is, without a default, so a definition that belongs to no
    // category stays distinguishable from one that does.
    definition.categoryId = std::move(categoryId);
    ZAVRO_READ(condition, fields.strictText(TagDefinitionKeys::conditionType));
    definition.conditionType = filterConditionTypeFromDocument(condition);
    ZAVRO_READ(scope, fields.strictText(TagDefinitionKeys::scope));
    definition.scope = tagDefinitionScopeFromDocument(scope);
    definition.entityId = document.meta.entityId;
    definition.ownerId = document.meta.ownerId;
    ZAVRO_READ(sortOrder, fields.strictInt(TagDefinitionKeys::sortOrder));
    definition.sortOrder = sortOrder.value_or(0);
    definition.deleted = isDocumentDeleted(document);
    // Both switches are taken from the raw value instead of a strict read, so a value of the wrong
    // kind cannot fail the whole definition.
    definition.countsForStats = additiveBool(fields.value(TagDefinitionKeys::countsForStats));
    definition.showsInSceneList = additiveBool(fields.value(TagDefinitionKeys::showsInSceneList));
    return std::optional<SceneTagDefinition>{std::move(definition)};
}

std::optional<CrdtDocument> TagDefinitionDocument::write(const std::optional<CrdtDocument> &stored,
                                                         const SceneTagDefinition &definition,
                                                         HlcClock &clock)
{
    RegisterValues values;
    values.id = definition.id;
    values.type = TagDefinitionKeys::type;
    // The category register is listed even when there is no category, with a default JsonValue, so
    // clearing a category goes through the same save as setting one.
    values.fields = {
        {TagDefinitionKeys::label, JsonValue{Json(definition.label)}},
        {TagDefinitionKeys::categoryId,
         definition.categoryId ? JsonValue{Json(*definition.categoryId)} : JsonValue{}},
        {TagDefinitionKeys::scope, JsonValue{Json(tagDefinitionScopeName(definition.scope))}},
        {TagDefinitionKeys::conditionType,
         JsonValue{Json(filterConditionTypeName(definition.conditionType))}},
        {TagDefinitionKeys::sortOrder, JsonValue{Json(definition.sortOrder)}},
        {TagDefinitionKeys::countsForStats, JsonValue{Json(definition.countsForStats)}},
        {TagDefinitionKeys::showsInSceneList, JsonValue{Json(definition.showsInSceneList)}},
    };
    values.entityId = definition.entityId;
    values.ownerId = definition.ownerId;
    return RegisterSave::save(stored, values, clock);
}

} // namespace zavro

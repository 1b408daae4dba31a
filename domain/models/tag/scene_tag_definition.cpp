/*
 * Maps tag scopes and filter conditions to document words and back; reading cannot fail, since
 * unknown text falls to a default.
 */
#include "domain/models/tag/scene_tag_definition.h"

namespace zavro {

const char *tagDefinitionScopeName(TagDefinitionScope scope)
{
    return scope == TagDefinitionScope::Private ? "private" : "entity";
}

TagDefinitionScope tagDefinitionScopeFromDocument(const std::optional<std::string> &text)
{
    // An absent text equals neither word, so it ends as Entity, as "Private" with a capital does.
    if (text == "private" || text == "private_")
        return TagDefinitionScope::Private;
    return TagDefinitionScope::Entity;
}

const char *filterConditionTypeName(FilterConditionType type)
{
    return type == FilterConditionType::And ? "and" : "or";
}

FilterConditionType filterConditionTypeFromDocument(const std::optional<std::string> &text)
{
    // Absent text gives Or.
    return text == "and" ? FilterConditionType::And : FilterConditionType::Or;
}

std::string filterConditionTypeText(FilterConditionType type)
{
    return std::string{"FilterConditionType."} + filterConditionTypeName(type);
}

} // namespace zavro

/*
 * Renders a tag and its category as one line of text, the category's whole text nested inside the
 * tag's.
 */
#include "domain/models/tag/tag.h"

#include "domain/models/value_text.h"

#include <cstdio>

namespace zavro {

std::string TagCategory::toString() const
{
    // "0x", eight digits and the terminator need 11 of the 16 bytes; zero padding turns color 0
    // into 0x00000000.
    char colorText[16];
    std::snprintf(colorText, sizeof colorText, "0x%08x", static_cast<unsigned>(color));
    return ValueText("TagCategory")
        .field("uuid", uuid)
        .field("name", name)
        .field("color", colorText)
        .field("isTaggable", valueText(isTaggable))
        .field("type", valueText(type))
        .str();
}

std::string Tag::toString() const
{
    return ValueText("Tag")
        .field("uuid", uuid)
        .field("name", name)
        .field("category", category.toString())
        .field("creationId", valueText(creationId))
        .str();
}

} // namespace zavro

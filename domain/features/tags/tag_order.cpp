/*
 * Orders tags by category first and by name second, with compareUtf16 deciding between texts.
 */
#include "domain/features/tags/tag_order.h"

#include "domain/models/tag/tag.h"

#include "crdt/text/utf16_order.h"

namespace zavro {

int compareTagCategories(const TagCategory &a, const TagCategory &b)
{
    if (a.type == b.type)
        return compareUtf16(a.name, b.name);
    if (!a.type)
        return -1;
    if (!b.type)
        return 1;
    // The types differ from here on, so at most one is "custom"; it precedes even "alpha", which
    // text order would put first.
    if (*a.type == "custom")
        return -1;
    if (*b.type == "custom")
        return 1;
    return compareUtf16(*a.type, *b.type);
}

int compareTags(const Tag &a, const Tag &b)
{
    const int byCategory = compareTagCategories(a.category, b.category);
    return byCategory != 0 ? byCategory : compareUtf16(a.name, b.name);
}

} // namespace zavro

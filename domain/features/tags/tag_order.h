#pragma once

namespace zavro {

struct Tag;
struct TagCategory;

// The order of the tagging board. Texts compare by UTF-16 code units, so upper case sorts before
// lower case. Each returns a negative number, zero or a positive number.

/// Categories of one type (no type counts as one type) by name; else untyped first, then
/// "custom", then by type.
int compareTagCategories(const TagCategory &a, const TagCategory &b);
/// By category, then by name.
int compareTags(const Tag &a, const Tag &b);

} // namespace zavro

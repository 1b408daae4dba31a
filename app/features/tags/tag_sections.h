#pragma once

#include "domain/models/tag/tag.h"

#include <string_view>
#include <vector>

namespace zavro {

/// The tags of one category as the tag boards show them.
struct TagSection
{
    TagCategory category;
    std::vector<Tag> tags;

    bool operator==(const TagSection &) const = default;
};

/// Names in the order a coach expects on a board: UTF-16 code unit by code unit (so upper case
/// sorts before lower case), except that runs of the digits 0-9 compare by their numeric value
/// ("Tag 2" before "Tag 10"). Negative, zero or positive; zero only for equal texts.
int compareNamesNaturally(std::string_view a, std::string_view b);

/// The tags grouped by category (categories equal in every value form one group), the groups in
/// category order and the tags of a group by name in natural order (ties by uuid, so the order
/// does not depend on the input's).
std::vector<TagSection> tagSectionsOf(const std::vector<Tag> &tags);

} // namespace zavro

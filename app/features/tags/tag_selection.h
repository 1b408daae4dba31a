#pragma once

#include "domain/models/tag/tag.h"

#include <QVariantList>

#include <set>
#include <string>
#include <vector>

namespace zavro {

// The choices of a tag selection board, outside live tagging: the board keeps no selection of its
// own, it shows the one it is given and every tap makes a new one for its owner to store.

/// `selected` with `tag` removed when it is in it (by uuid), else added at the end.
std::vector<Tag> toggledTag(const std::vector<Tag> &selected, const Tag &tag);

/// `selected` without every tag of `category` when all of them are in it, else with the missing
/// ones added at the end (in their given order). Tags of other categories, and selected tags the
/// board does not show, stay.
std::vector<Tag> toggledCategory(const std::vector<Tag> &selected,
                                 const std::vector<Tag> &category);

/// The sections the board shows for `tags`, in category and natural name order: "id" and "uuid"
/// (the category's), "name",
/// "color", "onColor" (its text colour), "allSelected" and "tags", each tag with "uuid", "label"
/// (the two-line chip label), "name", "selected" and "hidden" (its uuid is in `hiddenTagIds`).
QVariantList tagSelectionSections(const std::vector<Tag> &tags, const std::vector<Tag> &selected,
                                  const std::set<std::string> &hiddenTagIds);

} // namespace zavro

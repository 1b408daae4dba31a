#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

struct Tag;

// Pure helpers with which the tagging board applies a team's focus (a set of category uuids; the
// empty set means every category is offered).

/// With an empty focus the tags unchanged; else the tags whose category is in the focus, in
/// their order.
std::vector<Tag> applyTaggingFocus(const std::vector<Tag> &tags,
                                   const std::set<std::string> &focus);
/// The focus reduced to existing categories; empty (no focus) when nothing remains or when it
/// names every category.
std::set<std::string> normalizeFocus(const std::set<std::string> &focus,
                                     const std::set<std::string> &allCategoryUuids);
std::set<std::string> allCategoryUuids(const std::vector<Tag> &tags);
/// The categories offered: the focus, or every category without one.
std::set<std::string> activeCategoryUuids(const std::set<std::string> &focus,
                                          const std::set<std::string> &allCategoryUuids);
/// The focus after the user toggles `categoryUuid`, starting from the active categories: none
/// when that would leave no category offered (the toggle is refused and nothing is written); the
/// empty set when the result offers every category (store it by clearing the focus).
std::optional<std::set<std::string>> toggledFocus(const std::set<std::string> &focus,
                                                  const std::set<std::string> &allCategoryUuids,
                                                  const std::string &categoryUuid);

} // namespace zavro

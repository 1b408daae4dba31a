#pragma once

#include "domain/models/tag/scene_tag_definition.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

// What the definition and category repositories share about their views.

/// By ascending sort order; equal ones keep the store's order.
template <typename View> std::vector<View> sortedBySortOrder(std::vector<View> views)
{
    std::stable_sort(views.begin(), views.end(),
                     [](const View &a, const View &b) { return a.sortOrder < b.sortOrder; });
    return views;
}

/// A private view of the signed-in user: private scope, no team, that owner. Private views carry
/// no team, so the owner keeps one user's vocabulary from showing to another user who signs in on
/// the same device; while signed out nobody owns any.
template <typename View>
bool isOwnPrivate(const View &view, const std::optional<std::string> &userId)
{
    return userId && view.scope == TagDefinitionScope::Private && !view.entityId &&
           view.ownerId == *userId;
}

} // namespace zavro

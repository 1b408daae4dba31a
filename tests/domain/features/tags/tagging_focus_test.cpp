/*
 * Checks the focus that narrows tagging to some categories, where an empty set stands for no
 * narrowing at all. Normalising, applying and toggling are tested apart, but they share this
 * convention: a focus on all categories collapses to the empty set, and toggling starts from the
 * categories that are active in effect.
 */
#include "domain/features/tags/tagging_focus.h"

#include "domain/models/tag/tag.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

using Uuids = std::set<std::string>;

Tag tagIn(std::string id, std::string categoryUuid)
{
    // Tags share their name and their category's name, so only the ids can tell them apart.
    return Tag{std::move(id), "tag", TagCategory{std::move(categoryUuid), "c", 0, true, {}}, {}};
}

std::vector<std::string> focusTagIdsOf(const std::vector<Tag> &tags)
{
    // A vector keeps the order, which the comparisons check as well.
    std::vector<std::string> ids;
    for (const auto &tag : tags)
        ids.push_back(tag.uuid);
    return ids;
}

TEST(TaggingFocus, NormalisingKeepsOnlyExistingCategoriesAndDropsAFocusOnEverything)
{
    struct Case
    {
        const char *what;
        Uuids focus;
        Uuids expected;
    };
    const Uuids all = {"a", "b", "c"};
    // Missing categories are dropped before the comparison with all categories: {a, b, c, gone}
    // becomes {a, b, c} and then the empty set. If only missing ones were in focus, the result is
    // again no narrowing.
    const Case cases[] = {
        {"no focus", {}, {}},
        {"part of the categories", {"a", "b"}, {"a", "b"}},
        {"a category that is gone", {"a", "gone"}, {"a"}},
        {"only categories that are gone", {"gone", "old"}, {}},
        {"every category", {"a", "b", "c"}, {}},
        {"every category and a gone one", {"a", "b", "c", "gone"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(normalizeFocus(c.focus, all), c.expected);
    }
}

TEST(TaggingFocus, AppliesTheFocusInTheTagsOrder)
{
    const std::vector<Tag> tags = {tagIn("t1", "b"), tagIn("t2", "a"), tagIn("t3", "b"),
                                   tagIn("t4", "c")};
    EXPECT_EQ(focusTagIdsOf(applyTaggingFocus(tags, {})), focusTagIdsOf(tags));
    // t2 drops out between t1 and t3, and the rest keep the order of the input, not of the focus.
    EXPECT_EQ(focusTagIdsOf(applyTaggingFocus(tags, {"b", "c"})),
              (std::vector<std::string>{"t1", "t3", "t4"}));
    EXPECT_EQ(allCategoryUuids(tags), (Uuids{"a", "b", "c"}));
    EXPECT_EQ(activeCategoryUuids({}, {"a", "b"}), (Uuids{"a", "b"}));
    EXPECT_EQ(activeCategoryUuids({"a"}, {"a", "b"}), (Uuids{"a"}));
}

TEST(TaggingFocus, TogglingStartsFromTheActiveCategoriesAndRefusesToLeaveNone)
{
    struct Case
    {
        const char *what;
        Uuids focus;
        std::string toggled;
        // std::nullopt means that the toggle is refused, while an empty set means that the focus
        // is cleared.
        std::optional<Uuids> expected;
    };
    const Uuids all = {"a", "b", "c"};
    // With no focus, a, b and c are all active, so toggling b leaves {a, c}. Adding c to {a, b}
    // completes the set and therefore gives the empty focus.
    const Case cases[] = {
        {"removing one from no focus", {}, "b", Uuids{"a", "c"}},
        {"adding one", {"a"}, "b", Uuids{"a", "b"}},
        {"adding the last missing one clears the focus", {"a", "b"}, "c", Uuids{}},
        {"removing the last active one is refused", {"a"}, "a", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(toggledFocus(c.focus, all, c.toggled), c.expected);
    }
    // The sole category is active even without a focus, so switching it off would leave none.
    EXPECT_EQ(toggledFocus({}, {"only"}, "only"), std::nullopt);
}

} // namespace

/*
 * Checks how taps change a tag selection and how tags, selection and hidden ids become the
 * sections a board displays. The toggling functions return a new list and leave their input alone,
 * so each table row can be used for both kinds of tap. Results are compared as ordered ids, or as
 * maps read back by key.
 */
#include "app/features/tags/tag_selection.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <string>
#include <vector>

using namespace zavro;

namespace {

const TagCategory attack{"c_attack", "Angriff", 0xffe53935, true, std::nullopt};
const TagCategory keeper{"c_keeper", "Torwart", 0xfffdd835, true, std::nullopt};

Tag selectionTag(std::string uuid, std::string name, const TagCategory &of = attack)
{
    return Tag{std::move(uuid), std::move(name), of, std::nullopt};
}

// Keeps the order, so comparisons also check where a newly selected tag is placed.
std::vector<std::string> uuids(const std::vector<Tag> &tags)
{
    std::vector<std::string> out;
    for (const auto &t : tags)
        out.push_back(t.uuid);
    return out;
}

} // namespace

TEST(TagSelection, EveryTapMakesANewSelectionThatKeepsWhatTheBoardDoesNotShow)
{
    const auto a = selectionTag("a", "Tor");
    const auto b = selectionTag("b", "Torschuss");
    const auto c = selectionTag("c", "Konter");
    const auto elsewhere = selectionTag("x", "Parade", keeper);
    const std::vector<Tag> category{a, b, c};
    struct Case
    {
        const char *name;
        std::vector<Tag> selected;
        std::vector<std::string> afterTag;      // a tap on `a`
        std::vector<std::string> afterCategory; // a tap on the header
    };
    // Take the second row, with x and b selected. A tap on a appends it: x, b, a. A tap on the
    // header adds the missing a and c in category order: x, b, a, c. Only when the whole category
    // is selected does the header remove it, and x stays even then.
    const Case cases[] = {
        {"nothing", {}, {"a"}, {"a", "b", "c"}},
        {"some, with a tag of another category",
         {elsewhere, b},
         {"x", "b", "a"},
         {"x", "b", "a", "c"}},
        {"all", {c, a, b}, {"c", "b"}, {}},
        {"all and one not shown", {elsewhere, a, b, c}, {"x", "b", "c"}, {"x"}},
    };
    for (const auto &c2 : cases) {
        SCOPED_TRACE(c2.name);
        EXPECT_EQ(uuids(toggledTag(c2.selected, a)), c2.afterTag);
        EXPECT_EQ(uuids(toggledCategory(c2.selected, category)), c2.afterCategory);
    }
    // A category without tags must not count as fully selected in a way that clears anything: b
    // remains.
    EXPECT_EQ(uuids(toggledCategory({b}, {})), std::vector<std::string>{"b"});
}

TEST(TagSelection, SectionsFollowTheCategoryAndNameOrderWithTheirMarks)
{
    // Equal in every value: one section, even as separate copies.
    const auto attackCopy = attack;
    const std::vector<Tag> tags{selectionTag("t10", "Tag 10"),
                                selectionTag("free", "Free kick left", attackCopy),
                                selectionTag("gk", "Abstoß", keeper), selectionTag("t2", "Tag 2"),
                                selectionTag("t1", "tag 1")};
    // The selected "gk" is built with the default category, not with keeper, yet its section below
    // reports allSelected. A selected tag is therefore matched by its uuid and not by all its
    // values.
    const auto sections = tagSelectionSections(
        tags, {selectionTag("t2", "Tag 2"), selectionTag("gk", "Abstoß")}, {"t10"});
    ASSERT_EQ(sections.size(), 2);
    const auto first = sections[0].toMap();
    EXPECT_EQ(first["uuid"].toString(), "c_attack");
    EXPECT_FALSE(first["allSelected"].toBool());
    // The text colour depends on the category colour: white on the red of attack, black on the
    // yellow of keeper.
    EXPECT_EQ(first["onColor"].toString(), "#ffffff");
    QStringList labels;
    QStringList marks;
    for (const auto &chip : first["tags"].toList()) {
        const auto map = chip.toMap();
        labels << map["label"].toString();
        // Two characters for each chip, S for selected and then H for hidden. "Tag 10" gives "-H",
        // since only the list of hidden ids names it.
        marks << QString("%1%2").arg(map["selected"].toBool() ? "S" : "-",
                                     map["hidden"].toBool() ? "H" : "-");
    }
    EXPECT_EQ(labels, (QStringList{"Free kick\nleft", "Tag 2", "Tag 10", "tag 1"}));
    EXPECT_EQ(marks, (QStringList{"--", "S-", "-H", "--"}));
    const auto second = sections[1].toMap();
    EXPECT_TRUE(second["allSelected"].toBool());
    EXPECT_EQ(second["onColor"].toString(), "#000000");
    EXPECT_TRUE(tagSelectionSections({}, {}, {}).isEmpty());
}

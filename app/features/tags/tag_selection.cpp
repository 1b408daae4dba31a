/*
 * Works out tag selections as plain values: the toggles copy the given selection, change the copy
 * and return it. Tags are matched by uuid throughout, so a selected tag whose name has since
 * changed still counts as selected. The section builder turns the same data into maps for QML.
 */
#include "app/features/tags/tag_selection.h"

#include "app/features/tags/tag_chip_label.h"
#include "app/features/tags/tag_sections.h"
#include "app/shared/format/text_color.h"

#include <QColor>
#include <QVariantMap>

#include <algorithm>

namespace zavro {
namespace {

bool containsTag(const std::vector<Tag> &tags, const std::string &uuid)
{
    return std::any_of(tags.begin(), tags.end(), [&](const Tag &t) { return t.uuid == uuid; });
}

} // namespace

std::vector<Tag> toggledTag(const std::vector<Tag> &selected, const Tag &tag)
{
    auto next = selected;
    if (containsTag(next, tag.uuid))
        std::erase_if(next, [&](const Tag &t) { return t.uuid == tag.uuid; });
    else
        next.push_back(tag);
    return next;
}

// With [a, x] selected, toggling the category [a, b] gives [a, x, b]; toggling it again removes a
// and b and leaves [x].
std::vector<Tag> toggledCategory(const std::vector<Tag> &selected, const std::vector<Tag> &category)
{
    auto next = selected;
    // all_of is true for an empty range, so an empty category would otherwise count as fully
    // selected.
    if (category.empty())
        return next;
    const bool all = std::all_of(category.begin(), category.end(),
                                 [&](const Tag &t) { return containsTag(selected, t.uuid); });
    if (all) {
        std::erase_if(next, [&](const Tag &t) { return containsTag(category, t.uuid); });
        return next;
    }
    for (const auto &tag : category) {
        // Looks in the growing copy, not in `selected`, so a tag listed twice in the category is
        // added once.
        if (!containsTag(next, tag.uuid))
            next.push_back(tag);
    }
    return next;
}

QVariantList tagSelectionSections(const std::vector<Tag> &tags, const std::vector<Tag> &selected,
                                  const std::set<std::string> &hiddenTagIds)
{
    QVariantList sections;
    for (const auto &section : tagSectionsOf(tags)) {
        QVariantList chips;
        bool all = !section.tags.empty();
        for (const auto &tag : section.tags) {
            const bool on = containsTag(selected, tag.uuid);
            // Hidden tags count too: one unselected hidden tag keeps "allSelected" false.
            all = all && on;
            const auto name = QString::fromStdString(tag.name);
            chips.push_back(QVariantMap{{"uuid", QString::fromStdString(tag.uuid)},
                                        {"name", name},
                                        {"label", splitAtMaxSpace(name)},
                                        {"selected", on},
                                        {"hidden", hiddenTagIds.count(tag.uuid) > 0}});
        }
        const auto colour = QColor::fromRgba(section.category.color);
        // The colour strings differ in form: "color" carries its alpha as #AARRGGBB, "onColor" is
        // plain #RRGGBB.
        sections.push_back(QVariantMap{{"id", QString::fromStdString(section.category.uuid)},
                                       {"uuid", QString::fromStdString(section.category.uuid)},
                                       {"name", QString::fromStdString(section.category.name)},
                                       {"color", colour.name(QColor::HexArgb)},
                                       {"onColor", calculateTextColor(colour).name()},
                                       {"allSelected", all},
                                       {"tags", chips}});
    }
    return sections;
}

} // namespace zavro

/*
 * Checks the entity selector's model without a view: which rows it lists and in what order, when
 * origins are shown, and what the trigger says. Small helpers make entities, one helper for each
 * kind of origin, and a subject passes them to the model, whose rows are then read back through
 * its roles. The expectations follow each change directly, with no event loop in between, so they
 * rely on the model updating at once.
 */
#include "app/shared/views/entity_selector/entity_selector_model.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

// An organisation is known by its name alone, so two entities with the same orgName share an
// origin.
EntityWithOrigin org(const std::string &id, const std::string &name, const std::string &orgName)
{
    return {Entity{.id = id, .name = name}, OrgOrigin{orgName}};
}

// A box is told apart by recorderId. The name is for display, and its default serves the cases
// where only the id matters.
EntityWithOrigin box(const std::string &id, const std::string &name, const std::string &recorderId,
                     const std::string &recorderName = "Box")
{
    return {Entity{.id = id, .name = name}, RecorderOrigin{recorderId, recorderName}};
}

// Has NoOrigin, so it does not take part in counting origins, yet it is listed as a row like the
// others.
EntityWithOrigin inbox()
{
    return {Entity{.id = "entity_inbox_local", .name = "Geteilt mit mir"}, NoOrigin{}};
}

std::vector<std::string> names(const EntitySelectorModel &model)
{
    std::vector<std::string> result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.push_back(
            model.data(model.index(row), EntitySelectorModel::NameRole).toString().toStdString());
    return result;
}

QString role(const EntitySelectorModel &model, int row, int role)
{
    return model.data(model.index(row), role).toString();
}

// The role delivers the enum as an int, so it is cast back to compare by name.
EntitySelectorModel::OriginKind originKindAt(const EntitySelectorModel &model, int row)
{
    return EntitySelectorModel::OriginKind(
        model.data(model.index(row), EntitySelectorModel::OriginKindRole).toInt());
}

} // namespace

TEST(EntitySelector, OriginsShowOnlyWhenTwoDifferentOnesAreListed)
{
    struct Case
    {
        const char *name;
        std::vector<EntityWithOrigin> entities;
        bool multiple;
    };
    // Kind and identity both count. Two boxes with the id r1 are one origin although their names
    // differ, while an organisation called r1 and a box with the id r1 are two.
    const Case cases[] = {
        {"one organisation", {org("a", "A", "FC Nord"), org("b", "B", "FC Nord")}, false},
        {"two organisations", {org("a", "A", "FC Nord"), org("b", "B", "SV Süd")}, true},
        {"an organisation and a box", {org("a", "A", "FC Nord"), box("b", "B", "r1")}, true},
        {"one box by id, whatever its name",
         {box("a", "A", "r1", "Halle"), box("b", "B", "r1", "Halle 2")},
         false},
        {"two boxes", {box("a", "A", "r1"), box("b", "B", "r2")}, true},
        {"the inbox does not count", {org("a", "A", "FC Nord"), inbox()}, false},
        {"a box id and an organisation of the same text",
         {org("a", "A", "r1"), box("b", "B", "r1")},
         true},
        {"nothing", {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasMultipleOrigins(c.entities), c.multiple);
    }
}

TEST(EntitySelector, ItemsAreSortedByNameRegardlessOfCaseAndLabelledWithTheirOrigin)
{
    BehaviorSubject<Result<std::vector<EntityWithOrigin>>> stream{std::vector<EntityWithOrigin>{}};
    std::vector<std::string> went;
    // The page's entity is named before the list contains it; the selection is resolved once the
    // entities arrive.
    EntitySelectorModel model(stream.stream(), std::string("team c"),
                              [&went](const std::string &location) { went.push_back(location); });
    EXPECT_FALSE(model.isShown()); // still loading

    // The entities arrive unsorted. By plain character codes "a-Jugend" would come last, since
    // capitals sort before small letters; ignoring case puts it first.
    stream.add(std::vector<EntityWithOrigin>{box("team c", "C-Jugend", "r1", "Halle Nord"),
                                             org("team b", "B-Jugend", "FC Nord"),
                                             org("team a", "a-Jugend", "FC Nord"), inbox()});
    ASSERT_TRUE(model.isShown());
    EXPECT_TRUE(model.hasMenu());
    // FC Nord and the box r1 are two origins, so they are shown. The inbox adds none.
    EXPECT_TRUE(model.showsOrigins());
    EXPECT_EQ(names(model),
              (std::vector<std::string>{"a-Jugend", "B-Jugend", "C-Jugend", "Geteilt mit mir"}));
    EXPECT_EQ(originKindAt(model, 0), EntitySelectorModel::OriginKind::Organisation);
    EXPECT_EQ(role(model, 0, EntitySelectorModel::OriginTextRole), QStringLiteral("FC Nord"));
    EXPECT_EQ(originKindAt(model, 2), EntitySelectorModel::OriginKind::Recorder);
    EXPECT_EQ(role(model, 2, EntitySelectorModel::OriginTextRole), QStringLiteral("Halle Nord"));
    EXPECT_EQ(originKindAt(model, 3), EntitySelectorModel::OriginKind::NoOrigin);
    // "team c" was sent first and sorts to row 2, so the selection follows the id and not the
    // position in the incoming list.
    EXPECT_EQ(model.selectedRow(), 2);
    EXPECT_EQ(model.selectedName(), QStringLiteral("C-Jugend"));
    EXPECT_EQ(model.selectedOriginText(), QStringLiteral("Halle Nord"));
    // The selected item carries the scroll anchor's key, the others their own.
    EXPECT_EQ(role(model, 2, EntitySelectorModel::KeyRole),
              QStringLiteral("shared.entity_selector.selected_item"));
    EXPECT_EQ(role(model, 0, EntitySelectorModel::KeyRole),
              QStringLiteral("shared.entity_selector.item.team a"));

    model.choose(QStringLiteral("team b"));
    // The id is percent-encoded in the location, so its space becomes %20.
    EXPECT_EQ(went, (std::vector<std::string>{"/home/entities/team%20b"}));
    // The model moves the selection itself, without waiting for a new list: row 1 gains it and row
    // 2 must lose it.
    EXPECT_EQ(model.selectedRow(), 1);
    EXPECT_TRUE(model.data(model.index(1), EntitySelectorModel::SelectedRole).toBool());
    EXPECT_FALSE(model.data(model.index(2), EntitySelectorModel::SelectedRole).toBool());
}

TEST(EntitySelector, TheTriggerNamesTheSelectionOrAsksForOne)
{
    struct Case
    {
        const char *name;
        // The id the page passes in, which need not be in the list.
        std::optional<std::string> pageEntity;
        Result<std::vector<EntityWithOrigin>> entities;
        bool shown;
        bool menu;
        const char *label; // empty: "Select Entity"
        // Empty when there is no selection, or when the listed origins do not differ.
        const char *origin;
    };
    // A single entity is the label whatever id the page passed, and it gets no menu. With two
    // entities, an id that is not listed leaves the label empty but keeps the menu, so that one
    // can be chosen.
    const Case cases[] = {
        {"one entity whatever the page passed", std::string("elsewhere"),
         std::vector<EntityWithOrigin>{org("a", "A-Team", "FC Nord")}, true, false, "A-Team", ""},
        {"the page's entity is not listed", std::string("elsewhere"),
         std::vector<EntityWithOrigin>{org("a", "A", "FC Nord"), org("b", "B", "FC Nord")}, true,
         true, "", ""},
        {"origins on the trigger when they differ", std::string("b"),
         std::vector<EntityWithOrigin>{org("a", "A", "FC Nord"), box("b", "B", "r1", "Halle")},
         true, true, "B", "Halle"},
        {"an error shows nothing", std::string("a"), Failure::network("offline"), false, false, "",
         ""},
        {"an empty list shows nothing", std::string("a"), std::vector<EntityWithOrigin>{}, false,
         false, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BehaviorSubject<Result<std::vector<EntityWithOrigin>>> stream{c.entities};
        // The subject already holds the case's value, so the model is filled on construction. The
        // callback stays empty, as nothing is chosen here.
        EntitySelectorModel model(stream.stream(), c.pageEntity, {});
        EXPECT_EQ(model.isShown(), c.shown);
        EXPECT_EQ(model.hasMenu(), c.menu);
        // The expected label doubles as the flag: "A-Team" means a selection, and an empty label
        // means none.
        EXPECT_EQ(model.hasSelection(), std::string(c.label) != "");
        EXPECT_EQ(model.selectedName(), QString::fromUtf8(c.label));
        EXPECT_EQ(model.selectedOriginText(), QString::fromUtf8(c.origin));
    }
}

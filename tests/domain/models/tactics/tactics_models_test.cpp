/*
 * Checks the tactics board models: reading and writing the layout JSON, copying with changes, ids,
 * templates and background references. fromLayoutEntry decides on one entry, and figuresFromLayout
 * gathers the figures that result, in order. toLayoutEntry and toLayout write the form that
 * reading takes back. resolveTacticsBackground turns a reference text into a picture with the help
 * of lookup tables that the caller passes in.
 */
#include "domain/models/tactics/tactics_background.h"
#include "domain/models/tactics/tactics_board.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

// Colour, label and number stay unset, so an expected figure built here also demands that reading
// did not fill them.
TacticsFigure figure(std::string id, TacticsFigureKind kind, double x, double y)
{
    return TacticsFigure{std::move(id), kind, x, y, std::nullopt, std::nullopt, std::nullopt};
}

} // namespace

TEST(TacticsLayout, ReadsEachEntryByItsRulesAndLeavesOutWhatMakesNoFigure)
{
    struct Case
    {
        const char *name;
        Json entry;
        // Empty means that the entry yields no figure.
        std::optional<TacticsFigure> expected;
    };
    auto numbered = figure("n", TacticsFigureKind::Away, 0.5, 0.5);
    numbered.number = 7;
    auto labelled = figure("l", TacticsFigureKind::Home, 0.25, 0.75);
    labelled.label = "GK";
    labelled.color = "#00FF00";
    // Id and position are required, and an entry without a usable one is dropped. The rest is
    // optional: a bad colour or number is ignored, and a missing or unknown kind becomes Marker.
    // Coordinates are clamped to 0 to 1, so 1.7 gives 1 and -0.2 gives 0. Text is converted for x,
    // as in "0.25", but not for number, where "7" is left unset. A number of 7.9 is cut to 7.
    const Case cases[] = {
        {"no kind, clamped", Json{{"id", "m"}, {"x", 1.7}, {"y", -0.2}},
         figure("m", TacticsFigureKind::Marker, 1.0, 0.0)},
        {"x as numeric text", Json{{"id", "t"}, {"kind", "ball"}, {"x", "0.25"}, {"y", 0}},
         figure("t", TacticsFigureKind::Ball, 0.25, 0.0)},
        {"x as text that is no number", Json{{"id", "t"}, {"x", "left"}, {"y", 0}}, std::nullopt},
        {"no y", Json{{"id", "t"}, {"x", 0.5}}, std::nullopt},
        {"empty id", Json{{"id", ""}, {"x", 0.5}, {"y", 0.5}}, std::nullopt},
        {"id no text", Json{{"id", 4}, {"x", 0.5}, {"y", 0.5}}, std::nullopt},
        {"unknown kind, number truncated",
         Json{{"id", "n"}, {"kind", "away"}, {"x", 0.5}, {"y", 0.5}, {"number", 7.9}}, numbered},
        {"kind no name", Json{{"id", "m"}, {"kind", "referee"}, {"x", 1}, {"y", 0}},
         figure("m", TacticsFigureKind::Marker, 1.0, 0.0)},
        {"colour no text", Json{{"id", "m"}, {"x", 0}, {"y", 0}, {"color", 5}, {"number", "7"}},
         figure("m", TacticsFigureKind::Marker, 0.0, 0.0)},
        {"label and colour",
         Json{{"id", "l"},
              {"kind", "home"},
              {"x", 0.25},
              {"y", 0.75},
              {"label", "GK"},
              {"color", "#00FF00"}},
         labelled},
        {"not a map", Json("f"), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TacticsFigure::fromLayoutEntry(c.entry), c.expected);
    }

    // A bad entry leaves the others of the same layout in their order.
    Json layout = Json::array();
    // The same eleven entries as one layout: five are dropped and six remain. "m" appears three
    // times because figures with equal ids are not merged.
    for (const auto &c : cases)
        layout.push_back(c.entry);
    std::vector<std::string> ids;
    for (const auto &f : TacticsBoard::figuresFromLayout(layout))
        ids.push_back(f.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"m", "t", "n", "m", "m", "l"}));
    // A layout that is an object instead of an array gives an empty list, not an error.
    EXPECT_TRUE(TacticsBoard::figuresFromLayout(Json{{"id", "m"}}).empty());
}

TEST(TacticsLayout, WritesItsKeysInOrderWithFourDecimalsAndReadsBackTheSameFigure)
{
    const auto plain = figure("p", TacticsFigureKind::Ball, 0.123456, 0.5);
    // The comparison is on text, so the order of the keys counts; ordered_json keeps them as
    // inserted. Unset fields leave no key behind instead of a null.
    EXPECT_EQ(plain.toLayoutEntry().dump(), R"({"id":"p","kind":"ball","x":0.1235,"y":0.5})");

    // Chosen for rounding to four decimals: 0.99996 goes up to 1.0, which is still written as a
    // decimal, and one third becomes 0.3333.
    auto full = figure("f", TacticsFigureKind::Home, 0.99996, 1.0 / 3.0);
    full.color = "#80FF0000";
    full.label = "ST";
    full.number = 9;
    EXPECT_EQ(full.toLayoutEntry().dump(),
              R"({"id":"f","kind":"home","x":1.0,"y":0.3333,"color":"#80FF0000","label":"ST",)"
              R"("number":9})");

    // Through the text a document stores.
    const auto text = TacticsBoard{"b", "s", "T", {plain, full}}.toLayout().dump();
    const auto back = TacticsBoard::figuresFromLayout(Json::parse(text));
    // The entries are indexed below, so a wrong size has to end the test here.
    ASSERT_EQ(back.size(), 2u);
    // Digits beyond the fourth are lost in the layout, so the figure read back is compared with
    // the rounded values and not with the original.
    EXPECT_EQ(back[0], figure("p", TacticsFigureKind::Ball, 0.1235, 0.5));
    auto rounded = full;
    rounded.x = 1.0;
    rounded.y = 0.3333;
    EXPECT_EQ(back[1], rounded);
    // Exactly half of the last decimal goes up.
    EXPECT_EQ(roundToLayoutPrecision(0.00005), 0.0001);
    EXPECT_EQ(roundToLayoutPrecision(0.5), 0.5);
}

TEST(TacticsCopies, ClearWinsOverAGivenValueAndTheRestStays)
{
    auto base = figure("f", TacticsFigureKind::Away, 0.1, 0.2);
    base.color = "#112233";
    base.label = "GK";
    base.number = 9;
    EXPECT_EQ(base.copyWithFigure({}), base);
    // Fields that are not named keep the value of the original. Designated initialisers must
    // follow the order in which the members are declared.
    const auto moved = base.copyWithFigure({.x = 0.7, .y = 0.8});
    EXPECT_EQ(moved.x, 0.7);
    EXPECT_EQ(moved.y, 0.8);
    EXPECT_EQ(moved.color, "#112233");
    // An omitted field means "keep", so removing a value needs a flag of its own. The flag beats a
    // value given in the same call.
    const auto cleared =
        base.copyWithFigure({.label = "LW", .number = 4, .clearLabel = true, .clearNumber = true});
    EXPECT_EQ(cleared.label, std::nullopt);
    EXPECT_EQ(cleared.number, std::nullopt);
    const auto relabelled = base.copyWithFigure({.label = "LW", .number = 4});
    EXPECT_EQ(relabelled.label, "LW");
    EXPECT_EQ(relabelled.number, 4);

    TacticsBoard board{"b", "s", "Tafel", {base}, "asset:soccer/full-pitch", "scene-1", 3, false};
    EXPECT_TRUE(board.isLinkedToScene());
    // The copy loses its scene while board itself stays linked, as the later check on sceneId
    // relies on.
    EXPECT_FALSE(board.copyWithBoard({.clearSceneId = true}).isLinkedToScene());
    const auto renamed = board.copyWithBoard({.title = "Pressing"});
    EXPECT_EQ(renamed.title, "Pressing");
    EXPECT_EQ(renamed.sceneId, "scene-1");
    EXPECT_EQ(renamed.sortIndex, 3);
    // Boards follow the same rule as figures: the clear flag beats the new reference.
    EXPECT_EQ(board.copyWithBoard({.backgroundRef = "x", .clearBackgroundRef = true}).backgroundRef,
              std::nullopt);
    EXPECT_EQ(board.copyWithBoard({.backgroundRef = "entity-bg:7"}).backgroundRef, "entity-bg:7");
    EXPECT_FALSE((TacticsBoard{.sceneId = ""}).isLinkedToScene());
}

TEST(TacticsIds, SeededIdsAreTheSameOnEveryDeviceAndNewIdsHaveTheirForms)
{
    // The id depends on the two texts alone, so it can be pinned as a constant. Any change to how
    // it is derived would give the same texts a different id.
    EXPECT_EQ(seedTacticsBoardId("session_1", "kickoff"), "ca751f37366342a4fb41f7ced5de77d2");
    // UTF-8 bytes of the texts.
    EXPECT_EQ(seedTacticsBoardId("sitzung_ä", "Anstoß"), "0719dafdcf1a5f2dd61fac1b5a4916db");
    const auto board = newTacticsBoardId();
    // regex_match has to cover the whole string, so the prefix and the number of hex digits are
    // exact.
    EXPECT_TRUE(std::regex_match(board, std::regex("tacticsboard_[0-9a-f]{20}"))) << board;
    EXPECT_NE(board, newTacticsBoardId());
    EXPECT_TRUE(std::regex_match(newTacticsFigureId(), std::regex("f_[0-9a-f]{12}")));
}

TEST(TacticsTemplates, EachSportHasItsPicturesInOrder)
{
    struct Case
    {
        std::optional<std::string> sport;
        std::vector<std::string> slugs;
    };
    // The slugs are compared in order. An unknown sport and no sport both give an empty list, not
    // a default set.
    const Case cases[] = {
        {"soccer", {"soccer/full-pitch", "soccer/half-pitch", "soccer/thirds-zones"}},
        {"handball", {"handball/full-court", "handball/half-court"}},
        {"basketball", {"basketball/full-court", "basketball/half-court"}},
        {"volleyball", {"volleyball/court"}},
        {"american_football", {"american_football/field"}},
        {"curling", {}},
        {std::nullopt, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sport.value_or("none"));
        std::vector<std::string> slugs;
        for (const auto &t : templatesForSport(c.sport))
            slugs.push_back(t.slug);
        EXPECT_EQ(slugs, c.slugs);
    }
    // Index 2 exists because soccer has three templates.
    EXPECT_EQ(templatesForSport("soccer")[2].title, "Drittel & Zonen");
}

TEST(TacticsBackgroundPictures, ReferencesResolveOnlyToBuiltInSlugsAndHttpsUrls)
{
    using Kind = TacticsBackgroundPicture::Kind;
    TacticsBackgroundResolution resolution;
    // Both tables are keyed by the full reference, prefix included. "template:pitch" stands in
    // both to show that the built-in picture wins over the URL.
    resolution.assetKeys = {{"template:pitch", "soccer/half-pitch"},
                            {"template:sneaky", "../../etc/passwd"}};
    resolution.imageUrls = {{"template:pitch", "https://cdn.example/ignored.webp"},
                            {"template:photo", "https://cdn.example/photo.webp"},
                            {"template:local", "file:///etc/passwd"},
                            {"entity-bg:bg1", "https://cdn.example/bg1.webp"},
                            {"entity-bg:bg2", "qrc:/assets/tactics/soccer/full-pitch.webp"}};
    // These ids carry no "entity-bg:" prefix. The title is what a placeholder shows when there is
    // no usable URL.
    const std::vector<TacticsBackground> backgrounds{{"bg2", "Halle Süd", 0},
                                                     {"bg3", "Kunstrasen", 1}};
    struct Case
    {
        std::optional<std::string> reference;
        // A default-constructed value means that there is no picture.
        TacticsBackgroundPicture expected;
    };
    // The prefix picks the path. After "asset:" the rest must be exactly a built-in slug, and a
    // slug without a prefix resolves to nothing. An "entity-bg:" reference needs an https URL or
    // falls back to the title: bg2 has a URL of another scheme, bg3 has none. bg1 needs no entry
    // in the background list because its URL is enough. A template without a usable target gives
    // no picture and no placeholder.
    const Case cases[] = {
        {std::nullopt, {}},
        {"", {}},
        {"asset:handball/full-court", {Kind::BuiltIn, "handball/full-court", ""}},
        {"asset:../secrets", {}},
        {"asset:soccer/full-pitch/../../x", {}},
        {"template:pitch", {Kind::BuiltIn, "soccer/half-pitch", ""}},
        {"template:sneaky", {}},
        {"template:photo", {Kind::Url, "https://cdn.example/photo.webp", ""}},
        {"template:local", {}},
        {"template:unknown", {}},
        {"entity-bg:bg1", {Kind::Url, "https://cdn.example/bg1.webp", ""}},
        {"entity-bg:bg2", {Kind::Placeholder, "", "Halle Süd"}},
        {"entity-bg:bg3", {Kind::Placeholder, "", "Kunstrasen"}},
        {"entity-bg:nowhere", {}},
        {"soccer/full-pitch", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reference.value_or("none"));
        EXPECT_EQ(resolveTacticsBackground(c.reference, resolution, backgrounds), c.expected);
    }
}

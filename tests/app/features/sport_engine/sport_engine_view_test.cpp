/*
 * Checks how stored sport engine rows become views and how the JSON texts inside them are read.
 * The first test writes rows through the fixture's m_states, opens a cubit on a session, waits for
 * the view it delivers, then closes the cubit and writes once more. The other tests need no store:
 * they run the row decoder, the typed readers, the label lookup and the template option names on
 * small documents. A value of the wrong JSON kind, such as a list where an object belongs, comes
 * out as absent.
 */
#include "app/features/sport_engine/controller/sport_engine_cubit.h"
#include "app/features/sport_engine/model/binding_resolver.h"

#include "domain/crdt/crdt_materializer.h"
#include "domain/models/entity/sport_template_option.h"
#include "tests/app/features/sport_engine/sport_engine_store_fixture.h"

using namespace zavro;
using zavro::test::runTask;
using zavro::test::runUntil;
using Json = nlohmann::ordered_json;

namespace {

using SportEngineCubitTest = test::SportEngineStoreFixture;

TEST_F(SportEngineCubitTest, TurnsEachDeliveryOfTheRowIntoAView)
{
    struct Case
    {
        const char *name;
        std::optional<std::string> manifest;
        bool hasManifest;
        bool hasControls;
        int warnings;
    };
    // Text that parses but is no object, such as [], gives no manifest and no warning, while text
    // that fails to parse, such as {, gives one warning. An object whose operator_controls is
    // empty or no list still counts as a manifest, just without controls.
    const Case cases[] = {
        {"no manifest", std::nullopt, false, false, 0},
        {"empty text", "", false, false, 0},
        {"a list", "[]", false, false, 0},
        {"not JSON", "{", false, false, 1},
        {"no controls", R"({"operator_controls":[]})", true, false, 0},
        {"controls that are no list", R"({"operator_controls":{"id":"goal"}})", true, false, 0},
        {"controls", R"({"operator_controls":[{"id":"goal"}]})", true, true, 0},
    };
    {
        SportEngineCubit cubit(m_states, "none");
        // The view is null until the first delivery, so the wait has to succeed before the view is
        // dereferenced.
        ASSERT_TRUE(runUntil([&] { return cubit.view() != nullptr; }));
        // No row yet: scheduled, nothing to show.
        EXPECT_EQ(*cubit.view(), SportEngineView{});
        EXPECT_FALSE(cubit.view()->hasOperatorControls());
    }
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A session of its own keeps the rows of one case away from the cubit of the next.
        const auto sessionId = "s" + std::to_string(++index);
        ASSERT_TRUE(
            runTask(m_states.upsertInputs(sessionId, 3, "live", "{}", "[]", "{\"a\":1}")).ok());
        if (c.manifest) {
            ASSERT_TRUE(runTask(m_states.upsertManifest(sessionId, *c.manifest)).ok());
        }
        // The hub is one shared instance, so a warning left by an earlier case would be counted in
        // this one.
        LogHub::instance().clearHistory();
        SportEngineCubit cubit(m_states, sessionId);
        ASSERT_TRUE(runUntil([&] { return cubit.view() != nullptr; }));
        const auto *view = cubit.view();
        EXPECT_EQ(view->engineStateVersion, 3);
        EXPECT_EQ(view->engineStatus, "live");
        EXPECT_EQ(view->manifest.has_value(), c.hasManifest);
        EXPECT_EQ(view->hasOperatorControls(), c.hasControls);
        // The spec is the same valid text in all cases: an unusable manifest must not cost the
        // view its other fields.
        EXPECT_EQ(view->spec, std::optional(JsonValue{Json{{"a", 1}}}));
        EXPECT_EQ(static_cast<int>(logLines("SportEngineCubit").size()), c.warnings);
        // Closed, it takes no more rows.
        cubit.close();
        ASSERT_TRUE(runTask(m_states.upsertInputs(sessionId, 4, "ended", "{}", "[]", "{}")).ok());
        // Waits until version 4 is stored. Otherwise the check below could pass merely because the
        // write had not landed yet.
        waitForRow(sessionId, [](const auto &stored) { return stored->engineStateVersion == 4; });
        EXPECT_EQ(cubit.view()->engineStateVersion, 3);
    }
}

TEST(SportEngineViewOf, DecodesStoredTextsWithTheDepthLimit)
{
    DbSportSessionEngineState row;
    row.sessionId = "s1";
    row.engineStatus = "live";
    // Brackets nested 300 deep take the manifest's place. The view then has no manifest, while the
    // spec and status of the same row are still filled in.
    row.uiManifestJson = std::string(300, '[') + std::string(300, ']');
    row.sportModeSpecJson = R"({"ok":true})";
    LogHub::instance().clearHistory();
    const auto view = SportEngineCubit::viewOf(row, ZavroLogger("SportEngineCubit"));
    EXPECT_FALSE(view.manifest);
    EXPECT_TRUE(view.spec);
    EXPECT_EQ(view.engineStatus, "live");
}

TEST(BindingResolver, ReadsOnlyValuesOfItsKind)
{
    const auto object = Json::parse(
        R"({"real":2.9,"negative":-2.9,"int":3,"text":"3","flag":"true","yes":true,"list":[1,"a"],
            "map":{"k":1},"huge":1e300})");
    const auto &r = bindingResolver;
    // Fractions are cut towards zero, so -2.9 below becomes -2 and not the -3 that rounding down
    // would give.
    EXPECT_EQ(r.intOf(&object, "real"), 2);
    EXPECT_EQ(r.intOf(&object, "negative"), -2);
    EXPECT_EQ(r.intOf(&object, "text"), std::nullopt);
    // 1e300 lies outside the range of the built-in integer types, where a plain cast would be
    // undefined behaviour, so the reader answers nullopt.
    EXPECT_EQ(r.intOf(&object, "huge"), std::nullopt);
    EXPECT_EQ(r.doubleOf(&object, "int"), 3.0);
    EXPECT_EQ(r.boolOf(&object, "flag"), std::nullopt);
    EXPECT_EQ(r.boolOf(&object, "yes"), true);
    EXPECT_EQ(r.stringOf(&object, "text"), "3");
    EXPECT_EQ(r.stringOf(&object, "int"), std::nullopt);
    ASSERT_TRUE(r.listOf(&object, "list"));
    EXPECT_EQ(r.listOf(&object, "list")->size(), 2u);
    EXPECT_EQ(r.listOf(&object, "map"), nullptr);
    EXPECT_TRUE(r.mapOf(&object, "map"));
    EXPECT_EQ(r.intOf(nullptr, "int"), std::nullopt);
    const Json list = Json::array({1});
    // "0" is a key, not an index: a list has no keys, so its first element is not found this way.
    EXPECT_EQ(r.intOf(&list, "0"), std::nullopt);
}

TEST(ResolveManifestLabel, PrefersTheUiLanguageThenTheFirstText)
{
    struct Case
    {
        const char *label;
        const char *language;
        std::optional<std::string> expected;
    };
    // The asked language wins if its entry is text; otherwise the first text in document order
    // does. For de, {"de":4,"en":"Goal"} skips the number and gives Goal, and
    // {"fr":"But","en":"Goal"} gives But. A plain string serves any language.
    const Case cases[] = {
        {R"("Tor")", "de", "Tor"},
        {R"({"fr":"But","en":"Goal"})", "de", "But"},
        {R"({"de":4,"en":"Goal"})", "de", "Goal"},
        {R"({"de":"Tor","en":"Goal"})", "en", "Goal"},
        {R"({"de":1})", "de", std::nullopt},
        {"[\"Tor\"]", "de", std::nullopt},
        {"null", "de", std::nullopt},
        {"7", "en", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(resolveManifestLabel(c.language, Json::parse(c.label)), c.expected);
    }
}

TEST(SportTemplateOption, NamesKeepTheDocumentOrderAndDisplayByLanguage)
{
    test::DocumentBuilder team("team-1", "entity");
    team.field("enabledSportModes",
               Json::parse(R"([{"id":"m1","slug":"hb","name":{"fr":"Hand","en":"Handball"}},
                               {"id":"m2","name":{}},{"id":"m3","slug":"x","name":{"de":"D","en":"E"}}])"));
    const auto options = CrdtMaterializer().entityEnabledSportModesOf(team);
    ASSERT_EQ(options.size(), 3u);
    using Names = std::vector<std::pair<std::string, std::string>>;
    // The order is part of the comparison: fr stands first because the document has it first,
    // which a container sorted by key would reverse.
    EXPECT_EQ(options[0].names, (Names{{"fr", "Hand"}, {"en", "Handball"}}));
    struct Case
    {
        std::size_t option;
        const char *language;
        const char *expected;
    };
    // An unknown language falls back to the first name, so option 2 shows D for fr. Option 1 has
    // no names at all and shows an empty string.
    const Case cases[] = {
        {0, "en", "Handball"}, {0, "de", "Hand"}, {0, "it", "Hand"},
        {1, "de", ""},         {2, "en", "E"},    {2, "fr", "D"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.option) + c.language);
        EXPECT_EQ(options[c.option].displayName(c.language), c.expected);
    }
}

} // namespace

/*
 * Checks when the set-up of a match is offered and what its launcher gives the page to show.
 * matchSetupToShow decides from the engine's published view, its status and its definition,
 * whether there is a schema; MatchSetupLauncher turns such a schema and a roster into rows for the
 * starting places, the bench, the text fields and the player picker. The launcher tests share one
 * definition and compare places as short "id=player" strings. They act only after the roster load
 * has ended, which the launcher() helper waits for.
 */
#include "app/features/match_setup/match_setup_cubit.h"
#include "app/features/match_setup/view/match_setup_launcher.h"
#include "app/shared/views/lists/named_rows_model.h"

#include "domain/models/scene/session_event.h"
#include "tests/app/features/sport_engine/sport_engine_store_fixture.h"
#include "tests/fakes/fake_sport_engine_cubit.h"

#include <QVariantMap>

using namespace zavro;
using zavro::test::runUntil;
using Json = nlohmann::ordered_json;

namespace {

// The tests below change these fields by index: 2 is the colour field, 3 the line-up. Reordering
// them would alter what those cases mean. Three positions give three starting places.
const char *setupDefinition = R"({
    "capabilities": {"lineup": {"config": {"positions": ["TW", "LA", "RM"]}}},
    "setup": {"fields": [
        {"key": "venue", "x-input": "text", "applies_to": "session", "label": {"fr": "Salle", "en": "Venue"}},
        {"key": "coach", "x-input": "text", "applies_to": "session"},
        {"key": "jerseys", "x-input": "colour", "applies_to": "session"},
        {"key": "lineup", "x-input": "lineup-picker", "applies_to": "SET_LINEUP[party_id=p1]",
         "x-bench": true}]}})";

TEST(MatchSetupToShow, ShowsWhileAScheduledMatchHasASetUpOfAtLeastOneField)
{
    const auto withSetup = Json::parse(setupDefinition);
    auto noParty = withSetup;
    noParty["setup"]["fields"][3]["applies_to"] = "SET_LINEUP";
    auto textsOnly = withSetup;
    textsOnly["setup"]["fields"].erase(3);
    auto otherKindsOnly = Json::parse(setupDefinition);
    otherKindsOnly["setup"]["fields"] = Json::array({withSetup["setup"]["fields"][2]});
    auto unusableFields = Json::parse(setupDefinition);
    // Without "applies_to" the parser drops the field, so this definition has a set-up but no
    // field that can be used.
    unusableFields["setup"]["fields"] = Json::array({Json{{"key", "venue"}, {"x-input", "text"}}});

    struct Case
    {
        const char *name;
        bool withEngine;
        std::optional<SportEngineView> view; // none: still loading
        bool startedHere;
        bool shown;
    };
    // Without a definition the view's spec stays unset, which is a different case from an empty
    // object; neither shows a set-up.
    const auto view = [](const char *status, std::optional<Json> spec) {
        SportEngineView v;
        v.engineStatus = status;
        if (spec)
            v.spec = JsonValue{*spec};
        return v;
    };
    // One condition is broken at a time: an engine must exist, have published a view, report
    // exactly "scheduled" and carry at least one readable field, and the match must not have been
    // started on this page. The kind of the field does not matter, so a lone colour field is
    // enough.
    const Case cases[] = {
        {"scheduled with a line-up field", true, view("scheduled", withSetup), false, true},
        // Every field counts, whether or not a start could record a line-up.
        {"a line-up without its party", true, view("scheduled", noParty), false, true},
        {"texts only", true, view("scheduled", textsOnly), false, true},
        {"fields of other kinds only", true, view("scheduled", otherKindsOnly), false, true},
        {"no sport engine", false, std::nullopt, false, false},
        {"still loading", true, std::nullopt, false, false},
        {"running", true, view("running", withSetup), false, false},
        {"status in other capitals", true, view("Scheduled", withSetup), false, false},
        {"no definition", true, view("scheduled", std::nullopt), false, false},
        {"a definition without set-up", true, view("scheduled", Json::object()), false, false},
        {"only fields that cannot be read", true, view("scheduled", unusableFields), false, false},
        {"started on this page", true, view("scheduled", withSetup), true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case keeps one case's view from leaking into the next; with
        // nothing published it stands for one still loading.
        test::FakeSportEngineCubit engine;
        if (c.view)
            engine.publish(*c.view);
        const auto schema = matchSetupToShow(c.withEngine ? &engine : nullptr, c.startedHere);
        EXPECT_EQ(schema.has_value(), c.shown);
    }
}

class MatchSetupLauncherTest : public test::SportEngineStoreFixture
{
protected:
    MatchSetupLauncherTest() { write(session("s1")); }

    std::unique_ptr<MatchSetupLauncher> launcher(bool withRoster = true)
    {
        MatchSetupLauncher::Services services;
        // The use case belongs to the fixture, so the deleter does nothing. A launcher must
        // therefore not outlive its test.
        services.create = std::shared_ptr<CreateSessionActionUseCase>(&m_create, [](auto *) {});
        // Left empty, the loader stands for a page without a roster; loadingRoster() must become
        // false in that case too, or the wait below fails.
        if (withRoster)
            services.roster = [](std::string) { return roster(); };
        auto made = std::make_unique<MatchSetupLauncher>(
            services, MatchSetupSchema::parse(Json::parse(setupDefinition)), "team-1", "s1",
            "org-1");
        EXPECT_TRUE(runUntil([&] { return !made->loadingRoster(); }));
        return made;
    }
    static QCoro::Task<Result<std::vector<EntityRosterSlot>>> roster()
    {
        co_return std::vector<EntityRosterSlot>{{"slot-a", "Anna", "7", std::nullopt},
                                                {"slot-b", "Ben", std::nullopt, std::nullopt},
                                                {"slot-c", "Cleo", "3", std::nullopt}};
    }
    /// "<slot id>=<player>" of every place shown, in order.
    static std::vector<std::string> places(const MatchSetupLauncher &setup)
    {
        std::vector<std::string> shown;
        for (const auto *places : {setup.startingSlots(), setup.benchSlots()}) {
            for (const auto &row : places->rows()) {
                const auto map = row.toMap();
                shown.push_back(map["id"].toString().toStdString() + "=" +
                                map["player"].toString().toStdString());
            }
        }
        return shown;
    }
};

TEST_F(MatchSetupLauncherTest, TheBenchShowsItsPlayersAndOneFreePlace)
{
    auto setup = launcher();
    using Places = std::vector<std::string>;
    // With nobody placed the bench has one row, the free place that takes the next player.
    EXPECT_EQ(places(*setup), (Places{"p1:0=", "p1:1=", "p1:2=", "p1:bench:0="}));

    setup->assign("p1:bench:0", "slot-a");
    setup->assign("p1:bench:1", "slot-b");
    setup->assign("p1:bench:2", "slot-c");
    // The number stands before the name and is left out when there is none, as for Ben.
    EXPECT_EQ(places(*setup), (Places{"p1:0=", "p1:1=", "p1:2=", "p1:bench:0=7 Anna",
                                      "p1:bench:1=Ben", "p1:bench:2=3 Cleo"}))
        << "all three places taken: no free one";
    setup->unassign("p1:bench:1");
    // The freed place keeps its id p1:bench:1 but moves behind p1:bench:2, so rows must be
    // identified by their id and not by their position in the list.
    EXPECT_EQ(places(*setup), (Places{"p1:0=", "p1:1=", "p1:2=", "p1:bench:0=7 Anna",
                                      "p1:bench:2=3 Cleo", "p1:bench:1="}))
        << "the freed place comes back after the filled ones";

    // Only the "text" fields are entries, labelled in the UI's language, else English, else by
    // their key.
    std::vector<std::string> labels;
    for (const auto &row : setup->textFields()->rows())
        labels.push_back(row.toMap()["label"].toString().toStdString());
    // "Venue" has labels in French and English and takes the English one, "coach" has none and
    // shows its key. The colour and line-up fields are absent.
    EXPECT_EQ(labels, (std::vector<std::string>{"Venue", "coach"}));
}

TEST_F(MatchSetupLauncherTest, ThePickerOffersOnlyPlayersNotPlacedElsewhere)
{
    auto setup = launcher();
    setup->assign("p1:0", "slot-a");
    // The picker still lists players who cannot be chosen and only marks them, so the ids are
    // filtered by "enabled".
    const auto enabled = [&](const char *slotId) {
        std::vector<std::string> ids;
        for (const auto &row : setup->pickerRows(slotId)) {
            const auto map = row.toMap();
            if (map["enabled"].toBool())
                ids.push_back(map["id"].toString().toStdString());
        }
        return ids;
    };
    using Ids = std::vector<std::string>;
    // Anna stands in p1:0, so she is blocked for p1:1 but stays available for her own place, as
    // the next check shows.
    EXPECT_EQ(enabled("p1:1"), (Ids{"slot-b", "slot-c"}));
    EXPECT_EQ(enabled("p1:0"), (Ids{"slot-a", "slot-b", "slot-c"}));

    // Choosing for a filled place replaces its player; an unknown player changes nothing.
    setup->assign("p1:0", "slot-c");
    // No player of the roster has the id slot-x, so the place must stay free.
    setup->assign("p1:1", "slot-x");
    EXPECT_EQ(places(*setup)[0], "p1:0=3 Cleo");
    EXPECT_EQ(places(*setup)[1], "p1:1=");

    // Without a loader there are no players, and the picker is simply empty.
    auto withoutRoster = launcher(false);
    EXPECT_TRUE(withoutRoster->pickerRows("p1:0").isEmpty());
}

} // namespace

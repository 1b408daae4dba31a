/*
 * Checks the data and logic behind the handball cockpit without opening a window. Manifests built
 * by small helpers are parsed into cockpit data, or handed to a model through setInputs, and the
 * resulting columns, rows, texts and recorded events are compared. Time comes from a manual timer
 * source, so seconds pass when a test advances it and not by waiting. Elapsed time arrives as
 * projected values and is counted on locally in between, and several tests follow how these two
 * are reconciled. The last test covers the goal and court drawing geometry.
 */
#include "app/features/sport_engine/view/tracking/handball_analysis_geometry.h"
#include "app/features/sport_engine/view/tracking/handball_clock_ticker.h"
#include "app/features/sport_engine/view/tracking/handball_cockpit_data.h"
#include "app/features/sport_engine/view/tracking/handball_cockpit_model.h"

#include "core/async/timer_source.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QVariantMap>

#include <string>
#include <utility>
#include <vector>

using namespace zavro;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

/// A manifest whose line-up grid holds `lineup` and `bench` (party to slot lists).
Json gridManifest(Json lineup, Json bench = Json::object(), Json metrics = Json::object())
{
    // Json::array fixes the outer level as a list, while nested braces of pairs that begin with a
    // string become objects. The grid is thus always widget 0, which later tests rely on when they
    // append or edit widgets.
    return {
        {"widgets",
         Json::array({{{"type", "lineup_grid"},
                       {"bindings",
                        {{"roster", {{"lineup", std::move(lineup)}, {"bench", std::move(bench)}}},
                         {"metrics", std::move(metrics)}}}}})}};
}

// The id doubles as the number and, behind a P, as the position. The number is text because a
// numeric one is read as absent.
Json slots(std::initializer_list<const char *> ids)
{
    Json list = Json::array();
    for (const char *id : ids)
        list.push_back({{"id", id}, {"position", std::string("P") + id}, {"number", id}});
    return list;
}

// A column without a player on the asked side yields "-", so the result keeps one entry per column
// and gaps stay visible at their index.
std::vector<std::string> idsOf(const std::vector<HandballColumn> &columns, bool home)
{
    std::vector<std::string> ids;
    for (const auto &column : columns) {
        const auto &player = home ? column.home : column.away;
        ids.push_back(player ? player->slotId : "-");
    }
    return ids;
}

std::vector<std::string> idsOf(const std::vector<HandballPlayer> &players)
{
    std::vector<std::string> ids;
    for (const auto &player : players)
        ids.push_back(player.slotId);
    return ids;
}

TEST(HandballCockpitData, FormatsTheClockInWholeMinutesAndSeconds)
{
    // Minutes do not roll over into hours, so 6000 gives 100:00. For -5 the division cuts to 0
    // minutes while the seconds wrap into 0 to 59, which gives 55.
    const std::pair<std::int64_t, const char *> cases[] = {
        {0, "00:00"}, {59, "00:59"}, {600, "10:00"}, {6000, "100:00"}, {-5, "00:55"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(formatHandballClock(seconds), text) << seconds;

    // A real number of seconds is truncated before it is shown.
    const Json manifest = {
        {"widgets", Json::array({{{"type", "ClockDisplay"}, {"bindings", {{"elapsed", 65.9}}}}})}};
    EXPECT_EQ(HandballCockpitData::parse(manifest, "de").clockText, "01:05");
}

TEST(HandballCockpitData, BuildsOneColumnPerHomeSlotAndCutsBenchesToTheColumns)
{
    struct Case
    {
        const char *name;
        Json manifest;
        std::vector<std::string> home;
        std::vector<std::string> away;
        std::vector<std::string> homeBench;
        std::vector<std::string> awayBench;
    };
    // The home line-up sets the number of columns. With home 1 and away 7 and 8, the 8 is dropped;
    // with three home slots and one away slot, two away places stay empty. In a bench the stray 5
    // is skipped, and text in place of a list reads as an empty bench.
    const Case cases[] = {
        {"one party", gridManifest({{"p1", slots({"1", "2"})}}), {"1", "2"}, {"-", "-"}, {}, {}},
        {"a longer away line-up",
         gridManifest({{"p1", slots({"1"})}, {"p2", slots({"7", "8"})}}),
         {"1"},
         {"7"},
         {},
         {}},
        {"a shorter away line-up",
         gridManifest({{"p1", slots({"1", "2", "3"})}, {"p2", slots({"7"})}}),
         {"1", "2", "3"},
         {"7", "-", "-"},
         {},
         {}},
        {"benches and mistyped elements",
         gridManifest({{"p1", slots({"1", "2"})}, {"p2", slots({"7", "8"})}},
                      {{"p1", Json::array({{{"id", "b1"}}, 5, {{"id", "b2"}}, {{"id", "b3"}}})},
                       {"p2", "not a list"}}),
         {"1", "2"},
         {"7", "8"},
         {"b1", "b2", "b3"},
         {}},
        {"no grid", Json::object(), {}, {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = HandballCockpitData::parse(c.manifest, "de");
        EXPECT_EQ(idsOf(data.columns, true), c.home);
        EXPECT_EQ(idsOf(data.columns, false), c.away);
        EXPECT_EQ(idsOf(data.homeBench), c.homeBench);
        EXPECT_EQ(idsOf(data.awayBench), c.awayBench);
    }

    // The bench row has one cell per column: slots past the columns are not shown, missing ones
    // are empty cells that do not react.
    std::vector<HandballLogEntry> none;
    HandballCockpitModel model({}, std::make_shared<ManualTimerSource>());
    // Takes the case with benches by its index, so the order of the table matters here. It has two
    // columns and three home bench slots, hence b3 is missing from the two cells below.
    model.setInputs(JsonValue{cases[3].manifest}, none);
    const auto cells = model.homeBench()->rows();
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells[0].toMap()["key"], "sport_engine.handball_cockpit.sub.b1");
    EXPECT_EQ(cells[1].toMap()["key"], "sport_engine.handball_cockpit.sub.b2");
    // The away bench was no list, so both of its cells are fillers with the shared "empty" key.
    const auto away = model.awayBench()->rows();
    ASSERT_EQ(away.size(), 2);
    EXPECT_EQ(away[0].toMap()["key"], "sport_engine.handball_cockpit.sub.empty");
    EXPECT_FALSE(away[0].toMap()["tappable"].toBool());
}

TEST(HandballCockpitData, ReadsScoreClockPossessionAndThePlayersCounts)
{
    // The metrics are keyed by slot id, not by shirt number, and a slot missing from one of them
    // counts 0 there.
    auto manifest = gridManifest(
        {{"p1", Json::array({{{"id", "s1"}, {"position", "TW"}, {"number", "1"}, {"name", "Gil"}},
                             {{"id", "s2"}, {"position", "LA"}, {"number", 7}, {"name", "Lia"}}})},
         {"p2", slots({"9"})}},
        Json::object(),
        {{"goals", {{"s1", 0}, {"s2", 2}}},
         {"saves", {{"s1", 4.8}}},
         {"shots", {{"s2", 3}}},
         {"hapi", {{"s2", "5"}}}});
    // The appended widgets get fixed places: the score is 1, the clock 2 and the possession arrow
    // 3. The edits near the end of this test address them by these indexes.
    manifest["widgets"].push_back(
        {{"type", "LargeScorePanel"}, {"bindings", {{"home_value", 12}, {"away_value", 9}}}});
    manifest["widgets"].push_back(
        {{"type", "ClockDisplay"},
         {"bindings",
          {{"elapsed", 125}, {"running", true}, {"current_segment_label", {{"en", "2nd half"}}}}}});
    manifest["widgets"].push_back(
        {{"type", "PossessionArrow"}, {"bindings", {{"current_party_id", "p2"}}}});
    // Only the first widget of a type counts.
    manifest["widgets"].push_back(
        {{"type", "LargeScorePanel"}, {"bindings", {{"home_value", 99}, {"away_value", 99}}}});

    const auto data = HandballCockpitData::parse(manifest, "en");
    EXPECT_EQ(data.homeScore, 12);
    EXPECT_EQ(data.awayScore, 9);
    EXPECT_EQ(data.elapsedSeconds, 125);
    EXPECT_TRUE(data.running);
    EXPECT_EQ(data.segmentLabel, "2nd half");
    EXPECT_EQ(data.possession, HandballSide::Away);
    ASSERT_EQ(data.columns.size(), 2u);
    const auto &keeper = *data.columns[0].home;
    EXPECT_EQ(data.columns[0].label, "TW");
    // 4.8 saves are cut to 4, not rounded to 5.
    EXPECT_EQ(keeper.saves, 4);
    EXPECT_EQ(handballStatText(keeper), "4") << "a goalkeeper's line counts his saves";
    const auto &wing = *data.columns[1].home;
    EXPECT_EQ(wing.number, "") << "a number that is no text counts as absent";
    // The value for s2 is the text "5", which is not converted, so the count stays at 0.
    EXPECT_EQ(wing.hapi, 0);
    // 2 goals from 3 shots are 66.7 percent.
    EXPECT_EQ(handballStatText(wing), "2 (66.7%)");
    // Goals without shots must not divide by zero: the rate is shown as 0.0 percent.
    HandballPlayer noShots;
    noShots.goals = 3;
    EXPECT_EQ(handballStatText(noShots), "3 (0.0%)");

    // A party other than the away one, and a grid written the other way, are read alike.
    manifest["widgets"][0]["type"] = "LineupGrid";
    manifest["widgets"][3]["bindings"]["current_party_id"] = "somebody";
    const auto other = HandballCockpitData::parse(manifest, "en");
    EXPECT_EQ(other.columns.size(), 2u);
    EXPECT_EQ(other.possession, HandballSide::Home);
    // Without a possession widget there is no side at all, unlike an unknown party id, which falls
    // to the home side.
    EXPECT_EQ(HandballCockpitData::parse(Json::object(), "en").possession, std::nullopt);
}

TEST(HandballClockTicker, CountsBetweenProjectionsAndStartsAgainAtANewElapsedValue)
{
    // The ticker holds a timer from this source, and its callback counts into ticks, so both are
    // declared before it and outlive it.
    ManualTimerSource timers;
    int ticks = 0;
    HandballClockTicker clock(timers, [&] { ++ticks; });
    clock.update(125, true);
    EXPECT_EQ(formatHandballClock(clock.shownSeconds()), "02:05");
    timers.advance(1s);
    EXPECT_EQ(formatHandballClock(clock.shownSeconds()), "02:06");
    timers.advance(2s);
    EXPECT_EQ(clock.shownSeconds(), 128);
    // The callback ran once per second counted, also within the single advance of two seconds.
    EXPECT_EQ(ticks, 3);

    // The same value again counts on; a new one starts from itself.
    clock.update(125, true);
    // The three seconds already counted are kept, 125 + 3 = 128. Starting over at 125 would make
    // the clock jump back whenever other data arrives with an unchanged elapsed value.
    EXPECT_EQ(clock.shownSeconds(), 128);
    clock.update(130, true);
    EXPECT_EQ(formatHandballClock(clock.shownSeconds()), "02:10");

    // Stopped, the projected value shows and no timer runs; running again with that value goes
    // on from the seconds counted before the stop.
    timers.advance(4s);
    clock.update(130, false);
    EXPECT_EQ(clock.shownSeconds(), 130);
    EXPECT_FALSE(clock.ticking());
    timers.advance(5s);
    clock.update(130, true);
    // The 4 seconds counted before the stop are added again, 130 + 4 = 134. The 5 seconds that
    // passed while stopped are not, or this would be 139.
    EXPECT_EQ(clock.shownSeconds(), 134);
    EXPECT_TRUE(clock.ticking());
}

/// The events a cockpit records, in order, each once its recording was asked for.
struct RecordedEvents
{
    std::vector<std::pair<std::string, std::string>> events;

    HandballCockpitModel::RecordEvent recorder()
    {
        // The callback keeps a pointer to this object, so the recorder has to outlive the cockpit
        // that uses it; the tests declare it first for that reason. The metadata is stored as
        // dumped text, which makes key order part of the later comparisons.
        return [this](std::string type, JsonValue metadata) {
            events.emplace_back(std::move(type), metadata.get().dump());
            return done();
        };
    }
    // QCoro tasks start at once, so this one is already finished when the cockpit receives it and
    // no event loop is needed.
    static QCoro::Task<> done() { co_return; }
};

TEST(HandballCockpitModel, EveryControlRecordsItsEventWithItsMetadata)
{
    RecordedEvents recorded;
    const auto timers = std::make_shared<ManualTimerSource>();
    HandballCockpitModel cockpit(recorded.recorder(), timers);
    struct Case
    {
        std::function<void()> tap;
        const char *type;
        const char *metadata;
    };
    // The substitution trims its texts: " 12 " becomes "12" and a name of blanks becomes empty. No
    // projection has been set, so the clock counts as stopped and its toggle asks for a start.
    const Case cases[] = {
        {[&] { cockpit.recordShot("p1", "s2", "goal"); }, "SHOT",
         R"({"party_id":"p1","shooter":"s2","outcome":"goal"})"},
        {[&] { cockpit.recordShot("p2", "s9", "post"); }, "SHOT",
         R"({"party_id":"p2","shooter":"s9","outcome":"post"})"},
        {[&] { cockpit.recordPlayerAction("TECH_ERROR", "p1", "s2"); }, "TECH_ERROR",
         R"({"party_id":"p1","player":"s2"})"},
        {[&] { cockpit.recordPlayerAction("SUSPENSION_2MIN", "p2", "s9"); }, "SUSPENSION_2MIN",
         R"({"party_id":"p2","player":"s9"})"},
        {[&] { cockpit.substitute("p1", "p1:bench:0", " 12 ", "  "); }, "SUBSTITUTION",
         R"({"party_id":"p1","slot_id":"p1:bench:0","number":"12","name":""})"},
        {[&] { cockpit.toggleClock(); }, "CLOCK_START", "{}"},
        {[&] { cockpit.adjustClock(-10); }, "CLOCK_ADJUST", R"({"delta":-10})"},
        {[&] { cockpit.adjustClock(10); }, "CLOCK_ADJUST", R"({"delta":10})"},
        {[&] { cockpit.togglePossession(); }, "TOGGLE_POSSESSION", "{}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // Cleared before the tap, so the size check proves that this control alone recorded
        // exactly one event.
        recorded.events.clear();
        c.tap();
        ASSERT_EQ(recorded.events.size(), 1u);
        EXPECT_EQ(recorded.events[0].first, c.type);
        EXPECT_EQ(recorded.events[0].second, c.metadata);
    }
    recorded.events.clear();
    // Neither "wide" nor "GOAL" is in the accepted sets, so both calls return without reaching the
    // recorder.
    cockpit.recordShot("p1", "s2", "wide");
    cockpit.recordPlayerAction("GOAL", "p1", "s2");
    EXPECT_TRUE(recorded.events.empty()) << "only the picker's outcomes and actions are recorded";
}

TEST(HandballCockpitModel, StoppingARunningClockFirstRecordsTheSecondsCountedHere)
{
    RecordedEvents recorded;
    const auto timers = std::make_shared<ManualTimerSource>();
    HandballCockpitModel cockpit(recorded.recorder(), timers);
    const Json running = {
        {"widgets", Json::array({{{"type", "ClockDisplay"},
                                  {"bindings", {{"elapsed", 125}, {"running", true}}}}})}};
    cockpit.setInputs(JsonValue{running}, {});
    // 125 + 7 = 132 seconds, shown as 02:12.
    timers->advance(7s);
    EXPECT_EQ(cockpit.clockText(), "02:12");
    cockpit.toggleClock();
    using Events = std::vector<std::pair<std::string, std::string>>;
    // The order matters: the projection still stands at 125, so the 7 seconds counted here are
    // recorded before the stop, or the stopped clock would fall back by them.
    EXPECT_EQ(recorded.events, (Events{{"CLOCK_ADJUST", R"({"delta":7})"}, {"CLOCK_STOP", "{}"}}));

    // Right after a new projection nothing was counted: the stop alone.
    recorded.events.clear();
    // 132 is the value the clock already showed, but as a new projection it resets the local count
    // to 0. Keeping the old 7 would add them a second time at the next stop.
    auto next = running;
    next["widgets"][0]["bindings"]["elapsed"] = 132;
    cockpit.setInputs(JsonValue{next}, {});
    cockpit.toggleClock();
    EXPECT_EQ(recorded.events, (Events{{"CLOCK_STOP", "{}"}}));
}

TEST(HandballCockpitModel, TheEventLogNamesLineupPlayersAndLabelsKnownEvents)
{
    // One player sits in the line-up and one on the bench, so the log can show which of the two
    // lists is searched for names.
    const auto manifest =
        gridManifest({{"p1", Json::array({{{"id", "s1"}, {"number", "7"}, {"name", "Lia"}}})}},
                     {{"p1", Json::array({{{"id", "b1"}, {"number", "12"}, {"name", "Ben"}}})}});
    HandballCockpitModel cockpit({}, std::make_shared<ManualTimerSource>());
    // The events carry slot ids, and the row's name is put together from the number and name found
    // in the manifest. The third event belongs to no slot.
    cockpit.setInputs(JsonValue{manifest}, {{"a3", "SHOT", "12:00:03", "s1", "1:0"},
                                            {"a2", "TECH_ERROR", "12:00:02", "b1", ""},
                                            {"a1", "TIMEOUT", "12:00:01", std::nullopt, ""}});
    const auto rows = cockpit.events()->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toMap()["name"], "7 Lia");
    EXPECT_EQ(rows[0].toMap()["action"], "Wurf") << "German until a view shows it";
    EXPECT_EQ(rows[0].toMap()["score"], "1:0");
    EXPECT_EQ(rows[1].toMap()["name"], "") << "bench slots are not named";
    // An event type without a label of its own is shown as its raw type, so the row does not lose
    // its action.
    EXPECT_EQ(rows[2].toMap()["action"], "TIMEOUT");
}

TEST(HandballAnalysisGeometry, DrawsTheGoalZonesAndTheGoalAreasOnTheCanvas)
{
    const auto goal = HandballGoalGeometry::of(200, 100);
    // On a height of 100 the goal starts at 28 and takes the remaining 72. Its thirds are 24 high,
    // which puts the horizontal lines at 28 + 24 = 52 and 28 + 48 = 76; the vertical ones lie at
    // 200 / 3 and 400 / 3.
    EXPECT_EQ(goal.goal, QRectF(0, 28, 200, 72));
    ASSERT_EQ(goal.zoneLines.size(), 4u);
    EXPECT_NEAR(goal.zoneLines[0].x1(), 66.67, 0.01);
    EXPECT_NEAR(goal.zoneLines[1].x1(), 133.33, 0.01);
    EXPECT_NEAR(goal.zoneLines[0].y1(), 28, 1e-9);
    EXPECT_NEAR(goal.zoneLines[0].y2(), 100, 1e-9);
    EXPECT_NEAR(goal.zoneLines[2].y1(), 52, 1e-9);
    EXPECT_NEAR(goal.zoneLines[3].y1(), 76, 1e-9);
    EXPECT_EQ(goal.zoneLines[2].x2(), 200);

    const auto court = HandballCourtGeometry::of(200, 100);
    EXPECT_EQ(court.halfWay, QLineF(100, 0, 100, 100));
    // The arcs are centred halfway up the left and right edges of the canvas.
    EXPECT_EQ(court.left.centre, QPointF(0, 50));
    EXPECT_EQ(court.left.radius, 45);
    EXPECT_EQ(court.right.centre, QPointF(200, 50));
    // Both arcs bulge into the court: their middle lies inside the canvas.
    const auto middle = [](const HandballCourtArc &arc) {
        // Half the sweep from the start angle is the middle of the arc. A sweep with the wrong
        // sign would put it outside the canvas, at -45 on the left or 245 on the right.
        const double angle = arc.startAngle + arc.sweep / 2;
        return QPointF(arc.centre.x() + arc.radius * std::cos(angle),
                       arc.centre.y() + arc.radius * std::sin(angle));
    };
    EXPECT_NEAR(middle(court.left).x(), 45, 1e-9);
    EXPECT_NEAR(middle(court.right).x(), 155, 0.01);
}

} // namespace

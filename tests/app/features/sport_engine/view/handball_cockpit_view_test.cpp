/*
 * Drives the handball cockpit in a real Qt Quick window and compares what it shows and records.
 * The fixture feeds one fixed match into a model and shows it in a window that is rebuilt for a
 * given language and width. Clicks address items by their keys, and what the controls record lands
 * in m_events, which the tests compare and clear. Since the projection never changes after the
 * constructor, a recorded event does not alter the score, the line-up or the projected clock. One
 * test measures painted text boxes to find overlaps on narrow cards.
 */
#include "app/features/sport_engine/view/tracking/handball_cockpit_model.h"
#include "app/shared/l10n/app_translator.h"

#include "core/async/timer_source.h"
#include "tests/support/quick_items.h"
#include "tests/support/test_window.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace zavro;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

/// Two seven-player teams mid-game: the home side leads 14:12 with the ball, the clock runs.
Json matchManifest()
{
    // Slot ids are the party and the index, such as p1:1 for the second player, and the index also
    // picks the position. There are seven positions, so a team may have at most seven players
    // here.
    const auto team = [](const char *party,
                         std::vector<std::pair<const char *, const char *>> players) {
        Json slots = Json::array();
        const char *positions[] = {"TW", "LA", "RL", "RM", "RR", "RA", "KM"};
        for (std::size_t i = 0; i < players.size(); ++i)
            slots.push_back({{"id", std::string(party) + ":" + std::to_string(i)},
                             {"position", positions[i]},
                             {"number", players[i].first},
                             {"name", players[i].second}});
        return slots;
    };
    // The shirt numbers differ across both teams because the card keys are built from them: a
    // number used twice would make a click ambiguous.
    Json lineup = {{"p1", team("p1", {{"1", "Jonas Berg"},
                                      {"7", "Lia Sommer"},
                                      {"11", "Max Roth"},
                                      {"9", "Tim Kaiser"},
                                      {"23", "Ole Brandt"},
                                      {"5", "Ben Wolf"},
                                      {"17", "Finn Kramer"}})},
                   {"p2", team("p2", {{"12", "A. Novak"},
                                      {"4", "P. Horvat"},
                                      {"8", "L. Kovac"},
                                      {"10", "D. Maric"},
                                      {"14", "S. Babic"},
                                      {"3", "I. Juric"},
                                      {"19", "M. Peric"}})}};
    // The home bench's second slot has an id but no number or name: this is the free place that a
    // substitution fills. With seven columns, the places past these slots become empty cells.
    Json bench = {
        {"p1", Json::array({{{"id", "p1:bench:0"}, {"number", "21"}, {"name", "Nils Voss"}},
                            {{"id", "p1:bench:1"}}})},
        {"p2", Json::array({{{"id", "p2:bench:0"}, {"number", "2"}, {"name", "K. Tomic"}}})}};
    // The keys are slot ids: p1:3, the home number 9, has 3 goals from 6 shots, which the analysis
    // test uses.
    Json metrics = {{"goals", {{"p1:1", 5}, {"p1:3", 3}, {"p2:3", 4}}},
                    {"shots", {{"p1:1", 7}, {"p1:3", 6}, {"p2:3", 6}}},
                    {"saves", {{"p1:0", 9}, {"p2:0", 6}}},
                    {"hapi", {{"p1:1", 2}, {"p1:3", 1}}}};
    // 1725 seconds are 28 minutes and 45 seconds, the clock text expected before time is advanced.
    return {
        {"widgets",
         Json::array(
             {{{"type", "LargeScorePanel"}, {"bindings", {{"home_value", 14}, {"away_value", 12}}}},
              {{"type", "ClockDisplay"},
               {"bindings",
                {{"elapsed", 1725},
                 {"running", true},
                 {"current_segment_label", {{"de", "2. Halbzeit"}, {"en", "2nd half"}}}}}},
              {{"type", "PossessionArrow"}, {"bindings", {{"current_party_id", "p1"}}}},
              {{"type", "lineup_grid"},
               {"bindings",
                {{"roster", {{"lineup", lineup}, {"bench", bench}}}, {"metrics", metrics}}}}})}};
}

// Holds the model, its timers and the recorded events for the whole test, while show() may replace
// the window several times. Model state and events therefore survive a change of language.
class HandballCockpitViewTest : public testing::Test, protected test::KeyedWindowSteps
{
protected:
    HandballCockpitViewTest()
    {
        // Qt requires the graphics API to be chosen before the first window is created. Software
        // rendering lets the test run without a GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        m_cockpit.setInputs(JsonValue{matchManifest()},
                            {{"a3", "SHOT", "19:42:10", "p1:1", "14:12"},
                             {"a2", "TECH_ERROR", "19:41:52", "p2:3", ""},
                             {"a1", "SUSPENSION_2MIN", "19:40:30", "p1:4", ""}});
    }
    // The window goes first, while the engine and the cockpit its items refer to are still alive.
    ~HandballCockpitViewTest() override { test::closeTestWindow(m_window); }

    void show(const char *language, int width = 1280)
    {
        // The previous window is closed before the language changes and the new one is built, so
        // just one window is open at a time.
        test::closeTestWindow(m_window);
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // The window gets a pointer to the fixture's cockpit, so clicks in the window and calls in
        // the test act on the same model.
        m_window = test::createTestWindow(
            m_engine,
            {"handball_cockpit_view_test", width, 720, "HandballCockpitModel cockpit",
             "HandballTrackingCockpit { anchors.fill: parent; cockpit: host.cockpit;"
             "  }"},
            {{"cockpit", QVariant::fromValue(&m_cockpit)}, {"dark", false}});
        ASSERT_TRUE(m_window);
        // Runs the event loop for a moment so that layout and the first frame are done before
        // items are measured or clicked.
        QTest::qWait(100);
    }
    QQuickWindow *window() const override { return m_window.get(); }

    // Declared before the cockpit whose callback appends to it, so it is built earlier and
    // destroyed later.
    std::vector<std::pair<std::string, std::string>> m_events;
    static QCoro::Task<> done() { co_return; }
    // Shared with the cockpit: advancing it in a test moves the clock that the window shows.
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    HandballCockpitModel m_cockpit{[this](std::string type, JsonValue metadata) {
                                       m_events.emplace_back(std::move(type),
                                                             metadata.get().dump());
                                       return done();
                                   },
                                   m_timers};
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(HandballCockpitViewTest, ACardRecordsTheShotItsPickerChoosesAndTheClockCountsOn)
{
    show("de");
    // The loop ends with English, so the steps after it run in the English window.
    for (const char *language : {"de", "en"}) {
        show(language);
        screenshot(QStringLiteral("handball_cockpit_%1").arg(language));
    }
    EXPECT_EQ(item("sport_engine.handball_cockpit.clock")->property("text"), "28:45");
    // Two seconds counted locally take 28:45 to 28:47. They come back below as the delta recorded
    // before the clock stops.
    m_timers->advance(2s);
    QTest::qWait(20);
    EXPECT_EQ(item("sport_engine.handball_cockpit.clock")->property("text"), "28:47");
    EXPECT_EQ(item("sport_engine.handball_cockpit.score")->property("text"), "14:12");

    // The card of number 7 (the own team's left wing) opens the picker; "Goal" records the shot.
    click("sport_engine.handball_cockpit.player_card.7");
    EXPECT_TRUE(shows("sport_engine.handball_cockpit.shot_outcome.goal"));
    screenshot("handball_cockpit_action_picker_en");
    click("sport_engine.handball_cockpit.shot_outcome.goal");
    using Events = std::vector<std::pair<std::string, std::string>>;
    // The card is found by shirt number 7, but the event names the slot id p1:1, which is what the
    // metrics and the event log refer to as well.
    EXPECT_EQ(m_events,
              (Events{{"SHOT", R"({"party_id":"p1","shooter":"p1:1","outcome":"goal"})"}}));
    EXPECT_FALSE(shows("sport_engine.handball_cockpit.shot_outcome.goal")) << "the picker closed";

    m_events.clear();
    click("sport_engine.handball_cockpit.clock_toggle");
    click("sport_engine.handball_cockpit.clock_minus");
    click("sport_engine.handball_cockpit.possession_toggle");
    // The clock toggle alone yields two events, the 2 counted seconds and then the stop. The minus
    // button and the possession toggle add one each, in the order of the clicks.
    EXPECT_EQ(m_events, (Events{{"CLOCK_ADJUST", R"({"delta":2})"},
                                {"CLOCK_STOP", "{}"},
                                {"CLOCK_ADJUST", R"({"delta":-10})"},
                                {"TOGGLE_POSSESSION", "{}"}}));
}

/// The texts and icons under `item` that show something, each with the box its glyphs take
/// in the window.
void paintedTexts(QQuickItem *item, std::vector<std::pair<QString, QRectF>> &out)
{
    // A hidden item hides its children too, so the whole branch is left out.
    if (!item->isVisible())
        return;
    if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty()) {
        const auto painted = item->property("paintedWidth").toReal();
        const auto align = item->property("horizontalAlignment").toInt();
        // The item can be wider than its glyphs, so their start depends on the alignment. For a
        // width of 100 with 40 painted, it is 60 when right-aligned, 30 when centred and 0
        // otherwise. Using the full item width would report overlaps between texts that do not
        // touch.
        const auto offset = align == Qt::AlignRight     ? item->width() - painted
                            : align == Qt::AlignHCenter ? (item->width() - painted) / 2
                                                        : 0.0;
        // Scene coordinates make boxes comparable that belong to different parents.
        out.emplace_back(item->property("text").toString(),
                         item->mapRectToScene(
                             QRectF(offset, 0, painted, item->property("paintedHeight").toReal())));
    }
    for (auto *child : item->childItems())
        paintedTexts(child, out);
}

TEST_F(HandballCockpitViewTest, At800PixelsNoCardRunsItsFiguresIntoEachOther)
{
    // The narrow width leaves the cards the least room, and German is the language checked for it.
    show("de", 800);
    screenshot("handball_cockpit_800px_de");
    // Every card of both teams: what stands side by side on one line does not overlap.
    for (const char *number : {"1", "7", "11", "23", "17", "12", "4", "10", "14", "19"}) {
        auto *card = item(QStringLiteral("sport_engine.handball_cockpit.player_card.") +
                          QLatin1String(number));
        ASSERT_NE(card, nullptr) << number;
        std::vector<std::pair<QString, QRectF>> texts;
        paintedTexts(card, texts);
        // Without this minimum, a card that painted nothing would pass the checks below unnoticed.
        ASSERT_GE(texts.size(), 3u) << number;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_TRUE(card->mapRectToScene(card->boundingRect()).contains(texts[i].second))
                << number << ": " << texts[i].first.toStdString() << " leaves the card";
            // Starting at i + 1 compares each pair once and never a text with itself.
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const auto both = texts[i].second.intersected(texts[j].second);
                const auto lower = std::min(texts[i].second.height(), texts[j].second.height());
                // Two texts count as standing on one line when they share more than half the
                // height of the lower one: with heights 20 and 12, more than 6 pixels. Texts
                // stacked on separate lines may thus touch slightly. Sideways, up to half a pixel
                // is tolerated for rounding.
                EXPECT_FALSE(both.height() > lower / 2 && both.width() > 0.5)
                    << number << ": " << texts[i].first.toStdString() << " runs into "
                    << texts[j].first.toStdString();
            }
        }
    }
}

TEST_F(HandballCockpitViewTest, ABenchCellFillsItsPlaceAndANumberOpensTheAnalysis)
{
    show("en");
    // A cell past the bench does not react; the bench's free place takes a substitution.
    click("sport_engine.handball_cockpit.sub.empty");
    EXPECT_FALSE(shows("sport_engine.handball_cockpit.sub.number_field"));
    click("sport_engine.handball_cockpit.sub.p1:bench:1");
    ASSERT_TRUE(shows("sport_engine.handball_cockpit.sub.number_field"));
    // The free place has neither number nor name, so the title ends in the bare separators and
    // blanks.
    EXPECT_EQ(item("sport_engine.handball_cockpit.sub.title")->property("text"), "Substitute ·   ");
    // The blanks around both texts are there on purpose: the recorded event has to carry them
    // trimmed, as "33" and "Jan Hoff".
    item("sport_engine.handball_cockpit.sub.number_field")->setProperty("text", " 33 ");
    item("sport_engine.handball_cockpit.sub.name_field")->setProperty("text", "Jan Hoff ");
    screenshot("handball_cockpit_substitution_en");
    click("sport_engine.handball_cockpit.sub.confirm");
    using Events = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(
        m_events,
        (Events{{"SUBSTITUTION",
                 R"({"party_id":"p1","slot_id":"p1:bench:1","number":"33","name":"Jan Hoff"})"}}));

    // The analysis of number 9 (3 goals from 6 shots); its tabs only move their highlight.
    click("sport_engine.handball_cockpit.player_number.9");
    // The sheet opens from the number on the card, a different click target than the card itself,
    // which opens the shot picker.
    ASSERT_TRUE(shows("sport_engine.handball_cockpit.analysis"));
    QTest::qWait(100);
    EXPECT_EQ(item("sport_engine.handball_cockpit.analysis.title")->property("text"),
              "9 Tim Kaiser");
    EXPECT_EQ(item("sport_engine.handball_cockpit.analysis.goals_total")->property("value"), "3");
    // Missed shots are derived as shots minus goals, 6 - 3 = 3.
    EXPECT_EQ(item("sport_engine.handball_cockpit.analysis.missed_total")->property("value"), "3");
    click("sport_engine.handball_cockpit.analysis.tab.2");
    EXPECT_TRUE(
        item("sport_engine.handball_cockpit.analysis.tab.2")->property("selected").toBool());
    // The total is read again after the tab change to show that the tab does not filter the
    // figures.
    EXPECT_EQ(item("sport_engine.handball_cockpit.analysis.goals_total")->property("value"), "3");
    screenshot("handball_cockpit_analysis_en");
    click("sport_engine.handball_cockpit.analysis.close");
    QTest::qWait(100);
    EXPECT_FALSE(shows("sport_engine.handball_cockpit.analysis"));
    show("de");
    // Number 12 is the away goalkeeper, so this sheet opens for the other team and for a player
    // with saves but no goals or shots.
    click("sport_engine.handball_cockpit.player_number.12");
    QTest::qWait(100);
    screenshot("handball_cockpit_analysis_de");
    // The one event is the substitution from above. It is still there because the events belong to
    // the fixture and not to the window that was replaced.
    EXPECT_TRUE(m_events.size() == 1) << "opening sheets records nothing";
}

} // namespace

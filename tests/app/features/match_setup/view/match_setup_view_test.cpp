/*
 * Clicks through the match setup screen in a software-rendered window and checks both what it
 * shows and what it stores. A test first calls open, which builds a launcher from a JSON
 * definition and a fixed roster, then show, which puts a new window around that launcher. The
 * launcher outlives the windows, so placed players and typed text have to survive a change of
 * language or theme. The outcome is read back from the fixture's store as the children of session
 * s1.
 */
#include "app/features/match_setup/match_setup_cubit.h"
#include "app/features/match_setup/view/match_setup_launcher.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/views/lists/named_rows_model.h"

#include "tests/app/features/sport_engine/sport_engine_store_fixture.h"
#include "tests/support/quick_items.h"
#include "tests/support/test_window.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

using namespace zavro;
using zavro::test::runUntil;
using Json = nlohmann::ordered_json;

namespace {

const char *lineupDefinition = R"({
    "capabilities": [{"id": "lineup", "config": {"positions": ["TW", "LA", "RM"]}}],
    "setup": {"fields": [
        {"key": "hall", "x-input": "text", "applies_to": "session",
         "label": {"de": "Halle", "en": "Hall"}},
        {"key": "lineup", "x-input": "lineup-picker", "applies_to": "SET_LINEUP[party_id=p1]",
         "x-bench": true}]}})";

class MatchSetupViewTest : public test::SportEngineStoreFixture, protected test::KeyedWindowSteps
{
protected:
    MatchSetupViewTest()
    {
        // Qt honours this choice only before the first window sets up its scene graph, so it
        // cannot wait until show.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        write(session("s1"));
    }
    ~MatchSetupViewTest() override
    {
        // The window goes first because its QML holds the launcher as a raw pointer; the engine, a
        // member, is still alive while both are torn down.
        test::closeTestWindow(m_window);
        m_launcher.reset();
    }

    void open(const char *definitionText = lineupDefinition)
    {
        MatchSetupLauncher::Services services;
        // The fixture owns m_create, so the deleter does nothing; a default one would delete a
        // member.
        services.create = std::shared_ptr<CreateSessionActionUseCase>(&m_create, [](auto *) {});
        services.roster = [](std::string) { return roster(); };
        m_launcher = std::make_unique<MatchSetupLauncher>(
            services, MatchSetupSchema::parse(Json::parse(definitionText)), "team-1", "s1",
            "org-1");
        // The roster arrives asynchronously, and the picker has no players to offer before it
        // does.
        ASSERT_TRUE(runUntil([&] { return !m_launcher->loadingRoster(); }));
    }
    static QCoro::Task<Result<std::vector<EntityRosterSlot>>> roster()
    {
        // Cleo has no number, which covers the optional field; Anna's entry is later shown as "7
        // Anna Berg".
        co_return std::vector<EntityRosterSlot>{
            {"slot-a", "Anna Berg", "7", std::nullopt},
            {"slot-b", "Ben Kurz", "11", std::nullopt},
            {"slot-c", "Cleo Lang", std::nullopt, std::nullopt}};
    }
    void show(const char *language, bool dark)
    {
        // Closing the old window first lets a test call show repeatedly; the language is set
        // before the new window builds its texts.
        test::closeTestWindow(m_window);
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // The window gets a plain pointer to the launcher, and ownership stays with m_launcher.
        m_window = test::createTestWindow(
            m_engine,
            {"match_setup_view_test", 900, 720, "MatchSetupLauncher launcher",
             "MatchSetupScreen { anchors.fill: parent; launcher: host.launcher;"
             "  }"},
            {{"launcher", QVariant::fromValue(m_launcher.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        // Gives the event loop time for layout and a first frame before items are looked up or
        // clicked.
        QTest::qWait(100);
    }
    QQuickWindow *window() const override { return m_window.get(); }
    std::size_t lineupsStored()
    {
        // A count of 0 could mean an empty list or no answer yet, so `seen` marks the first
        // delivery.
        std::size_t count = 0;
        bool seen = false;
        auto watch = children("s1").listen([&](const std::vector<CrdtDocument> &documents) {
            count = documents.size();
            seen = true;
        });
        EXPECT_TRUE(runUntil([&] { return seen; }));
        return count;
    }

    std::unique_ptr<MatchSetupLauncher> m_launcher;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(MatchSetupViewTest, ThePickerPlacesAFreePlayerAndStartRecordsTheLineupOnce)
{
    open();
    show("de", false);
    EXPECT_TRUE(shows("match_setup.text.hall"));
    click("match_setup.slot.p1:0");
    ASSERT_TRUE(shows("match_setup.picker.slot-a"));
    click("match_setup.picker.slot-a");
    EXPECT_EQ(item("match_setup.slot.p1:0")->property("player"), "7 Anna Berg");

    // Anna stands in goal now: the picker of another place offers her disabled.
    click("match_setup.slot.p1:1");
    ASSERT_TRUE(shows("match_setup.picker.slot-a"));
    EXPECT_FALSE(item("match_setup.picker.slot-a")->isEnabled());
    EXPECT_TRUE(item("match_setup.picker.slot-c")->isEnabled());
    screenshot("match_setup_picker_de_light");
    // Cleo takes the second place, which leaves Ben as the free player for the bench.
    click("match_setup.picker.slot-c");
    click("match_setup.slot.p1:bench:0");
    click("match_setup.picker.slot-b");
    EXPECT_TRUE(shows("match_setup.slot.p1:bench:1")) << "one free place after the bench's player";
    item("match_setup.text.hall")->setProperty("text", "Sporthalle Nord");
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            show(language, dark);
            screenshot(QStringLiteral("match_setup_%1_%2").arg(language, dark ? "dark" : "light"));
        }
    }
    EXPECT_EQ(item("match_setup.text.hall")->property("text"), "Sporthalle Nord")
        << "an entry shows what was typed before";

    // Two presses in a row record one line-up.
    ASSERT_FALSE(m_launcher->cubit().state().submitted);
    // The spy has to be connected before the presses, or it could miss the signal.
    QSignalSpy started(m_launcher.get(), &MatchSetupLauncher::started);
    auto *start = item("match_setup.start_button");
    ASSERT_TRUE(start && start->isVisible());
    test::clickCentre(*m_window, *start);
    test::clickCentre(*m_window, *start);
    ASSERT_TRUE(runUntil([&] { return started.count() == 1; }));
    // A second start would arrive late, so the count is checked again after a short wait.
    QTest::qWait(50);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(lineupsStored(), 1u);
}

TEST_F(MatchSetupViewTest, FieldsOfOtherKindsAndALineupWithoutPositionsShowOnlyTheFrame)
{
    // Without capabilities there are no positions, and "colour" is an input kind the screen has no
    // entry for.
    open(R"({"setup": {"fields": [
        {"key": "colour", "x-input": "colour", "applies_to": "session"},
        {"key": "lineup", "x-input": "lineup-picker", "applies_to": "SET_LINEUP[party_id=p1]",
         "x-bench": true}]}})");
    show("en", false);
    EXPECT_TRUE(shows("match_setup.start_button"));
    EXPECT_FALSE(shows("match_setup.text.colour"));
    // The bench stays empty too, although the field asks for one with x-bench.
    EXPECT_EQ(m_launcher->startingSlots()->count() + m_launcher->benchSlots()->count(), 0);
    screenshot("match_setup_without_positions_en_light");
}

} // namespace

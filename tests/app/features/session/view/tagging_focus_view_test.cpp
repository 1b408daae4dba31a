/*
 * Runs the scene list's focus button and the sheet it opens in a real window, from the click down
 * to the focus in the session page's state. TaggingFocusChips sits between the two: QML gets it as
 * host.controller, and it works on the fixture's m_page. A click or long press on a chip changes
 * that page, and the test polls the page state before it reads texts off the sheet. The window,
 * the chips and the page depend on each other in that order and are taken down in that order.
 */
#include "app/features/session/view/tagging_focus_chips.h"
#include "tests/app/features/session/view/session_tagging_view_fixture.h"

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The scene list's "Change focus" button over the workspace's own session page.
class TaggingFocusViewTest : public SessionTaggingViewTest
{
protected:
    void SetUp() override
    {
        SessionTaggingViewTest::SetUp();
        // The chips are built on *m_page, so the base set-up has to come first.
        m_chips = std::make_unique<TaggingFocusChips>(*m_page);
    }
    void TearDown() override
    {
        // The QML in the window reads the chips, and the chips refer to the page, so each goes
        // before what it uses.
        closeWindow();
        m_chips->dispose();
        SessionTaggingViewTest::TearDown();
    }
    void showButton(const char *language, bool dark)
    {
        showView("Item { anchors.fill: parent; TaggingFocusChangeButton { x: 20; y: 20;"
                 " focusChips: host.controller } }",
                 "TaggingFocusChips", QVariant::fromValue(m_chips.get()), language, dark, 900, 600);
    }
    std::set<std::string> taggingFocus() const
    {
        const auto *loaded = std::get_if<SessionPageLoaded>(&m_page->state());
        // The placeholder keeps a page that is not loaded apart from one with an empty focus, so
        // waitForFocus({}) cannot pass by accident.
        return loaded ? loaded->taggingFocus() : std::set<std::string>{"<not loaded>"};
    }
    void longPress(const QString &key)
    {
        auto *target = visibleItem(key);
        ASSERT_TRUE(target) << key.toStdString();
        const auto centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, centre);
        // Longer than Qt's default press-and-hold interval of 800 ms; qWait keeps the event loop
        // running so that the hold can be noticed.
        QTest::qWait(1000);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, centre);
        QTest::qWait(50);
    }
    void waitForFocus(const std::set<std::string> &focus)
    {
        EXPECT_TRUE(runUntil([&] { return taggingFocus() == focus; }, 5s));
        QTest::qWait(50);
    }

    std::unique_ptr<TaggingFocusChips> m_chips;
};

} // namespace

TEST_F(TaggingFocusViewTest, TheSceneListsButtonOpensTheSheetThatChangesTheSessionsFocus)
{
    showButton("de", false);
    EXPECT_EQ(textOf("session.tagging_focus.open_from_scenes"), "Fokus ändern");
    EXPECT_FALSE(shows("session.tagging_focus.sheet"));
    click("session.tagging_focus.open_from_scenes");
    ASSERT_TRUE(runUntil([&] { return shows("session.tagging_focus.sheet"); }, 5s));
    for (const char *uuid : {"cat_attack", "cat_defence", "cat_set"})
        EXPECT_TRUE(shows(QStringLiteral("session.tagging_focus.chip.") + uuid)) << uuid;
    EXPECT_FALSE(shows("session.tagging_focus.hidden_count"));
    EXPECT_FALSE(shows("session.tagging_focus.reset"));

    // A long press keeps only that category; the page's own focus and tags follow.
    longPress("session.tagging_focus.chip.cat_attack");
    waitForFocus({"cat_attack"});
    EXPECT_EQ(textOf("session.tagging_focus.hidden_count"), "+2 ausgeblendet");
    EXPECT_TRUE(shows("session.tagging_focus.reset"));
    const auto *loaded = std::get_if<SessionPageLoaded>(&m_page->state());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->taggingTags.size(), 3u);

    // The only active category stays; another one joins with a tap.
    click("session.tagging_focus.chip.cat_attack");
    // No change is expected here, so there is nothing to poll for; the pause gives a wrong change
    // time to show.
    QTest::qWait(100);
    EXPECT_EQ(taggingFocus(), std::set<std::string>{"cat_attack"});
    click("session.tagging_focus.chip.cat_set");
    waitForFocus({"cat_attack", "cat_set"});
    EXPECT_EQ(textOf("session.tagging_focus.hidden_count"), "+1 ausgeblendet");
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
            m_window->setProperty("dark", dark);
            QTest::qWait(100);
            screenshot(QStringLiteral("tagging_focus_from_scenes_%1_%2")
                           .arg(language, dark ? "dark" : "light"));
        }
    }
    // The loop above ended with English, and two of the three categories are active, which leaves
    // one hidden.
    EXPECT_EQ(textOf("session.tagging_focus.hidden_count"), "+1 hidden");

    click("session.tagging_focus.reset");
    // Reset leads to the empty set, not to a set naming the three categories.
    waitForFocus({});
    click("session.tagging_focus.sheet_close_button");
    EXPECT_TRUE(runUntil([&] { return !shows("session.tagging_focus.sheet"); }, 5s));
}

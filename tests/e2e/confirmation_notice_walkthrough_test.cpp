#include "tests/e2e/demo_walkthrough_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

#include <functional>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The coach does what leaves no trace on screen by itself, sharing the derby's link on a
/// desktop without a share sheet and putting a scene into a collection, and is told it happened.
class ConfirmationNoticeWalkthroughTest : public DemoWalkthroughTest
{
protected:
    /// Whether a notice card on screen reads `text`.
    bool noticeReads(const QString &text) const
    {
        bool found = false;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (found || !item->isVisible())
                return;
            const auto name = item->objectName();
            if (name.startsWith(QStringLiteral("app-notice-")) &&
                name.endsWith(QStringLiteral(".message")) &&
                item->property("text").toString() == text) {
                found = true;
                return;
            }
            for (auto *child : item->childItems())
                walk(child);
        };
        walk(m_window->contentItem());
        return found;
    }
    void speak(const char *language)
    {
        ASSERT_TRUE(AppTranslator::of(*m_engine).setLanguage(language).ok());
    }
};

} // namespace

TEST_F(ConfirmationNoticeWalkthroughTest, SharingTheLinkAndCollectingASceneSayThatTheyHappened)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    auto *page = loadedSession(DemoIds::firstTeam, DemoIds::twoCameraSession);
    ASSERT_NE(page, nullptr) << m_app->router()->location().toStdString();
    ASSERT_TRUE(runUntil([&] { return videoPlays(page); }, slowStep));
    runTask(page->player()->pause());

    // "Share" on a desktop without a share sheet: the link goes to the clipboard, as the notice
    // says, in the language of the moment.
    tapWhenShown(*m_window, QStringLiteral("scene_container.menu.share_button"), 10s);
    const auto share = QStringLiteral("sharing.session_share.system_share_button");
    ASSERT_TRUE(runUntil(
        [&] {
            auto *button = findItem(*m_window, share);
            return button && button->isVisible() && button->isEnabled();
        },
        15s));
    struct Case
    {
        const char *language;
        const char *text;
    };
    for (const auto &c : {Case{"de", "Link kopiert"}, Case{"en", "Link copied"}}) {
        SCOPED_TRACE(c.language);
        speak(c.language);
        QGuiApplication::clipboard()->clear();
        tapWhenShown(*m_window, share, 5s);
        EXPECT_TRUE(runUntil([&] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 5s));
        EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("http")))
            << QGuiApplication::clipboard()->text().toStdString();
        ASSERT_TRUE(runUntil([&] { return noticeReads(QString::fromUtf8(c.text)); }, 5s));
        screenshot(QStringLiteral("journey_notice_01_link_copied_%1").arg(c.language));
    }
    speak("de");
    tapWhenShown(*m_window, QStringLiteral("scene_container.menu.share_button"), 5s);

    // A scene into the team's collection from its card's menu: the sheet closes and says so.
    if (!shows(QStringLiteral("scene_container.menu.scene_menu")))
        tapWhenShown(*m_window, QStringLiteral("scene_container.menu.scenes_button"), 10s);
    const QString scene = QStringLiteral("scene_demo_derby_goal");
    const auto tile = QStringLiteral("collection.add_to_sheet.tile.") + DemoIds::collection;
    for (const auto &c :
         {Case{"de", "Zur Sammlung hinzugefügt"}, Case{"en", "Added to collection"}}) {
        SCOPED_TRACE(c.language);
        speak(c.language);
        const auto more = QStringLiteral("session.scenes.scene_more_button.") + scene;
        // A second tap on the selected scene would deselect it.
        if (!shows(more))
            tapWhenShown(*m_window, QStringLiteral("session.scenes.select_event.") + scene, 10s);
        tapWhenShown(*m_window, more, 5s);
        tapWhenShown(*m_window, QStringLiteral("collection.scene_add_to_collection_button"), 5s);
        ASSERT_TRUE(runUntilShown(tile, 10s)) << "the sheet offers the team's collection";
        tapWhenShown(*m_window, tile, 5s);
        ASSERT_TRUE(runUntil([&] { return noticeReads(QString::fromUtf8(c.text)); }, 10s));
        EXPECT_FALSE(shows(tile)) << "the sheet stays open";
        screenshot(QStringLiteral("journey_notice_02_added_to_collection_%1").arg(c.language));
    }
    speak("de");
}

/*
 * Runs the opponent page in a software-rendered window and checks what it shows against the
 * session list a test has just published. A fake repository feeds the session use case, which
 * works with the permission service and a fixed coach context. The cubit sits on top of that, and
 * a small QML host binds the page to it. The tests look items up by key and compare their text,
 * order and visibility, often right after publishing and without waiting. One cubit lives for a
 * whole test, while the window around it may be rebuilt for each language and theme.
 */
#include "app/features/opponent/opponent_page_cubit.h"
#include "app/shared/l10n/app_translator.h"
#include "domain/features/entities/watch_listed_sessions_use_case.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "tests/fakes/fake_session_repository.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// 2025-12-16 18:05:00 UTC.
const auto evening = std::chrono::system_clock::time_point(1'765'908'300s);

// "team" and "lions" take part in each game built here; the flag only swaps the sides. The page
// therefore has to recognise the opponent both as home and as away entity.
SessionV2 game(std::string id, std::string title, bool opponentAtHome)
{
    SessionV2 s;
    s.id = std::move(id);
    s.title = std::move(title);
    s.sessionType = SessionType::Game;
    s.homeEntityId = opponentAtHome ? "lions" : "team";
    s.awayEntityId = opponentAtHome ? "team" : "lions";
    s.playerAccess = true;
    return s;
}

// Reads the id of the session it gets, so that session must have its id before its scenes are
// made. The offset counts from 18:05: 20min gives 18:25 the same evening, and -3000min gives 50
// hours earlier, 16:05 two days before.
SceneV2 scene(std::string id, const SessionV2 &of, std::chrono::minutes offset,
              std::optional<std::string> title, std::vector<std::string> tags = {},
              std::optional<std::chrono::milliseconds> duration = std::nullopt)
{
    SceneV2 s;
    s.id = std::move(id);
    s.entityId = of.id;
    s.title = std::move(title);
    s.timestamp = evening + offset;
    s.tagIds = std::move(tags);
    s.duration = duration;
    return s;
}

/// The opponent page of a coach of "team" against "lions", over a session list the test sends.
class OpponentPageViewTest : public testing::Test, protected KeyedWindowSteps
{
protected:
    // Hands the current window to the inherited steps. show() replaces the window, so a pointer
    // kept from before that call is stale.
    QQuickWindow *window() const override { return m_window.get(); }
    void SetUp() override
    {
        // Qt wants the graphics API chosen before the first window exists. The software renderer
        // lets the test run without a GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        PermissionContext coach;
        coach.userId = "u1";
        EntityMembership membership;
        membership.entityId = "team";
        membership.roles = {MemberRole::Trainer};
        // The coach is a trainer in "team" only and has no membership in "lions", so the games are
        // reachable through the own team alone.
        coach.memberships.push_back(membership);
        // The lambda below copies this shared pointer, so the context source lives as long as the
        // use case keeps the lambda, well past the end of SetUp.
        auto contexts = std::make_shared<FixedPermissionContextSource>(coach);
        auto listed = std::make_shared<WatchListedSessionsUseCase>(
            m_sessions, std::make_shared<PermissionServiceImpl>(), [contexts] { return contexts; });
        // The own team comes first and the opponent second; both are plain strings, so the
        // compiler would not notice a swap.
        m_cubit = std::make_unique<OpponentPageCubit>("team", "lions", listed);
    }
    void TearDown() override
    {
        // The window goes first because its QML holds a raw pointer to the cubit, and its bindings
        // must not see the cubit close.
        closeTestWindow(m_window);
        m_cubit->close();
    }
    // Rebuilds the window for one language and theme while the cubit keeps its state. The
    // assertions inside leave only this function, so a caller has to check HasFatalFailure()
    // before it touches the window.
    void show(const char *language, bool dark)
    {
        closeTestWindow(m_window);
        // Set before the page is created, so that its first texts are already in the wanted
        // language.
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // The host receives the cubit as a bare pointer and takes no ownership; the fixture must
        // keep it alive while the window exists.
        m_window =
            createTestWindow(m_engine,
                             {"opponent_page_view_test", 900, 600, "OpponentPageCubit cubit",
                              " OpponentPage { anchors.fill: parent; cubit: host.cubit }"},
                             {{"cubit", QVariant::fromValue(m_cubit.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        // Keeps the event loop running so that the page can lay out and create its list items
        // before a test looks for them.
        QTest::qWait(300);
    }
    // A missing item yields a text that names its key, so a failed comparison tells which item was
    // absent instead of crashing on a null pointer. The window itself must exist, as it is
    // dereferenced unchecked.
    QString text(const QString &key) const
    {
        auto *found = findItem(*m_window, key);
        return found ? found->property("text").toString() : QStringLiteral("<missing %1>").arg(key);
    }
    // Builds one file name per variant, for example "opponent_page_de_dark", so the runs of the
    // loops do not overwrite each other's pictures.
    static QString shot(const char *name, const char *language, bool dark)
    {
        return QStringLiteral("%1_%2_%3")
            .arg(QString::fromLatin1(name), language, dark ? "dark" : "light");
    }
    /// Two games, the opponent at home in one and away in the other, with three scenes.
    void publishTwoGames()
    {
        // Both games are complete before their scenes are made, because each scene copies the id
        // of its game.
        auto cup = game("cup", "Cup final", true);
        auto league = game("league", "League round 7", false);
        // The corner lies at 18:25 with five tags and a duration. The second scene has no title,
        // tags or duration, which exercises the fallbacks of the page.
        cup.scenes = {scene("corner", cup, 20min, "Corner left",
                            {"Standard", "Corner", "Defense", "Zone", "Header"}, 12900ms),
                      scene("untitled", cup, 0min, std::nullopt)};
        // Lies 50 hours before the evening, so this scene is the oldest of the three although its
        // game is published last.
        league.scenes = {scene("press", league, -3000min, "High press", {"Pressing"}, 8s)};
        m_sessions->publishAll(std::vector<SessionV2>{cup, league});
    }

    // Members are destroyed in reverse order: window, engine, cubit, repository. Each one is used
    // by those declared after it, so moving a line can leave a dangling pointer at teardown.
    std::shared_ptr<FakeSessionRepository> m_sessions = std::make_shared<FakeSessionRepository>();
    std::unique_ptr<OpponentPageCubit> m_cubit;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(OpponentPageViewTest, ListsTheScenesWithSummaryAndChipsInBothLanguagesAndThemes)
{
    // Published before any window exists, so the page is built on a cubit that already holds its
    // data.
    publishTwoGames();
    struct Language
    {
        const char *code;
        const char *title;
        const char *summary;
    };
    for (const auto &language : {Language{"de", "Spiele gegen lions", "3 Szenen aus 2 Spielen"},
                                 Language{"en", "Games against lions", "3 scenes from 2 games"}}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(language.code) + (dark ? " dark" : " light"));
            show(language.code, dark);
            // A failed assertion in show() ends only show(); without this return the next lines
            // would dereference a null window.
            if (HasFatalFailure())
                return;
            EXPECT_EQ(text("opponent.title"), language.title);
            EXPECT_EQ(text("opponent.summary"), language.summary);
            // Newest first: the corner, the untitled scene at its stored time, the press.
            EXPECT_EQ(text("opponent.scene.title.corner"), "Corner left");
            // 12900 ms reads as 12 seconds, so the duration is cut to whole seconds and not
            // rounded to 13.
            EXPECT_EQ(text("opponent.scene.subtitle.corner"), "Cup final · 12s");
            // Without a title the scene is named by its time, here the 18:05 of its zero offset.
            // Having no duration, its subtitle below ends after the game title, with no separator.
            EXPECT_EQ(text("opponent.scene.title.untitled"), "18:05");
            EXPECT_EQ(text("opponent.scene.subtitle.untitled"), "Cup final");
            EXPECT_EQ(text("opponent.scene.subtitle.press"), "League round 7 · 8s");
            auto *list = findItem(*m_window, "opponent.scene_list");
            ASSERT_TRUE(list);
            auto *corner = findItem(*m_window, "opponent.scene.corner");
            auto *press = findItem(*m_window, "opponent.scene.press");
            ASSERT_TRUE(corner && press);
            // A smaller y means higher in the list, so the later scene has to stand above the
            // older one.
            EXPECT_LT(corner->y(), press->y());
            // Five tags, three chips; one tag, one chip.
            EXPECT_EQ(text("opponent.scene.chip.corner.0"), "Standard");
            EXPECT_EQ(text("opponent.scene.chip.corner.1"), "Corner");
            EXPECT_EQ(text("opponent.scene.chip.corner.2"), "Defense");
            EXPECT_TRUE(shows("opponent.scene.chip.corner.2"));
            // The fourth tag, "Zone", exists in the data, so a missing chip here proves the limit
            // and not a lack of tags.
            EXPECT_FALSE(shows("opponent.scene.chip.corner.3"));
            EXPECT_TRUE(shows("opponent.scene.chip.press.0"));
            EXPECT_FALSE(shows("opponent.scene.chips.untitled")) << "no tags, no chips";
            EXPECT_FALSE(shows("opponent.empty_state"));
            EXPECT_TRUE(saveScreenshot(*m_window, shot("opponent_page", language.code, dark)));
        }
    }
}

TEST_F(OpponentPageViewTest, TheSummaryCountsScenesAndGamesWithTheirPlurals)
{
    struct Case
    {
        int scenes;
        int games;
        const char *de;
        const char *en;
    };
    // Each case mixes singular and plural differently, so a text that picks one form for both
    // numbers fails at least once.
    const Case cases[] = {
        {1, 2, "1 Szene aus 2 Spielen", "1 scene from 2 games"},
        {3, 1, "3 Szenen aus 1 Spiel", "3 scenes from 1 game"},
        {1, 1, "1 Szene aus 1 Spiel", "1 scene from 1 game"},
    };
    // One window serves all cases; new lists and language changes must reach the page that is
    // already open.
    show("de", false);
    ASSERT_FALSE(HasFatalFailure());
    for (const auto &c : cases) {
        std::vector<SessionV2> games;
        // Even numbers put the opponent at home and odd ones away, so a case with two games counts
        // one of each kind.
        for (int g = 0; g < c.games; ++g)
            games.push_back(game("g" + std::to_string(g), "Game", g % 2 == 0));
        // All scenes go into the first game. With one scene and two games the second game is
        // empty, yet the summary still says "from 2 games".
        for (int s = 0; s < c.scenes; ++s)
            games.front().scenes.push_back(
                scene("s" + std::to_string(s), games.front(), std::chrono::minutes(s), "Scene"));
        // A deleted scene neither shows nor counts.
        auto deleted = scene("gone", games.front(), 99min, "Gone");
        // At 99 minutes this would be the newest scene. If it counted, the last case would read "2
        // scenes" instead of "1 scene".
        deleted.deleted = true;
        games.front().scenes.push_back(deleted);
        m_sessions->publishAll(games);
        // The list is published while the language of the previous round may still be set; each
        // switch must therefore rewrite the summary without a new list.
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
        EXPECT_EQ(text("opponent.summary"), c.de);
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("en").ok());
        EXPECT_EQ(text("opponent.summary"), c.en);
        EXPECT_FALSE(shows("opponent.scene.gone"));
    }
}

TEST_F(OpponentPageViewTest, EmptyStatesAndAFailureReadAsTheirTexts)
{
    struct Language
    {
        const char *code;
        const char *noGames;
        const char *noScenes;
        const char *errorPrefix;
    };
    for (const auto &language : {Language{"de", "Keine Spiele gegen diesen Gegner gefunden",
                                          "Keine Szenen für diesen Gegner", "Fehler: "},
                                 Language{"en", "No games found against this opponent",
                                          "No scenes for this opponent", "Error: "}}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(language.code) + (dark ? " dark" : " light"));
            // The cubit is not renewed between rounds. From the second round on, this window opens
            // on the failure published last, and the next list has to bring the page back to its
            // empty state.
            show(language.code, dark);
            ASSERT_FALSE(HasFatalFailure());
            // A training against the opponent is no game.
            auto training = game("t", "Training", true);
            training.sessionType = SessionType::Training;
            // The training is against "lions" and even has a scene, so only its session type keeps
            // it off the page.
            training.scenes = {scene("ts", training, 0min, "Drill")};
            m_sessions->publishAll(std::vector<SessionV2>{training});
            EXPECT_TRUE(shows("opponent.empty_state"));
            EXPECT_EQ(text("opponent.empty_text"), QString::fromUtf8(language.noGames));
            EXPECT_FALSE(shows("opponent.summary"));
            EXPECT_TRUE(
                saveScreenshot(*m_window, shot("opponent_page_no_games", language.code, dark)));

            // A game without scenes changes the reason for the empty page: the text moves from "no
            // games" to "no scenes".
            m_sessions->publishAll(std::vector<SessionV2>{game("g", "Cup final", false)});
            EXPECT_EQ(text("opponent.empty_text"), QString::fromUtf8(language.noScenes));

            m_sessions->publishAll(
                Failure::server(503, "Service Unavailable", "store unavailable"));
            // A failure replaces the empty state, so that a broken store is not mistaken for an
            // opponent without games.
            EXPECT_FALSE(shows("opponent.empty_state"));
            EXPECT_TRUE(shows("opponent.error_text"));
            EXPECT_TRUE(text("opponent.error_text").startsWith(language.errorPrefix))
                << text("opponent.error_text").toStdString();
            // Only the prefix is translated; the message of the failure appears unchanged in both
            // languages.
            EXPECT_TRUE(text("opponent.error_text").contains("store unavailable"));
            if (!dark) {
                EXPECT_TRUE(
                    saveScreenshot(*m_window, shot("opponent_page_failed", language.code, dark)));
            }
        }
    }
}

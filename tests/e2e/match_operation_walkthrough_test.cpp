/*
 * Drives the handball cockpit of a live demo session through the real window and checks each tap
 * twice, in the cockpit's model and in what the rest of the App derives from the same session. The
 * fixture helpers open the cockpit, recompute the clock from the stored actions with a separate
 * projector, and collect labels from the scene list and the log. The single test is one continuous
 * sequence: the clock value taken at the stop is the baseline for the later correction, and the
 * scene list at the end must name the events that the earlier taps produced. Since taps take
 * effect asynchronously, nearly all checks poll with a time limit.
 */
#include "tests/e2e/demo_walkthrough_fixture.h"

#include "app/features/scene_container/view/menu/scene_menu_row.h"
#include "app/features/sport_engine/view/tracking/handball_cockpit_data.h"
#include "app/features/sport_engine/view/tracking/handball_cockpit_model.h"
#include "app/shared/services/sport_engine_projector_runner.h"
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"
#include "domain/documents/action/session_action_document.h"
#include "sport_engine/projector/sport_engine_projector.h"

#include <nlohmann/json.hpp>

#include <optional>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The coach runs the live match in the handball cockpit: the clock, the log and the scene list
/// in the App's language, a substitution on the bench, the cockpit in the window's width.
class MatchOperationWalkthroughTest : public DemoWalkthroughTest
{
protected:
    /// Opens the live match's workspace and its cockpit once the engine has projected it.
    HandballCockpitModel *openCockpit(SceneContainerPageController *&page)
    {
        // The page is handed back through the reference because the test needs it again for the
        // scene list. It is assigned before the later steps can fail, so a null return does not
        // mean that the page is null too.
        page = loadedSession(DemoIds::firstTeam, DemoIds::liveSession);
        if (!page)
            return nullptr;
        tapWhenShown(*m_window, QStringLiteral("scene_container.menu.live_tagging_button"), 10s);
        if (!runUntil([&] { return page->liveTagging() != nullptr; }, 10s))
            return nullptr;
        const auto scoreboard = [&] {
            return shows(QStringLiteral("sport_engine.handball_cockpit.clock"));
        };
        // Waits for whichever comes first, the clock or the switcher that leads to it. The result
        // is ignored on purpose: a timeout falls through to the tap and then to the check below,
        // which decides.
        runUntil(
            [&] {
                return scoreboard() ||
                       findTappableItem(*m_window,
                                        QStringLiteral("session.live_tagging.switcher.events"));
            },
            15s);
        if (!scoreboard())
            tapWhenShown(*m_window, QStringLiteral("session.live_tagging.switcher.events"), 5s);
        // A visible clock is not enough; the controller must also report the cockpit as its events
        // view before its model is handed out.
        if (!runUntil(scoreboard, 15s) ||
            !runUntil(
                [&] { return page->liveTagging()->eventsView() == EventsView::EventsCockpit; }, 5s))
            return nullptr;
        return page->liveTagging()->cockpit();
    }

    /// The live match's clock as another device projects it: the session's stored actions
    /// through the definition and parties of its engine row, by a projector of its own.
    std::optional<std::int64_t> clockOfAnotherProjection()
    {
        auto row = runTask(
            m_locator.get<SportSessionEngineStateDao>()->findBySession(DemoIds::liveSession));
        // Both JSON texts are optional in the row and are dereferenced below, so a row without
        // either of them counts as no projection.
        if (!row.ok() || !row.value() || !row.value()->sportModeSpecJson ||
            !row.value()->partiesJson)
            return std::nullopt;
        std::vector<CrdtDocument> actions;
        // Tells a delivered but empty list apart from no delivery at all; only the latter gives
        // up.
        bool delivered = false;
        auto subscription = m_locator.get<DocumentRepository>()
                                ->watchDocumentsByParent(DemoIds::liveSession)
                                .listen([&](const std::vector<CrdtDocument> &documents) {
                                    // Each delivery replaces the collected actions, otherwise a
                                    // second one would count the same actions twice.
                                    actions.clear();
                                    for (const auto &document : documents)
                                        if (document.type == SessionActionKeys::type)
                                            actions.push_back(document);
                                    delivered = true;
                                });
        runUntil([&] { return delivered; }, 5s);
        // The listener writes to locals of this method by reference, so it is cancelled on the
        // timeout path as well, before any return.
        subscription.cancel();
        if (!delivered)
            return std::nullopt;
        const auto output = SportEngineProjector().project(
            nlohmann::ordered_json::parse(*row.value()->sportModeSpecJson),
            nlohmann::ordered_json::parse(*row.value()->partiesJson),
            SportEngineProjectorRunner::sportEngineActionInputs(actions), 0);
        if (!output)
            return std::nullopt;
        // The first clock widget decides. A binding without "elapsed" reads as 0 seconds, whereas
        // a manifest without a clock widget yields no value.
        for (const auto &widget : output->manifest.value("widgets", nlohmann::ordered_json()))
            if (widget.value("type", "") == "ClockDisplay")
                return widget["bindings"].value("elapsed", std::int64_t{0});
        return std::nullopt;
    }

    /// The labels of the match events the workspace's scene list shows.
    QStringList actionLabels(SceneContainerPageController *page)
    {
        // Without a menu the list stays empty, so a polling caller simply tries again.
        QStringList labels;
        auto *menu = page->containerMenu() ? page->containerMenu()->sceneMenu() : nullptr;
        if (!menu)
            return labels;
        for (const auto &value : menu->rows()->rows()) {
            const auto row = value.value<SceneMenuRow>();
            if (row.kind == SceneMenuRowKind::Action)
                labels.push_back(row.label);
        }
        return labels;
    }
    static bool anyContains(const QStringList &labels, const QString &text)
    {
        // The match is a case-sensitive substring: "Anwurf" does not satisfy "Wurf", and
        // "Ballbesitz gewechselt" does not satisfy "Wechsel", so each of these needs a label of
        // its own.
        return std::any_of(labels.begin(), labels.end(),
                           [&](const QString &label) { return label.contains(text); });
    }
    static QStringList logActions(const HandballCockpitModel &cockpit)
    {
        QStringList actions;
        for (const auto &row : cockpit.events()->rows())
            actions.push_back(row.toMap().value(QStringLiteral("action")).toString());
        return actions;
    }
};

} // namespace

TEST_F(MatchOperationWalkthroughTest,
       TheCockpitsClockIsTheProjectedOneItsEventsAreNamedAndABenchPlaceIsFilled)
{
    // A fatal assertion inside a helper only leaves that helper; the wrapper is what ends the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    SceneContainerPageController *page = nullptr;
    auto *cockpit = openCockpit(page);
    ASSERT_NE(cockpit, nullptr);
    ASSERT_TRUE(cockpit->running()) << "the throw-off starts the clock";
    // Possession is the definition's: the home side has it, a tap passes it on.
    EXPECT_FALSE(cockpit->awayHasPossession());
    tapWhenShown(*m_window, QStringLiteral("sport_engine.handball_cockpit.possession_toggle"), 5s);
    EXPECT_TRUE(runUntil([&] { return cockpit->awayHasPossession(); }, 10s));

    // The clock runs on between two projections; stopped, it shows what every device projects
    // from the session's actions, with the seconds counted here before the stop.
    ASSERT_TRUE(runUntil([&] { return cockpit->clockText() >= QStringLiteral("00:02"); }, 5s))
        << cockpit->clockText().toStdString();
    // Taken before the stop is tapped, as the lower bound for the text shown once the clock
    // stands.
    const auto counted = cockpit->clockText();
    tapWhenShown(*m_window, QStringLiteral("sport_engine.handball_cockpit.clock_toggle"), 5s);
    ASSERT_TRUE(runUntil([&] { return !cockpit->running(); }, 10s));
    std::optional<std::int64_t> projected;
    // Each pass projects afresh, because the stop may not be among the stored actions yet. The
    // last result stays in the outer variable for the checks that follow.
    EXPECT_TRUE(runUntil(
        [&] {
            projected = clockOfAnotherProjection();
            return projected && *projected == cockpit->data().elapsedSeconds;
        },
        10s))
        << (projected ? *projected : -1) << " against " << cockpit->data().elapsedSeconds;
    // The poll above only records a failure and goes on, so this guards the dereferences below
    // against an empty result.
    ASSERT_TRUE(projected);
    EXPECT_GE(*projected, 2);
    EXPECT_EQ(cockpit->clockText().toStdString(), formatHandballClock(*projected));
    EXPECT_GE(cockpit->clockText(), counted) << "the stop keeps the seconds the panel counted";

    // Ten seconds on: the same on every projection.
    tapWhenShown(*m_window, QStringLiteral("sport_engine.handball_cockpit.clock_plus"), 5s);
    // The baseline is still the value at the stop: with 3 seconds projected, the text must be that
    // of 13. This holds only because the clock is stopped and adds nothing of its own.
    EXPECT_TRUE(runUntil(
        [&] { return cockpit->clockText().toStdString() == formatHandballClock(*projected + 10); },
        10s))
        << cockpit->clockText().toStdString();
    // An empty optional never equals a number, so a projection that fails here fails the check
    // too.
    EXPECT_EQ(clockOfAnotherProjection(), *projected + 10);

    // A bench place filled from the substitution sheet: the bench shows the player who came.
    tapWhenShown(*m_window, QStringLiteral("sport_engine.handball_cockpit.sub.p1:bench:0"), 5s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("sport_engine.handball_cockpit.sub.confirm"), 5s));
    type(QStringLiteral("sport_engine.handball_cockpit.sub.number_field"), QStringLiteral("8"));
    type(QStringLiteral("sport_engine.handball_cockpit.sub.name_field"), QStringLiteral("Nina"));
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("h26_01_cockpit_substitution_sheet")));
    tapWhenShown(*m_window, QStringLiteral("sport_engine.handball_cockpit.sub.confirm"), 5s);
    // An empty bench gives an empty string instead of reading a missing first row, which keeps the
    // poll going. Number and name are joined by a space, so "8" and "Nina" become "8 Nina".
    const auto firstBenchPlace = [&] {
        const auto bench = cockpit->homeBench()->rows();
        return bench.isEmpty() ? QString()
                               : bench[0].toMap()["number"].toString() + " " +
                                     bench[0].toMap()["name"].toString();
    };
    EXPECT_TRUE(runUntil([&] { return firstBenchPlace() == QStringLiteral("8 Nina"); }, 10s))
        << firstBenchPlace().toStdString();

    // The log names what the cockpit knows by name; the scene list names every event of the
    // match through the club's definition, in the App's language.
    EXPECT_TRUE(runUntil([&] { return anyContains(logActions(*cockpit), "Anwurf"); }, 5s))
        << logActions(*cockpit).join(", ").toStdString();
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("h26_02_cockpit")));

    m_window->resize(800, 800);
    // No condition signals the end of the new layout, so a fixed pause lets it settle before the
    // picture is taken.
    QTest::qWait(300);
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("h26_03_cockpit_800px")));
    // The remaining steps run at the wider size again.
    m_window->resize(1280, 800);

    tapWhenShown(*m_window, QStringLiteral("session.live_tagging.close_button"), 5s);
    ASSERT_TRUE(
        runUntil([&] { return !shows(QStringLiteral("sport_engine.handball_cockpit")); }, 10s));
    // The list may already be open once the cockpit has closed; the button is tapped only if it is
    // not.
    if (!shows(QStringLiteral("scene_container.menu.scene_menu")))
        tapWhenShown(*m_window, QStringLiteral("scene_container.menu.scenes_button"), 10s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("scene_container.menu.scene_menu"), 5s));
    // Four of these follow from the taps above: possession, the ten-second correction, the stop
    // and the substitution. No step here taps a throw-off or a throw.
    const QStringList german = {"Anwurf",         "Wurf",         "Ballbesitz gewechselt",
                                "Uhr korrigiert", "Uhr gestoppt", "Wechsel"};
    EXPECT_TRUE(runUntil(
        [&] {
            const auto labels = actionLabels(page);
            return std::all_of(german.begin(), german.end(),
                               [&](const QString &label) { return anyContains(labels, label); });
        },
        10s))
        << actionLabels(page).join(", ").toStdString();
    // Underscores or these English words would betray an identifier shown in place of a translated
    // label. The loop has to run while the App is in German, since "Clock stopped" is a proper
    // label after the switch to English below.
    for (const auto &label : actionLabels(page))
        EXPECT_FALSE(label.contains(u'_') || label.contains(QStringLiteral("Clock")) ||
                     label.contains(QStringLiteral("Toggle")))
            << label.toStdString();
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("h26_04_match_events")));
    ASSERT_TRUE(AppTranslator::of(*m_engine).setLanguage("en").ok());
    EXPECT_TRUE(runUntil(
        [&] {
            // The labels are read anew in each pass, so the check also shows that a list already
            // open follows the change of language.
            const auto labels = actionLabels(page);
            return anyContains(labels, "Throw-off") && anyContains(labels, "Clock stopped") &&
                   anyContains(labels, "Substitution") && anyContains(labels, "Possession changed");
        },
        10s))
        << actionLabels(page).join(", ").toStdString();
    ASSERT_TRUE(AppTranslator::of(*m_engine).setLanguage("de").ok());
}

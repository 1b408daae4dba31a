/*
 * Operates the control bar, its input sheet and the athlete picker in a real QML window and checks
 * what reaches the document store. openBar() builds the bar model from a manifest, show() puts it
 * in a window, and a tap either records an action at once or opens a sheet whose submission
 * records it. actions() then reads the session's actions back from the store. The model outlives
 * the window, so show() can be repeated for another language or theme, but a sheet is opened again
 * after it and its pointer fetched anew.
 */
#include "app/features/sport_engine/view/sport_engine_kinds.h"
#include "app/features/sport_engine/view/widgets/athlete_picker_host.h"
#include "app/features/sport_engine/view/widgets/athlete_picker_sheet_model.h"
#include "app/features/sport_engine/view/widgets/operator_control_bar_model.h"
#include "app/features/sport_engine/view/widgets/operator_control_sheet_model.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_inset_registry.h"
#include "app/shared/notices/app_notice_stack_model.h"
#include "app/shared/services/entity_roster_cache.h"
#include "app/shared/views/lists/named_rows_model.h"

#include "core/async/timer_source.h"
#include "domain/documents/action/session_action_document.h"
#include "domain/models/scene/session_event.h"
#include "tests/app/features/sport_engine/sport_engine_store_fixture.h"
#include "tests/support/quick_items.h"
#include "tests/support/test_artifacts.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace zavro;
using zavro::test::runTask;
using zavro::test::runUntil;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

/// A goal for the home side whose scorer is added afterwards, a note that needs its minute, an
/// annulment, and three elements the bar leaves out.
const char *manifestText = R"({
    "theme": {"parties": [{"partyId": "p1", "displayName": "Falken"},
                          {"partyId": "p2", "displayName": "Adler"}]},
    "operator_controls": [
        {"id": "goal", "kind": "emit_action", "emits": "GOAL", "label": {"de": "Tor", "en": "Goal"},
         "fixed_metadata": {"party_id": "p1"},
         "input_schema": {"properties": {"scorer": {"x-input": "athlete-picker"}}}},
        {"id": "no_kind", "emits": "GOAL"},
        {"id": 12, "kind": "emit_action"},
        "not a control",
        {"id": "timeout", "kind": "emit_action", "emits": "TIMEOUT"},
        {"id": "note", "kind": "emit_action", "emits": "NOTE",
         "label": "Notiz zum Spiel",
         "input_schema": {"required": ["minute"], "properties": {
             "minute": {"x-input": "int", "title": {"en": "Minute", "de": "Minute"}},
             "operator_note": {"x-input": "textarea"},
             "shot_zone": {"x-input": "select", "enum": ["left", "right"]},
             "side": {"x-input": "party-picker"},
             "shooter": {"x-input": "athlete-picker"}}}},
        {"id": "shot", "kind": "emit_action", "emits": "SHOT", "fixed_metadata": {"party_id": "p1"},
         "input_schema": {"required": ["shooter"], "properties": {
             "shooter": {"x-input": "athlete-picker"}}}},
        {"id": "annul", "kind": "tombstone", "label": {"en": "Annul", "de": "Annullieren"},
         "input_schema": {"properties": {
             "target_session_action_id": {"x-input": "last-session-action-picker"},
             "operator_note": {"x-input": "text"}}}}
    ]})";

/// The real bar over the real document store, in a window with the notice stack.
class OperatorControlViewTest : public test::SportEngineStoreFixture,
                                protected test::KeyedWindowSteps
{
protected:
    OperatorControlViewTest()
    {
        // The graphics API has to be chosen before the first QQuickWindow is constructed, so this
        // stands in the constructor, ahead of any show().
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        // Session s1 is the default target of openBar(). An action can be created only for a
        // session that is in the store, as the test with the session gone shows.
        write(session("s1"));
    }
    ~OperatorControlViewTest() override
    {
        // The window shows both the bar and the notice stack, so it goes first. The bar holds a
        // pointer to the notice center and goes before that is disposed of.
        test::closeTestWindow(m_window);
        m_bar.reset();
        m_notices.dispose();
    }

    OperatorControlServices services()
    {
        OperatorControlServices s;
        // The use cases are members of the fixture, so these shared pointers get a deleter that
        // does nothing. They do not own their targets, and nothing that keeps them may outlive the
        // fixture.
        s.create = std::shared_ptr<CreateSessionActionUseCase>(&m_create, [](auto *) {});
        s.tombstone = std::shared_ptr<TombstoneSessionActionUseCase>(&m_tombstone, [](auto *) {});
        s.setField =
            std::shared_ptr<SetSessionActionMetadataFieldUseCase>(&m_setField, [](auto *) {});
        s.notices = &m_notices;
        // A failure without a message is kept as an empty text, so the list still grows and a wait
        // for it ends.
        s.showFailure = [this](const Failure &failure) {
            m_failures.push_back(failure.message().value_or(""));
        };
        s.roster = m_cache;
        return s;
    }
    static QCoro::Task<std::vector<AthleteCandidate>> candidates()
    {
        // The same two players exist in two shapes: these candidates serve a picker request made
        // directly by a test, and roster() below serves the cache that the bar asks. Keep ids and
        // numbers equal in both, because the tests expect the same players either way.
        co_return std::vector<AthleteCandidate>{{"slot-a", "Anna", "7"}, {"slot-b", "Ben", "11"}};
    }
    static QCoro::Task<Result<std::vector<EntityRosterSlot>>> roster()
    {
        co_return std::vector<EntityRosterSlot>{{"slot-a", "Anna", "7", std::nullopt},
                                                {"slot-b", "Ben", "11", std::nullopt}};
    }

    void openBar(Json manifest = Json::parse(manifestText), const std::string &sessionId = "s1")
    {
        // The window goes before the model it shows.
        test::closeTestWindow(m_window);
        // Each call gives a fresh model, without a sheet or input from before, and leaves no
        // window. A show() has to follow before anything can be clicked.
        m_bar = std::make_unique<OperatorControlBarModel>(services());
        OperatorControlBarModel::Inputs inputs;
        // The manifest is handed over as it is, well formed or not, which lets the tests try
        // broken controls and parties.
        inputs.manifest = JsonValue{std::move(manifest)};
        inputs.sessionId = sessionId;
        inputs.ownerId = "org-1";
        inputs.entityId = "team-1";
        // These two stand for the latest actions, newest first, with the time as finished text.
        // They are input for the bar only and are not written to the store.
        inputs.recentActions = {{"sa_old", "GOAL", "12:01:05"},
                                {"sa_older", "TIMEOUT", "11:58:40"}};
        m_bar->setInputs(std::move(inputs));
    }

    void show(const char *language, bool dark)
    {
        // Only the window is replaced. The language is set while no window exists, so the new
        // scene is built in it from the start.
        test::closeTestWindow(m_window);
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        const QByteArray qml = R"(import QtQuick
import Zavro
Window {
    id: host
    width: 900
    height: 640
    visible: true
    required property OperatorControlBarModel bar
    required property AppNoticeStackModel stack
    property bool dark: false
    Theme.current: AppTheme { dark: host.dark }
    Rectangle {
        anchors.fill: parent
        color: host.Theme.current.background
        AppNoticeHost {
            anchors.fill: parent
            stack: host.stack
            OperatorControlBar {
                x: 16
                y: 16
                width: parent.width - 32
                height: implicitHeight
                bar: host.bar
            }
        }
    }
})";
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/operator_control_view_test.qml")));
        // Errors in the QML text above show up here with their message, before an attempt to
        // create the window could return null.
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The bar and the stack are required properties, so they have to be passed at creation.
        // Setting them afterwards would be too late and creation would fail. The created window
        // belongs to the caller, and m_window takes it over.
        m_window.reset(qobject_cast<QQuickWindow *>(
            component.createWithInitialProperties({{"bar", QVariant::fromValue(m_bar.get())},
                                                   {"stack", QVariant::fromValue(&m_stack)},
                                                   {"dark", dark}})));
        ASSERT_TRUE(m_window);
        // Clicks go to positions in the window, so it must be exposed and laid out before a test
        // uses it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        QTest::qWait(100);
    }

    QQuickWindow *window() const override { return m_window.get(); }
    /// Types into a text entry as its text property changes.
    void type(const QString &key, const QString &text)
    {
        // The text property is set directly and no keys are pressed. That is how input such as 12a
        // can get into a number field, so that the check behind the submit button is what the test
        // sees.
        auto *field = item(key);
        ASSERT_TRUE(field) << key.toStdString();
        field->setProperty("text", text);
        QTest::qWait(10);
    }
    // An item that cannot be found counts as not enabled.
    bool enabled(const QString &key) const
    {
        auto *found = item(key);
        return found && found->isEnabled();
    }
    /// The session's actions: event type and metadata text, oldest first.
    std::vector<std::pair<std::string, std::string>> actions(const std::string &sessionId = "s1")
    {
        // The store is observed, not queried: each delivery replaces the whole list. The flag
        // tells an empty session from one whose first delivery has not come yet.
        std::vector<std::pair<std::string, std::string>> stored;
        bool seen = false;
        // The callback writes to local variables, so the subscription must end with this method.
        // Keeping it in watch holds it exactly that long.
        auto watch = children(sessionId).listen([&](const std::vector<CrdtDocument> &documents) {
            stored.clear();
            for (const auto &document : documents) {
                const auto action = SessionActionDocument::fromDocument(document);
                stored.emplace_back(SessionActionDocument::read(document).value().eventType,
                                    action.metadata().get().dump());
            }
            seen = true;
        });
        EXPECT_TRUE(runUntil([&] { return seen; }));
        return stored;
    }
    std::optional<AppNoticeSpec> recordedNotice() const
    {
        // The bar's success notices are found by their fixed id. A copy is returned, so a test can
        // go on reading it after the visible list has changed.
        for (const auto &notice : m_notices.visible()) {
            if (notice.id == OperatorControlBarModel::recordedNoticeId)
                return notice;
        }
        return std::nullopt;
    }
    OperatorControlSheetModel *openSheet(const char *controlId)
    {
        // The expectation below does not stop the method, so null can come back and the tests
        // assert on the result. A sheet pointer is good only until the sheet closes or is opened
        // again.
        click(QStringLiteral("sport_engine.operator_control.button.") + controlId);
        EXPECT_TRUE(runUntil([&] { return m_bar->sheet() != nullptr; }));
        QTest::qWait(50);
        return m_bar->sheet();
    }

    // The loader ignores the entity id it is given and answers with the same two players for every
    // team.
    std::shared_ptr<EntityRosterCache> m_cache =
        std::make_shared<EntityRosterCache>([](std::string) { return roster(); });
    // The notices get their time from this source, and no test here moves it on. Durations are
    // compared as values instead of being waited for.
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    AppNoticeCenter m_notices{m_timers};
    AppNoticeInsetRegistry m_insets;
    // The stack takes the addresses of the notice center and the inset registry, so it has to stay
    // declared after both.
    AppNoticeStackModel m_stack{&m_notices, &m_insets};
    std::vector<std::string> m_failures;
    std::unique_ptr<OperatorControlBarModel> m_bar;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(OperatorControlViewTest, TheBarShowsOneButtonPerWellFormedControlInOrder)
{
    openBar();
    show("de", false);
    std::vector<std::string> keys;
    for (const auto &row : m_bar->buttons()->rows())
        keys.push_back(row.toMap()["key"].toString().toStdString());
    // The manifest lists eight elements and five become buttons. One has no kind, one has a number
    // as its id and one is a bare string. The others keep the manifest's order.
    EXPECT_EQ(keys, (std::vector<std::string>{"sport_engine.operator_control.button.goal",
                                              "sport_engine.operator_control.button.timeout",
                                              "sport_engine.operator_control.button.note",
                                              "sport_engine.operator_control.button.shot",
                                              "sport_engine.operator_control.button.annul"}));
    EXPECT_EQ(item("sport_engine.operator_control.button.goal")->property("text"), "Tor");
    EXPECT_EQ(item("sport_engine.operator_control.button.timeout")->property("text"), "timeout")
        << "without a label the id";
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            show(language, dark);
            screenshot(QStringLiteral("operator_control_bar_%1_%2")
                           .arg(language, dark ? "dark" : "light"));
        }
    }

    // A missing list, an empty list and an object in place of the list all lead to the same
    // result: the bar is not shown at all.
    for (const char *manifest :
         {"{}", R"({"operator_controls": []})", R"({"operator_controls": {"id": "goal"}})"}) {
        SCOPED_TRACE(manifest);
        openBar(Json::parse(manifest));
        show("de", false);
        EXPECT_FALSE(shows("sport_engine.operator_control_bar"));
    }
}

TEST_F(OperatorControlViewTest, AQuickGoalIsRecordedAndItsNoticeOffersTheScorerForSixSeconds)
{
    openBar();
    show("en", false);
    // The goal's only field is a player who is not required, and the tap records at once. The
    // shot, whose player is required, opens a sheet in a later test.
    click("sport_engine.operator_control.button.goal");
    // The notice is the sign that the action has been stored, so the store is read after it.
    ASSERT_TRUE(runUntil([&] { return recordedNotice().has_value(); }));
    const auto stored = actions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first, "GOAL");
    // The scorer key is absent and not null as long as nobody has been chosen. Only the control's
    // fixed metadata is there.
    EXPECT_EQ(stored[0].second, R"({"party_id":"p1"})");
    auto notice = *recordedNotice();
    // The text joins the control's label with the display name that the theme gives for p1, here
    // Goal and Falken.
    EXPECT_EQ(notice.message, "Goal · Falken recorded");
    EXPECT_EQ(notice.variant, AppNoticeVariant::Success);
    EXPECT_EQ(notice.icon, AppNoticeIcon::CheckCircle);
    EXPECT_EQ(notice.duration, 6000ms);
    EXPECT_EQ(notice.actionLabel, "Add scorer");
    QTest::qWait(100);
    screenshot("operator_control_goal_notice_en_light");

    // The notice's action opens the picker of the home side's players; the choice goes into the
    // new action's scorer field.
    click("sport_engine.athlete_assign.notice_action");
    // The picker opens before its players have arrived. Waiting for the end of loading makes sure
    // the options exist before one is looked up.
    ASSERT_TRUE(runUntil([&] {
        auto *picker = m_bar->picker()->current();
        return picker && !picker->loading();
    }));
    QTest::qWait(100);
    EXPECT_TRUE(shows("sport_engine.athlete_picker"));
    EXPECT_FALSE(shows("sport_engine.athlete_picker.clear")) << "no player yet to take off";
    EXPECT_EQ(item("sport_engine.athlete_picker.option.slot-a")->property("text"), "#7 Anna");
    screenshot("operator_control_athlete_picker_en_light");
    click("sport_engine.athlete_picker.option.slot-a");
    // The count stays at one: the choice is written into the goal already stored and does not
    // create a second action.
    EXPECT_TRUE(runUntil([&] {
        const auto now = actions();
        return now.size() == 1 && now[0].second == R"({"party_id":"p1","scorer":"slot-a"})";
    }));
    EXPECT_TRUE(runUntil([&] { return m_bar->picker()->current() == nullptr; }));

    // A player already named: he is ticked, and "No player" takes him off.
    AthletePickerRequest change;
    change.title = "Scorer";
    change.currentAthleteId = "slot-a";
    change.loadCandidates = [] { return candidates(); };
    // The request starts here and stays pending while the window is operated. Its answer is
    // collected further down with runTask(), after the clear button has been pressed.
    auto picking = m_bar->picker()->picker()(std::move(change));
    ASSERT_TRUE(runUntil([&] {
        auto *picker = m_bar->picker()->current();
        return picker && !picker->loading();
    }));
    QTest::qWait(100);
    EXPECT_TRUE(item("sport_engine.athlete_picker.option.slot-a")->property("current").toBool());
    EXPECT_FALSE(item("sport_engine.athlete_picker.option.slot-b")->property("current").toBool());
    screenshot("operator_control_athlete_picker_change_en_light");
    click("sport_engine.athlete_picker.clear");
    EXPECT_EQ(test::runTask(std::move(picking)), AthletePickerResult{std::nullopt});

    // A control without a party: no player to offer, the success notice's default 4 s.
    click("sport_engine.operator_control.button.timeout");
    ASSERT_TRUE(runUntil([&] { return actions().size() == 2; }));
    notice = *recordedNotice();
    // Without a label and a party the message names the control as Timeout and has no team part,
    // unlike Goal · Falken above. The button for the same control shows the bare id timeout.
    EXPECT_EQ(notice.message, "Timeout recorded");
    EXPECT_EQ(notice.duration, 4000ms);
    EXPECT_FALSE(notice.hasAction());
}

TEST_F(OperatorControlViewTest, AQuickTapWithoutItsSessionShowsTheFailure)
{
    // No document called gone was ever written, so creating the action fails. The failure goes to
    // the showFailure callback, and no success notice may appear beside it.
    openBar(Json::parse(manifestText), "gone");
    show("de", false);
    click("sport_engine.operator_control.button.timeout");
    ASSERT_TRUE(runUntil([&] { return !m_failures.empty(); }));
    EXPECT_EQ(m_failures, std::vector<std::string>{"Session not found"});
    EXPECT_FALSE(recordedNotice().has_value());
}

TEST_F(OperatorControlViewTest, SubmitWaitsForEveryRequiredValue)
{
    struct Case
    {
        const char *name;
        const char *schema;
        // This step runs between the two checks of the submit button, with the sheet already open.
        std::function<void()> fill;
        bool enabledBefore;
        bool enabledAfter;
    };
    const auto field = [](const char *key) {
        return QStringLiteral("sport_engine.operator_control.field.c.") + key;
    };
    // A required key without a field can never be filled, so that form stays blocked whatever is
    // typed. Blank text counts as no value, while surrounding spaces do no harm: " 12 " is
    // accepted as a number and 12a is not. The kind TEXT in capitals still gives a usable text
    // field.
    const Case cases[] = {
        {"nothing required", R"({"properties": {"a": {}}})", [] {}, true, true},
        {"a required key without its field", R"({"required": ["ghost"], "properties": {"a": {}}})",
         [&] { type(field("a"), "x"); }, false, false},
        {"blank text", R"({"required": ["a"], "properties": {"a": {}}})",
         [&] { type(field("a"), "   "); }, false, false},
        {"text", R"({"required": ["a"], "properties": {"a": {"x-input": "TEXT"}}})",
         [&] { type(field("a"), " x "); }, false, true},
        {"a number that does not parse",
         R"({"required": ["n"], "properties": {"n": {"x-input": "int"}}})",
         [&] { type(field("n"), "12a"); }, false, false},
        {"a number", R"({"required": ["n"], "properties": {"n": {"x-input": "int"}}})",
         [&] { type(field("n"), " 12 "); }, false, true},
        {"a date and a time",
         R"({"required": ["at"], "properties": {"at": {"x-input": "datetime"}}})",
         [&] {
             // Date and time are chosen in two steps, and the value exists only after the time is
             // confirmed. Today is picked because the test needs a day cell whose key it can work
             // out itself, from the ISO form of the date.
             click(field("at"));
             screenshot("operator_control_date_picker_en_light");
             const auto today = QDate::currentDate().toString(Qt::ISODate);
             click(field("at") + ".date.day." + today);
             screenshot("operator_control_time_picker_en_light");
             click(field("at") + ".time.ok");
         },
         false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Json manifest = {
            {"operator_controls", Json::array({{{"id", "c"},
                                                {"kind", "emit_action"},
                                                {"emits", "NOTE"},
                                                {"input_schema", Json::parse(c.schema)}}})}};
        // Each case gets its own bar and window, so a value typed in one case cannot enable the
        // button in the next.
        openBar(manifest);
        show("en", false);
        ASSERT_NE(openSheet("c"), nullptr);
        EXPECT_EQ(enabled("sport_engine.operator_control.submit.c"), c.enabledBefore);
        c.fill();
        EXPECT_EQ(enabled("sport_engine.operator_control.submit.c"), c.enabledAfter);
        if (std::string_view(c.name) == "a date and a time")
            screenshot("operator_control_sheet_datetime_en_light");
    }
}

TEST_F(OperatorControlViewTest, TheSheetLabelsItsFieldsAndRecordsTheFormAtSubmission)
{
    openBar();
    show("de", false);
    auto *sheet = openSheet("note");
    ASSERT_NE(sheet, nullptr);
    // The lambda holds the sheet variable by reference, so after the loop below has assigned a new
    // sheet it reads the labels of that one.
    const auto labels = [&] {
        std::vector<std::string> out;
        for (const auto &row : sheet->fields()->rows())
            out.push_back(row.toMap()["label"].toString().toStdString());
        return out;
    };
    using Labels = std::vector<std::string>;
    EXPECT_EQ(sheet->title(), "Notiz zum Spiel");
    // The star marks the required field. Minute takes its title from the schema, the note, team
    // and player fields get translated names, and shot_zone, which has neither, is made readable
    // from its key and reads the same in both languages.
    EXPECT_EQ(labels(), (Labels{"Minute *", "Notiz", "Shot zone", "Mannschaft", "Spieler"}));
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            show(language, dark);
            sheet = openSheet("note");
            ASSERT_NE(sheet, nullptr);
            screenshot(QStringLiteral("operator_control_sheet_%1_%2")
                           .arg(language, dark ? "dark" : "light"));
        }
    }
    EXPECT_EQ(labels(), (Labels{"Minute *", "Note", "Shot zone", "Team", "Player"}));

    // The control has no party: its player field stays free text, whatever the roster holds.
    const auto kindOf = [&](const char *key) {
        // An unknown field gives an empty optional, which equals no kind, so a misspelt key fails
        // the expectations below.
        for (const auto &row : sheet->fields()->rows()) {
            if (row.toMap()["id"] == key)
                return std::optional(OperatorFieldKind(row.toMap()["kind"].toInt()));
        }
        return std::optional<OperatorFieldKind>();
    };
    EXPECT_EQ(kindOf("shooter"), OperatorFieldKind::Line);
    EXPECT_EQ(kindOf("side"), OperatorFieldKind::Choice);

    type("sport_engine.operator_control.field.note.minute", "17");
    type("sport_engine.operator_control.field.note.shooter", "Nr. 9");
    // Choices are made by index: 1 is the second party, p2, and 0 is the first zone, left.
    sheet->choose("side", 1);
    sheet->choose("shot_zone", 0);
    click("sport_engine.operator_control.submit.note");
    ASSERT_TRUE(runUntil([&] { return m_bar->sheet() == nullptr; })) << "a success closes it";
    const auto stored = actions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first, "NOTE");
    // The minute is stored as a number, not as text, and the untouched note is left out. The keys
    // stand in the order in which the fields were filled in above, not in the schema's order, so
    // reordering those steps changes this text.
    EXPECT_EQ(stored[0].second,
              R"({"minute":17,"shooter":"Nr. 9","side":"p2","shot_zone":"left"})");
}

TEST_F(OperatorControlViewTest, ATeamFieldOffersEveryPartyOfTheThemeByNameElseById)
{
    Json manifest = {
        {"theme",
         {{"parties", Json::array({{{"partyId", "p1"}, {"displayName", "Falken"}},
                                   {{"partyId", 2}},
                                   {{"displayName", "Ohne Kennung"}},
                                   "not a party",
                                   {{"partyId", "p4"}, {"displayName", nullptr}},
                                   Json::object()})}}},
        {"operator_controls",
         Json::array({{{"id", "side"},
                       {"kind", "emit_action"},
                       {"emits", "SIDE"},
                       {"input_schema",
                        {{"required", {"team"}},
                         {"properties", {{"team", {{"x-input", "party-picker"}}}}}}}}})}};
    openBar(manifest);
    show("en", false);
    auto *sheet = openSheet("side");
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->fields()->rows().size(), 1);
    const auto choices = [&] {
        std::vector<std::pair<QVariant, std::string>> out;
        for (const auto &choice : sheet->fields()->rows()[0].toMap()["choices"].toList()) {
            const auto map = choice.toMap();
            out.emplace_back(map["value"], map["text"].toString().toStdString());
        }
        return out;
    };
    const auto offered = choices();
    // Six entries give five choices, since only the bare string is dropped. The id 2 becomes the
    // text 2 and also serves as the name, and p4 stands in for its null name. A party without an
    // id is still listed, but its value is invalid.
    const std::vector<std::pair<QVariant, std::string>> expected = {
        {QStringLiteral("p1"), "Falken"},
        {QStringLiteral("2"), "2"},
        {QVariant(), "Ohne Kennung"},
        {QStringLiteral("p4"), "p4"},
        {QVariant(), ""}};
    EXPECT_EQ(offered, expected);
    click("sport_engine.operator_control.field.side.team");
    QTest::qWait(200);
    screenshot("operator_control_sheet_parties_en_light");

    const auto submit = QStringLiteral("sport_engine.operator_control.submit.side");
    // A party without an id gives the field no value: the required field is still empty.
    sheet->choose("team", 2);
    EXPECT_FALSE(enabled(submit));
    // Index 1 is the party with the id 2, which gives the required field a value. The steps
    // alternate to show that the button follows the latest choice in both directions.
    sheet->choose("team", 1);
    EXPECT_TRUE(enabled(submit));
    sheet->choose("team", 2);
    EXPECT_FALSE(enabled(submit)) << "choosing the party without an id clears the choice";
    sheet->choose("team", 1);
    show("de", false);
    sheet = openSheet("side");
    ASSERT_NE(sheet, nullptr);
    // The sheet has just been opened again in the new window, so the team is chosen once more and
    // does not rest on the choice made before.
    sheet->choose("team", 1);
    screenshot("operator_control_sheet_parties_de_light");
    click(submit);
    ASSERT_TRUE(runUntil([&] { return m_bar->sheet() == nullptr; }));
    const auto stored = actions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].second, R"({"team":"2"})") << "the id as text";
}

TEST_F(OperatorControlViewTest, APlayerFieldOffersTheTeamsPlayersOnceTheyHaveLoaded)
{
    openBar();
    show("en", false);
    auto *sheet = openSheet("shot");
    ASSERT_NE(sheet, nullptr);
    // The row is read anew on each call because the field changes its kind while the sheet is
    // open.
    const auto shooter = [&] { return sheet->fields()->rows()[0].toMap(); };
    // This control is bound to p1, so its player field turns into a choice when the roster
    // arrives. The note control has no party, and its player field stays a text line.
    ASSERT_TRUE(runUntil([&] { return shooter()["kind"] == int(OperatorFieldKind::Choice); }));
    std::vector<std::string> offered;
    for (const auto &choice : shooter()["choices"].toList())
        offered.push_back(choice.toMap()["text"].toString().toStdString());
    EXPECT_EQ(offered, (std::vector<std::string>{"#7 Anna", "#11 Ben"}));
    EXPECT_FALSE(item("sport_engine.operator_control.submit.shot")->isEnabled());
    sheet->choose("shooter", 1);
    EXPECT_TRUE(item("sport_engine.operator_control.submit.shot")->isEnabled());
    screenshot("operator_control_sheet_player_en_light");
    click("sport_engine.operator_control.submit.shot");
    ASSERT_TRUE(runUntil([&] { return m_bar->sheet() == nullptr; }));
    const auto stored = actions();
    ASSERT_EQ(stored.size(), 1u);
    // The second choice is Ben, and his slot id is stored, not his name or number. The control's
    // fixed party stands before the values from the form.
    EXPECT_EQ(stored[0].second, R"({"party_id":"p1","shooter":"slot-b"})");
}

TEST_F(OperatorControlViewTest, AnAnnulmentWithoutItsTargetShowsWhyAndStaysOpen)
{
    openBar();
    show("en", false);
    auto *sheet = openSheet("annul");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(item("sport_engine.operator_control.submit.annul")->property("text"), "Annul");
    // The recent actions are the choices of the target, newest first.
    const auto choices = sheet->fields()->rows()[0].toMap()["choices"].toList();
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices[0].toMap()["text"].toString().toStdString(), "Goal · 12:01:05");
    EXPECT_EQ(choices[1].toMap()["text"].toString().toStdString(), "Timeout · 11:58:40");

    // The schema does not list the target as required, so the button is enabled without one. The
    // missing target is noticed only when the annulment is carried out.
    EXPECT_TRUE(enabled("sport_engine.operator_control.submit.annul"));
    click("sport_engine.operator_control.submit.annul");
    ASSERT_TRUE(runUntil([&] { return !sheet->failureText().isEmpty(); }));
    EXPECT_EQ(sheet->failureText(), "SessionAction not found");
    // After a failure the very same sheet is still there, so what was entered is not lost. A
    // success would have set it to null.
    EXPECT_EQ(m_bar->sheet(), sheet);
    QTest::qWait(50);
    EXPECT_TRUE(shows("sport_engine.operator_control.failure.annul"));
    screenshot("operator_control_annul_failed_en_light");

    click("sport_engine.operator_control.cancel.annul");
    EXPECT_TRUE(runUntil([&] { return m_bar->sheet() == nullptr; }));
    // Neither the failed attempt nor the cancel has left an action in the session.
    EXPECT_TRUE(actions().empty());
}

} // namespace

/*
 * Drives the organisations card in a real window with clicks, keys and drags, and checks both what
 * it shows and which requests reach the fake cloud and the fake box. A test first prepares the
 * fakes, then runs refresh() on the cubit, and only then calls show(), so the card starts with a
 * finished or failed list. User input goes through the card to the cubit and from there over HTTP
 * to the two peers. The outcome comes back as item texts, cubit phases and notices in m_notices.
 */
#include "app/features/recorder_org_pairing/recorder_org_pairing_cubit.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"
#include "core/async/timer_source.h"

#include "data/services/remote/http_client.h"
#include "tests/fakes/fake_box.h"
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

// Takes the value of the result directly, so the base URL must be one the client accepts; here it
// comes from a running fake.
std::shared_ptr<HttpClient> cardClientOf(const std::string &baseUrl)
{
    HttpClientOptions options;
    options.baseUrl = baseUrl;
    options.defaultHeaders = {{"accept", "application/json"}, {"content-type", "application/json"}};
    return HttpClient::create(std::move(options)).value();
}

/// The organisations card over a real cubit whose cloud and box are fakes on loopback.
class RecorderOrgPairingCardViewTest : public testing::Test, protected KeyedWindowSteps
{
protected:
    RecorderOrgPairingCardViewTest() : KeyedWindowSteps(150ms) {}
    // Gives the inherited steps the window to act on; it is null until show() has run.
    QQuickWindow *window() const override { return m_window.get(); }
    void SetUp() override
    {
        // Qt wants the graphics API chosen before the first window is created, so this stands
        // ahead of any show(). The software renderer needs no GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
        // Cloud client first, box client second. Both have the same type, so a swap would compile
        // and send each request to the wrong fake.
        m_cubit = std::make_unique<RecorderOrgPairingCubit>(std::make_shared<RecorderOrgPairingApi>(
            cardClientOf(m_cloud.baseUrl()), cardClientOf(m_box.baseUrl())));
        m_cubit->setNoticeCenter(m_notices);
    }
    /// Whether a snack bar with `message` is on screen.
    bool snackBarShows(const std::string &message) const
    {
        // Compares the whole text with the notices the centre lists as visible; a part of a
        // message does not match.
        for (const auto &notice : m_notices->visible())
            if (notice.message == message)
                return true;
        return false;
    }
    void TearDown() override
    {
        // The window goes first, while the cubit its items are bound to still exists. The short
        // wait then lets pending events run before the members are destroyed.
        closeTestWindow(m_window);
        m_cubit->close();
        QTest::qWait(50);
    }
    void show(bool dark = false)
    {
        // The QML side gets plain pointers to the cubit and the words; the fixture keeps owning
        // them, so both must outlive the window.
        m_window = createTestWindow(
            m_engine,
            {"recorder_org_pairing_card_view_test", 420, 420,
             "RecorderOrgPairingCubit cubit\n required property RecorderOrgPairingHost words",
             "RecorderOrgPairingCard { anchors.fill: parent; "
             " host: host.words; cubit: host.cubit }"},
            {{"cubit", QVariant::fromValue(m_cubit.get())},
             {"words", QVariant::fromValue(&m_words)},
             {"dark", dark}});
        ASSERT_TRUE(m_window);
    }
    QString text(const QString &key) const
    {
        // A missing item gives an empty string, so a comparison fails cleanly instead of crashing.
        // An empty result therefore does not tell a missing item from a blank one.
        auto *found = item(key);
        return found ? found->property("text").toString() : QString();
    }
    /// Types into the focused code field as a user does, key by key.
    void type(const QString &keys)
    {
        auto *field = item(QStringLiteral("recorder_org_pairing.dialog.code_field"));
        ASSERT_NE(field, nullptr);
        field->forceActiveFocus();
        // Real key events make the field apply its own input rules, which setting its text
        // property would not show. The character travels as the event's text, so no key code is
        // needed.
        for (const QChar c : keys)
            QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QTest::qWait(50);
    }
    bool submitEnabled() const
    {
        auto *submit = item(QStringLiteral("recorder_org_pairing.dialog.submit_button"));
        // Also false when the dialog is not there, so a test expecting false should check the
        // field as well.
        return submit && submit->isEnabled();
    }
    // The card must be shown before this is called. The flags are asked in a fixed order, and a
    // button with none of them set counts as outlined.
    QString pairButtonVariant() const
    {
        const auto *button = item(QStringLiteral("recorder_org_pairing.pair_button"));
        if (button->property("filled").toBool())
            return QStringLiteral("filled");
        if (button->property("tonal").toBool())
            return QStringLiteral("tonal");
        return button->property("textual").toBool() ? QStringLiteral("text")
                                                    : QStringLiteral("outlined");
    }
    /// Pulls the card down by `distance` pixels and lets go.
    void pull(int distance)
    {
        // Starts in the middle of the 420 pixel wide window.
        const QPoint from(210, 60);
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
        // Ten small moves make it a drag rather than a jump: a pull of 160 goes 16 pixels a step.
        // Multiplying before dividing keeps the last step at exactly the full distance.
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(m_window.get(), from + QPoint(0, distance * step / 10), 16);
        }
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, from + QPoint(0, distance), 16);
        QTest::qWait(400);
    }

    // Members are destroyed from the bottom up, so the cubit goes before the fakes and notices it
    // uses, and the window before its engine.
    QQmlEngine m_engine;
    /// The card's organisation words; without a box it builds no cubit of its own.
    RecorderOrgPairingHost m_words{RecorderOrgPairingHostServices{}};
    std::unique_ptr<QQuickWindow> m_window;
    FakeHttpPeer m_cloud;
    FakeBox m_box;
    std::shared_ptr<AppNoticeCenter> m_notices = std::make_shared<AppNoticeCenter>(qtTimerSource());
    std::unique_ptr<RecorderOrgPairingCubit> m_cubit;
};

} // namespace

TEST_F(RecorderOrgPairingCardViewTest, AClubIsLinkedByItsSixDigitCodeAfterAWrongOne)
{
    // An empty admin state: the box answers, but lists no club.
    m_box.emulateAdminApi({});
    runTask(m_cubit->refresh(), 5s);
    show();
    EXPECT_TRUE(shows(QStringLiteral("recorder_org_pairing.card")));
    EXPECT_EQ(text(QStringLiteral("recorder_org_pairing.pair_button")), "Verein verknüpfen");
    EXPECT_EQ(pairButtonVariant(), "filled") << "no club yet";
    screenshot(QStringLiteral("recorder_org_pairing_card_empty_de"));

    click(QStringLiteral("recorder_org_pairing.pair_button"));
    ASSERT_TRUE(runUntil([&] { return shows("recorder_org_pairing.dialog.code_field"); }, 3s));
    // Six keys, but the letter is dropped, so only five digits arrive and the button stays
    // disabled.
    type(QStringLiteral("12a345"));
    EXPECT_EQ(text(QStringLiteral("recorder_org_pairing.dialog.code_field")), "12345")
        << "letters cannot be typed";
    EXPECT_FALSE(submitEnabled()) << "five digits";
    // The 6 completes the code and the 7 has no room left, so the field stops at six digits.
    type(QStringLiteral("67"));
    EXPECT_EQ(text(QStringLiteral("recorder_org_pairing.dialog.code_field")), "123456");
    EXPECT_TRUE(submitEnabled());

    // The cloud checks the code first. Its refusal must end the attempt, which is why the box is
    // expected to have no request below.
    m_cloud.scriptJson("/api/v1/recorders/authorize-org", 410, R"({"error": "code_expired"})");
    click(QStringLiteral("recorder_org_pairing.dialog.submit_button"));
    ASSERT_TRUE(runUntil([&] { return shows("recorder_org_pairing.dialog.error_text"); }, 5s));
    EXPECT_EQ(text(QStringLiteral("recorder_org_pairing.dialog.error_text")),
              "Dieser Code ist abgelaufen.");
    EXPECT_EQ(m_box.peer().requestCount("/api/authorize-org"), 0) << "the box is not asked";
    EXPECT_EQ(text(QStringLiteral("recorder_org_pairing.dialog.code_field")), "123456")
        << "the code stays";
    screenshot(QStringLiteral("recorder_org_pairing_dialog_expired_de"));

    m_cloud.scriptJson("/api/v1/recorders/authorize-org", 200,
                       R"({"org_id": "o1", "org_name": "FC Nord"})");
    // Nothing is typed in between: the code kept in the field is sent again and now succeeds.
    click(QStringLiteral("recorder_org_pairing.dialog.submit_button"));
    ASSERT_TRUE(runUntil([&] { return !shows("recorder_org_pairing.dialog.code_field"); }, 5s));
    EXPECT_TRUE(
        runUntil([&] { return snackBarShows("FC Nord ist jetzt mit dieser Box verknüpft."); }, 5s));
    // The key ends in the organisation id from the cloud's answer, so this shows that the new club
    // reached the list.
    EXPECT_TRUE(shows(QStringLiteral("recorder_org_pairing.org_remove.o1")));
    EXPECT_EQ(pairButtonVariant(), "outlined") << "one club listed";
    screenshot(QStringLiteral("recorder_org_pairing_card_linked_de"));
}

TEST_F(RecorderOrgPairingCardViewTest, RemovingAsksFirstAndCancelRemovesNothing)
{
    FakeBox::AdminState admin;
    // A club with an empty name, for which the card must show a placeholder text.
    admin.orgs = {{"o7", ""}};
    m_box.emulateAdminApi(std::move(admin));
    runTask(m_cubit->refresh(), 5s);
    show(true);
    EXPECT_EQ(text(QStringLiteral("recorder_org_pairing.org_name.o7")), "Unbenannte Organisation");
    click(QStringLiteral("recorder_org_pairing.org_remove.o7"));
    ASSERT_TRUE(
        runUntil([&] { return shows("recorder_org_pairing.remove_dialog.cancel_button"); }, 3s));
    screenshot(QStringLiteral("recorder_org_pairing_remove_question_dark_de"));
    click(QStringLiteral("recorder_org_pairing.remove_dialog.cancel_button"));
    // A request that should not happen cannot be waited for, so a stray one gets 200 ms to arrive
    // before the count is checked.
    QTest::qWait(200);
    EXPECT_EQ(m_box.peer().requestCount("/api/authorized-orgs/o7"), 0);

    m_box.peer().script("/api/authorized-orgs/o7", FakeReply{.status = 204});
    click(QStringLiteral("recorder_org_pairing.org_remove.o7"));
    ASSERT_TRUE(
        runUntil([&] { return shows("recorder_org_pairing.remove_dialog.confirm_button"); }, 3s));
    click(QStringLiteral("recorder_org_pairing.remove_dialog.confirm_button"));
    ASSERT_TRUE(runUntil([&] { return snackBarShows("Organisation entfernt."); }, 5s));
    // Exactly one request over both rounds: the confirmed removal asked once and the cancelled one
    // added nothing.
    EXPECT_EQ(m_box.peer().requestCount("/api/authorized-orgs/o7"), 1);
}

TEST_F(RecorderOrgPairingCardViewTest, PullingDownAfterAFailureLoadsTheListAgain)
{
    // Scripted answers, not the emulated admin API: the first list fails.
    m_box.peer().scriptJson("/api/authorized-orgs", 500, "{}");
    runTask(m_cubit->refresh(), 5s);
    // Switched after SetUp chose German and before the card is built, so the button below is
    // expected in English.
    ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("en").ok());
    show();
    EXPECT_TRUE(shows(QStringLiteral("recorder_org_pairing.card")));
    EXPECT_EQ(m_cubit->phase(), RecorderOrgPairingCubit::Failure);
    EXPECT_EQ(text(QStringLiteral("recorder_org_pairing.pair_button")), "Link Club");
    screenshot(QStringLiteral("recorder_org_pairing_card_failed_en"));

    // Scripted before both pulls, so the count alone shows whether the short one caused a request.
    m_box.peer().scriptJson("/api/authorized-orgs", 200,
                            R"({"orgs": [{"org_id": "o1", "name": "FC Nord"}]})");
    // The failed refresh has already asked, so the checks compare with this count and not with
    // zero.
    const auto asked = m_box.peer().requestCount("/api/authorized-orgs");
    // Twenty pixels must stay below the distance that triggers a reload, and 160 must pass it.
    // pull() waits 400 ms after the release, which gives an unwanted request time to show up in
    // the count.
    pull(20);
    EXPECT_EQ(m_box.peer().requestCount("/api/authorized-orgs"), asked) << "a short pull";
    pull(160);
    ASSERT_TRUE(runUntil([&] { return m_cubit->phase() == RecorderOrgPairingCubit::Loaded; }, 5s));
    // One pull loads the list once, even though the drag consists of many moves.
    EXPECT_EQ(m_box.peer().requestCount("/api/authorized-orgs"), asked + 1);
    EXPECT_TRUE(shows(QStringLiteral("recorder_org_pairing.org_remove.o1")));
}

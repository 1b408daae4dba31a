/*
 * Shows the router settings page, the box settings page and the storage card in a
 * software-rendered window and works them by item key, while the cubits behind them talk to fake
 * HTTP peers. A test first sets what the fakes will answer, then builds its cubit or controller,
 * waits for the load, and passes the object to show(), which binds it to the page under a property
 * of the host. After that, clicks and typed keys drive the page, and results are read back from
 * item properties, the cubit and the fake box. One window is open at a time and show() replaces
 * it, so an item pointer is good only until the next show().
 */
#include "app/features/box_config/box_auto_update_cubit.h"
#include "app/features/box_config/box_settings_cubit.h"
#include "app/features/box_config/router_settings_ap_cubit.h"
#include "app/features/box_config/router_settings_controller.h"
#include "app/features/box_config/router_settings_guest_cubit.h"
#include "app/features/box_config/uplink_wifi_cubit.h"
#include "app/features/recorder_storage/recorder_storage_cubit.h"
#include "app/shared/l10n/app_translator.h"
#include "data/services/remote/http_client.h"

#include "tests/app/features/box_config/box_config_test_link.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/support/quick_items.h"
#include "tests/support/test_artifacts.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

/// The box administration pages and the storage card offscreen, over the fake box and a fake
/// cloud on 127.0.0.1.
class BoxConfigViewsTest : public testing::Test, protected KeyedWindowSteps
{
protected:
    void SetUp() override
    {
        // The graphics API is chosen for the whole process and has to be set before the first
        // QQuickWindow exists. Software rendering needs no GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        auto &st = m_link.box.settings();
        // Scan and saved list overlap only in part, so the page meets each kind of network:
        // Clubhouse is in range and saved, Stadion is saved but out of range, Vereinsheim and Cafe
        // Eck are in range but not saved, and Cafe Eck carries no "encrypted" key.
        st.scan = Json::parse(R"([{"ssid": "Clubhouse", "signal": -50, "encrypted": true},
            {"ssid": "Vereinsheim", "signal": -62, "encrypted": true},
            {"ssid": "Cafe Eck", "signal": -78}])");
        st.saved = {{"Clubhouse", true}, {"Stadion", true}};
        st.uplinkOnline = true;
        st.uplinkSsid = "Clubhouse";
        st.uplinkState = "connected";
        m_link.box.admin().name = "Hauptplatz";
        m_link.box.admin().email = "trainer@verein.example";
    }
    void TearDown() override
    {
        // The window goes first because its page is bound to the objects closed below. A test
        // builds only the objects it needs, hence the null checks.
        closeTestWindow(m_window);
        if (m_router)
            m_router->close();
        if (m_settings)
            m_settings->close();
        if (m_storage)
            m_storage->close();
        // Keeps the event loop turning for a moment, so work still queued after the close() calls
        // can run while the link and the fake cloud exist.
        QTest::qWait(50);
    }
    // Hands the base class the window that is open now. It is null until the first show() and
    // changes with each further one.
    QQuickWindow *window() const override { return m_window.get(); }

    // Replaces the open window with one that hosts the given QML. `input` is a type and a property
    // name with a space between: "BoxSettingsCubit cubit" declares the property `cubit`, `object`
    // is set on it, and the content reaches it as host.cubit. The object has to outlive the
    // window. The ASSERT here leaves only this helper, so the calling test runs on after a
    // failure.
    void show(const char *name, const char *input, const char *content, QObject *object, bool dark,
              int height = 900)
    {
        closeTestWindow(m_window);
        const QByteArray type = QByteArray(input).split(' ').front();
        m_window = createTestWindow(
            m_engine, {name, 420, height, input, content},
            {{QByteArray(input).split(' ').back(), QVariant::fromValue(object)}, {"dark", dark}});
        ASSERT_TRUE(m_window) << type.toStdString();
        // Gives the new page time to build and lay out before a test looks up items in it.
        QTest::qWait(150);
    }
    void showRouter(bool dark)
    {
        show("router_settings_view_test", "RouterSettingsController controller",
             " Rectangle { anchors.fill: parent; color: host.Theme.current.background\n"
             "  RouterSettingsPage { anchors.fill: parent; "
             " controller: host.controller } }",
             m_router.get(), dark, 1100);
    }
    // Replaces the text of a field instead of adding to it: the field takes focus, is emptied, and
    // then gets one key click for each character.
    void type(const QString &key, const QString &text)
    {
        auto *field = item(key);
        ASSERT_TRUE(field) << key.toStdString();
        field->forceActiveFocus();
        field->setProperty("text", QString());
        // The characters go in as key events so that the field's own input handling sees them,
        // which setting the text property would bypass. The storage test relies on this when the
        // "a" of "12a34" is dropped. Key_unknown will do because the character travels in the
        // event's text.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::KeyAction::Click, m_window.get(), Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
        QTest::qWait(30);
    }
    void language(const char *code)
    {
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(code).ok());
    }

    // Members are destroyed from the bottom up: the window first, then the cubits and the
    // controller, then the fakes they talk to, and the engine last. Keep that order when adding
    // one.
    QQmlEngine m_engine;
    BoxConfigTestLink m_link;
    FakeHttpPeer m_cloud;
    std::unique_ptr<RouterSettingsController> m_router;
    std::unique_ptr<BoxSettingsCubit> m_settings;
    std::unique_ptr<RecorderStorageCubit> m_storage;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(BoxConfigViewsTest, TheWifiPageShowsItsThreeSectionsAndRotatesTheGuestCode)
{
    language("de");
    m_link.box.settings().rotationVisibleAtRead = 2;
    m_router = std::make_unique<RouterSettingsController>(m_link.link());
    // This wait also covers an ap() that is still null. The two waits below use uplink() and
    // guest() without such a check, so they come after it.
    ASSERT_TRUE(runUntil([&] { return m_router->ap() && !m_router->ap()->loading(); }, 10s));
    ASSERT_TRUE(runUntil([&] { return !m_router->uplink()->scanning(); }, 10s));
    ASSERT_TRUE(runUntil([&] { return m_router->guest()->known(); }, 10s));
    // Both passes share one controller, so only the window is rebuilt and nothing is loaded again.
    // The dark window of the last pass stays open for the clicks below.
    for (const bool dark : {false, true}) {
        showRouter(dark);
        EXPECT_TRUE(shows("router_config.glinet"));
        EXPECT_TRUE(shows("box_config.router.glinet.network_tile.Clubhouse"));
        EXPECT_TRUE(shows("box_config.router.glinet.network_tile.Stadion"));
        EXPECT_TRUE(shows("box_config.router.glinet.network_tile.Cafe Eck"));
        EXPECT_TRUE(shows("box_config.router.guest_wifi_card"));
        EXPECT_TRUE(shows("box_config.ap.ssid_field"));
        screenshot(dark ? "router_settings_de_dark" : "router_settings_de_light");
    }
    EXPECT_EQ(item("box_config.router.guest_wifi_key")->property("text").toString(), "48213377");
    click("box_config.router.guest_wifi_rotate_button");
    tapWhenShown(*m_window, "box_config.router.guest_wifi_rotate_confirm_button");
    // The start of the rotation has to be seen first. Otherwise the later wait for !rotating()
    // could pass before the rotation had begun.
    ASSERT_TRUE(runUntil([&] { return m_router->guest()->rotating(); }, 5s));
    // The button's icon turns while the code is rotated and stands upright again afterwards.
    auto *rotateIcon = item("box_config.router.guest_wifi_rotate_button")
                           ->property("contentItem")
                           .value<QQuickItem *>();
    ASSERT_TRUE(rotateIcon);
    ASSERT_TRUE(runUntil([&] { return rotateIcon->rotation() > 0; }, 5s));
    ASSERT_TRUE(m_link.advanceUntil([&] { return !m_router->guest()->rotating(); }, 1s));
    // The icon follows the cubit through the event loop, so it gets a moment to return before its
    // angle is compared with exactly zero.
    QTest::qWait(50);
    EXPECT_EQ(rotateIcon->rotation(), 0.0);
    EXPECT_EQ(item("box_config.router.guest_wifi_key")->property("text").toString(), "90517264");
    EXPECT_EQ(m_link.expected->clears, 1);
}

TEST_F(BoxConfigViewsTest, CancellingTheAccessPointChangeSendsNothing)
{
    language("de");
    m_router = std::make_unique<RouterSettingsController>(m_link.link());
    ASSERT_TRUE(runUntil([&] { return m_router->ap() && !m_router->ap()->loading(); }, 10s));
    showRouter(false);
    // A network name holds at most 32 bytes and "-Guest" takes 6 of them, which leaves 26 for the
    // base name. With 27 letters typed, one is cut from the guest name: the note appears and the
    // preview shows 26 letters.
    type("box_config.ap.ssid_field", QString(27, 'P'));
    EXPECT_TRUE(shows("box_config.ap.guest_cut_note"));
    EXPECT_EQ(item("box_config.ap.guest_preview")->property("text").toString(),
              QString::fromUtf8("Das Gäste-WLAN heißt dann „%1-Guest“.").arg(QString(26, 'P')));
    screenshot("router_settings_ap_form_de");
    click("box_config.ap.save_button");
    tapWhenShown(*m_window, "box_config.ap.confirm_dialog_cancel");
    EXPECT_EQ(m_link.expected->expects, 0);
    // The load has already sent requests, so the check looks for the changing method instead of an
    // empty list.
    for (const auto &request : m_link.box.peer().requests())
        EXPECT_NE(request.method, "PATCH") << request.path();

    // Five characters are too few for a WPA passphrase, which needs at least eight. The refusal is
    // read straight after the click, so it has to be decided without waiting for the box.
    type("box_config.ap.password_field", "short");
    click("box_config.ap.save_button");
    EXPECT_TRUE(m_router->ap()->passwordRefused());
    type("box_config.ap.password_field", "long-enough-pw");
    click("box_config.ap.save_button");
    tapWhenShown(*m_window, "box_config.ap.confirm_dialog_confirm");
    ASSERT_TRUE(runUntil([&] { return m_router->ap()->hasResult(); }, 10s));
    EXPECT_EQ(m_link.expected->expects, 1);
    QTest::qWait(100);
    EXPECT_TRUE(shows("box_config.ap.result_ssid"));
    // "long-enough-pw" has 14 characters, so 14 bullets stand in for it.
    EXPECT_EQ(item("box_config.ap.result_password")->property("text").toString(),
              QString(14, QChar(0x2022)))
        << "masked until asked for";
    screenshot("router_settings_ap_result_de");
}

TEST_F(BoxConfigViewsTest, TheBoxSettingsPageShowsItsFieldsAndTheUpdateHint)
{
    m_link.box.settings().autoUpdate =
        Json::parse(R"({"enabled": false, "available_update": {"version": "3.3.0",
                        "bundle_sha": "ab12"}})");
    m_settings = std::make_unique<BoxSettingsCubit>(m_link.link());
    runTask(m_settings->load(), 10s);
    // The update section loads on its own, and the end of load() does not mean that it is ready.
    // The hint checked below needs its data.
    ASSERT_TRUE(runUntil([&] { return m_settings->autoUpdate()->loaded(); }, 10s));
    for (const char *code : {"de", "en"}) {
        language(code);
        for (const bool dark : {false, true}) {
            show("box_settings_view_test", "BoxSettingsCubit cubit",
                 " Rectangle { anchors.fill: parent; color: host.Theme.current.background\n"
                 "  BoxSettingsPage { anchors.fill: parent; "
                 " cubit: host.cubit } }",
                 m_settings.get(), dark);
            EXPECT_EQ(item("box_config.box.name_field")->property("text").toString(), "Hauptplatz");
            EXPECT_TRUE(shows("box_config.box.upload_toggle"));
            EXPECT_TRUE(shows("box_config.box.update_available_hint"));
            screenshot(QStringLiteral("box_settings_%1_%2")
                           .arg(QString::fromLatin1(code), dark ? "dark" : "light"));
        }
    }
    // The loop ended in English with the dark window open. No show() follows, so the page that is
    // already open carries on in German, and the password error is compared in German.
    language("de");
    click("box_config.box.update_now_button");
    ASSERT_TRUE(runUntil([&] { return m_settings->autoUpdate()->updateRequested(); }, 10s));
    QTest::qWait(50);
    EXPECT_TRUE(shows("box_config.box.update_requested_note"));
    EXPECT_EQ(m_link.box.settings().updateStarts, 1);

    type("box_config.box.name_field", "Nebenplatz");
    click("box_config.box.save_button");
    ASSERT_TRUE(runUntil([&] { return m_link.box.admin().name == "Nebenplatz"; }, 10s));

    click("box_config.box.change_password_button");
    ASSERT_TRUE(runUntil([&] { return shows("box_config.password_dialog.new_field"); }, 5s));
    // The new password and its repeat match, so only the length can be at fault: three characters
    // where four are needed. The text is read without a wait, as the check needs no answer from
    // the box.
    type("box_config.password_dialog.current_field", "admin-pw");
    type("box_config.password_dialog.new_field", "abc");
    type("box_config.password_dialog.repeat_field", "abc");
    click("box_config.password_dialog.confirm_button");
    EXPECT_EQ(item("box_config.password_dialog.error_text")->property("text").toString(),
              "Neues Passwort zu kurz (min. 4 Zeichen).");
    screenshot("box_settings_password_de");
}

TEST_F(BoxConfigViewsTest, TheStorageCardShowsUseAndRedeemsACode)
{
    // 12 used of 10 allocated hours gives the 120% badge and the overage badge, and the grace
    // period end brings up the banner. One source has an empty user name, so the card is also
    // drawn with a nameless entry. "box-1" in the path has to match the id given to the cubit
    // below.
    m_cloud.scriptJson("/api/v1/recorders/box-1/storage-summary", 200,
                       R"({"allocated_hours": 10, "used_hours": 12, "grace_period_ends_at":
                       "2025-03-01T00:00:00Z", "sources": [{"user_name": "élodie", "hours": 6},
                       {"user_name": "", "hours": 4}]})");
    HttpClientOptions options;
    options.baseUrl = m_cloud.baseUrl();
    options.timeouts.connect = 10s;
    options.timeouts.receive = 20s;
    m_storage = std::make_unique<RecorderStorageCubit>(
        std::make_shared<RecorderStorageApi>(HttpClient::create(options).value()), "box-1",
        "Hauptplatz");
    runTask(m_storage->refresh(), 10s);
    for (const char *code : {"de", "en"}) {
        language(code);
        for (const bool dark : {false, true}) {
            show("storage_card_view_test", "RecorderStorageCubit cubit",
                 " Rectangle { anchors.fill: parent; color: host.Theme.current.background\n"
                 "  RecorderStorageCard { x: 12; y: 12; width: parent.width - 24;"
                 " cubit: host.cubit } }",
                 m_storage.get(), dark, 620);
            EXPECT_TRUE(shows("recorder-storage-grace-banner"));
            EXPECT_TRUE(shows("recorder-storage-overage-badge"));
            EXPECT_EQ(item("recorder_storage.percent_badge")->property("text").toString(), "120%");
            screenshot(QStringLiteral("storage_card_%1_%2")
                           .arg(QString::fromLatin1(code), dark ? "dark" : "light"));
        }
    }
    language("de");
    // The loop left the dark window open, so the card is shown again in light for the first dialog
    // screenshot.
    show("storage_card_view_test", "RecorderStorageCubit cubit",
         " Rectangle { anchors.fill: parent; color: host.Theme.current.background\n"
         "  RecorderStorageCard { x: 12; y: 12; width: parent.width - 24;"
         " cubit: host.cubit } }",
         m_storage.get(), false, 620);
    click("recorder_storage.add_more_button");
    ASSERT_TRUE(runUntil([&] { return shows("recorder_storage.pair_dialog.code_field"); }, 5s));
    type("recorder_storage.pair_dialog.code_field", "1234");
    screenshot("storage_pair_dialog_de_light");
    click("recorder_storage.pair_dialog.cancel_button");
    // Closing takes a moment too, so the test waits until the field is gone before it replaces the
    // window.
    ASSERT_TRUE(runUntil([&] { return !shows("recorder_storage.pair_dialog.code_field"); }, 5s));
    show("storage_card_view_test", "RecorderStorageCubit cubit",
         " Rectangle { anchors.fill: parent; color: host.Theme.current.background\n"
         "  RecorderStorageCard { x: 12; y: 12; width: parent.width - 24;"
         " cubit: host.cubit } }",
         m_storage.get(), true, 620);
    click("recorder_storage.add_more_button");
    ASSERT_TRUE(runUntil([&] { return shows("recorder_storage.pair_dialog.code_field"); }, 5s));
    // The letter is dropped, which leaves four digits, and the submit button stays disabled. The
    // six digits typed next enable it.
    type("recorder_storage.pair_dialog.code_field", "12a34");
    EXPECT_EQ(item("recorder_storage.pair_dialog.code_field")->property("text").toString(), "1234");
    EXPECT_FALSE(item("recorder_storage.pair_dialog.submit_button")->isEnabled());
    type("recorder_storage.pair_dialog.code_field", "123456");
    EXPECT_TRUE(item("recorder_storage.pair_dialog.submit_button")->isEnabled());
    // The answer is scripted before Return is sent, as that key submits the code. Status 410 is
    // what the cubit turns into "code_expired".
    m_cloud.scriptJson("/api/v1/recorders/pair", 410, "{}");
    QTest::sendKeyEvent(QTest::KeyAction::Click, m_window.get(), Qt::Key_Return, QString(),
                        Qt::NoModifier);
    ASSERT_TRUE(runUntil([&] { return m_storage->pairFailure() == "code_expired"; }, 10s));
    // The failure is set on the cubit first and reaches the error text through the event loop.
    QTest::qWait(100);
    EXPECT_EQ(item("recorder-pair-error")->property("text").toString(),
              "Dieser Code ist abgelaufen.");
    screenshot("storage_pair_dialog_expired_de_dark");
}

} // namespace

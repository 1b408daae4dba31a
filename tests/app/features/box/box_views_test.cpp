/*
 * Runs the box page and the box status button in a real QML window and checks what they show, what
 * a click changes and which requests reach a fake box. The fixture wires a ZavroBoxBloc to the
 * fakes of a FakeBoxLink, builds a BoxPageController on top and loads a small QML document that
 * hosts the page. A test feeds the link, opens the page, shows it, then clicks items found by
 * object name and polls until the state has followed. The order matters: players, rights and link
 * fakes are put in place before the page is opened, and the window goes before the page, the page
 * before its bloc. The two playback tests run libmpv on a fixture recording and skip where it
 * cannot start.
 */
#include "app/features/box/box_page_controller.h"
#include "app/features/box/zavro_box_bloc.h"
#include "app/features/box/zavro_box_page_bloc.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "core/async/timer_source.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "tests/core/async/gate.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_box_link_use_cases.h"
#include "tests/fakes/fake_media_server.h"
#include "tests/support/markup_probe.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/stop_recording_dialog_steps.h"
#include "tests/video_player/fixture_server.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"
#include "video_player/view/player_control_model.h"
#include "video_player/view/player_view_keys.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace zavro;
using namespace zavro::test;
using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// The one id for which tokenFor yields a token. A box that connects under another id, such as
// "box-other", gets std::nullopt.
constexpr const char *boxId = "box-fake-1";

/// Rights as the test grants them, whatever the context says.
class GrantedPermissions final : public PermissionService
{
public:
    // Read afresh on each decide call, so a test can grant or withdraw a right while a page is
    // open, without the page being told.
    std::set<Permission> granted;
    Decision decide(const PermissionContext &, Permission permission,
                    const PermissionScope &) const override
    {
        // Context and scope play no part. Whatever permission is missing from the set, the denial
        // carries the same reason, NotBoxAdmin.
        return granted.count(permission) ? Decision::allowed()
                                         : Decision::denied(DenialReason::NotBoxAdmin);
    }
};

// Walks the item tree depth first and appends the matches in child order, the parent before its
// children. Callers rely on that order to pair the n-th match with the n-th row of their data.
// Matches already in the vector stay, so it must come in empty for a fresh search.
void collect(QQuickItem *item, const QString &key, std::vector<QQuickItem *> &found)
{
    // A null root ends the walk with no matches instead of a crash.
    if (!item)
        return;
    if (item->objectName() == key)
        found.push_back(item);
    for (auto *child : item->childItems())
        collect(child, key, found);
}

// Builds a recording of camera 1. The upload status stays unset unless the caller passes one, and
// a test that needs an aborted recording sets abortedAt on the result.
BoxRecording recording(std::string uuid, BoxRecordingType type, int minutesAgo,
                       std::optional<std::string> upload = std::nullopt)
{
    BoxRecording r;
    r.uuid = std::move(uuid);
    r.cameraId = 1;
    r.type = type;
    // The start is cut to a full minute before the offset is taken: at 14:37:52 with minutesAgo 30
    // it is 14:07:00.
    r.startTime = std::chrono::floor<std::chrono::minutes>(std::chrono::system_clock::now()) -
                  std::chrono::minutes{minutesAgo};
    // A duration of 605 s, ten minutes and five seconds, is set for a finished recording alone; a
    // live one keeps the field's default.
    if (type == BoxRecordingType::Finished)
        r.duration = 605s;
    r.width = 1280;
    r.height = 720;
    r.uploadStatus = std::move(upload);
    // Both playlist paths are built from r.uuid and not from the parameter, which was moved from
    // above. The two differ in the file name, so a live source cannot be mistaken for the finished
    // one.
    r.url = "http://127.0.0.1:9/" + r.uuid + "/live.m3u8";
    r.urlVod = "http://127.0.0.1:9/" + r.uuid + "/vod.m3u8";
    return r;
}

// Builds a camera with one stream. It counts as shared unless the caller passes true for
// notShared, which one test uses to get the badge on a tile.
BoxCamera camera(std::int64_t id, std::string name, BoxCameraStatus status, bool notShared = false)
{
    BoxCamera c;
    c.id = id;
    c.name = std::move(name);
    c.status = status;
    c.width = 1920;
    c.height = 1080;
    c.notShared = notShared;
    // An http stream: selecting the camera shows the failure cover instead of opening anything.
    c.streams = {{"main", "http://127.0.0.1:9/main"}};
    return c;
}

// Owns the engine, the fakes, the page and its window for one test. GoogleTest builds a new
// instance per test, so rights, notices and recorded token reads do not leak from one test into
// the next.
class BoxViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt accepts the choice of graphics API only before the first window exists, so it stands
        // ahead of everything that could create one. The software renderer lets the windows be
        // drawn and grabbed without a GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        // Texts are compared word for word, so the language is fixed here and does not depend on
        // the machine. Tests that check English switch it themselves.
        language("de");
    }
    void TearDown() override
    {
        // The window goes first because its QML holds a plain pointer to m_page. The page follows,
        // as it works on a bloc from m_blocs, and the blocs are closed last.
        closeTestWindow(m_window);
        // Some tests close and reset their page themselves, and the status button test opens none,
        // so the pointer may be null here.
        if (m_page)
            m_page->close();
        m_page.reset();
        for (auto &bloc : m_blocs)
            bloc->close();
        // Keeps the event loop turning for 50 ms while the fakes still exist, so that work queued
        // by the closing can run out before the members are destroyed.
        QTest::qWait(50);
    }

    void language(const char *code)
    {
        // A failed ASSERT leaves this function alone and not the calling test, which then goes on
        // in the former language with the failure recorded.
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(code).ok());
    }
    // Builds a bloc over the fakes of one link and keeps a reference in m_blocs, so TearDown can
    // close it. The blocs of earlier loop passes stay in that list until then, even after m_link
    // has been replaced.
    std::shared_ptr<ZavroBoxBloc> blocOf(FakeBoxLink &link)
    {
        m_blocs.push_back(std::make_shared<ZavroBoxBloc>(ZavroBoxBlocServices{
            100, link.info, link.update, link.cameras, link.status, link.recordings}));
        return m_blocs.back();
    }
    // Opens a window with the given content as its child items. The types text declares the
    // required properties through which C++ objects enter the document, and the properties map has
    // to supply a value for each of them, or the window is not created.
    void show(const QByteArray &content, const QVariantMap &properties, const QByteArray &types,
              bool dark = false)
    {
        // A second call replaces the window and leaves the page controller alone. What the
        // controller holds, such as the open side bar, therefore survives a change of language or
        // theme.
        closeTestWindow(m_window);
        // The theme is attached to the window and bound to host.dark, so the content below it and
        // the background rectangle follow the same flag.
        const QByteArray qml =
            "import QtQuick\nimport Zavro\nWindow {\n id: host\n width: 1100\n"
            " height: 660\n visible: true\n" +
            types +
            " property bool dark: false\n"
            " Theme.current: AppTheme { dark: host.dark }\n"
            " Rectangle { anchors.fill: parent; color: host.Theme.current.background }\n" +
            content + "\n}\n";
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/box_views_test.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // Works on a copy because the caller's map is const. The dark argument is inserted last
        // and wins over an entry of the same name.
        auto initial = properties;
        initial.insert(QStringLiteral("dark"), dark);
        // The values are handed over at creation, since a required property must be set before the
        // object is complete. If the creation fails, the cast yields null and the assertion below
        // prints the component's errors.
        m_window.reset(
            qobject_cast<QQuickWindow *>(component.createWithInitialProperties(initial)));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        QTest::qWait(300);
    }
    void showPage(bool dark = false)
    {
        // The page is passed as a raw pointer, so openPage must have run first and m_page must
        // outlive this window. Code that replaces the page closes the window before it.
        show("BoxInfoPage { anchors.fill: parent; controller: host.page }",
             {{"page", QVariant::fromValue(m_page.get())}},
             " required property BoxPageController page\n", dark);
    }
    void openPage()
    {
        // The bloc takes the fakes that m_link holds at this moment. A test that wants a fresh
        // link assigns it before this call.
        m_box = blocOf(m_link);
        BoxPageServices services;
        services.box = m_box;
        services.mediaServer = m_server;
        services.permissions = m_rights;
        services.permissionContext = std::make_shared<FixedPermissionContextSource>();
        // The lambda is no coroutine itself: it notes the id, reads m_tokenGate and hands both to
        // tokenFor. The gate is thus looked up on each read, and a test may set it at any time
        // before the action that needs the token.
        services.adminToken = [this](std::string id) -> QCoro::Task<std::optional<std::string>> {
            m_tokenAsks.push_back(id);
            return tokenFor(id, m_tokenGate);
        };
        services.stopRecording = m_link.stop;
        services.forgetRecording = m_link.forget;
        services.notices = m_notices;
        // Taken over here once, so usePlayers has to come before openPage. Otherwise the page gets
        // a null library.
        services.players = m_players;
        m_page = std::make_unique<BoxPageController>(std::move(services));
    }
    // The id is taken by value because a coroutine keeps its parameters in its own frame, where
    // the string survives the wait at the gate. The gate is a pointer and must stay alive until
    // the read has resumed.
    static QCoro::Task<std::optional<std::string>> tokenFor(std::string id, Gate *gate)
    {
        // Without a gate the read runs through with no wait. With one it stays suspended here
        // until the test opens it, which gives the test time to change the link in between.
        if (gate)
            co_await *gate;
        if (id == boxId)
            co_return std::string("admin-token-1");
        co_return std::nullopt;
    }

    QQuickItem *item(const QString &key) const { return findItem(*m_window, key); }
    bool shows(const QString &key) const { return isShown(*m_window, key); }
    void click(const QString &key) { tapWhenShown(*m_window, key); }
    void screenshot(const QString &name)
    {
        EXPECT_TRUE(saveScreenshot(*m_window, name)) << name.toStdString();
    }
    // An item that is not found gives the same empty string as an item with no text, so a
    // comparison with a real text fails for both and does not crash.
    QString text(const QString &key) const
    {
        auto *found = item(key);
        return found ? found->property("text").toString() : QString();
    }
    /// Some pixel of the upper half of the video area is not black: the controls lie along
    /// its bottom, so only the player drew there.
    bool pictureAboveTheControls() const
    {
        auto *video = item(QStringLiteral("box.video_content"));
        if (!video)
            return false;
        // The window is grabbed anew on each call, so a caller can poll this until the player has
        // drawn its first picture.
        const auto frame = m_window->grabWindow();
        const auto area =
            QRectF(video->mapToScene({0, 0}), QSizeF(video->width(), video->height() / 2))
                .toRect()
                .adjusted(4, 4, -4, 0);
        // Looks at every third pixel in both directions, which covers a ninth of the area and is
        // enough for a picture. The grey limit of 40 out of 255 keeps nearly black pixels from
        // counting, and the inset of 4 pixels above keeps the edges out.
        for (int y = area.top(); y < area.bottom(); y += 3)
            for (int x = area.left(); x < area.right(); x += 3)
                if (qGray(frame.pixel(x, y)) > 40)
                    return true;
        return false;
    }
    /// Real players for the page; false where libmpv cannot run.
    bool usePlayers()
    {
        try {
            auto facility =
                std::make_shared<MpvFacility>(MpvFacilityConfig{"libmpv", "null", "v", {}});
            // The player is thrown away. It is created so that a libmpv that cannot run throws
            // here, before m_players is set, and the test can skip instead of failing halfway
            // through.
            facility->createPlayer();
            m_players = std::make_shared<VideoPlayerLibrary>(
                facility, std::make_shared<ManualAppLifecycle>());
            return true;
        } catch (const std::exception &error) {
            // Kept for the skip message, so that a skipped run says why playback was not possible.
            m_noPlayers = error.what();
            return false;
        }
    }
    /// The page over a connected box with a ready camera and one finished recording, the
    /// checked-in fixture served on loopback and opened as is.
    void openPageOverTheFixtureRecording(FixtureServer &fixture)
    {
        // Set before the page opens, so that the player gets the fixture's own source and not one
        // the media server has rewritten.
        m_server->passesSourcesThrough = true;
        auto done = recording("rec-done", BoxRecordingType::Finished, 30);
        // Replaces the made-up playlist from recording(), where nothing is served, with the one
        // the fixture offers. The live url stays as it was, since a finished recording is what
        // gets played here.
        done.urlVod = fixture.url("/vod/playlist.m3u8");
        m_link.cameras->subject.add(
            std::vector<BoxCamera>{camera(1, "Tribüne", BoxCameraStatus::Ready)});
        m_link.recordings->publish(std::vector<BoxRecording>{done});
        m_link.connect(boxId);
        openPage();
    }
    /// Chooses the fixture recording in the recordings menu as a user does and waits until it
    /// plays under the controls, with a picture above them.
    void playTheFixtureRecording()
    {
        const QString controls = QStringLiteral("PlayerController[ZavroBox]");
        // This button toggles its side bar, so the bar must be closed on entry. If it were open,
        // the click would close it and the tile would be out of reach.
        click("box.main_menu.recordings_button");
        // Gives the side bar time to slide open, so that the tile stands still when it is clicked.
        QTest::qWait(400);
        click("box.recordings.tile.rec-done");
        // The controls come with a new player, so their item has to be waited for. Until then
        // m_page->player() may still be the one for the live camera.
        ASSERT_TRUE(runUntil([&] { return item(controls) != nullptr; }));
        // The controls follow the page's new player of this recording, which plays.
        ASSERT_TRUE(m_page->player() && m_page->player()->value().video);
        EXPECT_EQ(m_page->player()->value().video->id, "rec-done");
        // A known duration shows that the playlist was opened. The two seconds are a lower bound
        // that leaves the fixture's exact length open, and the limit of 20 s leaves room for a
        // slow machine.
        ASSERT_TRUE(runUntil([&] { return m_page->player()->duration() >= 2s; }, 20s));
        ASSERT_TRUE(runUntil([&] { return pictureAboveTheControls(); }, 20s))
            << "status " << m_page->playerStatus().toStdString();
    }
    // Returns the messages of the notices that are visible right now. A notice that has gone is
    // missing, so the callers poll for a message instead of reading the list once.
    std::vector<std::string> noticeMessages() const
    {
        std::vector<std::string> messages;
        for (const auto &notice : m_notices->visible())
            messages.push_back(notice.message);
        return messages;
    }

    // Members are destroyed in reverse order, so the engine, declared first, outlives the window
    // it created.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    FakeBoxLink m_link;
    // Holds each bloc that blocOf made, not just the page's own, because the status button test
    // uses eight at a time.
    std::vector<std::shared_ptr<ZavroBoxBloc>> m_blocs;
    std::shared_ptr<ZavroBoxBloc> m_box;
    std::shared_ptr<FakeMediaServer> m_server = std::make_shared<FakeMediaServer>();
    std::shared_ptr<GrantedPermissions> m_rights = std::make_shared<GrantedPermissions>();
    std::shared_ptr<AppNoticeCenter> m_notices = std::make_shared<AppNoticeCenter>(qtTimerSource());
    // One entry per token read, in order and with the id that was asked for. An empty list proves
    // that an action was stopped before it touched the token.
    std::vector<std::string> m_tokenAsks;
    /// Holds every token read until the test opens it.
    Gate *m_tokenGate = nullptr;
    /// None unless a test plays videos.
    std::shared_ptr<VideoPlayerLibrary> m_players;
    std::string m_noPlayers;
    // Declared last and so destroyed first, while the fakes and services it was given still exist.
    // TearDown has normally reset it by then.
    std::unique_ptr<BoxPageController> m_page;
};

} // namespace

TEST_F(BoxViewsTest, TheStatusButtonShowsEachLinkStateInBothLanguages)
{
    // One link state and what the button must show for it: whether it can be clicked, its icon,
    // its badge and its tooltip in both languages. An empty badge means that none is visible.
    struct Row
    {
        const char *name;
        BoxDiscoveryStatus status;
        const char *icon;
        const char *badge;
        bool enabled;
        const char *german;
        const char *english;
    };
    // The member is a copy of the admin with one flag changed, so the lock badge and the other
    // tooltip in its row can come from isAdmin alone.
    BoxDiscoveryConnected admin;
    admin.recorderId = boxId;
    admin.isAdmin = true;
    BoxDiscoveryConnected member = admin;
    member.isAdmin = false;
    BoxDiscoveryIncompatible foreign{"http://10.0.0.9", boxId, BoxIncompatibility::ForeignBox};
    BoxDiscoveryIncompatible refuses{"http://10.0.0.9", boxId, BoxIncompatibility::RefusesSync};
    const std::vector<Row> rows = {
        {"admin", admin, "work", "", true, "Recorder verbunden", "Recorder connected"},
        {"member", member, "work", "lock", true, "Recorder verbunden — als Box-Admin anmelden",
         "Recorder connected — sign in as box admin"},
        {"needs auth", BoxDiscoveryNeedsAuth{"http://10.0.0.9", boxId, RecorderMode::Pro}, "work",
         "lock", true, "Pro-Recorder – Login", "Pro recorder – sign in"},
        {"needs setup", BoxDiscoveryNeedsSetup{"http://10.0.0.9", boxId}, "work", "settings", true,
         "Neue Zavro-Box gefunden — einrichten", "New Zavro box found — set up"},
        {"foreign", foreign, "work_off", "sync_problem", true,
         "Fremde Zavro Box — kein Sync, suche eure Box",
         "Another club's Zavro Box — no sync, searching for your box"},
        {"refuses sync", refuses, "work_off", "sync_problem", false,
         "Zavro Box braucht ein Update — Sync pausiert, suche andere Box",
         "Zavro Box needs an update — sync paused, searching for another box"},
        {"not found", BoxDiscoveryNotFound{}, "work_off", "", false, "Kein Recorder im Netzwerk",
         "No recorder on the network"},
        {"unknown", BoxDiscoveryUnknown{}, "work_off", "", false, "Suche nach Recorder…",
         "Searching for recorder…"},
    };
    // Sized up front, one link per row. The row index is then the key to link, bloc and button
    // alike.
    std::vector<FakeBoxLink> links(rows.size());
    QVariantList blocs;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        links[i].status->subject.add(rows[i].status);
        blocs.push_back(QVariant::fromValue<QObject *>(blocOf(links[i]).get()));
    }
    // The member's box is recording: the "rec" sign sits over the badge.
    links[1].recordings->publish(
        std::vector<BoxRecording>{recording("r", BoxRecordingType::Live, 1)});

    // Four passes show the same eight blocs again. The language is set before the window is built,
    // so the texts are already right when it first appears.
    for (const char *code : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            language(code);
            show("Column { x: 24; y: 24; spacing: 14\n"
                 " Repeater { model: host.blocs\n"
                 "  delegate: Row { id: row; required property var modelData; spacing: 16\n"
                 "   BoxStatusButton { bloc: row.modelData }\n"
                 "   Text { anchors.verticalCenter: parent.verticalCenter; color: "
                 "host.Theme.current.onSurface; font.pixelSize: 14\n"
                 "    text: parent.children[0].tooltipText + (parent.children[0].enabled ? '' : "
                 "'  (disabled)') } } } }",
                 {{"blocs", blocs}}, " required property var blocs\n", dark);
            std::vector<QQuickItem *> buttons;
            // The repeater lays its rows out in model order, so the n-th button found belongs to
            // the n-th row. The count is asserted first because the loop below indexes both lists
            // together.
            collect(m_window->contentItem(), QStringLiteral("box.status_button"), buttons);
            ASSERT_EQ(buttons.size(), rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(std::string(rows[i].name) + " " + code);
                auto *button = buttons[i];
                EXPECT_EQ(button->isEnabled(), rows[i].enabled);
                EXPECT_EQ(button->property("tooltipText").toString().toStdString(),
                          std::string(code) == "de" ? rows[i].german : rows[i].english);
                EXPECT_TRUE(
                    findInItems(button, QStringLiteral("box.status_button.icon.") + rows[i].icon));
                // The badge item has to exist in each row, even where no badge is wanted; there it
                // must be hidden. Its visibility is therefore checked apart from its presence.
                auto *badge =
                    findInItems(button, QStringLiteral("box.status_button.badge.") + rows[i].badge);
                ASSERT_TRUE(badge);
                EXPECT_EQ(badge->isVisible(), *rows[i].badge != '\0');
                auto *sign =
                    findInItems(button, QStringLiteral("box.status_button.recording_sign"));
                ASSERT_TRUE(sign);
                // Index 1 is the member, whose link alone has a live recording. For the other
                // seven rows the sign must exist but stay hidden.
                EXPECT_EQ(sign->isVisible(), i == 1);
            }
            screenshot(QStringLiteral("box_status_button_%1_%2")
                           .arg(QLatin1String(code), dark ? "dark" : "light"));
        }
    }
}

TEST_F(BoxViewsTest, ThePageShowsItsThreeEmptyStates)
{
    // The page opens on a link that has not connected, which gives the first of the three states.
    // The later ones follow by changing the link under the same window, with no new page.
    openPage();
    showPage();
    EXPECT_TRUE(shows("box.video.not_connected"));
    EXPECT_EQ(text("box.page.connection_text"), "Nicht verbunden");
    // The recordings menu stays open while the box connects, so the same text item is read again
    // below and must have changed.
    click("box.main_menu.recordings_button");
    EXPECT_EQ(text("box.recordings.empty_text"), "Nicht verbunden");
    QTest::qWait(400);
    screenshot("box_page_not_connected_de_light");

    m_link.connect(boxId);
    QTest::qWait(100);
    EXPECT_TRUE(shows("box.video.no_cameras"));
    EXPECT_EQ(text("box.recordings.empty_text"), "Keine Aufnahmen verfügbar");
    click("box.cameras.menu_button");
    EXPECT_EQ(text("box.cameras.empty_text"), "Keine Kameras verfügbar");
    screenshot("box_page_no_cameras_de_light");

    // None of the three is ready, so the page cannot pick one by itself and asks the user to
    // choose. They are added as 2, 3, 4 and expected as 3, 4, 2, so the order of arrival would not
    // pass.
    m_link.cameras->subject.add(
        std::vector<BoxCamera>{camera(2, "b-side", BoxCameraStatus::Offline),
                               camera(3, "Anbau", BoxCameraStatus::StreamNotFound),
                               camera(4, "atrium", BoxCameraStatus::Offline, true)});
    QTest::qWait(150);
    EXPECT_TRUE(shows("box.video.select_hint"));
    EXPECT_TRUE(shows("box.cameras.tile.4.not_shared_badge"));
    // By character code: upper case first.
    std::vector<QQuickItem *> tiles;
    // "Anbau", "atrium" and "b-side" start with the codes 65, 97 and 98, which gives the ids 3, 4
    // and 2 from top to bottom.
    for (const auto *id : {"3", "4", "2"})
        tiles.push_back(item(QStringLiteral("box.cameras.tile.") + id));
    ASSERT_TRUE(tiles[0] && tiles[1] && tiles[2]);
    // Positions are compared in scene coordinates, because y within a parent says nothing once the
    // tiles sit in different parents.
    EXPECT_LT(tiles[0]->mapToScene({0, 0}).y(), tiles[1]->mapToScene({0, 0}).y());
    EXPECT_LT(tiles[1]->mapToScene({0, 0}).y(), tiles[2]->mapToScene({0, 0}).y());
    screenshot("box_page_select_hint_de_light");

    // A shared camera that is not ready explains itself and stays unselected.
    click("box.cameras.tile.3");
    EXPECT_TRUE(shows("box.cameras.dialog_ok_button"));
    screenshot("box_page_camera_not_available_de_light");
    click("box.cameras.dialog_ok_button");
    EXPECT_EQ(m_page->pageBloc()->state().selectionKey(), "");
}

TEST_F(BoxViewsTest, CamerasNamedInMarkupShowTheirNamesAndFetchNothing)
{
    // What any box on the network can name its cameras.
    MarkupProbe probe;
    openPage();
    m_link.connect(boxId);
    // One camera is ready and one is not, so the name is checked on both kinds of tile and the
    // first can be chosen further down.
    m_link.cameras->subject.add(
        std::vector<BoxCamera>{camera(1, probe.title("Tribüne"), BoxCameraStatus::Ready),
                               camera(2, probe.title("Anbau"), BoxCameraStatus::Offline)});
    // The page keeps its open menu when it shows again in the other language.
    showPage();
    // Clicked once, outside the loop. A click in each pass would close the menu again in the
    // second one, since the open menu belongs to the controller and not to the window.
    click("box.cameras.menu_button");
    for (const char *code : {"de", "en"}) {
        SCOPED_TRACE(code);
        language(code);
        showPage();
        QTest::qWait(400);
        for (const char *key : {"box.cameras.tile.1", "box.cameras.tile.2"}) {
            SCOPED_TRACE(key);
            const auto held = probe.holders(item(key));
            // Exactly one holder per tile: zero would mean that the name was lost or altered, and
            // two that it shows twice.
            EXPECT_EQ(held.plain, 1) << "the name shows as it stands";
            EXPECT_EQ(held.markup, 0);
        }
        screenshot(QStringLiteral("box_page_markup_cameras_%1").arg(QString::fromLatin1(code)));
    }
    // Nothing that shows the chosen camera reads its name as markup either.
    click("box.cameras.tile.1");
    QTest::qWait(200);
    // Searches the whole window this time, because the name of a chosen camera may turn up outside
    // its tile.
    EXPECT_EQ(probe.holders(*m_window).markup, 0);
    // Checked at the very end, so that it covers both languages, both tiles and the chosen camera.
    EXPECT_EQ(probe.fetches(), 0) << "no view fetched the pictures the names ask for";
}

TEST_F(BoxViewsTest, TheRailOffersTheAdministrationByTheUsersRights)
{
    // The cases below refer to these keys by index, so a new key belongs at the end, or the
    // indexes have to follow.
    const QStringList all = {
        "box.cameras.menu_button",           "box.main_menu.recordings_button",
        "box.main_menu.storage_button",      "box.main_menu.org_pairing_button",
        "box.main_menu.entities_button",     "box.main_menu.input_button",
        "box.main_menu.config_button",       "box.main_menu.router_config_button",
        "box.main_menu.admin_logout_button", "box.main_menu.admin_login_button"};
    struct Case
    {
        const char *name;
        bool connected;
        std::set<Permission> rights;
        QStringList shown;
    };
    // The right alone is not enough: a manager without a connection sees just the first two
    // buttons. Once connected, index 9, the login, gives way to index 8, the logout, when the
    // right is held. Index 3, the pairing, needs the second right as well.
    const Case cases[] = {
        {"not connected", false, {Permission::ManageRecorder}, {all[0], all[1]}},
        {"connected, no rights", true, {}, {all[0], all[1], all[2], all[9]}},
        {"manager without pairing",
         true,
         {Permission::ManageRecorder},
         {all[0], all[1], all[2], all[4], all[5], all[6], all[7], all[8]}},
        {"manager who pairs",
         true,
         {Permission::ManageRecorder, Permission::PairRecorderWithOrg},
         {all[0], all[1], all[2], all[3], all[4], all[5], all[6], all[7], all[8]}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh link per case, so that the connection made by an earlier case does not carry
        // over. It has to be in place before openPage reads its fakes.
        m_link = FakeBoxLink{};
        m_rights->granted = c.rights;
        if (c.connected)
            m_link.connect(boxId);
        openPage();
        showPage();
        // Goes through all ten keys and not just the expected ones, so a button that shows without
        // the right for it fails too.
        for (const auto &key : all)
            EXPECT_EQ(shows(key), c.shown.contains(key)) << key.toStdString();
        screenshot(QStringLiteral("box_page_rail_%1").arg(QString(c.name).replace(' ', '_')));
        // Same order as in TearDown: the window lets go of the page before the page is closed and
        // destroyed. The next pass then starts with neither.
        closeTestWindow(m_window);
        m_page->close();
        m_page.reset();
    }
}

TEST_F(BoxViewsTest, EachRailButtonOpensItsOwnSideBarAndClosesItAgain)
{
    const std::pair<QString, std::string> entries[] = {
        {"box.cameras.menu_button", "box_cameras"},
        {"box.main_menu.recordings_button", "box_recordings"},
        {"box.main_menu.storage_button", "box_storage"},
        {"box.main_menu.org_pairing_button", "box_org_pairing"},
        {"box.main_menu.entities_button", "box_entities"},
        {"box.main_menu.input_button", "box_input"},
        {"box.main_menu.config_button", "box_config"},
        {"box.main_menu.router_config_button", "box_router"}};
    // Both rights and a connection are needed for all eight buttons to be on the rail; with less,
    // a click would wait for a button that does not show.
    m_rights->granted = {Permission::ManageRecorder, Permission::PairRecorderWithOrg};
    m_link.connect(boxId);
    openPage();
    showPage();
    // Returns the selected buttons in rail order. A button that is not found counts as not
    // selected, which the comparison with the one clicked button would reveal.
    const auto selectedButtons = [&] {
        QStringList selected;
        for (const auto &[button, id] : entries)
            if (auto *found = item(button); found && found->property("selected").toBool())
                selected.push_back(button);
        return selected;
    };
    for (const auto &[button, id] : entries) {
        SCOPED_TRACE(id);
        click(button);
        QTest::qWait(100);
        EXPECT_EQ(m_page->menu()->currentId().toStdString(), id);
        // Comparing the whole list proves that the clicked button is selected and also that the
        // one before it no longer is.
        EXPECT_EQ(selectedButtons(), QStringList{button});
        click(button);
        QTest::qWait(100);
        // The second click leads back to the root entry, so each round starts from the same closed
        // state.
        EXPECT_EQ(m_page->menu()->currentId().toStdString(), "box_root");
        EXPECT_TRUE(selectedButtons().isEmpty()) << selectedButtons().join(' ').toStdString();
    }
}

TEST_F(BoxViewsTest, ACameraShowsItsStatusAndOnlyAReadyOneIsChosen)
{
    // A camera status and the kind of glyph its tile must show. StreamNotFound and Offline share
    // "videocam_off", so the glyph alone does not tell those two apart.
    struct Case
    {
        BoxCameraStatus status;
        const char *glyph;
    };
    // The first ready camera shows at once; a tap on the last one chooses it instead.
    const Case cases[] = {{BoxCameraStatus::Ready, "videocam"},
                          {BoxCameraStatus::Discovered, "search"},
                          {BoxCameraStatus::AuthenticationFailed, "lock"},
                          {BoxCameraStatus::NotReachable, "wifi_off"},
                          {BoxCameraStatus::StreamNotFound, "videocam_off"},
                          {BoxCameraStatus::ConnectionRefused, "block"},
                          {BoxCameraStatus::UnknownError, "error"},
                          {BoxCameraStatus::Offline, "videocam_off"},
                          {BoxCameraStatus::Ready, "videocam"}};
    m_link.connect(boxId);
    openPage();
    showPage();
    click("box.cameras.menu_button");
    std::vector<BoxCamera> cameras;
    // Ids and names count from 1 while the cases count from 0: case 8, the last ready camera, has
    // the id 9 and the tile "box.cameras.tile.9".
    for (std::size_t i = 0; i < std::size(cases); ++i)
        cameras.push_back(
            camera(std::int64_t(i + 1), "cam " + std::to_string(i + 1), cases[i].status));
    m_link.cameras->subject.add(cameras);
    QTest::qWait(150);
    screenshot("box_page_camera_statuses_de_light");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        const auto tile = QStringLiteral("box.cameras.tile.%1").arg(i + 1);
        SCOPED_TRACE(tile.toStdString());
        auto *glyph = item(tile + ".status");
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->property("kind").toString(), QString::fromLatin1(c.glyph));
        // Read before the tap, because a camera that is not ready must leave the selection as it
        // was. For the cases 1 to 7 that is still the first camera, "cam:1".
        const auto before = m_page->pageBloc()->state().selectionKey();
        click(tile);
        QTest::qWait(100);
        const bool ready = c.status == BoxCameraStatus::Ready;
        EXPECT_EQ(shows("box.cameras.dialog_ok_button"), !ready)
            << "only a camera not ready explains";
        // The dialog has to be closed before the next round, where its mere presence would be
        // taken as the answer to the next tap.
        if (!ready)
            click("box.cameras.dialog_ok_button");
        QTest::qWait(100);
        // In case 0 the tap hits the camera that is already chosen and must not clear it. In case
        // 8 the key must move from "cam:1" to "cam:9".
        EXPECT_EQ(m_page->pageBloc()->state().selectionKey(),
                  ready ? "cam:" + std::to_string(i + 1) : before);
    }
}

TEST_F(BoxViewsTest, StopExcludeAndDeleteReachTheBoxWithItsAdminToken)
{
    FakeBox box;
    FakeReply ok;
    ok.body = "{}";
    // The answers are tied to paths, so each recording can meet a different outcome: accepted,
    // refused with 409, or deleted with the cloud copy kept.
    box.peer().script("/api/admin/recordings/rec-pending/exclude", ok);
    FakeReply refused;
    refused.status = 409;
    refused.body = R"({"error":"recording_active"})";
    refused.headers = {{"content-type", "application/json"}};
    box.peer().script("/api/admin/recordings/rec-aborted", refused);
    FakeReply deleted;
    deleted.body = R"({"cloud_copy_kept":true})";
    deleted.headers = {{"content-type", "application/json"}};
    box.peer().script("/api/admin/recordings/rec-up", deleted);
    box.peer().script("/api/admin/recordings/rec-local", deleted);

    m_rights->granted = {Permission::ManageRecorder, Permission::ManageRecorderCloudSync,
                         Permission::PairRecorderWithOrg};
    auto aborted = recording("rec-aborted", BoxRecordingType::Live, 30);
    // Still of the type Live, but with an end: started 30 minutes ago and aborted 5 minutes later.
    // It is this field that trades the stop button for the actions menu.
    aborted.abortedAt = aborted.startTime + 5min;
    m_link.recordings->publish(std::vector<BoxRecording>{
        recording("rec-up", BoxRecordingType::Finished, 90, "uploaded"),
        recording("rec-live", BoxRecordingType::Live, 5), aborted,
        recording("rec-pending", BoxRecordingType::Finished, 60, "pending"),
        recording("rec-local", BoxRecordingType::Finished, 120, "pending")});
    // Connecting under the fake box's own base url is what makes the page's admin calls arrive at
    // box.peer().
    m_link.connect(boxId, true, box.baseUrl());
    openPage();
    showPage();
    click("box.main_menu.recordings_button");
    // A running recording offers only the stop button; an aborted one only the actions.
    EXPECT_TRUE(shows("box.recordings.stop_button.rec-live"));
    EXPECT_FALSE(shows("box.recordings.more_menu.rec-live"));
    EXPECT_FALSE(shows("box.recordings.stop_button.rec-aborted"));
    EXPECT_TRUE(shows("box.recordings.more_menu.rec-aborted"));
    // The side bar slides open with its content laid out at its final width: a shot taken
    // before it settles cuts the title and the cards' icons off at the left.
    QTest::qWait(400);
    screenshot("box_page_recordings_de_light");

    const StopRecordingDialogSteps stop{"box.recordings.stop_button.rec-live",
                                        "box.recordings.stop_cancel_button",
                                        "box.recordings.stop_confirm_button"};
    ASSERT_NO_FATAL_FAILURE(stop.stop(
        *m_window, [&] { return !m_link.stop->stops.empty(); }, "box_page_stop_confirm_de_light"));
    // Stopping goes through the link's own use case and not through the admin path, so it leaves
    // no request and no token read in the checks at the end.
    EXPECT_EQ(m_link.stop->stops, std::vector<std::string>{"rec-live"});

    click("box.recordings.more_menu.rec-pending");
    EXPECT_EQ(text("box.recordings.exclude_menu_item.rec-pending"), "Nicht hochladen");
    screenshot("box_page_recording_actions_de_light");
    click("box.recordings.exclude_menu_item.rec-pending");
    click("box.recordings.exclude_confirm_button");
    // Waits for the request before the next action starts. Without it two calls could overlap, and
    // the list at the end, which is compared in order, could come out differently.
    ASSERT_TRUE(runUntil(
        [&] { return box.peer().requestCount("/api/admin/recordings/rec-pending/exclude") == 1; },
        5s));

    click("box.recordings.more_menu.rec-aborted");
    click("box.recordings.delete_local_menu_item.rec-aborted");
    screenshot("box_page_delete_local_confirm_de_light");
    click("box.recordings.delete_confirm_button");
    // The box answers 409 with recording_active here, and the user must get a message that says
    // what to do, not a bare failure.
    ASSERT_TRUE(runUntil(
        [&] {
            const auto messages = noticeMessages();
            return std::find(messages.begin(), messages.end(),
                             "Die Aufnahme läuft noch. Stoppe sie zuerst.") != messages.end();
        },
        5s));

    click("box.recordings.more_menu.rec-up");
    // The same menu item that read "Nicht hochladen" for the pending recording names another
    // action once the recording has been uploaded.
    EXPECT_EQ(text("box.recordings.exclude_menu_item.rec-up"), "Aus Cloud löschen");
    click("box.recordings.delete_everywhere_menu_item.rec-up");
    click("box.recordings.delete_confirm_button");
    ASSERT_TRUE(runUntil([&] { return !m_link.forget->forgotten.empty(); }, 5s));
    // An exact match, so it also proves that the refused delete of rec-aborted above did not make
    // the app forget that recording.
    EXPECT_EQ(m_link.forget->forgotten, std::vector<std::string>{"rec-up"});
    // The scripted reply carries cloud_copy_kept as true, and the notice must tell the user so,
    // even though the delete was asked for everywhere.
    ASSERT_TRUE(runUntil(
        [&] {
            const auto messages = noticeMessages();
            return std::find(messages.begin(), messages.end(),
                             "Aufnahme von der Box gelöscht. In der Cloud bleibt sie verfügbar.") !=
                   messages.end();
        },
        5s));

    // Switched while the window is open; the menu and the dialog that follow are built in English
    // without showing the page again.
    language("en");
    click("box.recordings.more_menu.rec-local");
    click("box.recordings.delete_local_menu_item.rec-local");
    screenshot("box_page_delete_local_confirm_en_light");
    click("box.recordings.delete_confirm_button");
    ASSERT_TRUE(runUntil([&] { return m_link.forget->forgotten.size() == 2; }, 5s));

    std::vector<std::string> bodies;
    for (const auto &request : box.peer().requests()) {
        // rfind with position 0 tests for a prefix. Requests outside the admin path are left out,
        // as the token check does not concern them.
        if (request.path().rfind("/api/admin/", 0) != 0)
            continue;
        EXPECT_EQ(request.headers.at("authorization"), "Bearer admin-token-1") << request.target;
        // Method, target and body are joined with blanks. The exclude call has no body, so its
        // expected line ends in a blank.
        bodies.push_back(request.method + " " + request.target + " " + request.body.toStdString());
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{
                          "POST /api/admin/recordings/rec-pending/exclude ",
                          R"(DELETE /api/admin/recordings/rec-aborted {"scope":"local"})",
                          R"(DELETE /api/admin/recordings/rec-up {"scope":"everywhere"})",
                          R"(DELETE /api/admin/recordings/rec-local {"scope":"local"})"}));
    // Four admin calls and four reads: the token is fetched anew for each one, the refused delete
    // included, and not kept from the first.
    EXPECT_EQ(m_tokenAsks, std::vector<std::string>(4, boxId));
}

TEST_F(BoxViewsTest, TheAdminTokenGoesOnlyToTheBoxItIsStoredForWhileThatBoxIsConnected)
{
    FakeBox box;
    FakeReply ok;
    ok.body = "{}";
    box.peer().script("/api/admin/recordings/rec-done/exclude", ok);
    FakeReply deleted;
    deleted.body = R"({"cloud_copy_kept":false})";
    deleted.headers = {{"content-type", "application/json"}};
    box.peer().script("/api/admin/recordings/rec-done", deleted);
    // Counts over the whole life of the fake box, which serves all eight runs. Each run therefore
    // compares with the number it found at its start.
    const auto adminRequests = [&] {
        int count = 0;
        for (const auto &request : box.peer().requests())
            count += request.path().rfind("/api/admin/", 0) == 0 ? 1 : 0;
        return count;
    };
    m_rights->granted = {Permission::ManageRecorder, Permission::ManageRecorderCloudSync};

    // What changes while the token is read; only an unchanged link lets the call go out.
    struct Case
    {
        const char *name;
        // What happens to the link while the token read is held. These functions reach m_link
        // through the fixture, so they act on the link of the current run although it is
        // reassigned each time.
        std::function<void()> meanwhile;
        std::function<bool(const ZavroBoxPageState &)> seen;
        bool sent;
    };
    // get_if gives null for a state other than connected, so a lost link answers false here
    // instead of throwing.
    const auto connectedTo = [](const ZavroBoxPageState &state, const char *id) {
        const auto *connected = std::get_if<BoxDiscoveryConnected>(&state.discoveryStatus);
        return connected && connected->recorderId == id;
    };
    // The first case is the control: it shows that a call does go out when nothing changes.
    // Without it the zeros of the other three could just as well come from an action that does
    // nothing.
    const std::vector<Case> cases = {
        {"nothing", [] {}, [](const ZavroBoxPageState &) { return true; }, true},
        // The same address now answers as another box: the stored token is not its own.
        {"another box connected", [&] { m_link.connect("box-other", true, box.baseUrl()); },
         [&](const ZavroBoxPageState &state) { return connectedTo(state, "box-other"); }, false},
        {"the link lost", [&] { m_link.status->subject.add(BoxDiscoveryNotFound{}); },
         [](const ZavroBoxPageState &state) { return !state.connected(); }, false},
        {"the recording gone", [&] { m_link.recordings->publish(std::vector<BoxRecording>{}); },
         [](const ZavroBoxPageState &state) { return state.recordings.empty(); }, false},
    };
    for (const bool deleting : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(deleting ? "delete, " : "exclude, ") + c.name);
            m_link = FakeBoxLink{};
            m_link.recordings->publish(
                std::vector<BoxRecording>{recording("rec-done", BoxRecordingType::Finished, 10)});
            m_link.connect(boxId, true, box.baseUrl());
            // Lives for one run. The page that may wait on it is closed at the end of the run and
            // m_tokenGate is set back to null, so nothing points to it afterwards.
            Gate gate;
            m_tokenGate = &gate;
            openPage();
            ASSERT_TRUE(runUntil([&] { return connectedTo(m_page->pageBloc()->state(), boxId); }));
            const int before = adminRequests();
            if (deleting)
                m_page->deleteRecording("rec-done", "local");
            else
                m_page->excludeRecording("rec-done");
            // From here on the action is known to hang in the token read. A change made earlier
            // would test the check at the start of the action and not the one after the read.
            ASSERT_TRUE(runUntil([&] { return gate.hasWaiters(); }));
            c.meanwhile();
            // The page must have taken in the change before the gate opens; otherwise the action
            // could resume on the old state and send its call.
            ASSERT_TRUE(runUntil([&] { return c.seen(m_page->pageBloc()->state()); }));
            gate.open();
            if (c.sent) {
                EXPECT_TRUE(runUntil([&] { return adminRequests() == before + 1; }, 5s));
            } else {
                // That nothing is sent cannot be polled for, so the test gives a wrong call 100 ms
                // to show up and then compares the count.
                QTest::qWait(100);
                EXPECT_EQ(adminRequests(), before);
            }
            m_page->close();
            m_page.reset();
            m_tokenGate = nullptr;
        }
    }
}

TEST_F(BoxViewsTest, DeletingARecordingAsksTheRightAtThatMomentNotWhatThePageLastSaw)
{
    FakeBox box;
    FakeReply deleted;
    deleted.body = R"({"cloud_copy_kept":false})";
    deleted.headers = {{"content-type", "application/json"}};
    box.peer().script("/api/admin/recordings/rec-done", deleted);
    // Counts the delete path alone. An exclude goes to another path, so the check for token reads
    // below is what covers it.
    const auto deletes = [&] { return box.peer().requestCount("/api/admin/recordings/rec-done"); };
    m_rights->granted = {Permission::ManageRecorder, Permission::ManageRecorderCloudSync};
    m_link.recordings->publish(
        std::vector<BoxRecording>{recording("rec-done", BoxRecordingType::Finished, 10)});
    m_link.connect(boxId, true, box.baseUrl());
    openPage();
    ASSERT_TRUE(runUntil([&] { return m_page->pageBloc()->state().connected(); }));
    // Waits until the page itself has seen the right. Without this the refusal below could come
    // from a page that had not learned of the right yet.
    ASSERT_TRUE(runUntil([&] { return m_page->canManage(); }));
    // The right is withdrawn and nothing tells the page: its shown actions are stale.
    m_rights->granted = {};
    m_page->deleteRecording("rec-done", "local");
    m_page->excludeRecording("rec-done");
    QTest::qWait(200);
    EXPECT_EQ(deletes(), 0) << "a delete went out on a right the user no longer has";
    // Neither action got as far as reading the token, so the right is asked before that and not
    // just before the request.
    EXPECT_TRUE(m_tokenAsks.empty());

    // Granting the right again makes the same call succeed, so the refusal left nothing behind. A
    // local delete goes out with this one right, without the one for the cloud.
    m_rights->granted = {Permission::ManageRecorder};
    m_page->deleteRecording("rec-done", "local");
    EXPECT_TRUE(runUntil([&] { return deletes() == 1; }, 5s));
}

TEST_F(BoxViewsTest, TheBannerAndTheDeviceInfoFollowTheBoxSoftware)
{
    // Queued before the link connects, so that the answer is ready when the bloc asks for it.
    m_link.info->answers.push_back(BoxInfo{"box-node-77", "3.4.1", 0, 1});
    m_link.connect(boxId);
    openPage();
    // The banner depends on the box info, so the page is not shown before that has arrived.
    ASSERT_TRUE(runUntil([&] { return m_page->boxBloc()->hasBoxInfo(); }, 3s));
    for (const char *code : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            language(code);
            showPage(dark);
            const auto suffix =
                QStringLiteral("%1_%2").arg(QLatin1String(code), dark ? "dark" : "light");
            EXPECT_TRUE(shows("box.compatibility.update_button"));
            EXPECT_FALSE(shows("box.compatibility.store_button"));
            screenshot("box_page_banner_" + suffix);
            click("box.device_info_button");
            EXPECT_TRUE(shows("box.device_info.ok_button"));
            // Compares the end of the line alone, since the label in front of the colon changes
            // with the language.
            EXPECT_TRUE(text("box.device_info.node_id").endsWith(": box-node-77"));
            screenshot("box_page_device_info_" + suffix);
            // The dialog is closed in each pass, so that the next window, and the update button
            // after the loop, are reached without it.
            click("box.device_info.ok_button");
        }
    }
    // Set before the click, so that the update stays under way and its notice can be checked. The
    // last pass of the loop was English and dark, which is what the screenshot's name refers to.
    m_link.update->hold = true;
    click("box.compatibility.update_button");
    EXPECT_TRUE(shows("box.compatibility.update_started"));
    EXPECT_FALSE(shows("box.compatibility.update_button"));
    screenshot("box_page_update_started_en_dark");
    // A failed update must bring the button back, so that the user can try again.
    m_link.update->answers.push_back(Result<void>(Failure::network("box restarting")));
    ASSERT_TRUE(runUntil([&] { return shows("box.compatibility.update_button"); }, 3s));
}

TEST_F(BoxViewsTest, ARecordingPlaysUnderThePlayersControlsAndALiveCameraHasNone)
{
    if (!usePlayers())
        GTEST_SKIP() << "no libmpv here: " << m_noPlayers;
    FixtureServer fixture;
    // Called after usePlayers, because the page takes over the player library when it is opened.
    openPageOverTheFixtureRecording(fixture);
    const QString controls = QStringLiteral("PlayerController[ZavroBox]");
    for (const char *code : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(code) + (dark ? " dark" : " light"));
            language(code);
            showPage(dark);
            // The first ready camera plays live, without controls.
            ASSERT_TRUE(runUntil([&] { return m_page->pageBloc()->selectionKind() == "camera"; }));
            EXPECT_EQ(item(controls), nullptr);

            ASSERT_NO_FATAL_FAILURE(playTheFixtureRecording());
            screenshot(QStringLiteral("box_page_recording_selected_%1_%2")
                           .arg(QLatin1String(code), dark ? "dark" : "light"));

            // Back to the camera: its live view has no controls.
            m_page->pageBloc()->selectCamera(1);
            // Waits until the controls are gone from the window, not just hidden, which is also
            // what the check at the start of the next pass demands.
            ASSERT_TRUE(runUntil([&] { return item(controls) == nullptr; }));
            // Closes the recordings side bar. The controller keeps it open across windows, and
            // playTheFixtureRecording needs it closed to open it with its own click.
            click("box.main_menu.recordings_button");
        }
    }
}

TEST_F(BoxViewsTest, TheControlsOverAPlayingRecordingSeekPauseResumeAndSpeedItUp)
{
    if (!usePlayers())
        GTEST_SKIP() << "no libmpv here: " << m_noPlayers;
    FixtureServer fixture;
    openPageOverTheFixtureRecording(fixture);
    language("en");
    showPage(true);
    ASSERT_NO_FATAL_FAILURE(playTheFixtureRecording());
    // Fetched after the recording has started, since choosing it gave the page a new player. No
    // other source is chosen below, so both pointers serve to the end of the test.
    auto *player = m_page->player();
    auto *controls = m_page->controls();
    std::vector<std::chrono::milliseconds> seeks;
    // Records the seeks that the user makes. The listener writes into the local vector, so it is
    // cancelled before that goes out of scope.
    auto watch = player->userSeeks().listen(
        [&seeks](const std::chrono::milliseconds &at) { seeks.push_back(at); });
    const auto duration = player->duration();

    // A tap on the seek bar over the page's viewport seeks the recording, not the viewport.
    auto *track = item(QString::fromLatin1(videoPlayerKeys::plainSeekBar));
    ASSERT_TRUE(track && track->isVisible() && track->width() > 0);
    const auto share = 0.1;
    QTest::mouseClick(
        m_window.get(), Qt::LeftButton, {},
        track->mapToScene(QPointF(track->width() * share, track->height() / 2)).toPoint());
    ASSERT_TRUE(runUntil([&] { return !seeks.empty(); }));
    // With a duration of 10 000 ms the tap must ask for about 1 000 ms. The 150 ms allow for the
    // rounding to whole pixels: on a track 500 pixels wide one pixel is already 20 ms.
    EXPECT_NEAR(double(seeks.back().count()), double(duration.count()) * share, 150);
    // Playback runs on after the seek, so the position is held against half the duration and not
    // against an exact value.
    ASSERT_TRUE(runUntil([&] { return player->position() < duration / 2; }))
        << player->position().count();

    // The play/pause handle turns the player each way; the picture stays under the controls.
    for (int tap = 0; tap < 2; ++tap) {
        SCOPED_TRACE(tap);
        // Read before each tap, so the loop checks a change of state and not a fixed order. Two
        // taps bring the player back to where it was.
        const bool playing = player->isPlaying();
        tapWhenShown(*m_window, QString::fromLatin1(videoPlayerKeys::scrubHandle));
        ASSERT_TRUE(runUntil([&] { return player->isPlaying() != playing; }, 5s))
            << "position " << player->position().count();
        if (playing)
            screenshot(QStringLiteral("box_page_recording_paused_en_dark"));
    }
    EXPECT_TRUE(pictureAboveTheControls());

    // The speed menu sets the player's speed; a tap on the picture brings back controls that
    // have faded.
    if (!controls->controlsVisible())
        click("box.video_content");
    ASSERT_TRUE(runUntil([&] { return controls->controlsVisible(); }));
    // The icon row with the speed button shows on the controls of this recording's player.
    EXPECT_TRUE(runUntil([&] { return controls->nativeControlsShown(); }))
        << "bar width " << controls->barWidth();
    tapWhenShown(*m_window, QString::fromLatin1(videoPlayerKeys::speedButton));
    // The menu is a popup in the window's overlay; open, it keeps the controls shown.
    QQuickItem *two = nullptr;
    ASSERT_TRUE(runUntil([&] {
        // Looked up again in each poll, because the menu entry may not exist until the popup has
        // opened. A width above zero shows that it has been laid out and can be clicked.
        two = findItem(*m_window, QString::fromStdString(videoPlayerKeys::speedMenuItem(2.0)));
        return two && two->isVisible() && two->width() > 0;
    }));
    screenshot(QStringLiteral("box_page_recording_speed_menu_en_dark"));
    clickCentre(*m_window, *two);
    EXPECT_TRUE(runUntil([&] { return player->playbackSpeed() == 2.0; }));
    // Choosing a speed also closes the menu, with no further click.
    EXPECT_FALSE(controls->speedMenuOpen());
    watch.cancel();
}

/*
 * Drives the sharing sheet's content in a software-drawn window and checks it from three sides:
 * the cubit's state, the fakes' records and the pixels on screen. A window test builds a content
 * model from `Device::services()`, passes it to `show()`, and then works through `click()`,
 * `shows()` and `decodeShown()`, which act on the window that `show()` made last. Links, joins and
 * status changes arrive asynchronously, so the tests wait with `runUntil` before they look. The
 * model outlives a window: calling `show()` again changes language or theme but keeps the selected
 * audience and the shares made so far. A second `Device` plays the opposing coach, tied to the
 * first by nothing but the scanned code and the box.
 */
#include "app/features/sharing/guest_join_cubit.h"
#include "app/features/sharing/guest_live_cubit.h"
#include "app/features/sharing/session_share_content.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/views/qr/qr_code_image.h"
#include "core/locator/service_locator.h"
#include "data/repositories/box/guest_box_resolver_impl.h"
#include "data/services/remote/box/recorder_local_api_http.h"
#include "domain/features/box/guest_box_registry.h"
#include "domain/features/sharing/create_session_share_use_case.h"
#include "domain/features/sharing/guest_live_ref_service.h"
#include "domain/features/sharing/join_guest_box_use_case.h"

#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_guest_live.h"
#include "tests/fakes/fake_session_share_repo.h"
#include "tests/fakes/fake_sharing_services.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// Base of the short links. The copy test builds its expected viewer URL from it, as this base plus
// "/" plus the enqueued share's short code.
const char *shortBase = "https://go.zavro.example";

/// One device's sharing services: the account and signing key of the opposing-coach world, a
/// session share outbox, the box link and box API, and borrowed streams in memory.
struct Device
{
    // Provides the opponent link and the source of the offline code. That source is built over
    // this device's own `box` and `api`, so the box a test connects to is the one the code
    // describes.
    OpponentShareWorld world;
    // The use case that creates shares and the sheet that follows them hold this same outbox. A
    // test can therefore make enqueueing fail, or publish a changed status, and see the sheet
    // respond.
    std::shared_ptr<FakeSessionShareOutbox> outbox = std::make_shared<FakeSessionShareOutbox>();
    std::shared_ptr<FakeBoxLinkStatus> box = std::make_shared<FakeBoxLinkStatus>();
    std::shared_ptr<RecorderLocalApiHttp> api = std::make_shared<RecorderLocalApiHttp>();
    std::shared_ptr<FakeGuestLiveRefRepository> refs =
        std::make_shared<FakeGuestLiveRefRepository>();
    std::shared_ptr<GuestBoxRegistry> registry = std::make_shared<GuestBoxRegistry>();
    std::shared_ptr<FakeWifiJoinService> wifi = std::make_shared<FakeWifiJoinService>();
    // Must stay below `refs`, `registry` and `wifi`: default member initialisers run in
    // declaration order, so placed higher it would copy pointers that are not yet constructed.
    std::shared_ptr<GuestLiveRefService> guestLive =
        std::make_shared<GuestLiveRefService>(refs, registry, wifi);
    std::vector<QString> shared;

    // Bundles the fakes for one content model. The lambdas capture `this`, so the Device must stay
    // in place and outlive the models made from the result. Calling it again gives a new bundle
    // over the same fakes, so shares and borrowed streams recorded earlier remain visible.
    SessionShareContentServices services(QrScannerSource scanner = {})
    {
        SessionShareContentServices s;
        // A factory, not a finished object: each call makes a new `CreateSessionShareUseCase`,
        // while the outbox behind it stays the same.
        s.sheet = [this] {
            SessionShareSheetServices sheet;
            sheet.createShare = std::make_shared<CreateSessionShareUseCase>(
                SessionShareTokenGenerator(), ShareCodeGenerator(), outbox);
            sheet.outbox = outbox;
            sheet.shortUrls = ShortUrlBuilder(shortBase);
            sheet.opponentShare = world.opponentShare;
            sheet.resolveOrg = world.resolveOrg;
            sheet.localSource = world.source(box, api);
            return sheet;
        };
        s.guestLive = guestLive;
        // Each join gets its own use case, but it works on the `refs` and `registry` that
        // `guestLive` also holds. That is how a stream borrowed by joining appears as a tile and
        // can be removed again from there.
        s.join = [this] {
            return std::make_shared<JoinGuestBoxUseCase>(
                wifi, std::make_shared<GuestBoxResolverImpl>(), refs, registry);
        };
        s.outbox = outbox;
        s.scannerSource = std::move(scanner);
        return s;
    }
};

// Members are destroyed in reverse order of declaration: window, model, device, box, engine. Keep
// that order, since the window shows the model, the model's services point into the device, and
// the engine has to outlast the QML objects it created.
class SessionShareContentViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Qt expects this choice before the first QQuickWindow exists, hence its place ahead of
        // any `show()`. Software rendering needs no GPU, and `grabWindow()` still returns real
        // pixels for the QR checks.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        // The default is a box with a complete guest network, which the offline code needs. The
        // test of a box without guest WiFi replaces this answer with empty strings.
        m_box.answerGuestWifi("Zavro-Guest-7", "guest-key-1");
    }
    void TearDown() override
    {
        // The window goes before the model, because its scene holds a plain pointer to the model
        // and must not outlive it.
        closeTestWindow(m_window);
        m_model.reset();
    }

    /// The content `width` wide: the sheet's 480, or the workspace's narrow share panel.
    void show(SessionShareContentModel *model, const char *language, bool dark, int width = 480)
    {
        // Tests call this repeatedly with one model, so the previous window is closed first. The
        // language is set before the new one loads, so its texts are created in that language.
        closeTestWindow(m_window);
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // The content starts at x 40 and the window is 80 wider than it, which leaves 40 on both
        // sides: 480 gives a window of 560, and the panel's 234 gives 314. The QML text comes from
        // a temporary string that lives until this statement ends, so the pointer is valid for the
        // duration of the call.
        m_window = createTestWindow(
            m_engine,
            {"session_share_content_view_test", width + 80, 860, "SessionShareContentModel model",
             (" Rectangle { anchors.fill: parent; color: host.Theme.current.surface }\n"
              " SessionShareContent { x: 40; y: 24; width: " +
              std::to_string(width) + "; model: host.model; showTitle: true }")
                 .c_str()},
            {{"model", QVariant::fromValue(model)}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        // Runs the event loop for a moment so the scene can settle before items are looked up or
        // pixels grabbed.
        QTest::qWait(350);
    }
    bool shows(const QString &key) const { return isShown(*m_window, key); }
    void click(const QString &key)
    {
        // Insists on a visible item, so a test cannot press a control that the user would not see.
        // gtest's ASSERT needs a function returning void, which is why `show()` and `click()` give
        // no result.
        auto *target = findItem(*m_window, key);
        ASSERT_TRUE(target && target->isVisible()) << key.toStdString();
        clickCentre(*m_window, *target);
        QTest::qWait(300);
    }
    void shoot(const QString &name) { EXPECT_TRUE(saveScreenshot(*m_window, name)); }
    /// The texts the QR code under `key` reads as, from what the window shows.
    std::vector<std::string> decodeShown(const QString &key)
    {
        // A missing item gives an empty list, so a comparison with the expected text fails as an
        // ordinary mismatch and not as a crash.
        auto *item = findItem(*m_window, key);
        if (!item)
            return {};
        const QImage shot = m_window->grabWindow();
        // Item geometry is in logical pixels, the grabbed image in device pixels, so the rectangle
        // is scaled before cropping. At a ratio of 2, an item at x 100 with width 200 is cut from
        // x 200 with width 400. `toAlignedRect` rounds outwards, so a fractional edge does not
        // slice off part of the code.
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const qreal dpr = shot.devicePixelRatio();
        return readQrCodeTexts(
            shot.copy(QRectF(box.x() * dpr, box.y() * dpr, box.width() * dpr, box.height() * dpr)
                          .toAlignedRect()));
    }

    QQmlEngine m_engine;
    // This id comes back in the join test: the joining device must store it as `boxNodeId` and
    // mark it as borrowed in its registry.
    FakeBox m_box{"box-opp-1"};
    Device m_device;
    std::unique_ptr<SessionShareContentModel> m_model;
    std::unique_ptr<QQuickWindow> m_window;
};

// The workspace menu's host: one content per session that may be shared, its services asked for
// once, when sharing first shows.
TEST_F(SessionShareContentViewTest, TheMenusHostMakesOneContentPerSharedSession)
{
    // Counts how often the host asks for services. The lambda captures by reference, so the checks
    // below read the live count.
    int resolved = 0;
    SessionShareContentHost host([&] {
        ++resolved;
        return m_device.services();
    });
    // An empty session id stands for "may not be shared": no model is made and the factory is not
    // called.
    host.show("", nullptr);
    EXPECT_EQ(host.model(), nullptr);
    EXPECT_EQ(resolved, 0) << "a workspace that never shares resolves nothing";

    host.show("session_1", nullptr);
    auto *first = host.model();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->sessionId(), QStringLiteral("session_1"));
    EXPECT_FALSE(first->canPlayGuest()) << "no session page plays the guest tiles";
    host.show("session_1", nullptr);
    // Pointer equality is the point here. A new model for the same session would also carry the
    // right id, but would have lost the selected audience and the link already made.
    EXPECT_EQ(host.model(), first) << "the same session keeps its content and state";
    host.show("session_2", nullptr);
    ASSERT_NE(host.model(), nullptr);
    EXPECT_EQ(host.model()->sessionId(), QStringLiteral("session_2"));
    host.show("", nullptr);
    EXPECT_EQ(host.model(), nullptr) << "sharing no longer allowed";
    // Five `show()` calls, two different sessions and one return to the empty id still add up to a
    // single resolution.
    EXPECT_EQ(resolved, 1);

    // Services that cannot be resolved leave the panel without a content.
    SessionShareContentHost broken([]() -> SessionShareContentServices {
        // The host has to catch this itself. An exception that escaped `show()` would end the test
        // before the null check.
        throw ServiceNotRegistered("GuestLiveRefService is not registered");
    });
    broken.show("session_1", nullptr);
    EXPECT_EQ(broken.model(), nullptr);
    // Delivers pending `deleteLater` requests now. No event loop is running at this point, so they
    // would otherwise wait until after the test, when the `m_device` their services point into is
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SessionShareContentViewTest, ShowsTheThreeAudiencesAndCopiesTheExactUrl)
{
    // Connected before the model is made, so the offline code has a box to describe when "with
    // app" is chosen below.
    m_device.box->connectTo(m_box.baseUrl());
    m_model = std::make_unique<SessionShareContentModel>("session_1", m_device.services());
    auto *cubit = m_model->cubit();
    ASSERT_TRUE(
        runUntil([&] { return cubit->slotPhase() == SessionShareSheetCubit::SlotPhase::Ready; }));
    // Both themes run on the same model. That makes the second pass a check that switching
    // audiences and rebuilding the window does not create another share.
    for (const bool dark : {false, true}) {
        show(m_model.get(), "de", dark);
        const QString theme = dark ? "dark" : "light";
        ASSERT_TRUE(shows("sharing.session_share.url_qr"));
        EXPECT_FALSE(shows("sharing.session_share.status_badge"));
        EXPECT_TRUE(shows("sharing.guest.scan_button"));
        EXPECT_TRUE(findItem(*m_window, "sharing.session_share.copy_button")->isEnabled());
        // Reads the code back from the drawn window. Comparing with a list of one also demands
        // that exactly one code is found and that it holds the full URL.
        EXPECT_EQ(decodeShown("sharing.session_share.url_qr"),
                  std::vector<std::string>{cubit->slotUrl().toStdString()});
        shoot("session_share_opponent_link_de_" + theme);

        click("sharing.session_share.mode_with_app_segment");
        ASSERT_TRUE(runUntil(
            [&] { return cubit->localPhase() == SessionShareSheetCubit::SlotPhase::Ready; }));
        QTest::qWait(300);
        ASSERT_TRUE(shows("sharing.session_share.local_qr"));
        // The offline code carries data for the app and no link, so there is nothing to copy.
        EXPECT_FALSE(shows("sharing.session_share.copy_button"));
        EXPECT_TRUE(shows("sharing.guest.scan_button"));
        EXPECT_EQ(decodeShown("sharing.session_share.local_qr"),
                  std::vector<std::string>{cubit->localText().toStdString()});
        shoot("session_share_opponent_offline_de_" + theme);

        click("sharing.session_share.viewer_segment");
        ASSERT_TRUE(runUntil(
            [&] { return cubit->slotPhase() == SessionShareSheetCubit::SlotPhase::Ready; }));
        QTest::qWait(300);
        EXPECT_TRUE(shows("sharing.session_share.status_badge")) << "a pending share activates";
        EXPECT_FALSE(shows("sharing.guest.scan_button"));
        shoot("session_share_viewer_de_" + theme);

        // Restores the starting selection. The model keeps its state across `show()`, so without
        // these two clicks the dark pass would open on the viewer link and its first checks would
        // fail.
        click("sharing.session_share.opponent_segment");
        click("sharing.session_share.mode_without_app_segment");
    }
    EXPECT_EQ(m_device.outbox->enqueued.size(), 1u) << "one share per sheet";

    // Copy puts exactly the slot's URL on the clipboard: the short URL for viewers...
    click("sharing.session_share.viewer_segment");
    click("sharing.session_share.copy_button");
    const auto viewerUrl = QString::fromLatin1(shortBase) + "/" +
                           QString::fromStdString(m_device.outbox->enqueued.at(0).shortCode);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), viewerUrl);
    // ...the signed long URL for the opposing coach.
    click("sharing.session_share.opponent_segment");
    click("sharing.session_share.copy_button");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              *cubit->state().opponent.shortUrl);

    // A revoked share loses its code and its actions.
    auto revoked = m_device.outbox->enqueued.at(0);
    // Works on a copy of the enqueued share, so everything but the status stays the same and the
    // sheet can recognise the update as its own share.
    revoked.status = SessionShareOutboxStatus::Revoked;
    m_device.outbox->publish({revoked});
    click("sharing.session_share.viewer_segment");
    EXPECT_FALSE(shows("sharing.session_share.url_qr"));
    // The button is still there but disabled, so it is looked up directly. `shows()` would say
    // nothing about whether it can be pressed.
    EXPECT_FALSE(findItem(*m_window, "sharing.session_share.copy_button")->isEnabled());
    shoot("session_share_viewer_revoked_de_light");
}

// The chips "with" and "without app" stay two of equal width side by side; in the workspace's
// narrow share panel a label longer than its half wraps inside its chip, chosen (bold) or not,
// in either language.
TEST_F(SessionShareContentViewTest, TheModeChipsHoldTheirLabelsInTheNarrowPanel)
{
    m_model = std::make_unique<SessionShareContentModel>("session_1", m_device.services());
    constexpr int panelWidth = 234;
    // Tells whether a chip's text lies inside it. It looks the items up on every call, because
    // `show()` replaces the window and with it any pointer found before. On failure the result
    // carries the measured sizes.
    const auto fits = [&](const char *key) {
        auto *chip = findItem(
            *m_window,
            QStringLiteral("sharing.session_share.mode_%1_segment").arg(QLatin1String(key)));
        auto *label =
            findItem(*m_window,
                     QStringLiteral("sharing.session_share.mode_%1_label").arg(QLatin1String(key)));
        if (!chip || !label)
            return ::testing::AssertionFailure() << key << " not found";
        // Measures the painted text, not the label item, which may be larger. The text is taken as
        // centred: in a label of 100x40 with content of 60x16 the rectangle starts at 20,12. It is
        // then mapped into the chip's coordinates.
        const QRectF inChip = label->mapRectToItem(
            chip, QRectF(label->width() / 2 - label->property("contentWidth").toReal() / 2,
                         label->height() / 2 - label->property("contentHeight").toReal() / 2,
                         label->property("contentWidth").toReal(),
                         label->property("contentHeight").toReal()));
        // Demands a margin of 4 left and right and 2 above and below. In a chip of 110x40 the text
        // must stay within x 4 to 106 and y 2 to 38.
        if (!QRectF(4, 2, chip->width() - 8, chip->height() - 4).contains(inChip))
            return ::testing::AssertionFailure()
                   << key << ": text " << inChip.width() << "x" << inChip.height() << " at "
                   << inChip.x() << "," << inChip.y() << " in a chip of " << chip->width() << "x"
                   << chip->height();
        return ::testing::AssertionSuccess();
    };
    for (const char *language : {"de", "en"})
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(language) + (dark ? " dark" : " light"));
            show(m_model.get(), language, dark, panelWidth);
            // Both labels are measured after each choice, since the bold face of the chosen one
            // takes more room and may wrap where the regular one does not.
            for (const char *chosen : {"with_app", "without_app"}) {
                click(QStringLiteral("sharing.session_share.mode_%1_segment")
                          .arg(QLatin1String(chosen)));
                QTest::qWait(250);
                EXPECT_TRUE(fits("with_app")) << "chosen: " << chosen;
                EXPECT_TRUE(fits("without_app")) << "chosen: " << chosen;
                auto *with = findItem(*m_window, "sharing.session_share.mode_with_app_segment");
                auto *without =
                    findItem(*m_window, "sharing.session_share.mode_without_app_segment");
                ASSERT_TRUE(with && without);
                EXPECT_EQ(with->width(), without->width());
                // Equal heights matter when just one label wraps: the other chip has to grow along
                // with it.
                EXPECT_EQ(with->height(), without->height());
                EXPECT_EQ(with->y(), without->y()) << "side by side";
            }
            shoot(QStringLiteral("session_share_mode_chips_panel_%1_%2")
                      .arg(QLatin1String(language), dark ? "dark" : "light"));
        }
}

TEST_F(SessionShareContentViewTest, AFailedLinkAndAFailedActivationSayWhatTheUserCanDo)
{
    // A link that could not be made: the headline, then what to do about its failure.
    m_device.outbox->failEnqueueWith = Failure::unknown("disk I/O error");
    m_model = std::make_unique<SessionShareContentModel>("session_1", m_device.services());
    auto *cubit = m_model->cubit();
    for (const char *language : {"de", "en"}) {
        show(m_model.get(), language, true);
        // The model keeps its selection between the two languages, so the click is needed in the
        // first pass and skipped in the second.
        if (cubit->selectedName() != "viewer")
            click("sharing.session_share.viewer_segment");
        ASSERT_TRUE(runUntil(
            [&] { return cubit->slotPhase() == SessionShareSheetCubit::SlotPhase::Failed; }));
        QTest::qWait(300);
        ASSERT_TRUE(shows("sharing.session_share.create_failed_hint"));
        EXPECT_EQ(
            findItem(*m_window, "sharing.session_share.create_failed_hint")
                ->property("text")
                .toString()
                .toStdString(),
            std::string(std::string(language) == "de" ? "Versuche es erneut." : "Try again."));
        shoot(QStringLiteral("81-5-share-link-failed-") + language);
    }

    // A link the cloud did not activate: why it does not open, and how to get a new one.
    m_device.outbox->failEnqueueWith.reset();
    m_model = std::make_unique<SessionShareContentModel>("session_2", m_device.services());
    // The former cubit belonged to the model just replaced, so the pointer has to be fetched again
    // before use.
    cubit = m_model->cubit();
    show(m_model.get(), "de", true);
    click("sharing.session_share.viewer_segment");
    ASSERT_TRUE(
        runUntil([&] { return cubit->slotPhase() == SessionShareSheetCubit::SlotPhase::Ready; }));
    auto failed = m_device.outbox->enqueued.at(0);
    // This failure comes later than the one above: the link was created and Ready, and the outbox
    // then reports that activation failed. The sheet therefore keeps the status badge but takes
    // the code away.
    failed.status = SessionShareOutboxStatus::Failed;
    m_device.outbox->publish({failed});
    ASSERT_TRUE(runUntil(
        [&] { return cubit->shareStatus() == SessionShareSheetCubit::ShareStatus::Failed; }));
    for (const char *language : {"de", "en"}) {
        show(m_model.get(), language, true);
        EXPECT_TRUE(shows("sharing.session_share.status_badge"));
        EXPECT_TRUE(shows("sharing.session_share.activation_failed_hint"));
        EXPECT_FALSE(shows("sharing.session_share.url_qr"));
        shoot(QStringLiteral("81-5-share-activation-failed-") + language);
    }
}

TEST_F(SessionShareContentViewTest, ABlockedOfflineCodeSaysWhyAndSharingCopiesTheLinkInstead)
{
    // No `connectTo` in this test. The missing box connection is what blocks the offline code, and
    // the reason is the last part of the item key awaited below.
    m_model = std::make_unique<SessionShareContentModel>("session_1", m_device.services());
    show(m_model.get(), "en", false);
    click("sharing.session_share.mode_with_app_segment");
    ASSERT_TRUE(
        runUntil([&] { return shows("sharing.session_share.local_blocked.box_not_connected"); }));
    shoot("session_share_offline_blocked_en_light");
    // This desktop has no system share sheet: "Share" copies the link, as its notice says.
    click("sharing.session_share.mode_without_app_segment");
    // The actions depend on the link, which is made asynchronously; a click before they are
    // enabled would do nothing.
    ASSERT_TRUE(runUntil([&] { return m_model->cubit()->actionsEnabled(); }));
    // Emptied first, so text found afterwards can only have come from the click and not from an
    // earlier copy.
    QGuiApplication::clipboard()->clear();
    click("sharing.session_share.system_share_button");
    EXPECT_TRUE(shows("sharing.session_share.url_qr"));
    EXPECT_TRUE(runUntil([&] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("http"))
        << QGuiApplication::clipboard()->text().toStdString();
}

TEST_F(SessionShareContentViewTest, ABoxWithoutGuestWifiPointsToTheWayWithoutTheApp)
{
    // Replaces the answer given in `SetUp`. The box is connected this time, so the sheet must give
    // a different reason than in the test above.
    m_box.answerGuestWifi("", ""); // a guest network without name and key is none
    m_device.box->connectTo(m_box.baseUrl());
    m_model = std::make_unique<SessionShareContentModel>("session_1", m_device.services());
    struct Case
    {
        const char *language;
        const char *text;
    };
    // The German text opens with a low quote and closes with a plain one.
    for (const auto &c :
         {Case{"de", "Diese Box hat noch kein Gast-WLAN. Nutze so lange „Ohne App\"."},
          Case{"en", "This box has no guest WiFi yet. Use „Without app“ in the meantime."}}) {
        SCOPED_TRACE(c.language);
        show(m_model.get(), c.language, false);
        click("sharing.session_share.mode_with_app_segment");
        const QString key = "sharing.session_share.local_blocked.no_guest_wifi";
        ASSERT_TRUE(runUntil([&] { return shows(key); }));
        auto *text = findItem(*m_window, "sharing.session_share.local_blocked_text");
        ASSERT_NE(text, nullptr);
        // The expected texts contain quotation marks outside ASCII, so they are decoded explicitly
        // as UTF-8 before the comparison.
        EXPECT_EQ(text->property("text").toString(), QString::fromUtf8(c.text));
        shoot(QStringLiteral("session_share_offline_no_guest_wifi_%1_light").arg(c.language));
    }
}

TEST_F(SessionShareContentViewTest, TheScannerPipelineReadsAStillPictureOfTheCode)
{
    const OpponentLocalPayload payload{"S", "K",          "10.0.0.5:8080", "session_1",
                                       "T", std::nullopt, std::nullopt};
    QTemporaryDir dir;
    const auto path = dir.filePath("code.png");
    ASSERT_TRUE(qrCodeImage(payload.encode(), 6, 4).save(path));
    // A GStreamer pipeline in place of a camera: `pngdec` decodes the file and `imagefreeze`
    // repeats that one picture as a continuous stream, so the scanner receives frames as it would
    // from a live source.
    QrScanner scanner(
        QrScannerSource{"filesrc location=" + path.toStdString() + " ! pngdec ! imagefreeze"});
    std::vector<std::string> seen;
    scanner.setHandler([&](const std::string &text) {
        seen.push_back(text);
        return true;
    });
    ASSERT_TRUE(scanner.start());
    // Waits for a decoded text and also for a frame, because the preview relies on the latter. The
    // longer limit allows for the pipeline's start.
    ASSERT_TRUE(runUntil([&] { return !seen.empty() && scanner.hasFrame(); }, 10s));
    scanner.stop();
    // The first text is enough, as the frozen picture shows the same code in every frame.
    EXPECT_EQ(seen.front(), payload.encode());
}

TEST_F(SessionShareContentViewTest, ASecondDeviceScansTheShownCodeJoinsTheBoxAndListsTheStream)
{
    // The sharing coach's laptop shows the offline code of its box.
    const auto camera = FakeBox::camera(1, "Main", "rtsp://127.0.0.1/cam");
    // One live recording under `session_1`, with its stream served by the fake box itself. The
    // session id in the scanned code is what leads the joining device to it.
    m_box.answerRecordings(nlohmann::ordered_json::array(
        {FakeBox::recording("rec-1", camera, "session_1", "2026-05-02T15:30:00Z", "live",
                            m_box.baseUrl() + "/hls/live.m3u8", "")}));
    m_device.box->connectTo(m_box.baseUrl());
    m_model = std::make_unique<SessionShareContentModel>("session_1", m_device.services());
    show(m_model.get(), "de", false);
    click("sharing.session_share.mode_with_app_segment");
    ASSERT_TRUE(runUntil([&] {
        return m_model->cubit()->localPhase() == SessionShareSheetCubit::SlotPhase::Ready;
    }));
    QTest::qWait(300);
    // The picture is taken from the window and not encoded afresh from the payload, so the scan
    // also proves that the code as drawn can be read.
    auto *qr = findItem(*m_window, "sharing.session_share.local_qr");
    ASSERT_TRUE(qr);
    const QImage shot = m_window->grabWindow();
    const QRectF box = qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height()));
    QTemporaryDir dir;
    const auto picture = dir.filePath("shown_code.png");
    ASSERT_TRUE(shot.copy(box.toAlignedRect()).scaled(408, 408).save(picture));
    closeTestWindow(m_window);
    // The payload is optional and is filled once the local phase is Ready, which the wait above
    // ensures. The box is then told to require this very key, which the other device can learn
    // only from the picture.
    const auto keyOfTheBox = m_model->cubit()->state().local.payload->key;
    m_box.requireGuestKey(keyOfTheBox);

    // The opposing coach's laptop scans that picture from its own session.
    Device opponent;
    auto theirs = std::make_unique<SessionShareContentModel>(
        "session_theirs",
        opponent.services(QrScannerSource{"filesrc location=" + picture.toStdString() +
                                          " ! pngdec ! imagefreeze"}));
    show(theirs.get(), "de", false);
    click("sharing.guest.scan_button");
    ASSERT_TRUE(theirs->guestJoin());
    auto *join = theirs->guestJoin()->cubit();
    // Nobody clicks between opening the scanner and this step: reading the picture is what moves
    // the join to "confirming".
    ASSERT_TRUE(runUntil([&] { return join->step() == "confirming"; }, 10s));
    QTest::qWait(300);
    EXPECT_TRUE(shows("sharing.guest.scan_confirm_button"));
    shoot("guest_join_confirm_de_light");
    click("sharing.guest.scan_confirm_button");
    // A completed join closes itself, and `guestJoin()` turns null. `join` pointed into it and
    // must not be used after this line.
    ASSERT_TRUE(runUntil([&] { return theirs->guestJoin() == nullptr; }, 10s));
    ASSERT_TRUE(runUntil([&] { return shows("sharing.guest.live_tile"); }));
    shoot("guest_live_tile_de_light");

    ASSERT_EQ(opponent.refs->refs.size(), 1u);
    const auto &ref = opponent.refs->refs[0];
    // The two ids must not be mixed up: `session_theirs` is the session that gets the stream on
    // this device, `session_1` the one under which the box lists it.
    EXPECT_EQ(ref.ownSessionId, "session_theirs");
    EXPECT_EQ(ref.boxSessionId, "session_1");
    EXPECT_EQ(ref.boxNodeId, std::optional<std::string>("box-opp-1"));
    EXPECT_TRUE(opponent.registry->isBorrowed("box-opp-1"));
    EXPECT_EQ(opponent.wifi->joins.size(), 1u);
    // The borrowed box never saw the account's token.
    for (const auto &request : m_box.peer().requests())
        EXPECT_EQ(request.headers.count("authorization"), 0u) << request.target;

    click("sharing.guest.live_remove_button");
    // Removing the tile must clear both records: the stored ref and the registry's mark that the
    // box is borrowed.
    ASSERT_TRUE(runUntil([&] { return opponent.refs->refs.empty(); }));
    EXPECT_FALSE(opponent.registry->isBorrowed("box-opp-1"));
    // The window belongs to the fixture and would outlive the local `theirs`, so it is closed
    // while its model still exists.
    closeTestWindow(m_window);
}

TEST_F(SessionShareContentViewTest, TheGuestJoinSheetScansAndShowsTheNetworkToJoinByHand)
{
    Device opponent;
    // A generated test picture with no code in it: the scanner gets frames and keeps running, so
    // the scanning view can be checked at leisure.
    auto theirs = std::make_unique<SessionShareContentModel>(
        "session_theirs", opponent.services(QrScannerSource{
                              "videotestsrc pattern=smpte ! capsfilter caps=\"video/x-raw,"
                              "width=640,height=480,framerate=10/1\""}));
    show(theirs.get(), "de", true);
    click("sharing.guest.scan_button");
    ASSERT_TRUE(theirs->guestJoin());
    ASSERT_TRUE(runUntil([&] { return theirs->guestJoin()->scanner()->hasFrame(); }, 10s));
    QTest::qWait(200);
    EXPECT_TRUE(shows("sharing.guest.scan_cancel_button"));
    shoot("guest_join_scanner_de_dark");

    // No box answers at the code's address and this desktop cannot join Wi-Fi networks.
    auto *join = theirs->guestJoin()->cubit();
    const OpponentLocalPayload payload{"Zavro-Guest-7", "guest-key-1", "127.0.0.1:1",
                                       "session_1",     "T",           std::string("Derby"),
                                       std::nullopt};
    // Hands the text over directly, as the scanner's handler would. The return value says the code
    // was accepted, and accepting it stops the camera, as checked next.
    ASSERT_TRUE(join->onScanned(payload.encode()));
    QTest::qWait(200);
    EXPECT_FALSE(theirs->guestJoin()->scanner()->running());
    click("sharing.guest.scan_confirm_button");
    // The manual step is the fallback once the automatic attempt has failed, so the limit leaves
    // time for that attempt to run out.
    ASSERT_TRUE(runUntil([&] { return join->step() == "manual_wifi"; }, 20s));
    QTest::qWait(300);
    EXPECT_TRUE(shows("sharing.guest.manual_wifi_name"));
    EXPECT_TRUE(shows("sharing.guest.manual_wifi_key"));
    shoot("guest_join_manual_wifi_de_dark");
    click("sharing.guest.manual_retry_button");
    ASSERT_TRUE(runUntil([&] { return join->step() == "manual_wifi"; }, 20s));
    // One join from the confirm button and one from the retry: the retry tries the network again
    // and does not merely ask the box once more.
    EXPECT_EQ(opponent.wifi->joins.size(), 2u);
    // A join that never reached the box must leave no borrowed stream behind.
    EXPECT_TRUE(opponent.refs->refs.empty());
}

} // namespace

#include "tests/e2e/demo_walkthrough_fixture.h"

#include "app/features/scene_container/view/scene_player_area.h"
#include "domain/features/sharing/opponent_local_payload.h"

#include <QClipboard>
#include <QGuiApplication>

#include <functional>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

constexpr const char *sharingInboxEntity = "entity_inbox_local";

/// The coach shares the derby from its workspace: the opponent's signed link, the offline code
/// for the opposing coach at the pitch, a link for viewers and one of a single scene; and opens
/// a session another club shared from the inbox.
class SharingWalkthroughTest : public DemoWalkthroughTest
{
protected:
    /// The text of the visible QR code `key`; empty while none shows one.
    QString qrText(const QString &key) const
    {
        auto *qr = findTappableItem(*m_window, key);
        return qr ? qr->property("text").toString() : QString();
    }
    /// The session cards the page shows, by the session id in their keys.
    std::vector<std::string> sessionCards() const
    {
        const QString prefix = QStringLiteral("entity.grid.session_card.");
        std::vector<std::string> ids;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->isVisible() && item->objectName().startsWith(prefix))
                ids.push_back(item->objectName().mid(prefix.size()).toStdString());
            for (auto *child : item->childItems())
                walk(child);
        };
        walk(m_window->contentItem());
        return ids;
    }
};

} // namespace

TEST_F(SharingWalkthroughTest, TheCoachSharesTheDerbyWithTheOpponentOfflineWithViewersAndAScene)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    auto *page = loadedSession(DemoIds::firstTeam, DemoIds::twoCameraSession);
    ASSERT_NE(page, nullptr) << m_app->router()->location().toStdString();
    ASSERT_TRUE(runUntil([&] { return videoPlays(page); }, slowStep));
    runTask(page->player()->pause());

    // The share menu opens on the opposing coach and the link without the App, signed with the
    // club's key from the cloud.
    tapWhenShown(*m_window, QStringLiteral("scene_container.menu.share_button"), 10s);
    const auto urlQr = QStringLiteral("sharing.session_share.url_qr");
    ASSERT_TRUE(runUntil([&] { return !qrText(urlQr).isEmpty(); }, 15s)) << "no opponent link";
    const auto opponentLink = qrText(urlQr);
    EXPECT_TRUE(opponentLink.contains(QString::fromLatin1(DemoIds::twoCameraSession)) ||
                opponentLink.contains(QStringLiteral("share")))
        << opponentLink.toStdString();
    EXPECT_GE(m_world.cloud().requestCount(std::string("/api/v1/orgs/") + DemoIds::org +
                                           "/share-signing-key"),
              1);
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("journey_share_01_opponent_link")));

    // With the App: the offline code names the box's guest Wi-Fi, the box and this session, and
    // carries the signed token; there is nothing to copy or send.
    tapWhenShown(*m_window, QStringLiteral("sharing.session_share.mode_with_app_segment"), 5s);
    const auto localQr = QStringLiteral("sharing.session_share.local_qr");
    ASSERT_TRUE(runUntil([&] { return !qrText(localQr).isEmpty(); }, 15s))
        << "no offline code; blocked: "
        << (findItem(*m_window, QStringLiteral("sharing.session_share.local_blocked.no_guest_wifi"))
                ? "no guest Wi-Fi"
                : "see the screenshot");
    const auto parsed = OpponentLocalPayload::parse(qrText(localQr).toStdString());
    const auto *payload = std::get_if<OpponentLocalPayload>(&parsed);
    ASSERT_NE(payload, nullptr) << qrText(localQr).toStdString();
    EXPECT_EQ(payload->ssid, "Zavro-Box-Guest");
    EXPECT_EQ(payload->boxAddress, "127.0.0.1:" + std::to_string(m_world.box().port()));
    EXPECT_EQ(payload->sessionId, DemoIds::twoCameraSession);
    EXPECT_FALSE(payload->share.empty());
    EXPECT_TRUE(
        runUntil([&] { return m_world.box().peer().requestCount("/api/guest-wifi") > 0; }, 1s));
    EXPECT_FALSE(shows(QStringLiteral("sharing.session_share.system_share_button")));
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("journey_share_02_offline_code")));

    // For viewers: a new share of the derby at the cloud, whose short link the code shows.
    tapWhenShown(*m_window, QStringLiteral("sharing.session_share.viewer_segment"), 5s);
    const auto shortBase = QString::fromStdString(m_config.shortLinkBaseUrl) + QStringLiteral("/");
    ASSERT_TRUE(runUntil([&] { return qrText(urlQr).startsWith(shortBase); }, 15s))
        << qrText(urlQr).toStdString();
    const auto code = qrText(urlQr).mid(shortBase.size()).toStdString();
    ASSERT_FALSE(code.empty());
    const auto created = [&]() -> std::optional<nlohmann::ordered_json> {
        for (const auto &share : m_world.sessionShares())
            if (share["short_code"] == code)
                return share;
        return std::nullopt;
    };
    ASSERT_TRUE(runUntil([&] { return created().has_value(); }, slowStep))
        << "the viewer share did not reach the cloud";
    EXPECT_EQ((*created())["session_id"], DemoIds::twoCameraSession);
    EXPECT_EQ((*created())["audience"], "viewer");
    EXPECT_EQ((*created())["created_by"], DemoWorld::trainer().userId);
    EXPECT_GE(std::string((*created())["token"]).size(), 43u);
    // Registered, the link loses its "activating" badge and can be copied.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !shows(QStringLiteral("sharing.session_share.status_badge")); }, 10000));
    tapWhenShown(*m_window, QStringLiteral("sharing.session_share.copy_button"), 5s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shortBase + QString::fromStdString(code));
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("journey_share_03_viewer_link")));
    tapWhenShown(*m_window, QStringLiteral("scene_container.menu.share_button"), 5s);

    // A single scene from its card: its short link is copied and registered at the cloud.
    if (!shows(QStringLiteral("scene_container.menu.scene_menu")))
        tapWhenShown(*m_window, QStringLiteral("scene_container.menu.scenes_button"), 10s);
    const QString scene = QStringLiteral("scene_demo_derby_goal");
    tapWhenShown(*m_window, QStringLiteral("session.scenes.select_event.") + scene, 10s);
    tapWhenShown(*m_window, QStringLiteral("session.scenes.scene_more_button.") + scene, 5s);
    QGuiApplication::clipboard()->clear();
    tapWhenShown(*m_window, QStringLiteral("session.scenes.scene_share_button"), 5s);
    ASSERT_TRUE(runUntil([&] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 10s))
        << "no scene link was copied";
    const auto sceneLink = QGuiApplication::clipboard()->text();
    const auto sceneCode = sceneLink.mid(sceneLink.lastIndexOf(u'/') + 1).toStdString();
    EXPECT_TRUE(runUntil([&] { return m_world.shortLinks().contains(sceneCode); }, slowStep))
        << "the scene link " << sceneLink.toStdString() << " was not registered";
    if (m_world.shortLinks().contains(sceneCode)) {
        EXPECT_FALSE(m_world.shortLinks().at(sceneCode).empty());
    }
    screenshot(QStringLiteral("journey_share_04_scene_link_copied"));
}

TEST_F(SharingWalkthroughTest, ASessionSharedByAnotherClubOpensFromTheInbox)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    m_links->arrive(QString::fromStdString(m_config.landingBaseUrl).replace("http:", "https:") +
                    QStringLiteral("/share/session?v=1&share=") + DemoIds::sharedSessionToken);
    ASSERT_TRUE(runUntil(
        [&] { return m_app->router()->location().contains(QLatin1String(sharingInboxEntity)); },
        15s))
        << m_app->router()->location().toStdString();

    // The landing page opens the imported session itself; leaving it earlier would end the
    // import.
    ASSERT_TRUE(runUntil([&] { return workspace().has_value(); }, 15s));
    QTest::qWait(1500);

    // "Geteilt mit mir" lists it; its card opens its workspace.
    m_app->router()->go(QString::fromStdString(EntityRoute{sharingInboxEntity}.location()));
    ASSERT_TRUE(atLocation(EntityRoute{sharingInboxEntity}.location(), 10s))
        << m_app->router()->location().toStdString();
    std::vector<std::string> cards;
    const bool listed = runUntil(
        [&] {
            cards = sessionCards();
            return !cards.empty();
        },
        10s);
    screenshot(QStringLiteral("journey_share_05_inbox"));
    ASSERT_TRUE(listed) << "the inbox lists no session";
    tapWhenShown(*m_window, QString::fromStdString("entity.grid.session_card." + cards.front()),
                 5s);
    std::optional<ShownWorkspace> host;
    ASSERT_TRUE(runUntil(
        [&] {
            host = workspace();
            auto *shown = host ? (host->gate() ? host->gate()->page() : host->page()) : nullptr;
            return shown && shown->status() == SceneContainerPageController::Status::Ready;
        },
        15s))
        << m_app->router()->location().toStdString();
    auto *shown = host->gate() ? host->gate()->page() : host->page();
    EXPECT_EQ(shown->title(), "Auswärtsspiel bei TV Süd");
    EXPECT_TRUE(m_app->router()->location().contains(QLatin1String(sharingInboxEntity)))
        << m_app->router()->location().toStdString();
    // Its video plays from the other club's share, and the workspace shows it.
    EXPECT_TRUE(runUntil(
        [&] {
            host = workspace();
            shown = host ? (host->gate() ? host->gate()->page() : host->page()) : nullptr;
            return videoPlays(shown) && shows(QStringLiteral("scene_container.player.video"));
        },
        slowStep))
        << "the shared session's video does not play";
    // The picture is fitted into the player area; its videos are its scenes: the side bar lists
    // them, and the selected one plays from its start.
    expectFitted(*shown);
    const auto *ready = std::get_if<SceneContainerReady>(&shown->state());
    ASSERT_TRUE(ready && ready->selectedScene());
    ASSERT_NO_FATAL_FAILURE(expectListed(ready->visibleScenes));
    const auto window = sceneClipWindow(*ready->selectedScene());
    EXPECT_EQ(shown->player()->value().video->id, ready->selectedScene()->id);
    EXPECT_GE(shown->player()->position(), window.start);
    EXPECT_LE(shown->player()->position(), window.start + window.length);
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("journey_share_06_inbox_session")));
}

#include "tests/e2e/demo_walkthrough_fixture.h"

#include "domain/features/entity_hub/entity_visibility_repository.h"

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The box page's panels as the box admin meets them in the App, against the demo box as the
/// demo program equips it: teams of its own, two remote controls, its Wi-Fi and the cloud's
/// storage hours for it.
class BoxPanelsWalkthroughTest : public DemoWalkthroughTest
{
protected:
    void SetUp() override
    {
        m_world.equipBoxWithTeamsAndRemotes();
        DemoWalkthroughTest::SetUp();
    }
    QString textOf(const QString &key) const
    {
        auto *item = findItem(*m_window, key);
        return item ? item->property("text").toString() : QString();
    }
    /// Opens the box page's panel by its rail button and waits until `shown` shows.
    void openPanel(const QString &button, const QString &shown)
    {
        tapWhenShown(*m_window, button, 10s);
        ASSERT_TRUE(runUntilShown(shown, slowStep)) << shown.toStdString();
        QTest::qWait(300);
    }
    /// Signs the trainer in and answers the box's team sheet, which the first connection to the
    /// club's box shows, with every team ticked.
    void signInAndKeepEveryTeam()
    {
        ASSERT_NO_FATAL_FAILURE(signInAsTrainerAndAnswerTheDownloadQuestion());
        tapWhenShown(*m_window, QStringLiteral("recorder_entity_setup.sheet.confirm_button"), 5s);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !shows(QStringLiteral("recorder_entity_setup.sheet.body")); }, 5000));
    }
    /// Signs the trainer in and waits for the team sheet of the box, which shows beneath the
    /// live session's download question: the question is answered first.
    void signInAsTrainerAndAnswerTheDownloadQuestion()
    {
        ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
        ASSERT_TRUE(runUntilShown(QStringLiteral("recorder_entity_setup.sheet.body"), slowStep));
        answerTheLiveDownloadQuestion();
    }
    /// The requests of `method` to `path` that reached the box.
    std::size_t boxRequests(const std::string &method, const std::string &path)
    {
        std::size_t count = 0;
        for (const auto &request : m_world.box().peer().requests())
            count += request.method == method && request.path() == path ? 1 : 0;
        return count;
    }
    std::size_t cloudRequests(const std::string &method, const std::string &path)
    {
        std::size_t count = 0;
        for (const auto &request : m_world.cloud().requests())
            count += request.method == method && request.path() == path ? 1 : 0;
        return count;
    }
};

} // namespace

TEST_F(BoxPanelsWalkthroughTest, TheFirstConnectionAsksWhichOfTheBoxsTeamsThisDeviceShows)
{
    // The club's box announces the club's two teams: the sheet offers both, ticked.
    ASSERT_NO_FATAL_FAILURE(signInAsTrainerAndAnswerTheDownloadQuestion());
    for (const char *team : {DemoIds::firstTeam, DemoIds::secondTeam}) {
        const auto key = QStringLiteral("recorder_entity_setup.sheet.entity_checkbox.") +
                         QString::fromLatin1(team);
        ASSERT_TRUE(shows(key)) << team;
        EXPECT_TRUE(findItem(*m_window, key)->property("ticked").toBool()) << team;
    }
    EXPECT_FALSE(shows(QStringLiteral("recorder_entity_setup.sheet.dismiss_button")))
        << "a first connection is answered, not dismissed";
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("h101_01_team_sheet")));

    // The coach keeps the U17 only.
    tapWhenShown(*m_window,
                 QStringLiteral("recorder_entity_setup.sheet.entity_checkbox.") +
                     QString::fromLatin1(DemoIds::secondTeam),
                 5s);
    tapWhenShown(*m_window, QStringLiteral("recorder_entity_setup.sheet.confirm_button"), 5s);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !shows(QStringLiteral("recorder_entity_setup.sheet.body")); }, 5000));
    std::vector<EntityVisibilityRecord> decisions;
    auto watching = m_locator.get<EntityVisibilityRepository>()->watchAll().listen(
        [&](const std::vector<EntityVisibilityRecord> &all) { decisions = all; });
    const auto statusOf = [&](const char *team) -> std::optional<EntityVisibilityStatus> {
        for (const auto &record : decisions)
            if (record.entityId == team)
                return record.status;
        return std::nullopt;
    };
    EXPECT_TRUE(runUntil(
        [&] {
            return statusOf(DemoIds::firstTeam) == EntityVisibilityStatus::Visible &&
                   statusOf(DemoIds::secondTeam) == EntityVisibilityStatus::Hidden;
        },
        10s));
    watching.cancel();
    screenshot(QStringLiteral("h101_02_after_team_sheet"));

    // Answered once, the sheet does not come back when the App starts again on the box.
    quitApp();
    ASSERT_NO_FATAL_FAILURE(startApp({}));
    ASSERT_NO_FATAL_FAILURE(settle());
    QTest::qWait(3000);
    EXPECT_FALSE(shows(QStringLiteral("recorder_entity_setup.sheet.body")));
}

TEST_F(BoxPanelsWalkthroughTest, TheBoxAdminLinksStorageAndAClubAndManagesTeamsRemotesAndWifi)
{
    ASSERT_NO_FATAL_FAILURE(signInAndKeepEveryTeam());
    ASSERT_NO_FATAL_FAILURE(signInAsBoxAdmin());

    // The cloud storage the box books: 17.25 of 20 hours, by two people.
    ASSERT_NO_FATAL_FAILURE(openPanel(QStringLiteral("box.main_menu.storage_button"),
                                      QStringLiteral("recorder_storage.percent_badge")));
    EXPECT_EQ(textOf(QStringLiteral("recorder_storage.percent_badge")), QStringLiteral("86%"));
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("h101_10_box_storage")));
    // More hours by a code: the code goes to the cloud's pairing.
    tapWhenShown(*m_window, QStringLiteral("recorder_storage.add_more_button"), 5s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("recorder_storage.pair_dialog.code_field"), 5s));
    type(QStringLiteral("recorder_storage.pair_dialog.code_field"), QStringLiteral("135790"));
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("h101_11_box_storage_code")));
    tapWhenShown(*m_window, QStringLiteral("recorder_storage.pair_dialog.submit_button"), 5s);
    EXPECT_TRUE(
        runUntil([&] { return cloudRequests("POST", "/api/v1/recorders/pair") == 1; }, 10s));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !shows(QStringLiteral("recorder_storage.pair_dialog.code_field")); }, 10000));

    // The clubs the box records for: the demo club, and a second one linked by its code after a
    // wrong one.
    ASSERT_NO_FATAL_FAILURE(openPanel(QStringLiteral("box.main_menu.org_pairing_button"),
                                      QStringLiteral("recorder_org_pairing.org_name.") +
                                          QString::fromLatin1(DemoIds::org)));
    EXPECT_EQ(textOf(QStringLiteral("recorder_org_pairing.org_name.") +
                     QString::fromLatin1(DemoIds::org)),
              QStringLiteral("HSG Demo"));
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("h101_12_box_org_pairing")));
    tapWhenShown(*m_window, QStringLiteral("recorder_org_pairing.pair_button"), 5s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("recorder_org_pairing.dialog.code_field"), 5s));
    type(QStringLiteral("recorder_org_pairing.dialog.code_field"), QStringLiteral("111111"));
    tapWhenShown(*m_window, QStringLiteral("recorder_org_pairing.dialog.submit_button"), 5s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("recorder_org_pairing.dialog.error_text"), 10s));
    EXPECT_FALSE(textOf(QStringLiteral("recorder_org_pairing.dialog.error_text")).isEmpty());
    EXPECT_EQ(boxRequests("POST", "/api/authorize-org"), 0u) << "a wrong code reached the box";
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("h101_13_box_org_pairing_wrong_code")));
    type(QStringLiteral("recorder_org_pairing.dialog.code_field"),
         QString::fromLatin1(DemoIds::orgPairingCode));
    tapWhenShown(*m_window, QStringLiteral("recorder_org_pairing.dialog.submit_button"), 5s);
    ASSERT_TRUE(
        runUntilShown(QStringLiteral("recorder_org_pairing.org_name.org_demo_partner"), 10s));
    EXPECT_EQ(textOf(QStringLiteral("recorder_org_pairing.org_name.org_demo_partner")),
              QStringLiteral("TV Süd"));
    EXPECT_EQ(boxRequests("POST", "/api/authorize-org"), 1u);
    const auto &orgs = m_world.box().admin().orgs;
    EXPECT_TRUE(std::any_of(orgs.begin(), orgs.end(),
                            [](const auto &org) { return org.first == "org_demo_partner"; }));

    // The club's teams: the U19 is renamed, and the new name is at the cloud.
    ASSERT_NO_FATAL_FAILURE(openPanel(QStringLiteral("box.main_menu.entities_button"),
                                      QStringLiteral("recorder_setup.entities_menu.row.") +
                                          QString::fromLatin1(DemoIds::firstTeam)));
    EXPECT_TRUE(shows(QStringLiteral("recorder_setup.entities_menu.row.") +
                      QString::fromLatin1(DemoIds::secondTeam)));
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("h101_14_box_teams")));
    tapWhenShown(*m_window,
                 QStringLiteral("recorder_setup.entities_menu.actions.") +
                     QString::fromLatin1(DemoIds::secondTeam),
                 5s);
    tapWhenShown(*m_window, QStringLiteral("recorder_setup.entities_menu.actions.edit"), 5s);
    ASSERT_TRUE(
        runUntilShown(QStringLiteral("recorder_setup.entities_edit_dialog.name_field"), 5s));
    type(QStringLiteral("recorder_setup.entities_edit_dialog.name_field"),
         QStringLiteral("HSG Demo A-Jugend"));
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("h101_15_box_team_rename")));
    tapWhenShown(*m_window, QStringLiteral("recorder_setup.entities_edit_dialog.confirm_button"),
                 5s);
    EXPECT_TRUE(
        runUntil([&] { return uploadedValue(DemoIds::secondTeam, "name") == "HSG Demo A-Jugend"; },
                 slowStep))
        << "the new name did not reach the cloud";
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("h101_16_box_team_renamed")));

    // The remote controls: the foot switch, not set up yet, is given its model.
    ASSERT_NO_FATAL_FAILURE(openPanel(QStringLiteral("box.main_menu.input_button"),
                                      QStringLiteral("box_input.device.usb:046d:c538:1-1.2")));
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("h101_17_box_remotes")));
    tapWhenShown(*m_window, QStringLiteral("box_input.setup.usb:1209:f001:1-1.3"), 5s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("box_input.setup_sheet.body"), 5s));
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("h101_18_box_remote_setup_sheet")));
    tapWhenShown(*m_window, QStringLiteral("box_input.profile.footswitch"), 5s);
    EXPECT_TRUE(runUntil(
        [&] {
            for (const auto &device : m_world.box().input().devices)
                if (device.value("device_key", "") == "usb:1209:f001:1-1.3")
                    return device.value("profile_id", "") == "footswitch";
            return false;
        },
        10s))
        << boxRequests("POST", "/api/admin/input/devices/profile") << " profile requests";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !shows(QStringLiteral("box_input.setup_sheet.body")); }, 10000));

    // The Wi-Fi: the networks the box sees, and a new guest code.
    ASSERT_NO_FATAL_FAILURE(openPanel(QStringLiteral("box.main_menu.router_config_button"),
                                      QStringLiteral("box_config.router.guest_wifi_key")));
    EXPECT_TRUE(
        runUntilShown(QStringLiteral("box_config.router.glinet.network_tile.Vereinsheim"), 10s));
    EXPECT_TRUE(shows(QStringLiteral("box_config.router.glinet.network_tile.Kiosk")));
    EXPECT_EQ(textOf(QStringLiteral("box_config.router.guest_wifi_key")),
              QStringLiteral("48213377"));
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("h101_19_box_wifi")));
    tapWhenShown(*m_window, QStringLiteral("box_config.router.guest_wifi_rotate_button"), 5s);
    tapWhenShown(*m_window, QStringLiteral("box_config.router.guest_wifi_rotate_confirm_button"),
                 5s);
    EXPECT_TRUE(runUntil(
        [&] {
            return textOf(QStringLiteral("box_config.router.guest_wifi_key")) ==
                   QStringLiteral("90517264");
        },
        30s))
        << textOf(QStringLiteral("box_config.router.guest_wifi_key")).toStdString();
    EXPECT_EQ(m_world.box().settings().rotations, 1);
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("h101_20_box_wifi_rotated")));
}

/*
 * Renders the voice panels in a test window and works them with mouse events, checking texts,
 * visibility and the calls that reach a fake transport. One group of tests shows the panel of a
 * joined channel, backed directly by a cubit; the other shows the channel list, backed by a model
 * whose services come from a locator. The interface runs in German because the expected texts are
 * German. Helpers build the objects first and the window last, and taking down goes the other way
 * round. A separate test covers the initials and colours of members.
 */
#include "app/features/voice/active_voice_cubit.h"
#include "app/features/voice/voice_engine_factory.h"
#include "app/features/voice/voice_member_text.h"
#include "app/features/voice/voice_panel_model.h"
#include "app/features/voice/voice_registration.h"
#include "app/features/voice/web_rtc_voice_engine.h"
#include "app/shared/channels/method_channel.h"
#include "app/shared/l10n/app_translator.h"

#include "core/async/timer_source.h"
#include "core/locator/service_locator.h"
#include "domain/features/permissions/permission_service.h"
#include "tests/app/features/voice/fake_voice_stack.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_permission_context_source.h"
#include "tests/fakes/fake_voice_transport.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"
#include "tests/support/test_artifacts.h"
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

// Gives the same answer to whatever is asked, and notes each permission that was asked for. The
// list is mutable because decide() is const.
class FixedDecision final : public PermissionService
{
public:
    explicit FixedDecision(bool allow) : m_allow(allow) {}
    Decision decide(const PermissionContext &, Permission permission,
                    const PermissionScope &) const override
    {
        decided.push_back(permission);
        return m_allow ? Decision::allowed() : Decision::denied(DenialReason::NotMember);
    }
    mutable std::vector<Permission> decided;

private:
    bool m_allow;
};

class VoiceViewsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Has to be chosen before the first Quick window is created. Software rendering lets the
        // views be drawn without a GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
    }
    void TearDown() override
    {
        // The window goes first, since its bindings read the model and the cubit through plain
        // pointers. Destroying those earlier would leave the bindings pointing at freed objects.
        closeTestWindow(m_window);
        m_model.reset();
        if (m_cubit)
            runTask(m_cubit->closeChannel());
        m_cubit.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // Joins a channel of three as peer-b, with the given answer to the microphone request.
    // Anything but a grant leaves the member listening, which is how the tests reach the blocked
    // view.
    void joinChannel(VoicePermissionFacility::Outcome microphone)
    {
        class Permissions : public VoicePermissionFacility
        {
        public:
            explicit Permissions(Outcome o) : outcome(o) {}
            QCoro::Task<Outcome> requestMicrophone() override { co_return outcome; }
            QCoro::Task<Outcome> requestNotifications() override { co_return Outcome::Granted; }
            void openAppSettings() override {}
            Outcome outcome;
        };
        WebRtcVoiceEngineOptions options;
        options.peerConnectionFactory = m_stack.factory();
        options.microphoneFactory = m_stack.microphone();
        options.timers = m_clock;
        ActiveVoiceCubitDeps deps;
        deps.channelId = "ch-1";
        deps.channelName = "Trainerteam";
        deps.displayName = "Ben";
        deps.sessionId = "s1";
        deps.engine = WebRtcVoiceEngine::create(std::move(options));
        deps.transport = m_transport;
        deps.permissions = std::make_shared<Permissions>(microphone);
        deps.channels = &m_channels;
        deps.timers = m_clock;
        // The last value of a member marks listen-only, so Carla can hear but not talk. The
        // revision at the end is 3, so a roster event would need a higher one to be taken over.
        m_transport->joinAnswer = VoiceJoinResult{"peer-b",
                                                  "token-1",
                                                  {{"peer-b", "Ben Krüger", false},
                                                   {"peer-a", "Anna Schmidt", false},
                                                   {"peer-c", "Carla", true}},
                                                  3};
        m_cubit = std::make_shared<ActiveVoiceCubit>(std::move(deps));
        runTask(m_cubit->join());
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // Opens a new window over the existing cubit. Items found in the previous window are gone
    // after this call and must be looked up again.
    void showActive(bool dark)
    {
        closeTestWindow(m_window);
        m_window = createTestWindow(
            m_engine,
            {"voice_active_view_test", 380, 640, "ActiveVoiceCubit cubit",
             " Rectangle { anchors.fill: parent; color: host.Theme.current.background;"
             " ActiveVoicePanel { anchors.fill: parent; cubit: host.cubit } }"},
            {{"cubit", QVariant::fromValue(m_cubit.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        // Waits in real time so that the first frame is drawn and opening animations can end
        // before positions are read or pictures taken.
        QTest::qWait(200);
    }
    // Builds a new locator, model and window on each call, while the fake transport stays, with
    // its channels and recorded calls. A test can therefore show the list again in another theme
    // or with other components missing.
    void showSheet(bool allowCreate, bool dark = false,
                   std::optional<VoiceMediaAvailability> media = std::nullopt)
    {
        closeTestWindow(m_window);
        // The model was built from services of the old locator, so it is released before that
        // locator is replaced on the next line.
        m_model.reset();
        m_locator = std::make_unique<ServiceLocator>();
        m_locator->registerSingleton<RecorderVoiceTransport>(m_transport);
        // What the installation lacks (nothing unless told), and the App's own voice
        // registration over it.
        ServiceReplacements::replace(*m_locator, std::make_shared<VoiceMediaAvailability>(
                                                     media.value_or(VoiceMediaAvailability{})));
        registerVoice(*m_locator, m_channels);
        m_contexts = std::make_shared<SettableContextSource>();
        m_locator->registerSingleton<PermissionContextSource>(m_contexts);
        // Decides whether the create button is offered, as the same answer is given to each
        // permission question.
        m_locator->registerSingleton<PermissionService>(
            std::make_shared<FixedDecision>(allowCreate));
        m_locator->registerSingleton<AuthStateRepository>(
            std::make_shared<FakeAuthStateRepository>());
        m_model = std::make_unique<VoicePanelModel>(VoicePanelModel::servicesFrom(*m_locator));
        m_model->show(QStringLiteral("channels"), "s1", "team-a", std::string("box-1"));
        // Waits for the loaded list before the window is made, so the view does not start in its
        // loading state.
        ASSERT_TRUE(runUntil(
            [&] { return m_model->channels()->status() == VoiceChannelsCubit::Status::Loaded; }));
        m_window = createTestWindow(
            m_engine,
            {"voice_sheet_view_test", 380, 640, "VoicePanelModel model",
             " Rectangle { anchors.fill: parent; color: host.Theme.current.background;"
             " VoiceChannelsPanel { anchors.fill: parent; "
             "model: host.model } }"},
            {{"model", QVariant::fromValue(m_model.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        QTest::qWait(200);
    }
    // Gives the middle of an item in scene coordinates, as the mouse helpers expect. A missing
    // item is recorded as a failure and yields the point (0, 0), so the test goes on instead of
    // crashing.
    QPoint centreOf(const QString &key)
    {
        auto *item = findItem(*m_window, key);
        EXPECT_NE(item, nullptr) << key.toStdString();
        if (!item)
            return {};
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // Moves in ten steps, because a gesture handler needs intermediate positions and not a single
    // jump. With up = 60 the pointer rises 6 pixels at a time; y grows downwards, so the distance
    // is subtracted.
    void drag(const QPoint &from, int up)
    {
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseMove(m_window.get(), from - QPoint(0, up * i / 10), 16);
        }
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, from - QPoint(0, up), 16);
        QTest::qWait(50);
    }

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::shared_ptr<FakeVoiceTransport> m_transport = std::make_shared<FakeVoiceTransport>();
    std::shared_ptr<ManualTimerSource> m_clock = std::make_shared<ManualTimerSource>();
    MethodChannelRegistry m_channels;
    FakeVoiceStack m_stack;
    std::shared_ptr<ActiveVoiceCubit> m_cubit;
    std::unique_ptr<ServiceLocator> m_locator;
    std::shared_ptr<SettableContextSource> m_contexts;
    std::unique_ptr<VoicePanelModel> m_model;
};

TEST_F(VoiceViewsTest, PushToTalkHoldsLocksByDragAndReleases)
{
    joinChannel(VoicePermissionFacility::Outcome::Granted);
    // Talking must be possible before the window opens. Otherwise the button would be missing, as
    // the test of the blocked microphone shows.
    ASSERT_EQ(m_cubit->pttName(), "idle");
    showActive(false);
    EXPECT_TRUE(isShown(*m_window, "voice.active.member_card.peer-a"));
    EXPECT_FALSE(isShown(*m_window, "voice.active.mic_blocked_banner"));
    const auto button = centreOf("voice.active.ptt_button");

    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, button);
    EXPECT_EQ(m_cubit->pttName(), "holding");
    saveScreenshot(*m_window, "voice_active_panel_holding_de_light");
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, button);
    EXPECT_EQ(m_cubit->pttName(), "idle");

    // The two drags enclose the threshold: 30 pixels is still an ordinary press that ends on
    // release, while 60 pixels locks. A new threshold in the view has to stay between them or
    // these numbers must follow.
    drag(button, 30);
    EXPECT_EQ(m_cubit->pttName(), "idle");
    drag(button, 60);
    EXPECT_EQ(m_cubit->pttName(), "locked");
    auto *hint = findItem(*m_window, "voice.active.ptt_hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->property("text").toString(), "Dauersprechen aktiv — tippen zum Beenden");
    // While locked, a full click ends the talking and must not start a new hold.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, button);
    EXPECT_EQ(m_cubit->pttName(), "idle");
    EXPECT_EQ(hint->property("text").toString(), "Loslassen = stumm · ↑ wischen = Dauersprechen");

    m_transport->eventStream.add(VoiceSpeakingEvent{"ch-1", "peer-a", true});
    QTest::qWait(200);
    EXPECT_TRUE(isShown(*m_window, "voice.active.level.peer-a"));
    // A listen-only member never shows the meter, even when reported speaking.
    m_transport->eventStream.add(VoiceSpeakingEvent{"ch-1", "peer-c", true});
    QTest::qWait(50);
    EXPECT_FALSE(isShown(*m_window, "voice.active.level.peer-c"));
    saveScreenshot(*m_window, "voice_active_panel_de_light");
    showActive(true);
    saveScreenshot(*m_window, "voice_active_panel_de_dark");

    // Looked up anew because switching to the dark theme replaced the window; hint and button
    // belong to the old one.
    const auto leave = centreOf("voice.active.leave_button");
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, leave);
    // The leave runs asynchronously after the click, so the phase is awaited and not read at once.
    ASSERT_TRUE(runUntil([&] { return m_cubit->phase() == ActiveVoiceCubit::Phase::Left; }));
}

TEST_F(VoiceViewsTest, WithoutTheMicrophoneTheBannerAsksForIt)
{
    joinChannel(VoicePermissionFacility::Outcome::Denied);
    showActive(false);
    // The banner takes the place of the button and its hint; showing both would offer a control
    // that cannot work.
    EXPECT_TRUE(isShown(*m_window, "voice.active.mic_blocked_banner"));
    EXPECT_FALSE(isShown(*m_window, "voice.active.ptt_button"));
    EXPECT_FALSE(isShown(*m_window, "voice.active.ptt_hint"));
    auto *cta = findItem(*m_window, "voice.active.mic_blocked_cta");
    ASSERT_NE(cta, nullptr);
    EXPECT_EQ(cta->property("text").toString(), "Erlauben");
    saveScreenshot(*m_window, "voice_active_panel_mic_blocked_de_light");
}

TEST_F(VoiceViewsTest, TheSheetListsChannelsMembersAndWhoSpeaks)
{
    // Six members are more than the row of avatars shows, which brings out the counter for the
    // rest.
    std::vector<VoiceMember> six;
    for (int i = 1; i <= 6; ++i)
        six.push_back({"p" + std::to_string(i), "Spieler " + std::to_string(i), false});
    m_transport->channels = {
        {"ch-1", "Trainerteam", true, 2, six},
        {"ch-2", "Bank", false, 1, {{"q1", "Lena Vogt", false}}},
        {"ch-3", "Tribüne", false, 0, {}},
    };
    showSheet(true);
    // Two members speak at once, but the line has room for one name. p3 comes before p5 in the
    // member list and is the one expected.
    m_transport->eventStream.add(VoiceSpeakingEvent{"ch-1", "p3", true});
    m_transport->eventStream.add(VoiceSpeakingEvent{"ch-1", "p5", true});
    QTest::qWait(100);

    const auto textOf = [&](const QString &key) {
        auto *item = findItem(*m_window, key);
        // A missing item yields a text that no expectation matches, so the comparison fails with a
        // readable message instead of a null access.
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    };
    EXPECT_EQ(textOf("voice.sheet.member_count.ch-1"), "6 im Kanal");
    EXPECT_EQ(textOf("voice.sheet.member_count.ch-2"), "1 im Kanal");
    EXPECT_EQ(textOf("voice.sheet.member_count.ch-3"), "leer");
    EXPECT_EQ(textOf("voice.sheet.speaking.ch-1"), "Spieler 3 spricht…");
    EXPECT_TRUE(isShown(*m_window, "voice.avatars.avatar.p4"));
    EXPECT_FALSE(isShown(*m_window, "voice.avatars.avatar.p5"));
    // Four avatars are shown, p1 to p4, and 6 - 4 = 2 remain. The key holds no channel id, but the
    // other channels have too few members to show a counter.
    EXPECT_EQ(textOf("voice.avatars.more"), "+2");
    EXPECT_TRUE(isShown(*m_window, "voice.sheet.create_channel_button"));
    saveScreenshot(*m_window, "voice_channel_sheet_de_light");
    showSheet(true, true);
    saveScreenshot(*m_window, "voice_channel_sheet_de_dark");

    // Creating: a name of spaces creates nothing, a name creates the channel.
    tapWhenShown(*m_window, "voice.sheet.create_channel_button");
    // Searched only after the second window is up, since the first one and its items are gone. The
    // same field is then used for both attempts below.
    auto *field = findItem(*m_window, "voice.sheet.create_channel_name_field");
    ASSERT_NE(field, nullptr);
    field->setProperty("text", "   ");
    tapWhenShown(*m_window, "voice.sheet.create_channel_confirm_button");
    QTest::qWait(50);
    EXPECT_TRUE(m_transport->callsStartingWith("create").empty());
    // Confirming closed the dialog although nothing was created, so it has to be opened again.
    tapWhenShown(*m_window, "voice.sheet.create_channel_button");
    field->setProperty("text", " Co-Trainer ");
    saveScreenshot(*m_window, "voice_create_channel_dialog_de_light");
    tapWhenShown(*m_window, "voice.sheet.create_channel_confirm_button");
    ASSERT_TRUE(runUntil([&] { return !m_transport->callsStartingWith("create").empty(); }));
    // The spaces around the name are removed before it is sent. The single entry also shows that
    // the blank attempt did not go out late.
    EXPECT_EQ(m_transport->callsStartingWith("create"),
              std::vector<std::string>{"create s1 Co-Trainer"});
}

TEST_F(VoiceViewsTest, WithoutThePermissionThereIsNoCreateButton)
{
    m_transport->channels = {{"ch-1", "Trainerteam", true, 0, {}}};
    showSheet(false);
    // Joining does not depend on the right to create, so its button must remain when the other one
    // is absent.
    EXPECT_TRUE(isShown(*m_window, "voice.sheet.join_button.ch-1"));
    EXPECT_FALSE(isShown(*m_window, "voice.sheet.create_channel_button"));
}

TEST_F(VoiceViewsTest, WithoutItsAudioComponentsVoiceIsShownUnavailableAndNotJoined)
{
    m_transport->channels = {{"ch-1", "Trainerteam", true, 0, {}}};
    // The list names what the installation lacks, and the same names appear in the message shown
    // to the user.
    showSheet(true, false, VoiceMediaAvailability{{"webrtcbin", "opusenc"}});
    ASSERT_TRUE(isShown(*m_window, "voice.sheet.unavailable"));
    EXPECT_EQ(findItem(*m_window, "voice.sheet.unavailable")->property("text").toString(),
              QStringLiteral("Funk ist auf diesem Computer nicht verfügbar: Es fehlen die "
                             "Audio-Komponenten webrtcbin, opusenc."));
    saveScreenshot(*m_window, "voice_unavailable_de_light");
    // Calls the model directly, past the view. The refusal must therefore sit in the model and not
    // merely in a hidden button.
    m_model->join(QStringLiteral("ch-1"), QStringLiteral("Trainerteam"));
    // Gives a join that should not happen the time to reach the transport, as otherwise the empty
    // list would prove little.
    QTest::qWait(100);
    EXPECT_TRUE(m_transport->callsStartingWith("join").empty())
        << "a channel without sound was joined";

    // An empty list means that nothing is missing, so the notice disappears again.
    showSheet(true, false, VoiceMediaAvailability{});
    EXPECT_FALSE(isShown(*m_window, "voice.sheet.unavailable"));
}

TEST(VoiceMemberText, InitialsAndStableColours)
{
    struct Case
    {
        const char *name;
        const char *initials;
    };
    // A single word gives its first two letters, several words give the first letter of the first
    // and of the last: Anna Maria Schmidt becomes AS. Blank names give a question mark, and extra
    // spaces do not count as words. The flag consists of two code points but counts as one letter,
    // so cutting by code units would tear it apart.
    const std::vector<Case> cases{{"", "?"},
                                  {"   ", "?"},
                                  {"anna", "AN"},
                                  {"Anna Maria Schmidt", "AS"},
                                  {"  ben  krüger ", "BK"},
                                  {"🇩🇪land Ölz", "🇩🇪Ö"}};
    for (const auto &c : cases)
        EXPECT_EQ(voiceInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials))
            << c.name;
    EXPECT_EQ(voiceAvatarColorIndex("peer-1"), voiceAvatarColorIndex("peer-1"));
    // The empty id is included because it too must give a valid index, from 0 to 4.
    for (const auto *id : {"a", "peer-1", "peer-2", ""})
        EXPECT_LT(voiceAvatarColorIndex(id), 5);
}

} // namespace

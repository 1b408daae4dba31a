/*
 * Drives the whole App against a simulated world and checks what the coach reads when a camera or
 * a download fails. Both tests sign in, wait for an undisturbed state, inject a fault through
 * m_world, then poll the visible items until the expected German sentence appears. They switch the
 * translator to English and back while the fault still stands, so the same message has to follow
 * the language. Afterwards one test recovers by a tap on the card and the other by letting the
 * storage serve again without another tap.
 */
#include "tests/e2e/demo_walkthrough_fixture.h"

#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"

#include <QRegularExpression>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// What the team page and the workspace tell the coach when a recording or a download runs into
/// trouble: the session card's banner of a camera the box restarts, and the download panel's
/// word on a start the download engine could not make.
class TroubleNoticeWalkthroughTest : public DemoWalkthroughTest
{
protected:
    // Finds the card by the live session's id and searches within it, so an item with the same key
    // elsewhere in the window does not count. The lookup runs anew on each call and gives null
    // while the card or the item is missing.
    QQuickItem *inLiveCard(const QString &key) const
    {
        auto *card = findItem(*m_window, QStringLiteral("entity.grid.session_card.") +
                                             QString::fromLatin1(DemoIds::liveSession));
        return card ? findInItems(card, key) : nullptr;
    }
    // False covers both a hidden item and one that does not exist, so a negative check passes in
    // either case.
    bool liveCardShows(const QString &key) const
    {
        auto *item = inLiveCard(key);
        return item && item->isVisible();
    }
    // A missing item reads as an empty text, which lets a polling condition compare sentences
    // before the banner exists.
    QString liveCardText(const QString &key) const
    {
        auto *item = inLiveCard(key);
        return item ? item->property("text").toString() : QString();
    }
    std::vector<AppNoticeSpec> notices() { return m_locator.get<AppNoticeCenter>()->visible(); }
};

} // namespace

TEST_F(TroubleNoticeWalkthroughTest, TheLiveCardCountsDownACameraRestartAndRetriesAFailedOne)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    ASSERT_TRUE(runUntilShown(QStringLiteral("entity.grid.session_card.") +
                                  QString::fromLatin1(DemoIds::liveSession),
                              10s));
    // The suffix 1 in these keys is the same number the box gets in the expected call "start 1"
    // after the tap on retry.
    const auto banner = QStringLiteral("box.disruption_banner.1");
    const auto text = QStringLiteral("box.disruption_banner.1.text");
    const auto retry = QStringLiteral("box.disruption_banner.retry_button.1");
    EXPECT_FALSE(liveCardShows(banner)) << "the camera records undisturbed";

    // The box restarts the wide camera: the card says so and counts down to the next attempt.
    m_world.disruptWideCamera(DemoWorld::CameraDisruption::Restarting);
    ASSERT_TRUE(runUntil([&] { return liveCardShows(banner); }, slowStep));
    // The anchors demand the whole sentence, with the attempt fixed at 2/5 and the seconds as the
    // one captured part.
    const QRegularExpression countdown(
        QStringLiteral("^Verbindung zur Kamera verloren — neuer Versuch in (\\d+)s \\(2/5\\)$"));
    // A text ending in "in 12s (2/5)" gives 12. Any other text, an empty one included, gives -1,
    // so callers test for more than 0 before they trust the number.
    const auto secondsShown = [&] {
        const auto match = countdown.match(liveCardText(text));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    ASSERT_TRUE(runUntil([&] { return secondsShown() > 0; }, 5s))
        << liveCardText(text).toStdString();
    const int first = secondsShown();
    EXPECT_LE(first, 30);
    // The lower bound matters: if first is 12, a reading of 11 passes, while the -1 of a vanished
    // or changed sentence would also be below 12 without any countdown having moved.
    EXPECT_TRUE(runUntil([&] { return secondsShown() > 0 && secondsShown() < first; }, 5s))
        << "the countdown stands at " << liveCardText(text).toStdString();
    EXPECT_FALSE(liveCardShows(retry)) << "the box is still trying by itself";
    // The card is narrow, yet the countdown at the sentence's end is not cut off.
    EXPECT_FALSE(inLiveCard(text)->property("truncated").toBool());
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("h101_30_session_card_camera_restarting")));

    // The box gives up: the card says why and offers the retry, which the box takes.
    m_world.disruptWideCamera(DemoWorld::CameraDisruption::RestartFailed);
    ASSERT_TRUE(runUntil(
        [&] {
            return liveCardText(text) ==
                   QStringLiteral("Aufnahme abgebrochen — Kamera nicht erreichbar");
        },
        slowStep))
        << liveCardText(text).toStdString();
    ASSERT_TRUE(runUntil([&] { return liveCardShows(retry); }, 5s));
    EXPECT_FALSE(inLiveCard(text)->property("truncated").toBool());
    auto &translator = AppTranslator::of(*m_engine);
    // The camera stays failed here, so the sentence on display has to be translated in place, with
    // no new event from the box.
    ASSERT_TRUE(translator.setLanguage("en").ok());
    EXPECT_TRUE(runUntil(
        [&] {
            return liveCardText(text) == QStringLiteral("Recording aborted — Camera unreachable");
        },
        5s))
        << liveCardText(text).toStdString();
    ASSERT_TRUE(translator.setLanguage("de").ok());
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("h101_31_session_card_camera_failed")));
    // An earlier "start 1" may already be in the list, so the size before the tap is kept and the
    // list has to grow past it.
    const auto calls = m_world.box().recordingState().calls.size();
    tapWhenShown(*m_window, retry, 5s);
    EXPECT_TRUE(runUntil(
        [&] {
            const auto &made = m_world.box().recordingState().calls;
            // The size check comes first and also guards back(): a list longer than the old count
            // cannot be empty.
            return made.size() > calls && made.back() == "start 1";
        },
        10s));
    EXPECT_TRUE(runUntil([&] { return !liveCardShows(banner); }, slowStep))
        << "the banner stays after the camera records again";
    // A successful retry must leave no notice of a failed restart behind, even when the banner
    // itself is gone.
    for (const auto &notice : notices())
        EXPECT_NE(notice.id, "recording-restart-failed-1") << notice.message;
    screenshot(QStringLiteral("h101_32_session_card_camera_restarted"));
}

TEST_F(TroubleNoticeWalkthroughTest, ADownloadTheStorageRefusesSaysWhyAndStartsOnceItServes)
{
    constexpr const char *training = "session_demo_u17_t3";
    constexpr const char *trainingVideo = "/hls/video_session_demo_u17_t3/";
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    auto *page = loadedSession(DemoIds::firstTeam, training);
    ASSERT_NE(page, nullptr);
    // Playback is established while the storage still answers normally; the refusal is installed
    // later.
    ASSERT_TRUE(runUntil([&] { return videoPlays(page); }, slowStep));
    runTask(page->player()->pause());
    tapWhenShown(*m_window, QStringLiteral("scene_container.menu.download_button"), 10s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("scene_container.download.enable_switch"), 10s));

    // The object storage refuses every file of the training's video while the coach switches the
    // download on: the engine finds no playlist, and the panel says that it starts by itself.
    bool refusing = true;
    auto served = m_world.storage().responder;
    // The wrapper holds its own copy of the earlier responder but refers to the flag, so one
    // assignment to refusing ends the outage without installing another responder.
    m_world.storage().responder = [served, &refusing,
                                   trainingVideo](const RecordedRequest &request) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The closing slash of the prefix keeps a longer id such as t31 out, and
        // requests for other paths go on to the earlier responder.
        if (refusing && request.path().rfind(trainingVideo, 0) == 0)
            return std::optional<FakeReply>(FakeReply{.status = 503});
        return served ? served(request) : std::nullopt;
    };
    std::optional<SessionDownloadProgress> last;
    // Listening starts before the switch is tapped, so progress from the tap onwards is recorded.
    // A failed result leaves the last good value in place, and last stays empty until the first
    // one arrives.
    auto watching = m_locator.get<WatchDownloadProgressUseCase>()->call(training).listen(
        [&](const Result<SessionDownloadProgress> &progress) {
            if (progress.ok())
                last = progress.value();
        });
    tapWhenShown(*m_window, QStringLiteral("scene_container.download.enable_switch"), 5s);
    const auto failure = QStringLiteral("scene_container.download.failure");
    // A hidden item gives an empty text even if it still carries the old sentence, so empty means
    // that no refusal is on display.
    const auto failureText = [&] {
        auto *item = findItem(*m_window, failure);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    };
    ASSERT_TRUE(runUntil(
        [&] {
            return failureText() ==
                   QStringLiteral("Die Aufnahme wird vorbereitet – der Download startet "
                                  "automatisch.");
        },
        slowStep))
        << failureText().toStdString();
    auto &translator = AppTranslator::of(*m_engine);
    ASSERT_TRUE(translator.setLanguage("en").ok());
    EXPECT_TRUE(runUntil(
        [&] {
            return failureText() == QStringLiteral("The recording is being prepared – the "
                                                   "download will start automatically.");
        },
        5s))
        << failureText().toStdString();
    ASSERT_TRUE(translator.setLanguage("de").ok());
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("h101_40_download_refused")));
    // Taken while the storage still refuses. Completion alone would not show that the files were
    // asked for again, but a higher total afterwards does.
    const auto asked = m_world.storage().totalRequests();

    // The storage serves again: the engine's own retry fetches the video, and the panel shows
    // the download switched on instead of the refusal.
    refusing = false;
    ASSERT_TRUE(
        runUntil([&] { return last && last->status == DownloadStatus::Completed; }, 2 * slowStep))
        << "status " << (last ? static_cast<int>(last->status) : -1);
    EXPECT_GT(m_world.storage().totalRequests(), asked);
    // The switch being on does not tell whether the refusal has gone, so the condition also wants
    // the failure text empty. Both items are looked up afresh on each poll.
    const auto switchedOn = [&] {
        auto *toggle =
            findItem(*m_window, QStringLiteral("scene_container.download.enable_switch"));
        return toggle && toggle->isVisible() && toggle->property("checked").toBool() &&
               failureText().isEmpty();
    };
    EXPECT_TRUE(runUntil(switchedOn, 10s))
        << "the panel still says: " << failureText().toStdString();
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("h101_41_download_started")));
    m_world.storage().responder = served;
}

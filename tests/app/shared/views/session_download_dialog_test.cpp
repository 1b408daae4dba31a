/*
 * Drives the download dialog's model without a window, feeding it views through a fake container
 * and reading back its phase, texts, flags and the calls it made. A test puts a state into
 * m_downloads and then calls open(), because a new model starts from the latest state; later
 * changes reach it while it is open. Toggling and deleting run as asynchronous steps, so the tests
 * call spin() before checking their outcome. The call counters belong to the fixture's fakes and
 * add up over a whole test.
 */
#include "app/shared/format/download_format.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/views/downloads/download_progress_pills_presenter.h"
#include "app/shared/views/downloads/session_download_dialog_model.h"
#include "tests/fakes/fake_session_download_container.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// Baseline with nothing to warn about. Both pairs hold the server first and the recorder second,
// so the one required source, the server, is also available.
SessionDownloadView loadedView(std::optional<SessionDownloadProgress> progress = std::nullopt)
{
    SessionDownloadView view;
    view.sessionName = "Derby";
    view.downloadEnabled = true;
    view.media = {"media_a"};
    view.requiredSources = {true, false};
    view.availability = {true, false};
    view.totalDuration = 90min;
    view.progress = std::move(progress);
    return view;
}

// One medium with 20 of its 80 minutes downloaded, which gives 25.0%. The view's own total is 90
// minutes, so a percentage taken from that would read 22.2% and fail the status test.
SessionDownloadProgress dialogProgressOf(DownloadStatus status, std::int64_t bytes = 0,
                                         bool manifestIsFinal = true)
{
    SessionDownloadProgress progress;
    progress.status = status;
    progress.media = {{"media_a", 80min, 20min, bytes}};
    progress.media.front().manifestIsFinal = manifestIsFinal;
    return progress;
}

class SessionDownloadDialogModelTest : public testing::Test
{
protected:
    // Set the first state before calling this. The localisation callback captures the fixture, so
    // the model must be gone before the fixture is; a pointer local to the test body ensures that.
    std::unique_ptr<SessionDownloadDialogModel> open()
    {
        return std::make_unique<SessionDownloadDialogModel>(
            m_factory.create("team_a", "session_a"), m_sheet,
            [this]() -> const AppLocalizations & { return *m_l10n; }, QColor(0x9E9E9E));
    }
    /// Lets the toggle's and the sheet's steps run.
    static void spin()
    {
        // A resumed step can queue the next one, so a single pass may stop halfway through a
        // failed toggle, the sheet and the retry.
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
    }

    std::unique_ptr<AppLocalizations> m_l10n = defaultAppLocalizations();
    FakeSessionDownloadContainerFactory m_factory;
    // Taken from m_factory, which therefore has to be declared, and so constructed, first.
    std::shared_ptr<FakeSessionDownloads> m_downloads = m_factory.downloads;
    std::shared_ptr<FakeStorageFullSheet> m_sheet = std::make_shared<FakeStorageFullSheet>();
};

} // namespace

TEST_F(SessionDownloadDialogModelTest, StatusLinesFollowTheProgressAndTheDeletion)
{
    struct Case
    {
        const char *name;
        std::optional<SessionDownloadProgress> progress;
        bool enabled;
        bool deleting;
        const char *status;
        const char *percent;
        bool dimmed;
    };
    // Being switched off or deleting dims the dialog; a failed or paused download does not. The
    // last row has the same progress as the downloading row, so its different status line comes
    // from the deleting flag alone.
    const Case cases[] = {
        {"no progress yet", std::nullopt, true, false, "Idle", "0.0%", false},
        {"reconciling", dialogProgressOf(DownloadStatus::Reconciling), true, false,
         "Checking local files…", "25.0%", false},
        {"downloading", dialogProgressOf(DownloadStatus::Downloading, 10), true, false,
         "Downloading...", "25.0%", false},
        {"paused", dialogProgressOf(DownloadStatus::Paused), true, false,
         "Paused — source unavailable", "25.0%", false},
        {"complete and final", dialogProgressOf(DownloadStatus::Completed), true, false,
         "Completed", "25.0%", false},
        {"complete while recording", dialogProgressOf(DownloadStatus::Completed, 0, false), true,
         false, "Complete up to the current recording state", "25.0%", false},
        {"failed", dialogProgressOf(DownloadStatus::Failed), true, false, "Failed", "25.0%", false},
        {"cancelled while off", dialogProgressOf(DownloadStatus::Cancelled), false, false,
         "Cancelled", "25.0%", true},
        {"deleting wins", dialogProgressOf(DownloadStatus::Downloading, 10), true, true,
         "Deleting...", "25.0%", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto view = loadedView(c.progress);
        view.downloadEnabled = c.enabled;
        view.deleting = c.deleting;
        m_downloads->state.add(SessionDownloadState{view});
        // No spin() follows, so the model must have taken in the current state by the time its
        // constructor returns.
        auto model = open();
        EXPECT_EQ(model->phase(), SessionDownloadDialogModel::Phase::Loaded);
        EXPECT_EQ(model->title(), "Derby");
        EXPECT_EQ(model->statusText(), QString::fromUtf8(c.status));
        EXPECT_EQ(model->percentText(), c.percent);
        EXPECT_EQ(model->dimmed(), c.dimmed);
        if (c.deleting) {
            EXPECT_EQ(model->barColor(), QColor(0x9E9E9E));
        }
    }
}

TEST_F(SessionDownloadDialogModelTest, TheWarningNamesTheRequiredSourcesThatAreDown)
{
    struct Case
    {
        SessionDownloadSources required;
        SessionDownloadAvailability available;
        bool enabled;
        bool shown;
        const char *text;
    };
    // A warning needs downloads switched on, at least one required source and none of the required
    // ones available. Requiring {true, false} with {false, true} available still warns, because
    // the recorder that answers is not the source that was asked for.
    const Case cases[] = {
        {{true, true}, {false, false}, true, true, "Server and recorder not connected"},
        {{true, false}, {false, true}, true, true, "Server not connected"},
        {{false, true}, {true, false}, true, true, "Recorder not connected"},
        // One required source that answers is enough.
        {{true, true}, {false, true}, true, false, nullptr},
        {{false, false}, {false, false}, true, false, nullptr},
        // Nothing to warn about while downloads are off.
        {{true, false}, {false, false}, false, false, nullptr},
    };
    for (const auto &c : cases) {
        auto view = loadedView();
        view.requiredSources = c.required;
        view.availability = c.available;
        view.downloadEnabled = c.enabled;
        m_downloads->state.add(SessionDownloadState{view});
        auto model = open();
        EXPECT_EQ(model->showConnectivityWarning(), c.shown);
        // Rows without a warning have a null text, so only the flag is compared for them.
        if (c.text) {
            EXPECT_EQ(model->connectivityWarning(), c.text);
        }
    }
}

TEST_F(SessionDownloadDialogModelTest, NoRoomShowsTheSheetAndFreedSpaceTogglesOnceMore)
{
    m_downloads->state.add(SessionDownloadState{loadedView()});
    // Starting switched off makes a toggle that gets through visible as downloadEnabled() turning
    // true.
    m_downloads->updateView([](SessionDownloadView &view) { view.downloadEnabled = false; });
    auto model = open();

    // Budget full twice: the sheet after each, the second answer frees nothing and it ends there.
    m_downloads->toggleAnswers = {Failure::storageBudgetExceeded(100),
                                  Failure::storageBudgetExceeded(50)};
    // The first answer reports freed space and leads to the retry, which uses up the second
    // failure; the second reports none. One toggleDownload() thus makes two attempts and shows two
    // sheets.
    m_sheet->answers = {true, false};
    model->toggleDownload();
    spin();
    EXPECT_EQ(m_downloads->toggles, 2);
    EXPECT_EQ(m_sheet->shown, (std::vector<FailureKind>{FailureKind::StorageBudgetExceeded,
                                                        FailureKind::StorageBudgetExceeded}));
    EXPECT_FALSE(model->downloadEnabled());

    // A freed disk lets the second attempt through.
    m_downloads->toggleAnswers = {Failure::diskNearFull()};
    m_sheet->answers = {true};
    model->toggleDownload();
    spin();
    // Counts continue from above: two earlier attempts, one that fails on the full disk and one
    // retry make 4. The retry finds no queued failure, so it succeeds and downloads end up on.
    EXPECT_EQ(m_downloads->toggles, 4);
    EXPECT_EQ(m_sheet->shown.size(), 3u);
    EXPECT_TRUE(model->downloadEnabled());

    // Any other failure shows no sheet.
    m_downloads->toggleAnswers = {Failure::network("offline")};
    model->toggleDownload();
    spin();
    // Just one attempt is added, 4 + 1 = 5, so a network failure is not retried either.
    EXPECT_EQ(m_downloads->toggles, 5);
    EXPECT_EQ(m_sheet->shown.size(), 3u);
}

TEST_F(SessionDownloadDialogModelTest, TheDeleteButtonNeedsDownloadedBytesAndDeletesOnce)
{
    m_downloads->state.add(
        SessionDownloadState{loadedView(dialogProgressOf(DownloadStatus::Idle))});
    auto model = open();
    EXPECT_FALSE(model->showDeleteButton());
    // The model itself has to refuse with zero bytes downloaded; a hidden button alone would not
    // stop this direct call.
    model->deleteFiles();
    EXPECT_EQ(m_downloads->deletes, 0);

    // A single byte is enough to offer deletion, and the open model picks up the change without a
    // spin().
    m_downloads->updateView([](SessionDownloadView &view) {
        view.progress = dialogProgressOf(DownloadStatus::Completed, 1);
    });
    ASSERT_TRUE(model->showDeleteButton());
    model->deleteFiles();
    spin();
    // The fake holds the deletion open until finishDeleting(), which leaves time to try further
    // actions in between.
    EXPECT_TRUE(model->deleting());
    model->deleteFiles(); // while deleting: nothing more
    model->toggleDownload();
    spin();
    // Checked after spin(), so a second deletion or a toggle wrongly started above would have had
    // its chance to be counted.
    EXPECT_EQ(m_downloads->deletes, 1);
    EXPECT_EQ(m_downloads->toggles, 0);
    // The pills go grey while the files go.
    EXPECT_EQ(model->pills()->background(),
              DownloadPillPalette::disabled(QColor(0x9E9E9E)).background);

    m_downloads->finishDeleting();
    EXPECT_FALSE(model->showDeleteButton());
    EXPECT_FALSE(model->downloadEnabled());
}

TEST_F(SessionDownloadDialogModelTest, AFailureShowsItsMessageAndClosingStopsFollowing)
{
    m_downloads->state.add(SessionDownloadState{SessionDownloadFailed{Failure::notFound()}});
    auto model = open();
    EXPECT_EQ(model->phase(), SessionDownloadDialogModel::Phase::Failed);
    // This failure shows a general sentence, while the network failure below shows the message it
    // was built with.
    EXPECT_EQ(model->errorMessage(), "An unknown error occurred");
    m_downloads->state.add(
        SessionDownloadState{SessionDownloadFailed{Failure::network("No connection")}});
    EXPECT_EQ(model->errorMessage(), "No connection");

    model->close();
    EXPECT_EQ(m_downloads->closes, 1);
    // A loaded view would move a model that still listens to Loaded; staying at Failed proves that
    // close() ended the subscription.
    m_downloads->state.add(SessionDownloadState{loadedView()});
    EXPECT_EQ(model->phase(), SessionDownloadDialogModel::Phase::Failed);
    // Destroying a model that was already closed must not close the container a second time.
    model.reset();
    EXPECT_EQ(m_downloads->closes, 1);
}

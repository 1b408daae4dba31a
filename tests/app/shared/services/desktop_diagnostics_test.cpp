/*
 * Tests how DesktopDiagnostics saves an archive, opens the log folder and flushes or prunes on
 * lifecycle changes. FakeLog counts what is asked of it, and the seams route the save dialog,
 * folder opener, clock and timers to fixture members that a test can set. The object under test is
 * built on first use and owns the log, so m_log is null until diagnostics() has been called.
 */
#include "app/shared/services/desktop_diagnostics.h"

#include "core/async/timer_source.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QCoro/QCoroSignal>
#include <QObject>
#include <QTemporaryDir>

#include <filesystem>

using namespace zavro;
using zavro::test::runTask;
using zavro::test::runUntil;
using namespace std::chrono_literals;

namespace {

// Gives a coroutine a signal to await. Declaring Q_OBJECT in a .cpp file is what makes the moc
// include at the end necessary.
class DiagnosticsGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// flushes counts the starts and flushesDone the ends, so a hanging flush shows as a difference
// between the two.
class FakeLog : public DiagnosticsLog
{
public:
    std::vector<std::string> exports;
    std::optional<Failure> exportFailure;
    int flushes = 0;
    int flushesDone = 0;
    int prunes = 0;
    /// While set, a flush waits until the gate opens.
    DiagnosticsGate *hangingFlush = nullptr;

    QCoro::Task<> flush() override
    {
        ++flushes;
        if (hangingFlush)
            co_await qCoro(hangingFlush, &DiagnosticsGate::opened);
        ++flushesDone;
    }
    QCoro::Task<> prune() override
    {
        ++prunes;
        co_return;
    }
    QCoro::Task<Result<void>> exportTo(std::string target) override
    {
        // Returns before the target is recorded, so exports lists just the exports that succeeded.
        if (exportFailure)
            co_return *exportFailure;
        exports.push_back(target);
        co_return Result<void>{};
    }
    QCoro::Task<Result<std::shared_ptr<const nlohmann::ordered_json>>> status() override
    {
        co_return std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json::object());
    }
};

// sys_days counts in UTC, so the result does not depend on the time zone of the machine.
std::chrono::system_clock::time_point utc(int year, int month, int day, int hour, int minute)
{
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute};
}

class DesktopDiagnosticsTest : public ::testing::Test
{
protected:
    DesktopDiagnostics &diagnostics()
    {
        if (!m_diagnostics) {
            auto log = std::make_unique<FakeLog>();
            // Taken before ownership moves into DesktopDiagnostics below; the pointer is valid
            // only as long as that object keeps the log.
            m_log = log.get();
            DesktopDiagnostics::Seams seams;
            seams.supportDirectory = m_support.path().toStdString();
            seams.chooseSaveTarget =
                [this](std::string suggested) -> QCoro::Task<std::optional<std::string>> {
                // Forwards to a member coroutine and is not one itself. Captures live in the
                // lambda object and not in the coroutine frame, so a coroutine lambda would depend
                // on that object outliving it.
                return choose(std::move(suggested));
            };
            seams.openFolder = [this](const std::string &folder) {
                m_opened.push_back(folder);
                return m_openSucceeds;
            };
            seams.now = [this] { return m_now; };
            seams.timers = m_timers;
            m_diagnostics = std::make_unique<DesktopDiagnostics>(std::move(log), std::move(seams));
        }
        return *m_diagnostics;
    }

    // Plays the save dialog: it notes the suggested name and answers with m_chosen, where nullopt
    // means that the user cancelled.
    QCoro::Task<std::optional<std::string>> choose(std::string suggested)
    {
        m_suggested.push_back(suggested);
        std::optional<std::string> chosen = m_chosen;
        co_return chosen;
    }

    QTemporaryDir m_support;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::chrono::system_clock::time_point m_now = utc(2026, 3, 1, 22, 30);
    std::optional<std::string> m_chosen;
    std::vector<std::string> m_suggested;
    std::vector<std::string> m_opened;
    bool m_openSucceeds = true;
    FakeLog *m_log = nullptr;
    std::unique_ptr<DesktopDiagnostics> m_diagnostics;
};

} // namespace

TEST_F(DesktopDiagnosticsTest, TheArchiveIsNamedByTheUtcDateAndWrittenWhereTheUserChose)
{
    // 00:30 on 2 March at UTC+2 is still 1 March in UTC.
    m_chosen = m_support.filePath("support.zip").toStdString();
    const auto saved = runTask(diagnostics().save());
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, m_chosen);
    EXPECT_EQ(m_suggested, std::vector<std::string>{"zavro-diagnose-2026-03-01.zip"});
    EXPECT_EQ(m_log->exports, std::vector<std::string>{*m_chosen});
}

TEST_F(DesktopDiagnosticsTest, ACancelledSaveWritesNothingAndAFailedExportIsTheCallers)
{
    // m_chosen is still empty here, so the dialog is cancelled. That counts as a success without a
    // path, whereas a failed export below comes back as a failure.
    const auto cancelled = runTask(diagnostics().save());
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(*cancelled, std::nullopt);
    EXPECT_TRUE(m_log->exports.empty());

    m_chosen = "/somewhere/support.zip";
    m_log->exportFailure = Failure::unknown("disk gone");
    const auto failed = runTask(diagnostics().save());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.failure().message(), "disk gone");
}

TEST_F(DesktopDiagnosticsTest, OpeningTheFolderCreatesItAndReportsAFailedOpen)
{
    // The temporary directory starts without this folder, so finding it later proves that the code
    // under test created it.
    const auto folder = (std::filesystem::path(m_support.path().toStdString()) / "logs").string();
    EXPECT_EQ(diagnostics().directory(), folder);
    EXPECT_TRUE(diagnostics().openDirectory());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(m_opened, std::vector<std::string>{folder});
    m_openSucceeds = false;
    const auto failed = diagnostics().openDirectory();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.failure().message(), "Could not open diagnostic folder");
}

TEST_F(DesktopDiagnosticsTest, ResumingPrunesAndEveryOtherStateFlushes)
{
    diagnostics().lifecycleChanged("resumed");
    diagnostics().lifecycleChanged("hidden");
    diagnostics().lifecycleChanged("inactive");
    // The counts can be checked without running the event loop, because a QCoro task runs at once
    // up to its first suspension and both fakes count in their first statement.
    EXPECT_EQ(m_log->prunes, 1);
    EXPECT_EQ(m_log->flushes, 2);
}

TEST_F(DesktopDiagnosticsTest, AnExitWaitsForAHangingFlushAtMostTwoSeconds)
{
    DiagnosticsGate gate;
    // Called just to build the object, since m_log is null before that and the next line writes
    // through it.
    diagnostics();
    m_log->hangingFlush = &gate;
    bool exited = false;
    QCoro::connect(diagnostics().exitRequested(), &gate, [&] { exited = true; });
    // One millisecond short of the limit: at 1999 ms the exit still waits, and at 2000 ms it goes
    // ahead without the flush.
    m_timers->advance(1999ms);
    EXPECT_FALSE(exited);
    m_timers->advance(1ms);
    EXPECT_TRUE(runUntil([&] { return exited; }, 5s));
    // The hanging flush ends before the test does.
    Q_EMIT gate.opened();
    // Giving up the wait does not cancel the flush, which runs to its end once the gate opens.
    EXPECT_TRUE(runUntil([&] { return m_log->flushesDone == 1; }, 5s));
}

TEST_F(DesktopDiagnosticsTest, AnExitAfterAQuickFlushDoesNotWaitForTheTimer)
{
    bool exited = false;
    QObject context;
    QCoro::connect(diagnostics().exitRequested(), &context, [&] { exited = true; });
    // The manual clock does not move in this test, so the end of the flush is what lets the exit
    // through.
    EXPECT_TRUE(runUntil([&] { return exited; }, 5s));
    EXPECT_EQ(m_log->flushes, 1);
}

#include "desktop_diagnostics_test.moc"

// The session workspace at match scale: the whole App (its registrations, page factory, QML,
// media server and libmpv without video output, offscreen) against the demo world's peers on
// 127.0.0.1, opening the derby of two cameras and 90 minutes once with its ~1,200 scenes and once,
// in the same run and over the same videos, with 12. For each it measures, as the user meets it:
//   - open to first frame: the route's call until the player plays the first video;
//   - open to list ready: until the scene list holds every event and the window has drawn it;
//   - the filter panel's opening, a tag filter's apply and its clear, and a scene's selection:
//     each from the call the view makes until the window has drawn the result (the main thread
//     is busy the whole time: the renderer runs on it offscreen);
//   - the main thread's busy share while the video plays (its CPU time over 5 s of wall time);
//   - a download of a training beside the open, playing page, against the same download with
//     the team page shown: the rate as the video time it fetched per second.
// Targets, printed beside the figures: open within 1.5x of the 12-scene workspace; selection and
// filter under 100 ms; the download beside the page at least 0.8x its rate without it.
// Built only with the App and the demo world (a tree with ZAVRO_BUILD_APP and ZAVRO_BUILD_TESTS,
// e.g. the "bench-app" preset); exits 1 when a step does not come about.
#include "tests/e2e/demo_app_host.h"

#include "app/features/scene_container/view/menu/container_menu_controller.h"
#include "app/features/scene_container/view/menu/scene_menu_controller.h"
#include "app/features/scene_container/view/menu/scene_menu_row.h"
#include "app/features/scene_container/view/scene_container_page_controller.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/view/session_container_gate.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "app/shared/views/lists/keyed_rows_model.h"
#include "domain/features/downloads/download_engine_use_cases.h"
#include "domain/features/downloads/watch_download_progress_use_case.h"
#include "domain/features/sessions/use_cases/watch_session_use_case.h"
#include "domain/models/scene_container/scene_container_ref.h"
#include "video_player/zavro_video_player_controller.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// A training of the first team with one camera, not on this device.
constexpr const char *training = "session_demo_u17_t4";

struct Figures
{
    std::size_t scenes = 0;
    double openToFrameMs = -1;
    double openToListMs = -1;
    double filterPanelMs = -1;
    double filterApplyMs = -1;
    double filterClearMs = -1;
    double selectionMs = -1;
    double busyShare = -1;
    /// Seconds of video fetched per second, with the team page and beside the playing page.
    double downloadAlone = -1;
    double downloadBeside = -1;
};

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class WorkspaceRun : public DemoAppHost
{
public:
    explicit WorkspaceRun(std::optional<std::size_t> derbyScenes)
        : DemoAppHost({.matchMinutes = 90, .derbyScenes = derbyScenes})
    {}

    std::string run(Figures &figures)
    {
        if (auto error = prepare(); !error.empty())
            return error;
        const auto launched = launch({});
        if (!launched.ok())
            return launched.error;
        QObject::connect(m_window.get(), &QQuickWindow::frameSwapped, m_window.get(),
                         [this] { ++m_frames; });
        if (auto error = signInAndSync(DemoWorld::trainer()); !error.empty())
            return error;
        answerTheLiveDownloadQuestion();

        if (auto error = download(figures.downloadAlone); !error.empty())
            return error;

        const auto ref =
            SceneContainerRef(SessionContainerRef{DemoIds::firstTeam, DemoIds::twoCameraSession})
                .toLocation();
        QElapsedTimer opening;
        opening.start();
        m_app->router()->go(QString::fromStdString(SceneContainerRoute{ref}.location()));
        if (!waitFor([&] { return (m_page = loadedPage()) && plays(); }, slowStep))
            return "the derby did not play";
        figures.openToFrameMs = double(opening.nsecsElapsed()) / 1e6;
        figures.scenes = scenesOf(*m_page);
        auto *menuController = m_page->menuController();
        if (!menuController->contains(QString::fromLatin1(container_menu_ids::scene)))
            menuController->select(QString::fromLatin1(container_menu_ids::scene));
        if (!waitFor([&] { return listReady(); }, slowStep))
            return "the scene list did not fill";
        if (!drawn())
            return "the window did not draw the list";
        figures.openToListMs = double(opening.nsecsElapsed()) / 1e6;
        auto &menu = *m_page->containerMenu()->sceneMenu();

        // Paused while the view is measured, so that only the measured call changes what shows.
        runTask(m_page->player()->pause());
        QTest::qWait(500);
        figures.filterPanelMs =
            respond([&] { menu.toggleFilterPanel(); }, [&] { return menu.filterPanelOpen(); });
        const auto all = menu.rows()->count();
        figures.filterApplyMs = respond([&] { menu.toggleFilterTag(DemoIds::goalTag); },
                                        [&] { return menu.rows()->count() < all; });
        figures.filterClearMs =
            respond([&] { menu.clearFilter(); }, [&] { return menu.rows()->count() == all; });
        menu.closeFilterPanel();
        QTest::qWait(500);
        const auto chosen = middleScene(menu);
        figures.selectionMs =
            respond([&] { menu.selectEvent(chosen); },
                    [&] {
                        const auto *state =
                            std::get_if<SessionPageLoaded>(&m_page->sessionPage()->state());
                        return state && state->selectedEvent == chosen.toStdString();
                    });
        if (figures.filterPanelMs < 0 || figures.filterApplyMs < 0 || figures.filterClearMs < 0 ||
            figures.selectionMs < 0)
            return "the list did not answer a filter or a selection";

        runTask(m_page->player()->play());
        QTest::qWait(2000);
        const double cpu = threadCpuSeconds();
        QElapsedTimer playing;
        playing.start();
        QTest::qWait(5000);
        figures.busyShare = (threadCpuSeconds() - cpu) / (double(playing.nsecsElapsed()) / 1e9);

        if (auto error = download(figures.downloadBeside); !error.empty())
            return error;
        quitApp();
        return {};
    }

private:
    SceneContainerPageController *loadedPage() const
    {
        auto *route = findItem(*m_window, QStringLiteral("scene_container.route"));
        if (!route || !route->isVisible())
            return nullptr;
        auto *gate =
            qobject_cast<SessionContainerGate *>(route->property("gate").value<QObject *>());
        auto *page = gate ? gate->page() : nullptr;
        if (!page || page->status() != SceneContainerPageController::Status::Ready ||
            !page->sessionPage() ||
            !std::holds_alternative<SessionPageLoaded>(page->sessionPage()->state()))
            return nullptr;
        return page;
    }
    bool plays() const
    {
        auto *player = m_page->player();
        return player && player->value().status == ZavroVideoPlayerStatus::kSuccess &&
               player->value().video && player->duration() > 0ms;
    }
    static std::size_t scenesOf(const SceneContainerPageController &page)
    {
        std::size_t scenes = 0;
        const auto &loaded = std::get<SessionPageLoaded>(page.sessionPage()->state());
        for (const auto &event : loaded.session().events)
            scenes += std::holds_alternative<Scene>(event) ? 1 : 0;
        return scenes;
    }
    bool listReady() const
    {
        auto *menus = m_page->containerMenu();
        auto *menu = menus ? menus->sceneMenu() : nullptr;
        if (!menu || !shows(QStringLiteral("scene_container.menu.scene_menu")))
            return false;
        const auto &loaded = std::get<SessionPageLoaded>(m_page->sessionPage()->state());
        return menu->rows()->count() >= int(loaded.filteredEvents().events.size());
    }
    static QString middleScene(const SceneMenuController &menu)
    {
        const auto &rows = menu.rows()->rows();
        for (auto i = rows.size() / 2; i < rows.size(); ++i) {
            const auto row = rows.at(i).value<SceneMenuRow>();
            if (row.kind == SceneMenuRowKind::Scene)
                return row.id;
        }
        return {};
    }
    /// Waits for the window's next drawing; false when none comes within 10 s.
    bool drawn()
    {
        const auto before = m_frames;
        m_window->contentItem()->update();
        return waitFor([&] { return m_frames > before; }, 10s);
    }
    /// The milliseconds from `act` until `done` holds and the window has drawn it; -1 when that
    /// does not come about within 30 s.
    double respond(const std::function<void()> &act, const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        act();
        while (!done()) {
            if (timer.elapsed() > 30000)
                return -1;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        if (!drawn())
            return -1;
        return double(timer.nsecsElapsed()) / 1e6;
    }
    /// Downloads the training from the start and measures its rate; the copy goes afterwards.
    std::string download(double &rate)
    {
        std::optional<Session> session;
        auto watching = m_locator.get<WatchSessionUseCase>()
                            ->call({DemoIds::firstTeam, training})
                            .listen([&](const Result<Session> &next) {
                                if (next.ok())
                                    session = next.value();
                            });
        if (!waitFor([&] { return session.has_value(); }, slowStep))
            return "the training did not load";
        watching.cancel();
        std::optional<SessionDownloadProgress> last;
        auto progress = m_locator.get<WatchDownloadProgressUseCase>()->call(training).listen(
            [&](const Result<SessionDownloadProgress> &next) {
                if (next.ok())
                    last = next.value();
            });
        QElapsedTimer timer;
        timer.start();
        const auto started = runTask(m_locator.get<RequestSessionDownloadUseCase>()->call(
            {.media = session->media, .origin = DownloadOrigin::Manual, .sessionId = training}));
        if (!started.ok())
            return started.failure().toString();
        // Until it completes, for at most 30 s.
        waitFor([&] { return last && last->status == DownloadStatus::Completed; }, 30s);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        progress.cancel();
        std::chrono::microseconds fetched{0};
        if (last)
            for (const auto &media : last->media)
                fetched += media.downloadedDuration;
        rate = double(fetched.count()) / 1e6 / seconds;
        const auto deleted = runTask(m_locator.get<DeleteSessionDownloadsUseCase>()->call(
            {.media = session->media, .sessionId = training}));
        if (!deleted.ok())
            return deleted.failure().toString();
        QTest::qWait(500);
        return {};
    }

    SceneContainerPageController *m_page = nullptr;
    int m_frames = 0;
};

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // The first App of the process pays for loading the QML and the libraries: a warm-up run
    // of the small workspace goes first and is not counted.
    Figures warmUp;
    Figures few;
    Figures many;
    for (auto [figures, scenes] : {std::pair{&warmUp, std::optional<std::size_t>(10)},
                                   std::pair{&many, std::optional<std::size_t>()},
                                   std::pair{&few, std::optional<std::size_t>(10)}}) {
        WorkspaceRun run(scenes);
        if (const auto error = run.run(*figures); !error.empty()) {
            std::printf("FAILED: %s\n", error.c_str());
            return 1;
        }
    }
    std::printf("the derby, two cameras, 90 minutes: %zu scenes against %zu\n", many.scenes,
                few.scenes);
    std::printf("%-44s %10s %10s %8s %-18s\n", "figure", "many", "few", "ratio", "target");
    const auto line = [](const char *name, double a, double b, const char *target, bool met) {
        std::printf("%-44s %7.1f ms %7.1f ms %7.2fx %-18s %s\n", name, a, b, b > 0 ? a / b : 0.0,
                    target, verdict(met));
    };
    line("open to first frame", many.openToFrameMs, few.openToFrameMs, "<= 1.5x",
         many.openToFrameMs <= 1.5 * few.openToFrameMs);
    line("open to list ready", many.openToListMs, few.openToListMs, "<= 1.5x",
         many.openToListMs <= 1.5 * few.openToListMs);
    line("filter panel opens", many.filterPanelMs, few.filterPanelMs, "< 100 ms",
         many.filterPanelMs < 100);
    line("tag filter applied", many.filterApplyMs, few.filterApplyMs, "< 100 ms",
         many.filterApplyMs < 100);
    line("filter cleared", many.filterClearMs, few.filterClearMs, "< 100 ms",
         many.filterClearMs < 100);
    line("scene selected", many.selectionMs, few.selectionMs, "< 100 ms", many.selectionMs < 100);
    std::printf("%-44s %9.1f %% %9.1f %%\n", "main thread busy while the video plays",
                100 * many.busyShare, 100 * few.busyShare);
    const auto rateLine = [](const char *name, const Figures &f) {
        const double ratio = f.downloadAlone > 0 ? f.downloadBeside / f.downloadAlone : 0;
        std::printf("%-44s %6.1f s/s alone %6.1f s/s beside %5.2fx %-10s %s\n", name,
                    f.downloadAlone, f.downloadBeside, ratio, ">= 0.8x", verdict(ratio >= 0.8));
    };
    rateLine("download beside the open page (many)", many);
    rateLine("download beside the open page (few)", few);
    return 0;
}

#pragma once

#include "tests/e2e/demo_app_test.h"

#include "app/features/scene_container/view/menu/container_menu_controller.h"
#include "app/features/scene_container/view/menu/scene_menu_controller.h"
#include "app/features/scene_container/view/scene_container_page_controller.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/view/live_tagging_page_controller.h"
#include "app/features/session/view/parallel_video_switcher_controller.h"
#include "app/features/session/view/session_container_gate.h"
#include "app/routing/app_route.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "core/config/source_globals.h"
#include "core/log/log_hub.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/account/account_session_use_cases.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/collections/collection_use_cases.h"
#include "domain/features/downloads/download_engine_use_cases.h"
#include "domain/features/downloads/watch_download_progress_use_case.h"
#include "domain/features/media/media_server.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/models/scene_container/scene_container_ref.h"
#include "panzoomer/controller/view_controller.h"
#include "panzoomer/utils/scale_content.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"

#include <gtest/gtest.h>

#include <QMetaEnum>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

namespace zavro::test {

using namespace std::chrono_literals;

/// The walk-throughs of the workspace, the team pages and the downloads.
class DemoWalkthroughTest : public DemoAppTest
{
protected:
    explicit DemoWalkthroughTest(DemoWorldOptions world = {}) : DemoAppTest(world) {}
    explicit DemoWalkthroughTest(DemoWorld &world) : DemoAppTest(world) {}

    /// The workspace page the root view shows, read through the properties the page factory
    /// gave it.
    class ShownWorkspace
    {
    public:
        explicit ShownWorkspace(QQuickItem *page) : m_page(page) {}
        /// The `RouteKind`'s name ("SessionRoute", "ScenesRoute" or "InvalidRoute"); empty once
        /// the page is gone.
        QString kind() const
        {
            return m_page ? QString::fromLatin1(QMetaEnum::fromType<RouteKind>().valueToKey(
                                m_page->property("kind").toInt()))
                          : QString();
        }
        SessionContainerGate *gate() const { return property<SessionContainerGate>("gate"); }
        SceneContainerPageController *page() const
        {
            return property<SceneContainerPageController>("page");
        }

    private:
        template <typename T> T *property(const char *name) const
        {
            return m_page ? qobject_cast<T *>(m_page->property(name).value<QObject *>()) : nullptr;
        }
        QPointer<QQuickItem> m_page;
    };
    /// The workspace the root view shows, once it shows one.
    std::optional<ShownWorkspace> workspace() const
    {
        auto *page = findItem(*m_window, QStringLiteral("scene_container.route"));
        if (!page || !page->isVisible())
            return std::nullopt;
        return ShownWorkspace(page);
    }
    /// The workspace page of the scenes route the root view shows, once it is ready.
    SceneContainerPageController *readyScenesPage(qsizetype scenes)
    {
        SceneContainerPageController *page = nullptr;
        const bool ready = runUntil(
            [&] {
                const auto host = workspace();
                page = host && host->kind() == "ScenesRoute" ? host->page() : nullptr;
                return page && page->status() == SceneContainerPageController::Status::Ready &&
                       page->scenes()->count() == scenes;
            },
            slowStep);
        return ready ? page : nullptr;
    }
    /// Opens the session's workspace through the router and waits until its session page is
    /// loaded.
    SceneContainerPageController *loadedSession(const char *team, const char *session)
    {
        const auto ref = SceneContainerRef(SessionContainerRef{team, session}).toLocation();
        m_app->router()->go(QString::fromStdString(SceneContainerRoute{ref}.location()));
        SceneContainerPageController *page = nullptr;
        const bool loaded = runUntil(
            [&] {
                const auto host = workspace();
                page = host && host->gate() ? host->gate()->page() : nullptr;
                return page && page->status() == SceneContainerPageController::Status::Ready &&
                       page->sessionPage() &&
                       std::holds_alternative<SessionPageLoaded>(page->sessionPage()->state());
            },
            slowStep);
        return loaded ? page : nullptr;
    }
    /// The page's video plays.
    static bool videoPlays(const SceneContainerPageController *page)
    {
        auto *player = page ? page->player() : nullptr;
        return player && player->value().status == ZavroVideoPlayerStatus::kSuccess &&
               player->value().video && player->duration() > 0ms;
    }
    /// The page's loaded session state; null while it is not loaded.
    static const SessionPageLoaded *loadedState(const SceneContainerPageController *page)
    {
        return page && page->sessionPage()
                   ? std::get_if<SessionPageLoaded>(&page->sessionPage()->state())
                   : nullptr;
    }
    /// The ids of the scenes the loaded session holds.
    static std::set<std::string> sceneIds(const SceneContainerPageController *page)
    {
        std::set<std::string> ids;
        if (const auto *loaded = loadedState(page))
            for (const auto &event : loaded->session().events)
                if (const auto *scene = std::get_if<Scene>(&event))
                    ids.insert(scene->uuid);
        return ids;
    }
    /// The id of a scene the loaded session holds that is not among `before`, waited for up to
    /// 10 s; "" when none came.
    std::string awaitNewScene(const SceneContainerPageController *page,
                              const std::set<std::string> &before)
    {
        std::string created;
        runUntil(
            [&] {
                for (const auto &id : sceneIds(page))
                    if (!before.contains(id))
                        created = id;
                return !created.empty();
            },
            10s);
        return created;
    }
    /// Shows the live board's tags, in its quick mode (one tap makes a scene) or not: a match of
    /// the club's sport opens on its events once the engine has projected them.
    void showBoardTags(LiveTaggingPageController &board, bool quick)
    {
        ASSERT_TRUE(runUntil([&] { return board.switcherShown(); }, 15s));
        if (board.surface() != LiveTaggingPageController::Surface::Tags)
            tapWhenShown(*m_window, QStringLiteral("session.live_tagging.switcher.tags"), 5s);
        ASSERT_TRUE(runUntil(
            [&] { return board.surface() == LiveTaggingPageController::Surface::Tags; }, 5s));
        if (board.quickMode() != quick)
            tapWhenShown(*m_window, QStringLiteral("session.live_tagging.quick_mode_toggle"), 5s);
        ASSERT_TRUE(runUntil([&] { return board.quickMode() == quick; }, 5s));
    }
    /// The side bar's scene list shows a tile for each of the container's scenes.
    void expectListed(const std::vector<ContainerScene> &scenes)
    {
        if (!shows(QStringLiteral("scene_container.menu.scenes")))
            tapWhenShown(*m_window, QStringLiteral("scene_container.menu.scenes_button"), 10s);
        ASSERT_TRUE(runUntilShown(QStringLiteral("scene_container.menu.scenes"), 5s));
        EXPECT_FALSE(shows(QStringLiteral("scene_container.menu.scene_menu")));
        auto *list = findItem(*m_window, QStringLiteral("scene_container.menu.scenes.list"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->property("count").toInt(), int(scenes.size()));
        // The list builds its tiles as they scroll into view: the first screenful is enough.
        for (std::size_t i = 0; i < std::min<std::size_t>(scenes.size(), 8); ++i)
            EXPECT_TRUE(runUntilShown(QStringLiteral("scene_container.scenes.tile.") +
                                          QString::fromStdString(scenes[i].id),
                                      5s))
                << scenes[i].id;
    }
    /// The picture is fitted into the player area with its aspect kept.
    static void expectFitted(const SceneContainerPageController &page)
    {
        const auto &view = page.viewport()->value();
        const auto content = view.viewSetup().content();
        const auto area = view.viewSetup().viewPort();
        ASSERT_GT(content.width, 0);
        ASSERT_GT(area.width, 0);
        EXPECT_NEAR(view.trafo().scale(), scaleToFit(content, area), 1e-6)
            << content.width << "x" << content.height << " in " << area.width << "x" << area.height;
    }
    /// A picture of what the window shows in German under `name`, and one in English beside it.
    void screenshotInBothLanguages(const QString &name)
    {
        auto &translator = AppTranslator::of(*m_engine);
        screenshot(name);
        ASSERT_TRUE(translator.setLanguage("en").ok());
        screenshot(name + QStringLiteral("_en"));
        ASSERT_TRUE(translator.setLanguage("de").ok());
    }
    /// The operations of the changes this device uploaded to the cloud for `documentId`, oldest
    /// first: what the cloud now holds of the App's edits.
    std::vector<nlohmann::ordered_json> uploadedOperations(const std::string &documentId) const
    {
        std::vector<nlohmann::ordered_json> operations;
        const auto log = m_world.changeLog();
        for (std::size_t i = m_world.seededChanges(); i < log.size(); ++i)
            if (log[i].value("document_id", "") == documentId && log[i].contains("operation"))
                operations.push_back(log[i]["operation"]);
        return operations;
    }
    /// The last value the App uploaded for the document's field or flag `name`; null when none.
    nlohmann::ordered_json uploadedValue(const std::string &documentId,
                                         const std::string &name) const
    {
        nlohmann::ordered_json value;
        for (const auto &operation : uploadedOperations(documentId))
            if (operation.value("field", "") == name || operation.value("flag", "") == name)
                value = operation.value("value", nlohmann::ordered_json());
        return value;
    }
};

} // namespace zavro::test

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
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace zavro::test {

using namespace std::chrono_literals;

/// The walk-throughs of the workspace, the team pages and the downloads.
class DemoWalkthroughTest : public DemoAppTest
{
protected:
    explicit DemoWalkthroughTest(DemoWorldOptions world = {}) : DemoAppTest(world) {}

    /// The workspace page the root view shows, read through the properties the page factory
    /// gave it.
    class ShownWorkspace
    {
    public:
        explicit ShownWorkspace(QQuickItem *page) : m_page(page) {}
        /// "session", "scenes" or "invalid"; empty once the page is gone.
        QString kind() const { return m_page ? m_page->property("kind").toString() : QString(); }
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
                page = host && host->kind() == "scenes" ? host->page() : nullptr;
                return page && page->status() == SceneContainerPageController::Status::Ready &&
                       page->scenes().size() == scenes;
            },
            15s);
        return ready ? page : nullptr;
    }
};

} // namespace zavro::test

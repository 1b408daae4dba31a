#pragma once

#include "tests/e2e/demo_app_test.h"

#include "app/features/scene_container/view/menu/container_menu_controller.h"
#include "app/features/scene_container/view/menu/scene_menu_controller.h"
#include "app/features/scene_container/view/scene_container_page_controller.h"
#include "app/features/scene_container/view/workspace_route_host.h"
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

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <filesystem>

namespace zavro::test {

using namespace std::chrono_literals;

/// The walk-throughs of the workspace, the team pages and the downloads.
class DemoWalkthroughTest : public DemoAppTest
{
protected:
    /// The route host of the workspace the root view shows, once it shows one.
    WorkspaceRouteHost *workspace() const { return workspaceBelow(m_window->contentItem()); }
    static WorkspaceRouteHost *workspaceBelow(QQuickItem *item)
    {
        if (!item)
            return nullptr;
        for (auto *host : item->findChildren<WorkspaceRouteHost *>(Qt::FindDirectChildrenOnly))
            return host;
        for (auto *child : item->childItems())
            if (auto *found = workspaceBelow(child))
                return found;
        return nullptr;
    }
    /// The workspace page of the scenes route the root view shows, once it is ready.
    SceneContainerPageController *readyScenesPage(qsizetype scenes)
    {
        SceneContainerPageController *page = nullptr;
        const bool ready = runUntil(
            [&] {
                auto *host = workspace();
                page = host && host->kind() == "scenes" ? host->page() : nullptr;
                return page && page->status() == "ready" && page->scenes().size() == scenes;
            },
            15s);
        return ready ? page : nullptr;
    }
};

} // namespace zavro::test

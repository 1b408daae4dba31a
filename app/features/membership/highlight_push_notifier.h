#pragma once

#include "core/log/zavro_logger.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AppNoticeCenter;
class RootViewLocalizations;

/// Shows the in-app notice for a scene in which a coach tagged the user, whose action opens the
/// user's highlights with that scene emphasised. Nothing is shown before the root view and its
/// navigation exist. Main thread only; a process-lifetime singleton.
class HighlightPushNotifier
{
public:
    static constexpr auto duration = std::chrono::seconds{6};

    HighlightPushNotifier(std::shared_ptr<RootViewLocalizations> rootView,
                          std::shared_ptr<AppNoticeCenter> notices);

    /// The root view's navigation (replaces the current location); none once it is gone.
    void setNavigator(std::function<void(std::string location)> go);

    void onSceneTagged(std::optional<std::string> rosterSlotId, std::optional<std::string> sceneId);

private:
    std::shared_ptr<RootViewLocalizations> m_rootView;
    std::shared_ptr<AppNoticeCenter> m_notices;
    std::function<void(std::string)> m_go;
    ZavroLogger m_logger{"HighlightPushNotifier"};
};

} // namespace zavro

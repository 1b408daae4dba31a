#pragma once

#include "app/features/entity/controller/entity_page_bloc.h"
#include "app/features/entity/view/widgets/new_session_dialog.h"
#include "app/features/entity/view/widgets/session_actions.h"
#include "app/features/entity/view/widgets/session_card.h"
#include "app/shared/views/account/user_menu_controller.h"
#include "app/shared/views/entity_selector/entity_selector_model.h"
#include "app/shared/views/sync/sync_progress_indicator.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zavro {

class AppNoticeCenter;
class AppNoticeMessenger;
class BudgetExceededNotifier;
class PermissionContextSource;
class PermissionService;
class ServiceLocator;
class SettingsRepo;
class StartRecordingUseCase;
class ZavroBoxStateSource;
struct CreateSessionRequest;

/// What the add-session card runs; an empty `create` leaves the card without effect.
struct NewSessionServices
{
    std::function<QCoro::Task<std::vector<SportTemplateOption>>(std::string entityId)> templates;
    std::function<QCoro::Task<Result<std::string>>(CreateSessionRequest request)> create;
    /// The "auto_download" setting, which the dialog's download switch starts from.
    std::function<bool()> autoDownload;
    /// The local time the dialog proposes its start from.
    std::function<QDateTime()> now;
};

/// What the team page's app bar follows: the team picker's teams, the user menu's account and
/// box streams, the first sync and the settings the logo's hidden tap series switches. The page
/// fills in the navigation of the user menu and the picker.
struct EntityPageHeaderServices
{
    Stream<Result<std::vector<EntityWithOrigin>>> entities;
    UserMenuServices userMenu;
    std::shared_ptr<WatchSyncProgressUseCase> sync;
    std::shared_ptr<SettingsRepo> settings;
    std::shared_ptr<AppNoticeMessenger> messenger;
};

/// What the session cards read of the connected box: its address for the pictures it serves, and
/// its cameras for the disruption banners with their retry.
struct SessionCardBoxServices
{
    std::shared_ptr<ZavroBoxStateSource> box;
    std::shared_ptr<PermissionContextSource> permissions;
    std::shared_ptr<PermissionService> permissionService;
    std::shared_ptr<StartRecordingUseCase> startRecording;
    std::shared_ptr<AppNoticeCenter> notices;
};

/// Fills in the cards' box parts: the picture host read at each choice and the banners.
void addBoxParts(SessionCardServices &cards, SessionCardBoxServices box);

/// Everything a team page takes from the App.
struct EntityPageControllerServices
{
    EntityPageHeaderServices header;
    NewSessionServices newSession;
    EntityPageServices page;
    SessionActionsServices actions;
    SessionCardServices cards;
    /// Raises the storage notice when an automatic download is refused; may be null.
    std::shared_ptr<BudgetExceededNotifier> budgetNotifier;

    /// The App's registered services; the user menu's logout goes through the page.
    static EntityPageControllerServices from(ServiceLocator &locator);
};

} // namespace zavro

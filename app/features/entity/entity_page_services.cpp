/*
 * Turns the App's registered services into the bundle of callbacks, streams and shared pointers
 * that a team page runs on, so the page's classes never look anything up themselves. Most closures
 * own a shared pointer to the one service they forward to, which keeps that service alive for as
 * long as the bundle or a copy of it exists. The sections are filled in order, because the later
 * ones reuse the permission, settings and notice objects that the earlier ones set. The box parts
 * of the session cards have their own function, and the upload polling hooks are set only when a
 * poller can be made.
 */
#include "app/features/entity/entity_page_services.h"

#include "app/di/shell_registration.h"
#include "app/features/sharing/session_share_content.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/notices/budget_exceeded_notifier.h"
#include "app/shared/services/session_thumbnail_cache.h"
#include "app/shared/views/downloads/session_download_dialogs.h"
#include "app/shared/views/recording/recording_disruption_banners.h"
#include "data/services/upload/entity_upload_progress_poller.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/box/recording_use_cases.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "domain/features/box/zavro_box_state.h"
#include "domain/features/collections/collection_use_cases.h"
#include "domain/features/downloads/download_engine_use_cases.h"
#include "domain/features/downloads/storage_budget_repository.h"
#include "domain/features/downloads/watch_download_progress_use_case.h"
#include "domain/features/downloads/watch_upload_progress_use_case.h"
#include "domain/features/entities/watch_entities_with_origin_use_case.h"
#include "domain/features/entities/watch_entity_scene_containers_use_case.h"
#include "domain/features/entities/watch_entity_use_case.h"
#include "domain/features/inbox/share_inbox_refresh_loop.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/roster/my_roster_slots_repository.h"
#include "domain/features/sessions/use_cases/create_session_use_case.h"
#include "domain/features/sessions/use_cases/get_entity_enabled_templates_use_case.h"
#include "domain/features/sessions/use_cases/session_deletion_use_cases.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/settings/settings_use_cases.h"
#include "domain/features/sharing/inbox_repo.h"
#include "domain/features/sync/sync_bootstrap_progress.h"
#include "domain/notifications/notification_service.h"

#include "core/async/timer_source.h"
#include "core/locator/service_locator.h"
#include "core/stream/stream_combinators.h"

#include <QCoro/QCoroSignal>
#include <QQuickItem>
#include <QUrl>

namespace zavro {

namespace {

// A refused poll is the loop's to log; the page only waits for the round.
QCoro::Task<> refreshSharesOf(std::shared_ptr<ShareInboxRefreshLoop> loop)
{
    // The loop comes in by value, so the coroutine frame holds a share of it until the round ends,
    // even if the closure that started the round is destroyed while it is suspended.
    auto refreshing = loop->refreshAllNow();
    (void)co_await std::move(refreshing);
}

} // namespace

// Without a box, both `boxHost` and `disruptions` stay as the caller left them, so a user of the
// cards has to test these functions before calling them.
void addBoxParts(SessionCardServices &cards, SessionCardBoxServices parts)
{
    cards.box = parts.box;
    if (!parts.box)
        return;
    // Read at each picture choice: the box may connect or go after the page was built.
    cards.boxHost = [box = parts.box]() -> std::optional<std::string> {
        // This is a local copy of the state, so the pointer that `std::get_if` returns stays valid
        // to the end of the call even if the box changes its status meanwhile.
        const auto state = box->current();
        const auto *connected = std::get_if<BoxDiscoveryConnected>(&state.discoveryStatus);
        if (!connected)
            return std::nullopt;
        // Only the host part of the base URL is kept; scheme, port and path are dropped. A base
        // URL that does not parse, or that has no host, gives an empty string and is treated like
        // a box that is not connected.
        const QString host = QUrl(QString::fromStdString(connected->recorderBaseUrl)).host();
        if (host.isEmpty())
            return std::nullopt;
        return host.toStdString();
    };
    // The card offers Retry on a disrupted camera but never Stop.
    cards.disruptions = [parts](const std::string &sessionId, const std::string &entityId) {
        // A fresh set of services is built per call, so each session's banners own their copy. The
        // closure's copy of `parts` shares ownership of the notice center, while the banners
        // receive just a raw pointer to it.
        RecordingDisruptionServices services;
        services.box = parts.box;
        services.permissions = parts.permissions;
        services.permissionService = parts.permissionService;
        services.startRecording = parts.startRecording;
        services.notices = parts.notices.get();
        services.timers = qtTimerSource();
        services.now = [] { return std::chrono::system_clock::now(); };
        return std::make_unique<RecordingDisruptionBanners>(std::move(services), sessionId,
                                                            entityId, false);
    };
}

// Every lookup happens here, once, except those of the two dialog openers and the logout flow,
// which are handed the locator itself. Keep the order of the sections: `actions` copies
// `page.permissionContext`, the cards take `actions.notices`, and `newSession` and `header` take
// `page.settings`.
EntityPageControllerServices EntityPageControllerServices::from(ServiceLocator &locator)
{
    EntityPageControllerServices s;
    auto &page = s.page;
    page.watchEntity = [entity = locator.get<WatchEntityUseCase>()](std::string id) {
        return entity->call(std::move(id));
    };
    page.watchSceneContainers = [sessions = locator.get<WatchEntitySceneContainersUseCase>()](
                                    std::string id) { return sessions->call(std::move(id)); };
    page.watchInboxItemCount = [inbox = locator.get<InboxRepo>()] {
        // The repository counts in `int` while the page expects `std::int64_t`, so a count is
        // widened and a failure is passed on as it is. A count of 3 arrives as a successful 3, and
        // a failed read never turns into a count of 0.
        return map(inbox->watchInboxItemCount(), [](const Result<int> &count) {
            return count ? Result<std::int64_t>(std::int64_t{count.value()})
                         : Result<std::int64_t>(count.failure());
        });
    };
    page.watchCollections = [collections = locator.get<WatchCollectionsUseCase>()](std::string id) {
        return collections->call(std::move(id));
    };
    page.watchMySlotIds = [slots = locator.get<MyRosterSlotsRepository>()] {
        return slots->watchMySlotIds();
    };
    const auto permissions = locator.get<PermissionService>();
    const auto contexts = locator.get<PermissionContextSource>();
    page.permissionContext = [contexts] { return contexts->current(); };
    page.notifications = locator.get<NotificationService>();
    page.activateDownloads = [activate =
                                  locator.get<ActivateSessionDownloadsUseCase>()](std::string id) {
        // The outcome is dropped when this lambda returns, so the page learns nothing from here
        // about whether the activation worked.
        [[maybe_unused]] auto activated = activate->call(id);
    };
    page.checkDecision = [decision = locator.get<CheckSessionDownloadDecisionUseCase>()](
                             std::string id) { return decision->call(std::move(id)); };
    page.mark = [mark = locator.get<MarkSessionForDownloadUseCase>()](
                    MarkSessionForDownloadRequest r) { return mark->call(std::move(r)); };
    page.unmark = [unmark = locator.get<UnmarkSessionForDownloadUseCase>()](std::string id) {
        return unmark->call(std::move(id));
    };
    page.settings = locator.get<SettingsRepo>();
    // This use case is built here rather than looked up, over the same settings object the page
    // reads. `page.settings` must therefore be set before this line. Copies of the closure share
    // the one instance.
    page.setAutoDownload = [setter = std::make_shared<SetAutoDownloadUseCase>(page.settings)](
                               bool enable) { return setter->call(enable); };
    page.budget = locator.get<StorageBudgetRepository>();
    // The inbox page's pull to refresh polls every imported share at once.
    page.refreshImportedShares = [loop = locator.get<ShareInboxRefreshLoop>()] {
        return refreshSharesOf(loop);
    };

    auto &actions = s.actions;
    actions.permissions = permissions;
    // The actions get a copy of the page's closure, so both ask the same context source and cannot
    // judge permissions by different contexts. The watch below follows that source too.
    actions.permissionContext = page.permissionContext;
    actions.watchPermissionContext = [contexts] { return contexts->watch(); };
    actions.schedule = locator.get<ScheduleSessionDeletionUseCase>();
    // The schedule step above and these two steps split a deletion into parts: it is scheduled
    // first, then either cancelled or committed.
    actions.noticeSteps = {locator.get<CancelSessionDeletionUseCase>(),
                           locator.get<CommitSessionDeletionsUseCase>()};
    actions.notices = locator.get<AppNoticeCenter>();
    // The closures below keep this plain pointer and use it when the user opens a dialog, so the
    // locator must outlive every copy of these services.
    auto *l = &locator;
    actions.openDownloadDialog = [l](QQuickItem *host, std::string entityId, std::string sessionId,
                                     bool dark) {
        // The dialog's services are resolved at the moment it opens, not when the page is built.
        // The host is the context of the connection, and the empty callback says that nothing
        // follows when the dialog's task ends.
        QCoro::connect(showSessionDownloadDialog(host, SessionDownloadDialogServices::from(*l),
                                                 std::move(entityId), std::move(sessionId), dark),
                       host, [] {});
    };

    actions.openShareSheet = [l](QQuickItem *host, std::string sessionId, bool dark) {
        // A null host opens no sheet, and the request is dropped silently.
        if (host)
            QCoro::connect(showSessionShareSheet(host, *l, std::move(sessionId), dark), host,
                           [] {});
    };

    auto &cards = s.cards;
    cards.fetchPicture = [thumbnails = locator.get<SessionThumbnailCache>()](std::string url,
                                                                             std::string key) {
        return thumbnails->getFileStream(std::move(url), std::move(key));
    };
    // The values are matched to the fields by position: the context source goes to the field named
    // `permissions`, and the permission service to `permissionService`. `actions.notices` has to
    // be filled in by now, or the banners would get a null notice center.
    addBoxParts(cards, {locator.get<ZavroBoxStateSource>(), contexts, permissions,
                        locator.get<StartRecordingUseCase>(), actions.notices});
    cards.transfer.watchUpload = [upload = locator.get<WatchUploadProgressUseCase>()](
                                     std::string id) { return upload->call(id); };
    cards.transfer.watchDownload = [download = locator.get<WatchDownloadProgressUseCase>()](
                                       std::string id) { return download->call(std::move(id)); };
    // The card's mark is queried through its own use case, separately from the download progress
    // above, so a session can be marked while no transfer is running.
    cards.transfer.isMarked = [status = locator.get<CheckDownloadStatusUseCase>()](std::string id) {
        return status->call(std::move(id));
    };

    s.newSession.templates = [templates = locator.get<GetEntityEnabledTemplatesUseCase>()](
                                 std::string id) { return templates->call(std::move(id)); };
    s.newSession.create = [create =
                               locator.get<CreateSessionUseCase>()](CreateSessionRequest request) {
        return create->call(std::move(request));
    };
    s.newSession.autoDownload = [settings = page.settings] {
        // Read at each call, so a dialog opened after the setting changed starts from the new
        // value. A setting that was never stored counts as off.
        return settings->current().autoDownload.value_or(false);
    };

    auto &header = s.header;
    // The header takes the stream itself and not a closure, so the use case is called once, while
    // the services are being built.
    header.entities = locator.get<WatchEntitiesWithOriginUseCase>()->call();
    const auto auth = locator.get<AuthStateRepository>();
    // The current state is put ahead of the watched changes, so the user menu knows the account at
    // once instead of waiting for the next sign-in or sign-out.
    header.userMenu.authState = startWith(auth->watch(), auth->current());
    header.userMenu.connection = locator.get<ServerRepo>()->watchConnectionStatus();
    header.userMenu.boxStatus = locator.get<WatchBoxDiscoveryStatusUseCase>()->call();
    // The page replaces the stack through its own signal.
    header.userMenu.logout = logoutFlowServices(locator, {});
    header.sync = locator.get<WatchSyncProgressUseCase>();
    header.settings = page.settings;
    header.messenger = locator.get<AppNoticeMessenger>();

    s.budgetNotifier = locator.get<BudgetExceededNotifier>();
    // One poller per page: the page's controller feeds it the listed sessions and stops it.
    const auto factory = locator.get<EntityUploadPollerFactory>();
    // An empty `create` function and a factory that returns null end the same way: both hooks
    // below stay unset and the page polls nothing.
    if (auto poller = factory->create ? factory->create() : nullptr) {
        // Both closures share the one poller, which lives until the last copy of either is gone.
        // Dropping them is not the same as stopping it, hence the separate stop hook.
        page.updateUploadSessionIds = [poller](std::vector<std::string> ids) {
            poller->updateSessionIds(std::move(ids));
        };
        page.stopUploadPolling = [poller] { poller->stop(); };
    }
    return s;
}

} // namespace zavro

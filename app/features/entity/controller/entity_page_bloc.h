#pragma once

#include "app/features/entity/controller/entity_page_state.h"
#include "app/shared/notices/state_notice_publisher.h"

#include "core/async/timer_source.h"
#include "core/log/log_time.h"
#include "core/result/result.h"
#include "core/state/bloc.h"
#include "core/stream/stream.h"
#include "domain/features/downloads/download_engine_use_cases.h"
#include "domain/features/permissions/permission_context.h"
#include "domain/models/scene_container/scene_container_ref.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

class NotificationService;
class SettingsRepo;
class StorageBudgetRepository;

struct EntityPageStarted
{
};
struct EntityPageTypeFilterToggled
{
    std::string typeKey;
};
struct EntityPageQueryChanged
{
    std::string text;
};
struct EntityPageShowIrrelevantToggled
{
};
struct EntityPageFiltersCleared
{
};
struct EntityPageRefresh
{
};
/// Added by the controller itself: walk the live sessions for their download decisions.
struct EntityPageCheckLiveDownloads
{
};
struct EntityPageDownloadDecisionMade
{
    std::string sessionId;
    bool download = false;
};
struct EntityPageDownloadDecisionCancelled
{
    std::string sessionId;
};

using EntityPageEvent =
    std::variant<EntityPageStarted, EntityPageTypeFilterToggled, EntityPageQueryChanged,
                 EntityPageShowIrrelevantToggled, EntityPageFiltersCleared, EntityPageRefresh,
                 EntityPageCheckLiveDownloads, EntityPageDownloadDecisionMade,
                 EntityPageDownloadDecisionCancelled>;

/// What a team page follows and calls. The streams and the download calls must be set; the
/// others may be left empty, which turns their part off.
struct EntityPageServices
{
    std::function<Stream<Result<Entity>>(std::string entityId)> watchEntity;
    std::function<Stream<Result<std::vector<EntitySceneContainer>>>(std::string entityId)>
        watchSceneContainers;
    std::function<Stream<Result<std::int64_t>>()> watchInboxItemCount;
    std::function<Stream<Result<std::vector<Collection>>>(std::string entityId)> watchCollections;
    /// The user's roster slot ids; none until the first fetch.
    std::function<Stream<std::optional<std::set<std::string>>>()> watchMySlotIds;
    /// Read anew at each update.
    std::function<PermissionContext()> permissionContext;
    std::shared_ptr<NotificationService> notifications;

    std::function<void(std::string entityId)> activateDownloads;
    std::function<QCoro::Task<Result<std::optional<bool>>>(std::string sessionId)> checkDecision;
    std::function<QCoro::Task<Result<void>>(MarkSessionForDownloadRequest request)> mark;
    std::function<QCoro::Task<Result<void>>(std::string sessionId)> unmark;
    std::shared_ptr<SettingsRepo> settings;
    std::function<QCoro::Task<Result<void>>(bool enable)> setAutoDownload;
    /// Without a budget repository every automatic mark is allowed.
    std::shared_ptr<StorageBudgetRepository> budget;

    /// Polls every imported share at once (the inbox page's pull to refresh).
    std::function<QCoro::Task<>()> refreshImportedShares;
    /// The page's upload-progress poller: the listed sessions, and its stop.
    std::function<void(std::vector<std::string> sessionIds)> updateUploadSessionIds;
    std::function<void()> stopUploadPolling;

    /// None: the callback is posted to the event loop, which paints the frame first.
    AfterFrame afterFrame;
    WallClock clock = systemWallClock();
    std::shared_ptr<TimerSource> timers = qtTimerSource();
};

/// The state container of one team page: it follows the team, its sessions, the inbox count,
/// its collections and the user's roster slots into grid tiles and type filters, applies the
/// filter and search events, and settles each live session's automatic download (asking the
/// user once when they never chose). Created and closed by its page; main thread only.
class EntityPageBloc : public Bloc<EntityPageEvent, EntityPageState>
{
    Q_OBJECT
public:
    /// An automatic download needs this much room by the storage budget (5 GiB).
    static constexpr std::int64_t autoDownloadRequiredBytes = 5368709120;

    EntityPageBloc(std::string entityId, EntityPageServices services, QObject *parent = nullptr);
    ~EntityPageBloc() override;

    const std::string &entityId() const { return m_entityId; }

    /// Stops the live checks, the re-check timer and the upload polling, then closes.
    void close() override;

private:
    struct Update;

    void onStarted(EntityPageStarted event);
    void onUpdate(const Update &update);
    void onTypeFilterToggled(EntityPageTypeFilterToggled event);
    void onQueryChanged(EntityPageQueryChanged event);
    void onShowIrrelevantToggled(EntityPageShowIrrelevantToggled event);
    void onFiltersCleared(EntityPageFiltersCleared event);
    QCoro::Task<> onRefresh(EntityPageRefresh event);
    QCoro::Task<> onCheckLiveDownloads(EntityPageCheckLiveDownloads event);
    QCoro::Task<> onDownloadDecisionMade(EntityPageDownloadDecisionMade event);
    void onDownloadDecisionCancelled(EntityPageDownloadDecisionCancelled event);

    /// One walk over the sessions; false when the controller closed during it.
    QCoro::Task<bool> checkLiveDownloadsOnce();
    void checkLiveDownloadsLater();
    /// Arms the re-check for the moment the next planned session goes live.
    void armLiveRecheck();
    bool isBudgetAvailableForAutoMark() const;
    void notifyFailure(const Failure &failure) const;

    std::string m_entityId;
    EntityPageServices m_services;
    std::set<std::string> m_handled;
    bool m_checking = false;
    bool m_checkAgain = false;
    std::unique_ptr<OneShotTimer> m_liveRecheck;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro

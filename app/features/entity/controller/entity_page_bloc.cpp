/*
 * Turns the live data of one team into page state and settles the downloads of its live sessions.
 * The constructor adds the start event, whose handler merges five streams into a single Update;
 * onUpdate() rebuilds tiles and filters from it and asks for a download walk after the frame. The
 * walk reads the tiles back from the state, stops at a question for the user and goes on once that
 * is answered or cancelled. Sessions in m_handled are skipped for the life of the object, and
 * coroutines test m_alive after a wait before they touch members again.
 */
#include "app/features/entity/controller/entity_page_bloc.h"

#include "core/async/uncaught_error.h"
#include "core/log/log_record.h"
#include "core/stream/stream_combinators.h"
#include "domain/features/downloads/budget_guard.h"
#include "domain/features/downloads/storage_budget_repository.h"
#include "domain/features/sessions/session_liveness.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/notifications/notification_service.h"
#include "domain/notifications/zavro_notification.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace zavro {

namespace {

/// A stream that hands each listener `value` once; for the parts a page has no source for.
template <typename T> Stream<T> just(T value)
{
    // The mapping lambda owns the subject, which therefore lives as long as the stream. A value is
    // needed even for an absent source, because combineLatest emits nothing until each input has
    // delivered once.
    auto subject = std::make_shared<BehaviorSubject<T>>(std::move(value));
    return map(subject->stream(), [subject](const T &held) { return held; });
}

/// A planned session is looked at again once it can be live; a later re-check never hurts, so
/// a far start is re-checked at least hourly (the device clock may have been set meanwhile).
constexpr auto longestRecheck = std::chrono::hours{1};

} // namespace

// One merged snapshot of the sources. Only the team and its sessions keep their failure; a failed
// count or list arrives here as 0 or empty.
struct EntityPageBloc::Update
{
    Result<std::pair<Entity, std::vector<EntitySceneContainer>>> teamAndSessions;
    std::int64_t inboxCount = 0;
    std::vector<Collection> collections;
    std::set<std::string> slotIds;
};

EntityPageBloc::EntityPageBloc(std::string entityId, EntityPageServices services, QObject *parent)
    : Bloc<EntityPageEvent, EntityPageState>(EntityPageState::initial(), parent),
      m_entityId(std::move(entityId)), m_services(std::move(services))
{
    on(&EntityPageBloc::onStarted);
    on(&EntityPageBloc::onTypeFilterToggled);
    on(&EntityPageBloc::onQueryChanged);
    on(&EntityPageBloc::onShowIrrelevantToggled);
    on(&EntityPageBloc::onFiltersCleared);
    // Concurrent handlers can overlap at their awaits, which is why onCheckLiveDownloads() guards
    // itself with m_checking.
    on(&EntityPageBloc::onRefresh, EventConcurrency::Concurrent);
    on(&EntityPageBloc::onCheckLiveDownloads, EventConcurrency::Concurrent);
    on(&EntityPageBloc::onDownloadDecisionMade, EventConcurrency::Concurrent);
    on(&EntityPageBloc::onDownloadDecisionCancelled);
    // With this object as the timer's context, Qt drops the callback if the object is destroyed
    // first.
    if (!m_services.afterFrame) {
        m_services.afterFrame = [this](std::function<void()> callback) {
            QTimer::singleShot(0, this, std::move(callback));
        };
    }
    // The timer only asks for a walk; the walk itself decides which sessions have gone live and
    // arms the timer again.
    if (m_services.timers)
        m_liveRecheck = m_services.timers->createTimer([this] { checkLiveDownloadsLater(); });
    // Comes last, since the work it starts relies on the handlers, afterFrame and the timer set up
    // above.
    add(EntityPageStarted{});
}

EntityPageBloc::~EntityPageBloc()
{
    // Virtual dispatch no longer reaches a derived class in a destructor; the qualified call says
    // so. It has no effect if the page has closed the object already.
    EntityPageBloc::close();
}

void EntityPageBloc::close()
{
    // A second call returns here, so the upload poller is stopped once. After this the alive flag
    // is lowered before anything else, so a coroutine that resumes later sees it and leaves.
    if (isClosed())
        return;
    *m_alive = false;
    if (m_liveRecheck)
        m_liveRecheck->stop();
    if (m_services.stopUploadPolling)
        m_services.stopUploadPolling();
    Bloc<EntityPageEvent, EntityPageState>::close();
}

void EntityPageBloc::onStarted(EntityPageStarted)
{
    setState(state().copyWith({.isLoading = true}));
    if (m_services.activateDownloads)
        m_services.activateDownloads(m_entityId);

    // Both results are folded into one, so onUpdate() has a single success test for the team and
    // its sessions.
    auto teamAndSessions = combineLatest(
        m_services.watchEntity(m_entityId), m_services.watchSceneContainers(m_entityId),
        [](const Result<Entity> &entity, const Result<std::vector<EntitySceneContainer>> &list) {
            return combine(entity, list);
        });
    auto counts = m_services.watchInboxItemCount ? m_services.watchInboxItemCount()
                                                 : just(Result<std::int64_t>(std::int64_t{0}));
    auto collections = m_services.watchCollections
                           ? m_services.watchCollections(m_entityId)
                           : just(Result<std::vector<Collection>>(std::vector<Collection>{}));
    auto slots = m_services.watchMySlotIds
                     ? m_services.watchMySlotIds()
                     : just(std::optional<std::set<std::string>>(std::nullopt));

    using Pair = Result<std::pair<Entity, std::vector<EntitySceneContainer>>>;
    auto withCount = combineLatest(std::move(teamAndSessions), std::move(counts),
                                   [](const Pair &pair, const Result<std::int64_t> &count) {
                                       // A failed count becomes 0 and merely hides the inbox tile;
                                       // it does not fail the page.
                                       return Update{pair, count ? count.value() : 0, {}, {}};
                                   });
    auto withCollections =
        combineLatest(std::move(withCount), std::move(collections),
                      [](Update update, const Result<std::vector<Collection>> &list) {
                          // On failure the list stays empty, and the team and sessions are still
                          // shown.
                          if (list)
                              update.collections = list.value();
                          return update;
                      });
    auto updates =
        combineLatest(std::move(withCollections), std::move(slots),
                      [](Update update, const std::optional<std::set<std::string>> &ids) {
                          // Before the first roster fetch there is no set, which counts as having
                          // no slots.
                          if (ids)
                              update.slotIds = *ids;
                          return update;
                      });
    bag(updates.listen([this](const Update &update) { onUpdate(update); },
                       [this](std::exception_ptr error) {
                           // Errors thrown by the streams themselves end here, apart from failures
                           // carried in a Result. Loading must be ended here too, or the page
                           // would go on showing it.
                           notifyFailure(Failure::unknown(describeError(error).text));
                           setState(state().copyWith({.isLoading = false}));
                       }));
}

void EntityPageBloc::onUpdate(const Update &update)
{
    if (!update.teamAndSessions) {
        const auto &failure = update.teamAndSessions.failure();
        // A team that is not found ends the loading without a message.
        if (failure.kind() != FailureKind::NotFound)
            notifyFailure(failure);
        // Only the loading mark changes, so tiles from an earlier good update stay on the page.
        setState(state().copyWith({.isLoading = false}));
        return;
    }
    const auto &entity = update.teamAndSessions.value().first;
    // A copy, because the update is const while this list is filtered and later moved from.
    std::vector<EntitySceneContainer> sessions = update.teamAndSessions.value().second;
    if (m_services.permissionContext) {
        const auto membership = m_services.permissionContext().membershipFor(m_entityId);
        // Someone who is only a player in this team sees just the sessions with player access.
        // Filtering here also keeps the others out of the upload poller and the download walk,
        // which both work from the reduced list.
        if (membership && membership->isPlayerOnly())
            std::erase_if(sessions, [](const auto &s) { return !s.playerAccess; });
    }

    // Asked for before the new state is set, yet the deferred walk reads the tiles stored at the
    // end of this function.
    checkLiveDownloadsLater();
    if (m_services.updateUploadSessionIds) {
        // The ids are copied now because the sessions are moved into their tiles below.
        std::vector<std::string> ids;
        ids.reserve(sessions.size());
        for (const auto &s : sessions)
            ids.push_back(s.uuid);
        m_services.updateUploadSessionIds(std::move(ids));
    }

    TypeFilters filters;
    for (const auto &key : entity.sceneContainerTypeKeys()) {
        // at() throws for a missing key, so each key listed by the entity must have a config.
        const auto &config = entity.sceneContainerTypeConfigs.at(key);
        if (!config.canFilter)
            continue;
        const auto old = std::find_if(state().typeFilter.begin(), state().typeFilter.end(),
                                      [&key](const auto &f) { return f.first == key; });
        // Filters are rebuilt at each update, but an active one stays active as long as its type
        // can still be filtered. A type seen for the first time starts inactive.
        const bool active = old != state().typeFilter.end() && old->second.isActive;
        filters.emplace_back(key, TypeFilter{config.displayName, active});
    }

    std::vector<SceneContainerGridItem> items;
    // The 3 covers the add, inbox and my-scenes tiles: 4 sessions and 2 collections reserve 9
    // places. The order of insertion below is the order of the tiles.
    items.reserve(sessions.size() + update.collections.size() + 3);
    items.emplace_back(AddSessionContainer{});
    if (m_entityId == inboxEntityId && update.inboxCount > 0)
        items.emplace_back(InboxScenesContainer{update.inboxCount});
    for (auto &s : sessions) {
        const auto config = entity.sceneContainerTypeConfigs.find(s.type);
        // A session whose type has no config still gets a tile, with the config left empty.
        std::optional<EntitySceneContainerConfig> typeConfig;
        if (config != entity.sceneContainerTypeConfigs.end())
            typeConfig = config->second;
        items.emplace_back(SessionContainer{std::move(s), std::move(typeConfig)});
    }
    if (!update.slotIds.empty())
        items.emplace_back(MyScenesContainer{});
    for (const auto &collection : update.collections)
        items.emplace_back(CollectionContainer{collection});

    // Set in one step, so listeners never see new tiles beside old filters.
    setState(state().copyWith({.isLoading = false,
                               .typeFilter = std::move(filters),
                               .sceneContainers = std::move(items),
                               .sceneContainerTypeConfigs = entity.sceneContainerTypeConfigs,
                               .sportSlug = entity.sportSlug}));
}

void EntityPageBloc::onTypeFilterToggled(EntityPageTypeFilterToggled event)
{
    auto filters = state().typeFilter;
    const auto it = std::find_if(filters.begin(), filters.end(),
                                 [&](const auto &entry) { return entry.first == event.typeKey; });
    // An update may have removed the type since the event was sent; an unknown key changes
    // nothing.
    if (it == filters.end())
        return;
    it->second.isActive = !it->second.isActive;
    setState(state().copyWith({.typeFilter = std::move(filters)}));
}

void EntityPageBloc::onQueryChanged(EntityPageQueryChanged event)
{
    setState(state().copyWith({.query = std::optional<std::string>(std::move(event.text))}));
}

void EntityPageBloc::onShowIrrelevantToggled(EntityPageShowIrrelevantToggled)
{
    setState(state().copyWith({.showIrrelevant = !state().showIrrelevant}));
}

// Resets the type filters and the irrelevant switch; the search text is left as it is.
void EntityPageBloc::onFiltersCleared(EntityPageFiltersCleared)
{
    auto filters = state().typeFilter;
    for (auto &entry : filters)
        entry.second.isActive = false;
    setState(state().copyWith({.typeFilter = std::move(filters), .showIrrelevant = false}));
}

QCoro::Task<> EntityPageBloc::onRefresh(EntityPageRefresh)
{
    // Other teams' data arrive as live streams; only the inbox polls its shares.
    if (m_entityId != inboxEntityId || !m_services.refreshImportedShares)
        co_return;
    co_await m_services.refreshImportedShares();
}

void EntityPageBloc::checkLiveDownloadsLater()
{
    if (isClosed())
        return;
    // The callback may outlive this object. The flag is therefore tested before isClosed(), which
    // would already touch a member.
    std::weak_ptr<bool> alive = m_alive;
    m_services.afterFrame([this, alive] {
        const auto flag = alive.lock();
        if (!flag || !*flag || isClosed())
            return;
        add(EntityPageCheckLiveDownloads{});
    });
}

QCoro::Task<> EntityPageBloc::onCheckLiveDownloads(EntityPageCheckLiveDownloads)
{
    // One walk at a time: two overlapping walks could mark a session twice or ask two
    // questions. A check asked for meanwhile runs once the walk ends.
    if (m_checking) {
        m_checkAgain = true;
        co_return;
    }
    m_checking = true;
    // This copy keeps the flag readable in the coroutine even after the object itself is gone.
    const auto alive = m_alive;
    do {
        // Cleared before the walk, not after it, so that a request arriving during the walk leads
        // to another round.
        m_checkAgain = false;
        const bool open = co_await checkLiveDownloadsOnce();
        // Returns without resetting m_checking, as the members may no longer exist.
        if (!open || !*alive)
            co_return;
    } while (m_checkAgain);
    m_checking = false;
    // Armed only after the last round, when m_handled is up to date.
    armLiveRecheck();
}

QCoro::Task<bool> EntityPageBloc::checkLiveDownloadsOnce()
{
    const auto alive = m_alive;
    // The open question is answered first; its answer schedules the next walk.
    if (state().sessionPendingDownloadDecision)
        co_return true;
    // Taken once, so all sessions of a walk are judged by the same moment.
    const auto now = m_services.clock();
    // A copy, because an update can replace the list in the state during an await and the
    // references below must stay valid. Sessions that arrive meanwhile are met by the further walk
    // that onUpdate() asks for.
    const auto items = state().sceneContainers;
    for (const auto &item : items) {
        const auto *container = std::get_if<SessionContainer>(&item);
        if (!container)
            continue;
        const auto &session = container->session;
        if (m_handled.contains(session.uuid))
            continue;
        const auto status = session.statusAt(now);
        // A planned match stays open: it is offered once it goes live.
        if (status == SessionStatus::Planned)
            continue;
        // Neither planned nor live: there is nothing left to offer, so later walks skip the
        // session.
        if (status != SessionStatus::Live) {
            m_handled.insert(session.uuid);
            continue;
        }
        auto checking = m_services.checkDecision(session.uuid);
        const auto decision = co_await std::move(checking);
        if (!*alive)
            co_return false;
        // Two layers are tested: the Result may have failed, or it may hold an earlier decision,
        // be it true or false. Both settle the session for this object; only a successful empty
        // answer goes on.
        if (!decision || decision.value().has_value()) {
            m_handled.insert(session.uuid);
            continue;
        }
        // Three cases follow: true marks, false unmarks, and empty, also the case without
        // settings, asks the user.
        const auto autoDownload =
            m_services.settings ? m_services.settings->current().autoDownload : std::nullopt;
        if (!autoDownload) {
            // The walk ends at the first question, so one is open at a time. The session is not
            // yet in m_handled; the answer or the cancelling puts it there.
            setState(state().copyWith(
                {.sessionPendingDownloadDecision = std::optional<std::string>(session.uuid),
                 .pendingSessionName = std::optional<std::string>(session.name)}));
            co_return true;
        }
        if (*autoDownload) {
            // Checked anew for each session, since the budget may have changed during the awaits.
            if (isBudgetAvailableForAutoMark()) {
                const MarkSessionForDownloadRequest request{DownloadOrigin::Auto, session.uuid};
                auto marking = m_services.mark(request);
                const auto marked = co_await std::move(marking);
                if (!*alive)
                    co_return false;
                if (!marked)
                    logger().warning("automatic download mark failed for " + session.uuid + ": " +
                                     marked.failure().toString());
            } else {
                // A count instead of a flag, so each further blocked session changes the state
                // again.
                setState(state().copyWith({.autoDownloadBudgetBlockedCount =
                                               state().autoDownloadBudgetBlockedCount + 1}));
            }
        } else {
            auto unmarking = m_services.unmark(session.uuid);
            const auto unmarked = co_await std::move(unmarking);
            if (!*alive)
                co_return false;
            if (!unmarked)
                logger().warning("download unmark failed for " + session.uuid + ": " +
                                 unmarked.failure().toString());
        }
        // Also reached after a failed mark or unmark and after a budget block, so none of these is
        // tried again by this object.
        m_handled.insert(session.uuid);
    }
    co_return true;
}

void EntityPageBloc::armLiveRecheck()
{
    if (!m_liveRecheck || isClosed())
        return;
    // An earlier wait may belong to a session that has since moved or been handled; with no
    // planned session left, the timer stays stopped.
    m_liveRecheck->stop();
    const auto now = m_services.clock();
    std::optional<std::chrono::system_clock::time_point> next;
    for (const auto &item : state().sceneContainers) {
        const auto *container = std::get_if<SessionContainer>(&item);
        if (!container || m_handled.contains(container->session.uuid))
            continue;
        const auto &session = container->session;
        if (session.statusAt(now) != SessionStatus::Planned)
            continue;
        // A session opens liveWindowLead before its start, and the earliest opening among the
        // planned ones wins.
        const auto opens = session.startTime - liveWindowLead;
        if (!next || opens < *next)
            next = opens;
    }
    if (!next)
        return;
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*next - now);
    // An opening in 20 minutes waits 20 minutes. One in 3 hours waits 1 hour, after which the walk
    // arms the timer again. One already past gives 0 instead of a negative wait.
    wait =
        std::clamp(wait, std::chrono::milliseconds{0}, std::chrono::milliseconds{longestRecheck});
    m_liveRecheck->start(wait);
}

bool EntityPageBloc::isBudgetAvailableForAutoMark() const
{
    if (!m_services.budget)
        return true;
    const auto budget = m_services.budget->current();
    // Without a known budget the mark is allowed, just as without a repository.
    if (!budget)
        return true;
    const auto decision = BudgetGuard::fromBudget(*budget).canDownload(autoDownloadRequiredBytes);
    // A failed check counts as no room, as does any decision other than Ok.
    return decision && std::holds_alternative<BudgetDecisionOk>(decision.value());
}

void EntityPageBloc::notifyFailure(const Failure &failure) const
{
    if (m_services.notifications)
        m_services.notifications->notify(FailureNotification(failure));
}

QCoro::Task<> EntityPageBloc::onDownloadDecisionMade(EntityPageDownloadDecisionMade event)
{
    const auto alive = m_alive;
    Result<void> done;
    if (event.download) {
        const MarkSessionForDownloadRequest request{DownloadOrigin::Manual, event.sessionId};
        auto marking = m_services.mark(request);
        done = co_await std::move(marking);
    } else {
        auto unmarking = m_services.unmark(event.sessionId);
        done = co_await std::move(unmarking);
    }
    if (!*alive)
        co_return;
    // The answer becomes the rule for later live sessions only once it took effect here.
    if (done && m_services.setAutoDownload) {
        // Awaited before the next walk is asked for below. If storing fails, the choice for this
        // session still stands and only the log tells of it.
        auto storing = m_services.setAutoDownload(event.download);
        const auto stored = co_await std::move(storing);
        if (!*alive)
            co_return;
        if (!stored)
            logger().warning("storing the automatic download choice failed: " +
                             stored.failure().toString());
    } else if (!done) {
        notifyFailure(done.failure());
    }
    // Done on failure too: the user has seen the notice, and this object does not put the same
    // question again.
    m_handled.insert(event.sessionId);
    // cleared() empties a field, whereas a field left out of copyWith keeps its value. The open
    // question has to go before the next walk, which returns at once while one is pending.
    setState(state().copyWith(
        {.sessionPendingDownloadDecision = cleared(), .pendingSessionName = cleared()}));
    // The walk stopped at the question, so the sessions after it are still to be looked at.
    checkLiveDownloadsLater();
}

void EntityPageBloc::onDownloadDecisionCancelled(EntityPageDownloadDecisionCancelled event)
{
    // Cancelling neither marks nor unmarks and stores no rule. The session is skipped only by this
    // object, and the next undecided live session can raise the question again.
    m_handled.insert(event.sessionId);
    setState(state().copyWith(
        {.sessionPendingDownloadDecision = cleared(), .pendingSessionName = cleared()}));
    checkLiveDownloadsLater();
}

} // namespace zavro

#include "moc_entity_page_bloc.cpp"

/*
 * Connects the page's bloc to the models that the QML views read. User input goes to the bloc as
 * events, and each state change comes back through onState, which rebuilds the grid and the type
 * filters before it signals. Session card models are reused between updates, and models being
 * replaced are deleted with a delay because views may still read them. Creating a session runs as
 * a coroutine that may outlast the controller, so it checks a shared flag after its waits.
 */
#include "app/features/entity/entity_page_controller.h"

#include "app/routing/app_route.h"
#include "app/shared/format/text_color.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/budget_exceeded_notifier.h"
#include "domain/features/collections/collection_use_cases.h"
#include "domain/features/downloads/download_engine_use_cases.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/use_cases/create_session_use_case.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/models/scene_container/scene_container_ref.h"
#include "domain/notifications/notification_service.h"
#include "domain/notifications/zavro_notification.h"

#include <QCoro/QCoroSignal>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>
#include <set>

namespace zavro {

namespace {

// fromRgba reads the top byte as alpha, which the plain QColor constructor for such a value would
// ignore: 0x80FF0000 becomes a half-transparent red.
QColor argb(std::uint32_t value)
{
    return QColor::fromRgba(value);
}

/// A group's name in its header's object name and as its row's id.
QString groupName(GridGroup group)
{
    // The same text is the key of m_itemRows, so applyGroupRows can match a shown row to its
    // model. The empty result after the switch covers a number that is none of the enum's values.
    switch (group) {
    case GridGroup::Sessions: return QStringLiteral("sessions");
    case GridGroup::Collections: return QStringLiteral("collections");
    case GridGroup::Shared: return QStringLiteral("inbox");
    }
    return {};
}

/// The fields of a grid tile; each kind fills those it has.
QByteArrayList gridTileFields()
{
    // These are the keys that rebuildGrid writes into a tile's map, so the two have to stay in
    // step. The row's id is not among them; applyGroupRows adds it.
    return {"key", "kind", "count", "title", "dynamic", "released", "location", "card"};
}

} // namespace

// The order matters: the localizations come first because the default text sources read them, the
// services are stored before rebuildHeader uses them, and the bloc is connected before its first
// state is applied.
EntityPageController::EntityPageController(std::string entityId,
                                           EntityPageControllerServices services, QObject *parent)
    : QObject(parent), m_entityId(QString::fromStdString(entityId))
{
    m_l10n = std::make_unique<ViewLocalizations>(*this, [this] {
        // rebuildGrid reuses a card whose session and sport are unchanged, so new texts would not
        // reach it that way; each card is told directly.
        for (auto &[id, card] : m_cards)
            card->retranslate();
        rebuildGrid();
        refreshTypeFilters();
        Q_EMIT stateChanged();
    });
    auto *self = this;
    // Looks the localizations up on each call instead of keeping a reference, so the models get
    // the current texts. Sources supplied by the caller are left in place below.
    const auto texts = [self]() -> const AppLocalizations & { return self->m_l10n->get(); };
    if (!services.actions.localizations)
        services.actions.localizations = texts;
    if (!services.cards.localizations)
        services.cards.localizations = texts;
    // The callback is handed to other objects and may be called after the page is gone; the
    // guarded pointer is null by then and the call does nothing.
    const QPointer<EntityPageController> page(this);
    services.header.userMenu.logout.go = [page](const std::string &location) {
        if (page)
            Q_EMIT page->goRequested(QString::fromStdString(location));
    };
    m_services = std::move(services);
    rebuildHeader();
    m_bloc = std::make_unique<EntityPageBloc>(m_entityId.toStdString(), m_services->page);
    connect(m_bloc.get(), &StateContainerBase::stateChanged, this, &EntityPageController::onState);
    // The signal reports only later changes, so the state the bloc starts with is applied by hand.
    onState();
}

// The alive flag falls first. A runNewSession still waiting holds its own share of it and returns
// on waking instead of touching the destroyed members.
EntityPageController::~EntityPageController()
{
    *m_alive = false;
    // The page's items that read the models may outlive this host by a moment when their view
    // goes (a route change takes both at once): the models go on the next turn of the loop.
    // The view's own items are deleted later too, so the models wait one turn more.
    const auto later = [](QObject *model) { QTimer::singleShot(0, model, &QObject::deleteLater); };
    // Ownership is released before the deletion is scheduled; otherwise the smart pointers would
    // delete the models at once when the members are destroyed, ahead of the delay.
    for (auto &[id, card] : m_cards)
        if (card)
            later(card.release());
    for (auto &card : m_retired)
        later(card.release());
    if (m_actions)
        later(m_actions.release());
    if (m_newSession)
        later(m_newSession.release());
    later(m_groupRows.release());
    later(m_typeFilters.release());
    for (auto &[kind, rows] : m_itemRows)
        later(rows.release());
    for (QObject *part :
         std::initializer_list<QObject *>{m_entitySelector.release(), m_userMenu.release(),
                                          m_syncIndicator.release(), m_debugUnlock.release()})
        if (part)
            later(part);
    if (m_bloc)
        m_bloc->close();
}

// Builds the four header parts from the stored services. The old ones are released to the event
// loop and the signal comes last, so a reader that follows it finds the complete new set.
void EntityPageController::rebuildHeader()
{
    const QPointer<EntityPageController> page(this);
    const auto go = [page](const std::string &location) {
        if (page)
            Q_EMIT page->goRequested(QString::fromStdString(location));
    };
    // Works on a copy, so the push and sign-in callbacks set here do not alter the stored
    // services, while the logout callback set in the constructor is carried along.
    auto header = m_services->header;
    header.userMenu.push = [page](const std::string &location) {
        if (page)
            Q_EMIT page->pushRequested(QString::fromStdString(location));
    };
    header.userMenu.signIn = [page] {
        if (page)
            Q_EMIT page->signInRequested();
    };
    const std::string entityId = m_entityId.toStdString();
    // The old parts may still be read by the bar's items until they follow the new ones.
    for (QObject *part :
         std::initializer_list<QObject *>{m_entitySelector.release(), m_userMenu.release(),
                                          m_syncIndicator.release(), m_debugUnlock.release()})
        if (part)
            part->deleteLater();
    m_entitySelector = std::make_unique<EntitySelectorModel>(header.entities, entityId, go);
    m_userMenu = std::make_unique<UserMenuController>(header.userMenu, entityId);
    m_syncIndicator = std::make_unique<SyncProgressIndicator>(header.sync);
    // A steady clock never jumps when the system time is changed, so intervals measured with it
    // stay true.
    m_debugUnlock = std::make_unique<DebugUnlockController>(
        header.settings, header.messenger, [] { return std::chrono::steady_clock::now(); });
    Q_EMIT headerChanged();
}

// Models are refreshed before any signal goes out, so a handler that reads them sees the new
// state.
void EntityPageController::onState()
{
    if (!m_bloc)
        return;
    const auto &state = m_bloc->state();
    rebuildGrid();
    refreshTypeFilters();
    Q_EMIT stateChanged();
    // The last seen value is kept so that the signal fires only when the question changes: none to
    // "a" signals, and a later state that still has "a" does not.
    if (state.sessionPendingDownloadDecision != m_pendingDecision) {
        m_pendingDecision = state.sessionPendingDownloadDecision;
        Q_EMIT pendingDecisionChanged();
    }
    // Notifies when the count changes to something above zero. Going from 0 to 3 notifies, a
    // further state with 3 is silent, and a return to 0 is only recorded, so that the next block
    // is reported again.
    if (state.autoDownloadBudgetBlockedCount != m_blockedCount) {
        m_blockedCount = state.autoDownloadBudgetBlockedCount;
        if (m_blockedCount > 0 && m_services && m_services->budgetNotifier) {
            const auto &texts = m_l10n->get();
            m_services->budgetNotifier->notifyAutoDownloadBlocked(
                texts.translate("EntityPage", "Open storage").toStdString(),
                texts
                    .translate("EntityPage",
                               "Auto-download paused — storage full. Tap to clean up.")
                    .toStdString());
        }
    }
}

// Turns the grouped tiles into nested variant maps and sorts the session cards into three lots:
// kept for reuse, retired, or newly made. The views are touched only if the resulting maps differ
// from the last ones.
void EntityPageController::rebuildGrid()
{
    if (!m_bloc || !m_services)
        return;
    const auto &state = m_bloc->state();
    const std::string entityId = m_entityId.toStdString();
    // Without a permission source the decision is still made, with an empty context.
    const auto context = m_services->page.permissionContext ? m_services->page.permissionContext()
                                                            : PermissionContext::empty();
    const auto permissions = m_services->actions.permissions;
    // A missing permission service counts as not allowed, which hides the add card.
    const bool canCreate =
        permissions &&
        permissions->decide(context, Permission::CreateSession, EntityScope{entityId}).isAllowed();

    // Cards are moved out of m_cards into these two during the pass. That leaves null entries
    // behind in the old map, which the later sweep has to skip.
    std::map<std::string, std::unique_ptr<SessionCardModel>> kept;
    std::vector<std::unique_ptr<SessionCardModel>> retired;
    QVariantList groups;
    for (const auto &group : state.groupedSceneContainers(std::chrono::system_clock::now())) {
        QVariantList items;
        for (const auto &tile : group.items) {
            QVariantMap item{{QStringLiteral("key"), QString::fromStdString(gridItemId(tile))}};
            if (std::holds_alternative<AddSessionContainer>(tile)) {
                // The state puts the add card into the sessions group without knowing about
                // permissions, so it is dropped here. If it was the only tile, the group becomes
                // empty after all and is left out below.
                if (!canCreate)
                    continue;
                item.insert(QStringLiteral("kind"), int(GridTile::AddSession));
            } else if (const auto *inbox = std::get_if<InboxScenesContainer>(&tile)) {
                item.insert(QStringLiteral("kind"), int(GridTile::Inbox));
                item.insert(QStringLiteral("count"), qint64(inbox->itemCount));
            } else if (std::holds_alternative<MyScenesContainer>(tile)) {
                item.insert(QStringLiteral("kind"), int(GridTile::MyScenes));
            } else if (const auto *collection = std::get_if<CollectionContainer>(&tile)) {
                item.insert(QStringLiteral("kind"), int(GridTile::Collection));
                item.insert(QStringLiteral("title"),
                            QString::fromStdString(collection->collection.title));
                item.insert(QStringLiteral("dynamic"),
                            collection->collection.type == CollectionType::Dynamic);
                item.insert(QStringLiteral("released"),
                            collection->collection.visibility == CollectionVisibility::Players);
                const SceneContainerRef ref(
                    CollectionContainerRef{entityId, collection->collection.id});
                item.insert(
                    QStringLiteral("location"),
                    QString::fromStdString(SceneContainerRoute{ref.toLocation()}.location()));
            } else if (const auto *session = std::get_if<SessionContainer>(&tile)) {
                const auto &id = session->session.uuid;
                auto found = m_cards.find(id);
                std::unique_ptr<SessionCardModel> card;
                // A card is bound to the session data and sport slug it was built with. If both
                // are equal it is reused, which keeps its address and so lets the comparison of
                // the groups further down find no change. If either differs, a new card takes its
                // place.
                if (found != m_cards.end() && found->second->session() == session->session &&
                    found->second->sportSlug() == state.sportSlug) {
                    card = std::move(found->second);
                } else {
                    auto services = m_services->cards;
                    services.sportSlug = state.sportSlug;
                    card = std::make_unique<SessionCardModel>(entityId, session->session,
                                                              session->config, std::move(services));
                    // The grid on screen still points to the old card, so it is set aside instead
                    // of being destroyed here.
                    if (found != m_cards.end())
                        retired.push_back(std::move(found->second));
                }
                item.insert(QStringLiteral("kind"), int(GridTile::Session));
                // The map carries a bare pointer; the card stays owned by kept, which becomes
                // m_cards. The pointer has to be taken before the move in the next line.
                item.insert(QStringLiteral("card"), QVariant::fromValue(card.get()));
                kept.emplace(id, std::move(card));
            }
            items.push_back(item);
        }
        if (items.isEmpty())
            continue;
        const auto kind = group.kind == SceneContainerGroupKind::Sessions ? GridGroup::Sessions
                          : group.kind == SceneContainerGroupKind::Collections
                              ? GridGroup::Collections
                              : GridGroup::Shared;
        groups.push_back(
            QVariantMap{{QStringLiteral("kind"), int(kind)}, {QStringLiteral("items"), items}});
    }
    // A session filtered out keeps its card for when it shows again; a card whose session left
    // the team is retired. Retired cards live until the next update: the grid's delegates that
    // read them go only when the new grid has been applied.
    std::set<std::string> listed;
    // Reads the unfiltered tiles on purpose: the groups above leave out hidden sessions, which
    // would then look as if they had left the team.
    for (const auto &tile : state.sceneContainers)
        if (const auto *session = std::get_if<SessionContainer>(&tile))
            listed.insert(session->session.uuid);
    for (auto &[id, card] : m_cards) {
        // Null marks a card that was already moved to kept or retired in the loop above.
        if (!card)
            continue;
        // A session hidden by the search is listed but not kept, so its card stays in m_cards
        // without being in the grid. One missing from the list has its card retired.
        if (listed.contains(id) && !kept.contains(id))
            kept.emplace(id, std::move(card));
        else
            retired.push_back(std::move(card));
    }
    // Cards retired by the previous update are handed to the event loop first, and only then does
    // this update's lot take their place. A card replaced in one update is therefore released for
    // deletion in the next.
    m_cards = std::move(kept);
    for (auto &card : m_retired)
        card.release()->deleteLater();
    m_retired = std::move(retired);
    // Card pointers compare by address, so reused cards with equal fields give equal groups, and
    // the views are spared an update. m_cards has been renewed by now in either case.
    if (groups != m_groups) {
        m_groups = std::move(groups);
        applyGroupRows();
        Q_EMIT gridChanged();
    }
}

// Fills two levels of models: one row per group, and in each row a pointer to the model with that
// group's tiles.
void EntityPageController::applyGroupRows()
{
    QVariantList rows;
    for (const auto &entry : std::as_const(m_groups)) {
        auto group = entry.toMap();
        const auto kind = GridGroup(group.value(QStringLiteral("kind")).toInt());
        const auto name = groupName(kind);
        // The rows model is created the first time its group appears and reused from then on, so
        // the pointer in the group's row stays the same between updates.
        auto &items = m_itemRows[name];
        if (!items)
            items = std::make_unique<NamedRowsModel>(gridTileFields());
        QVariantList itemRows;
        for (const auto &item : group.value(QStringLiteral("items")).toList()) {
            auto row = item.toMap();
            // A tile's key doubles as its row id, so a tile keeps the same id from one update to
            // the next.
            row.insert(QStringLiteral("id"), row.value(QStringLiteral("key")));
            itemRows.push_back(row);
        }
        // The tiles are set before the group rows below, so a view that builds a new group finds
        // its content ready.
        items->setRows(itemRows);
        rows.push_back(QVariantMap{{QStringLiteral("id"), name},
                                   {QStringLiteral("kind"), int(kind)},
                                   {QStringLiteral("name"), name},
                                   {QStringLiteral("items"), QVariant::fromValue(items.get())}});
    }
    m_groupRows->setRows(rows);
    // A group that went keeps its rows model, empty, for when it shows again.
    for (auto &[kind, items] : m_itemRows) {
        // Here kind is the map's key, a name such as "sessions", and not the enum value; it equals
        // the id written into the row above.
        const bool shown = std::any_of(rows.cbegin(), rows.cend(), [&](const QVariant &row) {
            return row.toMap().value(QStringLiteral("id")).toString() == kind;
        });
        // Emptying the model also drops its pointers to cards that may be retired and deleted
        // later.
        if (!shown)
            items->setRows({});
    }
}

// The getters answer with false, zero or an empty text while there is no bloc, so they can be read
// at any stage of construction.
bool EntityPageController::isLoading() const
{
    return m_bloc && m_bloc->state().isLoading;
}

int EntityPageController::activeFilterCount() const
{
    return m_bloc ? m_bloc->state().activeFilterCount() : 0;
}

bool EntityPageController::showIrrelevant() const
{
    return m_bloc && m_bloc->state().showIrrelevant;
}

void EntityPageController::refreshTypeFilters()
{
    QVariantList filters;
    // The localizations callback is registered before the bloc exists, so this may run too early;
    // the list is then simply empty.
    if (!m_bloc || !m_l10n) {
        m_typeFilters->setRows(filters);
        return;
    }
    const auto &state = m_bloc->state();
    for (const auto &[key, filter] : state.typeFilter) {
        // A type without a configuration still gets its filter row, but with an invalid colour.
        // The text colour is then left invalid too instead of being worked out from nothing.
        const auto config = state.sceneContainerTypeConfigs.find(key);
        const QColor colour =
            config != state.sceneContainerTypeConfigs.end() ? argb(config->second.color) : QColor();
        filters.push_back(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(key)},
            {QStringLiteral("key"), QString::fromStdString(key)},
            {QStringLiteral("label"),
             sessionCategoryLabel(m_l10n->get(), key, QString::fromStdString(filter.displayName))},
            {QStringLiteral("active"), filter.isActive},
            {QStringLiteral("color"), colour},
            {QStringLiteral("textColor"),
             colour.isValid() ? calculateTextColor(colour) : QColor()}});
    }
    m_typeFilters->setRows(filters);
}

// An empty text stands for no open question.
QString EntityPageController::pendingDecisionSessionId() const
{
    if (!m_bloc || !m_bloc->state().sessionPendingDownloadDecision)
        return {};
    return QString::fromStdString(*m_bloc->state().sessionPendingDownloadDecision);
}

QString EntityPageController::pendingSessionName() const
{
    if (!m_bloc || !m_bloc->state().pendingSessionName)
        return {};
    return QString::fromStdString(*m_bloc->state().pendingSessionName);
}

QString EntityPageController::myScenesLocation() const
{
    const SceneContainerRef ref(MyScenesContainerRef{m_entityId.toStdString()});
    return QString::fromStdString(SceneContainerRoute{ref.toLocation()}.location());
}

// Unlike the my-scenes location, this one is built without the entity id.
QString EntityPageController::inboxLocation() const
{
    const SceneContainerRef ref(InboxScenesContainerRef{});
    return QString::fromStdString(SceneContainerRoute{ref.toLocation()}.location());
}

// Only queues the event for the bloc; the filtered grid arrives through onState. Clearing the
// search field sends an empty text, which is still a query but matches everything.
void EntityPageController::setQuery(const QString &text)
{
    if (m_bloc)
        m_bloc->add(EntityPageQueryChanged{text.toStdString()});
}

void EntityPageController::toggleType(const QString &typeKey)
{
    if (m_bloc)
        m_bloc->add(EntityPageTypeFilterToggled{typeKey.toStdString()});
}

void EntityPageController::toggleShowIrrelevant()
{
    if (m_bloc)
        m_bloc->add(EntityPageShowIrrelevantToggled{});
}

void EntityPageController::clearFilters()
{
    if (m_bloc)
        m_bloc->add(EntityPageFiltersCleared{});
}

void EntityPageController::refresh()
{
    if (m_bloc)
        m_bloc->add(EntityPageRefresh{});
}

void EntityPageController::decideDownload(const QString &sessionId, bool download)
{
    if (m_bloc)
        m_bloc->add(EntityPageDownloadDecisionMade{sessionId.toStdString(), download});
}

void EntityPageController::cancelDownloadDecision(const QString &sessionId)
{
    if (m_bloc)
        m_bloc->add(EntityPageDownloadDecisionCancelled{sessionId.toStdString()});
}

// Also finds sessions that the filters hide, since their cards stay in m_cards. The card remains
// owned by the controller and may be replaced by a later rebuildGrid, so callers should not hold
// on to it.
SessionCardModel *EntityPageController::cardFor(const std::string &sessionId) const
{
    const auto found = m_cards.find(sessionId);
    return found == m_cards.end() ? nullptr : found->second.get();
}

// The controller owns the returned model and keeps one at a time: the next successful call
// releases the previous one to the event loop. Without a card for the session the result is null
// and the earlier model stays.
SessionActionsModel *EntityPageController::actionsFor(const QString &sessionId)
{
    auto *card = cardFor(sessionId.toStdString());
    if (!card || !m_services)
        return nullptr;
    if (m_actions)
        m_actions.release()->deleteLater();
    // The recording flag is read once, when the sheet opens.
    const bool recording = card->recording() && card->recording()->isLive();
    m_actions =
        std::make_unique<SessionActionsModel>(m_entityId.toStdString(), sessionId.toStdString(),
                                              card->session().name, recording, m_services->actions);
    return m_actions.get();
}

// Ignores the call while a creation is under way. The coroutine sets m_creating itself before its
// first wait, so a second call made while the dialog is open stops here.
void EntityPageController::addSession()
{
    if (m_creating || !m_bloc || !m_services || !m_services->newSession.create)
        return;
    QCoro::connect(runNewSession(), this, [] {});
}

// Runs in stages: gather the types, read the templates, wait for the dialog, create the session,
// set its download mark, ask to open it. The controller may be destroyed during any wait, so the
// flag is checked before members are used again.
QCoro::Task<> EntityPageController::runNewSession()
{
    // The coroutine holds its own share of the flag, which stays readable after the controller is
    // gone.
    const auto alive = m_alive;
    // This reference is used only before the first wait, because the bloc may move on to another
    // state meanwhile; what is needed later, such as the sport slug, is copied.
    const auto &state = m_bloc->state();
    // The filterable types in the team's order, which the type filters keep.
    std::vector<std::pair<std::string, EntitySceneContainerConfig>> types;
    for (const auto &[key, filter] : state.typeFilter) {
        const auto config = state.sceneContainerTypeConfigs.find(key);
        if (config != state.sceneContainerTypeConfigs.end())
            types.emplace_back(key, config->second);
    }
    types = newSessionTypes(types);
    // Leaves before m_creating is set, so nothing has to be reset and a later call can try again.
    if (types.empty())
        co_return;
    m_creating = true;
    // Copies, so that the calls after a wait do not depend on the controller's members.
    const auto services = m_services->newSession;
    const auto pageServices = m_services->page;
    const std::string entityId = m_entityId.toStdString();
    const auto sportSlug = state.sportSlug;
    const bool download = services.autoDownload ? services.autoDownload() : false;
    std::vector<SportTemplateOption> templates;
    if (services.templates) {
        auto reading = services.templates(entityId);
        templates = co_await std::move(reading);
    }
    if (!*alive)
        co_return;
    const QDateTime now = services.now ? services.now() : QDateTime::currentDateTime();
    // The previous dialog's model stays until a new one replaces it: its view may still read
    // it while it closes.
    if (m_newSession)
        m_newSession.release()->deleteLater();
    m_newSession = std::make_unique<NewSessionDialogModel>(
        std::move(types), download, std::move(templates), m_l10n->get(), now);
    Q_EMIT newSessionDialogChanged();
    // The model may be deleted during the wait, so it is watched through a guarded pointer and
    // tested again before its result is read.
    QPointer<NewSessionDialogModel> dialog = m_newSession.get();
    const bool saved = co_await qCoro(dialog.data(), &NewSessionDialogModel::finished);
    if (!*alive || !dialog)
        co_return;
    const auto result = saved ? dialog->result() : std::nullopt;
    // A cancelled dialog has no result; resetting the flag lets the add card work again.
    if (!result) {
        m_creating = false;
        co_return;
    }

    CreateSessionRequest request;
    request.name = result->name;
    request.type = result->type;
    request.entityId = entityId;
    // Both sides count from the Unix epoch, so the milliseconds carry over directly: 1500 means
    // one and a half seconds after it.
    request.startTime = std::chrono::system_clock::time_point{
        std::chrono::milliseconds{result->startTime.toMSecsSinceEpoch()}};
    request.sportSlug = sportSlug;
    request.sportModeId = result->sportModeId;
    request.analyzedTeamName = result->analyzedTeamName;
    request.opponentName = result->opponentName;
    auto creating = services.create(std::move(request));
    const auto created = co_await std::move(creating);
    if (!*alive)
        co_return;
    // The flag falls as soon as the creation has answered, whether it succeeded or failed. The
    // download mark below no longer blocks another new session.
    m_creating = false;
    if (!created.ok()) {
        if (pageServices.notifications)
            pageServices.notifications->notify(FailureNotification(created.failure()));
        co_return;
    }
    const std::string sessionId = created.value();
    // Whether the mark or unmark took is not reported: the workspace opens all the same.
    if (result->enableDownload && pageServices.mark) {
        MarkSessionForDownloadRequest mark{DownloadOrigin::Manual, sessionId};
        auto marking = pageServices.mark(std::move(mark));
        co_await std::move(marking);
    } else if (!result->enableDownload && pageServices.unmark) {
        auto unmarking = pageServices.unmark(sessionId);
        co_await std::move(unmarking);
    }
    if (!*alive)
        co_return;
    // Opening comes after the mark has been awaited, so the request to open goes out only when
    // that step is finished.
    const SceneContainerRef ref(SessionContainerRef{entityId, sessionId});
    Q_EMIT openRequested(QString::fromStdString(SceneContainerRoute{ref.toLocation()}.location()));
}

// Null when the session has no card; otherwise the card's own answer is passed on.
SessionTransferModel *EntityPageController::transferFor(const QString &sessionId) const
{
    auto *card = cardFor(sessionId.toStdString());
    return card ? card->transfer() : nullptr;
}

} // namespace zavro

#include "moc_entity_page_controller.cpp"

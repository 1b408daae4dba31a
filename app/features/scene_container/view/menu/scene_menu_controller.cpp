#include "app/features/scene_container/view/menu/scene_menu_controller.h"

#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/scene_container/view/menu/container_main_menu.h"
#include "app/features/scene_container/view/menu/event_card_texts.h"
#include "app/features/scene_container/view/menu/scene_menu_row.h"
#include "app/features/scene_container/view/menu/scene_menu_rows_model.h"
#include "app/features/session/controller/session_event_modification_bloc.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/workspace_time_info.h"
#include "app/features/sharing/share_cubit.h"
#include "app/features/sport_engine/controller/sport_engine_cubit.h"
#include "app/features/sport_engine/model/operator_control.h"
#include "app/features/sport_engine/view/widgets/athlete_picker_host.h"
#include "app/features/tags/tag_selection.h"
#include "app/shared/format/highlight_factor.h"
#include "app/shared/format/session_action_labels.h"
#include "app/shared/format/text_color.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/view_localizations.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "app/shared/views/lists/keyed_rows_model.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/sessions/use_cases/set_session_action_metadata_field_use_case.h"
#include "domain/features/tags/tag_order.h"

#include "core/async/timer_source.h"

#include <nlohmann/json.hpp>

#include <QColor>
#include <QLocale>
#include <QPointer>

#include <algorithm>

using namespace std::chrono;

namespace zavro {

namespace {

namespace ids = container_menu_ids;

QString menuQs(const std::string &text)
{
    return QString::fromStdString(text);
}

QString compactNumber(const AppLocalizations &l10n, std::size_t n)
{
    return QLocale(menuQs(l10n.localeName())).toString(static_cast<qlonglong>(n));
}

QList<SceneMenuTagChip> tagChips(std::vector<Tag> tags)
{
    std::sort(tags.begin(), tags.end(),
              [](const Tag &a, const Tag &b) { return compareTags(a, b) < 0; });
    QList<SceneMenuTagChip> chips;
    chips.reserve(qsizetype(tags.size()));
    for (const auto &tag : tags) {
        const QColor color = QColor::fromRgba(tag.category.color);
        chips.push_back(SceneMenuTagChip{menuQs(tag.name), color, isDarkColor(color)});
    }
    return chips;
}

} // namespace

SceneMenuController::SceneMenuController(SceneMenuServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)),
      m_pickers(std::make_unique<AthletePickerHost>()),
      m_rows(std::make_unique<SceneMenuRowsModel>()),
      m_filterSections(std::make_unique<KeyedRowsModel>()),
      m_editSections(std::make_unique<KeyedRowsModel>())
{
    connect(this, &SceneMenuController::changed, this, [this] {
        m_filterSections->setRows(filterSections());
        m_editSections->setRows(editSections());
    });
    if (!m_services.timers)
        m_services.timers = qtTimerSource();
    m_follow = std::make_unique<SceneMenuAutoFollow>(m_services.timers);
    m_throttle =
        std::make_unique<PlayheadThrottle>(m_services.timers, [this](auto time) { onTime(time); });
    m_l10n = std::make_unique<ViewLocalizations>(*this, [this] {
        rebuildRows();
        Q_EMIT changed();
    });
    if (m_services.page)
        connect(m_services.page, &SessionPageBloc::stateChanged, this,
                &SceneMenuController::onPageState);
    if (m_services.menu)
        connect(m_services.menu, &SideBarMenuController::changed, this,
                &SceneMenuController::changed);
    if (m_services.position) {
        connect(m_services.position, &PlayerPositionCubit::stateChanged, this,
                &SceneMenuController::onPosition);
        // The playhead where the player stands now, before the first update.
        if (const auto *loaded = page(); loaded && loaded->selectedMedia)
            m_currentTime = loaded->selectedMedia->sessionTimeForPosition(
                duration_cast<microseconds>(m_services.position->state()));
    }
    if (m_services.rejected)
        m_rejected = m_services.rejected->listen(
            [this](const std::vector<RejectedLocalDocument> &documents) { onRejected(documents); });
    rebuildRows();
    computeHighlights();
}

SceneMenuController::~SceneMenuController()
{
    m_shareFeedback.cancel();
    if (m_share)
        m_share->close();
    m_tasks.close();
}

const AppLocalizations &SceneMenuController::l10n() const
{
    return m_l10n->get();
}

const SessionPageLoaded *SceneMenuController::page() const
{
    if (!m_services.page)
        return nullptr;
    return std::get_if<SessionPageLoaded>(&m_services.page->state());
}

const SessionEvent *SceneMenuController::eventOf(const std::string &id) const
{
    const auto *loaded = page();
    if (!loaded)
        return nullptr;
    for (const auto &event : loaded->session().events)
        if (sessionEventUuid(event) == id)
            return &event;
    return nullptr;
}

void SceneMenuController::onPageState()
{
    std::optional<RowInputs> inputs;
    if (const auto *loaded = page())
        inputs = RowInputs{loaded->sharedSession(), loaded->sessionEventFilter,
                           loaded->selectedEvent, loaded->isEditing,
                           loaded->selectedMedia ? std::optional(loaded->selectedMedia->uuid)
                                                 : std::nullopt};
    if (inputs && inputs == m_rowInputs)
        return;
    m_rowInputs = std::move(inputs);
    rebuildRows();
    computeHighlights();
    Q_EMIT changed();
}

void SceneMenuController::onRejected(const std::vector<RejectedLocalDocument> &documents)
{
    std::set<std::string> ids;
    for (const auto &document : documents)
        ids.insert(document.documentId);
    if (ids == m_rejectedIds)
        return;
    m_rejectedIds = std::move(ids);
    rebuildRows();
    Q_EMIT changed();
}

void SceneMenuController::onPosition()
{
    const auto *loaded = page();
    // Without a selected video the playhead has no session time.
    if (!loaded || !loaded->selectedMedia)
        return;
    m_throttle->push(loaded->selectedMedia->sessionTimeForPosition(
        duration_cast<microseconds>(m_services.position->state())));
}

void SceneMenuController::onTime(system_clock::time_point time)
{
    const bool moved = m_currentTime != time;
    m_currentTime = time;
    if (moved) {
        // The rows follow the playhead only through where the current-time card stands, and it
        // keeps its place while the pointer rests over the list.
        const auto *loaded = page();
        if (loaded && !m_follow->pointerOver() &&
            currentTimeCardIndex(loaded->filteredEvents().events, m_currentTime) !=
                m_currentTimeIndex)
            rebuildRows();
        computeHighlights();
    }
    followPlayhead();
}

void SceneMenuController::followPlayhead()
{
    const auto *loaded = page();
    if (!loaded || !m_follow->isFollowing())
        return;
    const auto &events = loaded->filteredEvents().events;
    const auto passed = passedEvent(m_currentTime, events);
    if (!passed.index)
        return;
    const auto &id = sessionEventUuid(events[*passed.index]);
    if (!m_follow->takeTarget(id))
        return;
    const auto items = sceneMenuItems(events, m_currentTime);
    Q_EMIT scrollRequested(
        autoScrollTarget(m_heights.offsetOf(id, items.ids), m_viewportHeight, m_contentHeight));
}

void SceneMenuController::computeHighlights()
{
    QHash<QString, double> next;
    if (const auto *loaded = page(); loaded && m_currentTime) {
        for (const auto &event : loaded->filteredEvents().events) {
            const auto start = sessionEventStart(event);
            const auto length = duration_cast<milliseconds>(sessionEventEnd(event) - start);
            const double factor = highlightFactor(start, length, *m_currentTime);
            if (factor > 0)
                next.insert(menuQs(sessionEventUuid(event)), factor);
        }
    }
    m_rows->setHighlights(std::move(next));
}

void SceneMenuController::rebuildRows()
{
    const auto *loaded = page();
    if (!loaded) {
        m_itemIds.clear();
        m_selectedRow = -1;
        m_shownSelection.reset();
        m_rows->setRows({}, {});
        return;
    }
    const auto &l10n = this->l10n();
    const auto &events = loaded->filteredEvents().events;
    const auto items = sceneMenuItems(events, m_currentTime);
    m_itemIds = items.ids;
    m_currentTimeIndex = items.currentTimeIndex;
    const bool editingNow = loaded->isEditing;
    const bool mayShare = !editingNow && loaded->selectedMedia && m_services.share;
    const bool mayEditActions =
        m_services.edits && m_services.mayEditSessionActions && m_services.mayEditSessionActions();
    QVariantList rows;
    QStringList rowIds;
    rows.reserve(qsizetype(items.ids.size()));
    rowIds.reserve(qsizetype(items.ids.size()));
    const auto add = [&](SceneMenuRow row) {
        rowIds.push_back(row.id);
        rows.push_back(QVariant::fromValue(std::move(row)));
    };
    std::size_t eventIndex = 0;
    for (std::size_t i = 0; i < items.ids.size(); ++i) {
        if (items.currentTimeIndex == i) {
            add({.id = QString(currentTimeItemId), .kind = SceneMenuRowKind::CurrentTime});
            continue;
        }
        const auto &event = events[eventIndex++];
        SceneMenuRow row;
        row.id = menuQs(sessionEventUuid(event));
        row.selected = loaded->selectedEvent == sessionEventUuid(event);
        if (const auto *scene = std::get_if<Scene>(&event)) {
            const bool mayEdit =
                m_services.edits && m_services.mayEditScene && m_services.mayEditScene(*scene);
            row.kind = SceneMenuRowKind::Scene;
            row.name = menuQs(scene->name.value_or(""));
            row.timeText =
                menuQs(eventTimeInfo(scene->startTime, duration_cast<microseconds>(scene->duration),
                                     m_services.page->state(), l10n));
            row.tags = tagChips(scene->tags);
            row.favorite = scene->favorite;
            // The server refused this device's changes of the scene: it stays here only.
            row.rejected = m_rejectedIds.count(scene->uuid) > 0;
            row.mayDiscard = row.rejected && !editingNow && bool(m_services.discardRejected);
            row.mayEdit = mayEdit;
            row.mayShare = bool(mayShare);
            // Share keeps its place at the top of the menu while no video is selected, disabled,
            // so that the items below it do not move with the video.
            row.shareShown = !editingNow && bool(m_services.share);
            row.mayCollect = !editingNow && m_services.collections &&
                             m_services.mayUseCollections && m_services.mayUseCollections();
            row.hasMore = mayEdit || mayShare || row.mayCollect || row.mayDiscard;
        } else {
            const auto &action = std::get<SessionAction>(event);
            const auto texts = actionTexts(action, *loaded);
            row.kind = SceneMenuRowKind::Action;
            row.label = menuQs(texts.label);
            // The athlete button needs the field, a party and somewhere to write the choice.
            row.athleteButton = mayEditActions && !action.isSourceManaged() && texts.athleteField &&
                                texts.partyId && m_services.setField;
            row.athleteAssigned = texts.athleteId.has_value();
            row.athleteTooltip =
                menuQs(addAthleteLabel(l10n.localeName() == "en" ? "en" : "de", action.eventType));
            if (action.eventType == "ADDITIONAL_TIME")
                row.timeText = menuQs(eventTimeInfo(action.startTime, microseconds{0},
                                                    m_services.page->state(), l10n));
            row.periodStart = action.isPeriodStart();
            row.imported = action.isSourceManaged();
            row.mayDelete = mayEditActions && !action.isSourceManaged();
        }
        add(std::move(row));
    }
    m_rows->setRows(rows, rowIds);

    // The selected event keeps its place in view when its start moved and the list re-sorted;
    // the current-time card passing it by is no move of its own.
    m_selectedRow = -1;
    std::optional<std::size_t> selectedAt;
    for (std::size_t i = 0; loaded->selectedEvent && i < events.size(); ++i) {
        if (sessionEventUuid(events[i]) == *loaded->selectedEvent)
            selectedAt = i;
    }
    if (selectedAt) {
        const bool cardBefore = items.currentTimeIndex && *items.currentTimeIndex <= *selectedAt;
        m_selectedRow = static_cast<int>(*selectedAt + (cardBefore ? 1 : 0));
    }
    const auto shown =
        selectedAt ? std::optional(std::pair{*loaded->selectedEvent, *selectedAt}) : std::nullopt;
    if (shown != m_shownSelection) {
        m_shownSelection = shown;
        if (shown)
            Q_EMIT selectedRowMoved(m_selectedRow);
    }
}

bool SceneMenuController::loaded() const
{
    return page() != nullptr;
}

bool SceneMenuController::editing() const
{
    const auto *loaded = page();
    return loaded && loaded->isEditing;
}

bool SceneMenuController::noEvents() const
{
    const auto *loaded = page();
    return loaded && loaded->filteredEvents().totalEventsCount == 0;
}

QString SceneMenuController::countLine() const
{
    const auto *loaded = page();
    if (!loaded)
        return {};
    const auto &result = loaded->filteredEvents();
    if (result.totalScenesCount <= result.visibleScenesCount || result.visibleScenesCount == 0)
        return {};
    return tr("%1 of %2 scenes")
        .arg(compactNumber(l10n(), result.visibleScenesCount),
             compactNumber(l10n(), result.totalScenesCount));
}

EmptyHint SceneMenuController::emptyHintKind() const
{
    const auto *loaded = page();
    if (!loaded)
        return EmptyHint::NoEmptyHint;
    const auto &result = loaded->filteredEvents();
    if (result.totalScenesCount == 0 || result.visibleScenesCount > 0)
        return EmptyHint::NoEmptyHint;
    const auto &filter = loaded->sessionEventFilter;
    if (filter.filterTags.empty() && !filter.showOnlyFavorites && !filter.showHiddenTags)
        return EmptyHint::HiddenTagsHint;
    return EmptyHint::FiltersHint;
}

QString SceneMenuController::emptyHintText() const
{
    const auto kind = emptyHintKind();
    if (kind == EmptyHint::NoEmptyHint)
        return {};
    const auto total = page()->filteredEvents().totalScenesCount;
    if (kind == EmptyHint::HiddenTagsHint)
        return tr("All %1 scenes only carry hidden tags.\nShow them via the filter or the switch "
                  "below.")
            .arg(total);
    return tr("All %1 scenes hidden by filters.\nRemove filters to show them.")
        .arg(compactNumber(l10n(), total));
}

QString SceneMenuController::focusBannerTitle() const
{
    const auto *loaded = page();
    if (!loaded || !loaded->sessionEventFilter.hasActiveFocus())
        return {};
    const auto &result = loaded->filteredEvents();
    const auto hidden = static_cast<long long>(result.totalScenesCount) -
                        static_cast<long long>(result.visibleScenesCount);
    if (hidden < 1)
        return tr("Focus active");
    return tr("Focus active — %n scene(s) hidden", nullptr, static_cast<int>(hidden));
}

bool SceneMenuController::favoritesActive() const
{
    const auto *loaded = page();
    return loaded && loaded->sessionEventFilter.showOnlyFavorites;
}

bool SceneMenuController::sessionActionsActive() const
{
    const auto *loaded = page();
    return loaded && loaded->sessionEventFilter.showSessionActions;
}

bool SceneMenuController::tagFilterActive() const
{
    const auto *loaded = page();
    return loaded && (!loaded->sessionEventFilter.filterTags.empty() ||
                      loaded->sessionEventFilter.showHiddenTags);
}

bool SceneMenuController::filterPanelOpen() const
{
    return m_services.menu && m_services.menu->contains(QString(ids::sceneFilter));
}

bool SceneMenuController::hasHiddenSceneListTags() const
{
    const auto *loaded = page();
    return loaded && !loaded->session().hiddenSceneListTagIds.empty();
}

bool SceneMenuController::showHiddenTags() const
{
    const auto *loaded = page();
    return loaded && loaded->sessionEventFilter.showHiddenTags;
}

bool SceneMenuController::filterDeletable() const
{
    return tagFilterActive();
}

QVariantList SceneMenuController::filterSections() const
{
    const auto *loaded = page();
    if (!loaded)
        return {};
    return tagSelectionSections(loaded->session().availableSceneTags(),
                                loaded->sessionEventFilter.filterTags,
                                loaded->session().hiddenSceneListTagIds);
}

EditedEvent SceneMenuController::editKind() const
{
    const auto *loaded = page();
    if (!loaded || !loaded->selectedEvent)
        return EditedEvent::NothingEdited;
    const auto *event = eventOf(*loaded->selectedEvent);
    if (!event)
        return EditedEvent::NothingEdited;
    return std::holds_alternative<Scene>(*event) ? EditedEvent::SceneEdited
                                                 : EditedEvent::ActionEdited;
}

QString SceneMenuController::editSceneId() const
{
    return editKind() == EditedEvent::SceneEdited ? menuQs(*page()->selectedEvent) : QString();
}

QString SceneMenuController::editSceneName() const
{
    if (editKind() != EditedEvent::SceneEdited)
        return {};
    return menuQs(std::get<Scene>(*eventOf(*page()->selectedEvent)).name.value_or(""));
}

QString SceneMenuController::entityId() const
{
    return m_services.page ? QString::fromStdString(m_services.page->entityId()) : QString();
}

QVariantList SceneMenuController::editSections() const
{
    if (editKind() != EditedEvent::SceneEdited)
        return {};
    const auto &scene = std::get<Scene>(*eventOf(*page()->selectedEvent));
    return tagSelectionSections(page()->session().availableSceneTags(), scene.tags, {});
}

void SceneMenuController::selectEvent(const QString &id)
{
    if (const auto *event = eventOf(id.toStdString()))
        m_services.page->add(SessionPageEventSelected{*event});
}

void SceneMenuController::replay(const QString &id)
{
    if (editing())
        return;
    if (const auto *event = eventOf(id.toStdString()))
        m_services.page->add(SessionPageEventReplayRequested{*event});
}

void SceneMenuController::toggleFavorite(const QString &sceneId)
{
    if (editing())
        return;
    const auto *event = eventOf(sceneId.toStdString());
    const auto *scene = event ? std::get_if<Scene>(event) : nullptr;
    if (scene)
        m_services.page->add(SessionPageSceneFavoriteStatusChanged{scene->uuid, !scene->favorite});
}

void SceneMenuController::editScene(const QString &sceneId)
{
    if (const auto *event = eventOf(sceneId.toStdString()))
        m_services.page->add(SessionPageEventEditingToggled{std::nullopt, *event});
}

bool SceneMenuController::endEditing()
{
    const auto *loaded = page();
    if (!loaded || !loaded->isEditing)
        return false;
    if (const auto *event = loaded->selectedEvent ? eventOf(*loaded->selectedEvent) : nullptr)
        m_services.page->add(SessionPageEventEditingToggled{false, *event});
    // The scene list comes back, as the filter panel's close brings it back; the previous panel
    // the editing returns to may be none.
    auto *menu = m_services.menu;
    if (menu && menu->contains(QString::fromLatin1(container_menu_ids::eventEditing)))
        menu->select(std::string(container_menu_ids::scene));
    return true;
}

void SceneMenuController::deleteEvent(const QString &id)
{
    if (!m_services.edits || !eventOf(id.toStdString()))
        return;
    m_services.edits->add(SessionEventDeleted{id.toStdString()});
}

void SceneMenuController::discardRejected(const QString &sceneId)
{
    const auto id = sceneId.toStdString();
    const auto *event = eventOf(id);
    if (!m_services.discardRejected || !event || !std::holds_alternative<Scene>(*event) ||
        !m_rejectedIds.count(id) || editing())
        return;
    m_tasks.start(discard(id));
}

QCoro::Task<> SceneMenuController::discard(std::string sceneId)
{
    auto call = m_services.discardRejected;
    auto log = m_log;
    const auto result = co_await call(sceneId);
    // The refused changes leave the list of rejected documents by themselves; only the outcome
    // is worth a line.
    if (result.ok())
        log.info("discarded refused changes of " + sceneId + ": ok");
    else
        log.warning("discarded refused changes of " + sceneId + ": " + result.failure().toString());
}

QString SceneMenuController::deletionName(const QString &id) const
{
    const auto *event = eventOf(id.toStdString());
    if (!event)
        return {};
    if (const auto *scene = std::get_if<Scene>(event))
        return scene->name && !scene->name->empty() ? menuQs(*scene->name) : QStringLiteral("...");
    const auto &action = std::get<SessionAction>(*event);
    return menuQs(const_cast<SceneMenuController *>(this)->actionTexts(action, *page()).label);
}

std::optional<AthleteCandidateSource>
SceneMenuController::athleteSource(const SessionPageLoaded &loaded) const
{
    std::vector<SessionAction> actions;
    for (const auto &event : loaded.session().events)
        if (const auto *action = std::get_if<SessionAction>(&event))
            actions.push_back(*action);
    return AthleteCandidateSource::forSession(m_services.page->entityId(), actions,
                                              m_services.roster);
}

std::string SceneMenuController::actionLabel(const SessionAction &action) const
{
    const auto *view = m_services.sportEngine ? m_services.sportEngine() : nullptr;
    const auto *spec = view && view->spec ? &view->spec->get() : nullptr;
    const auto *manifest = view && view->manifest ? &view->manifest->get() : nullptr;
    const SessionActionLabels labels(l10n(), spec, manifest);
    const auto *loaded = page();
    const auto period = loaded ? loaded->periodInfo(action.startTime) : std::nullopt;
    return sessionActionCardLabel(action, period ? period->first : 0, l10n(), labels);
}

SceneMenuController::ActionTexts SceneMenuController::actionTexts(const SessionAction &action,
                                                                  const SessionPageLoaded &loaded)
{
    const auto *view = m_services.sportEngine ? m_services.sportEngine() : nullptr;
    const auto *spec = view && view->spec ? &view->spec->get() : nullptr;
    const auto *manifest = view && view->manifest ? &view->manifest->get() : nullptr;
    ActionTexts texts;
    texts.label = actionLabel(action);
    texts.partyId = action.entityId && !action.entityId->empty() ? action.entityId
                                                                 : sessionActionPartyId(action);
    if (!view)
        return texts;
    texts.athleteField =
        OperatorControl::athleteFieldForEventType(action.eventType, spec, manifest);
    if (!texts.athleteField)
        return texts;
    if (const auto it = action.metadata.find(*texts.athleteField); it != action.metadata.end()) {
        const auto &value = it->second.get();
        if (value.is_string() && !value.get<std::string>().empty())
            texts.athleteId = value.get<std::string>();
    }
    if (!texts.athleteId)
        return texts;
    auto source = athleteSource(loaded);
    if (const auto candidate = source->find(*texts.athleteId)) {
        texts.label += " · " + candidate->label();
    } else if (m_lookedUp.insert(*texts.athleteId).second) {
        // Not at hand: the roster is loaded once and the cards are drawn again.
        m_tasks.start(lookUpAthlete(std::move(*source), *texts.athleteId));
    }
    return texts;
}

QCoro::Task<> SceneMenuController::lookUpAthlete(AthleteCandidateSource source,
                                                 std::string athleteId)
{
    QPointer self(this);
    const auto candidate = co_await source.resolve(std::move(athleteId));
    if (self && candidate)
        self->rebuildRows();
}

void SceneMenuController::assignAthlete(const QString &actionId)
{
    const auto *loaded = page();
    const auto *event = loaded ? eventOf(actionId.toStdString()) : nullptr;
    const auto *action = event ? std::get_if<SessionAction>(event) : nullptr;
    if (editing() || !action || !m_services.setField || action->isSourceManaged() ||
        !m_services.mayEditSessionActions || !m_services.mayEditSessionActions())
        return;
    const auto texts = actionTexts(*action, *loaded);
    if (!texts.athleteField || !texts.partyId)
        return;
    AthleteAssignment assignment;
    assignment.eventType = action->eventType;
    assignment.field = *texts.athleteField;
    assignment.partyId = *texts.partyId;
    assignment.sessionActionId = action->uuid;
    assignment.currentAthleteId = texts.athleteId;
    auto showFailure = m_services.showFailure ? m_services.showFailure : [](const Failure &) {};
    m_tasks.start(zavro::assignAthlete(
        m_pickers->picker(), l10n().localeName() == "en" ? "en" : "de", *athleteSource(*loaded),
        std::move(assignment), *m_services.setField, std::move(showFailure)));
}

void SceneMenuController::share(const QString &sceneId)
{
    const auto *loaded = page();
    const auto *event = eventOf(sceneId.toStdString());
    const auto *scene = event ? std::get_if<Scene>(event) : nullptr;
    if (!loaded || !scene || !m_services.share)
        return;
    std::optional<ServerAuthSession> account;
    if (m_services.account)
        account = m_services.account();
    auto payload = sceneSharePayload(*scene, loaded->session().sessionId, loaded->selectedMedia,
                                     account ? &*account : nullptr);
    if (!payload)
        return;
    if (!m_share) {
        m_share = std::make_unique<ShareCubit>(m_services.share);
        m_shareFeedback = m_share->states().listen([this](const ShareState &state) {
            handleShareState(
                {m_share.get(), m_services.notices ? m_services.notices() : nullptr, {}}, state);
        });
    }
    m_share->createLink(std::move(*payload));
}

void SceneMenuController::toggleFavoritesFilter()
{
    if (loaded() && !editing())
        m_services.page->add(SessionPageFilterFavoritesToggled{});
}

void SceneMenuController::toggleSessionActionsFilter()
{
    if (loaded() && !editing())
        m_services.page->add(SessionPageFilterSessionActionsToggled{});
}

void SceneMenuController::toggleFilterPanel()
{
    if (!m_services.menu || editing())
        return;
    m_services.menu->select(std::string(filterPanelOpen() ? ids::scene : ids::sceneFilter));
}

void SceneMenuController::closeFilterPanel()
{
    if (m_services.menu)
        m_services.menu->select(std::string(ids::scene));
}

void SceneMenuController::clearFilter()
{
    if (!filterDeletable())
        return;
    m_services.page->add(SessionPageFilterTagSelectionChanged{});
    m_services.page->add(SessionPageFilterHiddenToggled{false});
}

void SceneMenuController::toggleShowHiddenTags()
{
    if (loaded())
        m_services.page->add(SessionPageFilterHiddenToggled{});
}

void SceneMenuController::showHiddenScenes()
{
    if (loaded())
        m_services.page->add(SessionPageFilterHiddenToggled{true});
}

void SceneMenuController::showAllScenes()
{
    if (loaded())
        m_services.page->add(SessionPageTaggingFocusSuppressionToggled{true});
}

void SceneMenuController::toggleFilterTag(const QString &tagUuid)
{
    const auto *loaded = page();
    if (!loaded)
        return;
    for (const auto &tag : loaded->session().availableSceneTags())
        if (tag.uuid == tagUuid.toStdString()) {
            m_services.page->add(SessionPageFilterTagSelectionChanged{
                toggledTag(loaded->sessionEventFilter.filterTags, tag)});
            return;
        }
}

void SceneMenuController::toggleFilterCategory(const QString &categoryUuid)
{
    const auto *loaded = page();
    if (!loaded)
        return;
    std::vector<Tag> category;
    for (const auto &tag : loaded->session().availableSceneTags())
        if (tag.category.uuid == categoryUuid.toStdString())
            category.push_back(tag);
    if (!category.empty())
        m_services.page->add(SessionPageFilterTagSelectionChanged{
            toggledCategory(loaded->sessionEventFilter.filterTags, category)});
}

void SceneMenuController::toggleEditTag(const QString &tagUuid)
{
    if (editKind() != EditedEvent::SceneEdited || !m_services.edits)
        return;
    const auto &scene = std::get<Scene>(*eventOf(*page()->selectedEvent));
    for (const auto &tag : page()->session().availableSceneTags())
        if (tag.uuid == tagUuid.toStdString()) {
            m_services.edits->add(SceneTagSelectionUpdated{scene, toggledTag(scene.tags, tag)});
            return;
        }
}

void SceneMenuController::toggleEditCategory(const QString &categoryUuid)
{
    if (editKind() != EditedEvent::SceneEdited || !m_services.edits)
        return;
    const auto &scene = std::get<Scene>(*eventOf(*page()->selectedEvent));
    std::vector<Tag> category;
    for (const auto &tag : page()->session().availableSceneTags())
        if (tag.category.uuid == categoryUuid.toStdString())
            category.push_back(tag);
    if (!category.empty())
        m_services.edits->add(
            SceneTagSelectionUpdated{scene, toggledCategory(scene.tags, category)});
}

void SceneMenuController::saveName(const QString &sceneId, const QString &text)
{
    const auto *event = eventOf(sceneId.toStdString());
    const auto *scene = event ? std::get_if<Scene>(event) : nullptr;
    if (!scene || !m_services.edits)
        return;
    if (text.toStdString() == scene->name.value_or(""))
        return;
    m_services.edits->add(SceneNameUpdated{*scene, text.toStdString()});
}

QString SceneMenuController::nameFieldText(const QString &previousSceneId,
                                           const QString &previousName, const QString &fieldText,
                                           bool focused) const
{
    NameFieldUpdate update;
    update.previousSceneId = previousSceneId.toStdString();
    update.previousName = previousName.toStdString();
    update.sceneId = editSceneId().toStdString();
    update.name = editSceneName().toStdString();
    update.fieldText = fieldText.toStdString();
    update.focused = focused;
    return menuQs(nameFieldTextAfterUpdate(update));
}

void SceneMenuController::reportHeight(const QString &id, double height)
{
    if (height > 0)
        m_heights.update(id.toStdString(), height);
}

void SceneMenuController::setViewport(double height, double contentHeight)
{
    m_viewportHeight = height;
    m_contentHeight = contentHeight;
}

void SceneMenuController::userScrolled()
{
    m_follow->userScrolled();
}

void SceneMenuController::userIdle()
{
    m_follow->userIdle();
}

void SceneMenuController::setProgrammaticScroll(bool running)
{
    m_follow->setProgrammaticScroll(running);
}

void SceneMenuController::setPointerOver(bool over)
{
    m_follow->setPointerOver(over);
    // The current-time card goes where the playhead went meanwhile.
    const auto *loaded = page();
    if (!over && loaded &&
        currentTimeCardIndex(loaded->filteredEvents().events, m_currentTime) != m_currentTimeIndex)
        rebuildRows();
}

} // namespace zavro

#include "moc_scene_menu_controller.cpp"

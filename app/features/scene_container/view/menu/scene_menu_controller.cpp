/*
 * Connects the scene menu's view with the session page, the player, the side bar and the editing
 * services. Page states, playhead times and refused changes come in through handlers that rebuild
 * the cards only when something in them would differ, and then announce it or ask the view to
 * scroll. The view's properties are computed from the current page state at each read. Its actions
 * look the event up by id, check what is allowed and mostly send a message to a bloc, whose new
 * state comes back through the same handlers.
 */
#include "app/features/scene_container/view/menu/scene_menu_controller.h"

#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/scene_container/view/menu/container_main_menu.h"
#include "app/features/scene_container/view/menu/event_card_texts.h"
#include "app/features/session/controller/session_event_modification_bloc.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/sport_engine/view/widgets/athlete_picker_host.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/view_localizations.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "app/shared/views/lists/keyed_rows_model.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/sessions/use_cases/set_session_action_metadata_field_use_case.h"

#include "core/async/timer_source.h"

#include <QLocale>

using namespace std::chrono;

namespace zavro {

namespace {

namespace ids = container_menu_ids;

QString menuQs(const std::string &text)
{
    return QString::fromStdString(text);
}

// Writes the number with the grouping of the app's language, not the system's: 1234 becomes 1,234
// in English and 1.234 in German.
QString compactNumber(const AppLocalizations &l10n, std::size_t n)
{
    return QLocale(menuQs(l10n.localeName())).toString(static_cast<qlonglong>(n));
}

} // namespace

SceneMenuController::SceneMenuController(SceneMenuServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)),
      m_pickers(std::make_unique<AthletePickerHost>()),
      m_tagBoards(std::make_unique<SceneMenuTagBoards>(m_services)),
      m_sharing(std::make_unique<SceneMenuSharing>(m_services, m_log))
{
    // Connected before anyone outside can connect, and Qt calls slots in the order of connection,
    // so the tag boards are refreshed before the view reads the sections again.
    connect(this, &SceneMenuController::changed, this,
            [this] { m_tagBoards->refresh(page(), editedScene()); });
    // Filled in before the two helpers below are built, since both take the timers from here.
    if (!m_services.timers)
        m_services.timers = qtTimerSource();
    m_follow = std::make_unique<SceneMenuAutoFollow>(m_services.timers);
    m_throttle =
        std::make_unique<PlayheadThrottle>(m_services.timers, [this](auto time) { onTime(time); });
    m_l10n = std::make_unique<ViewLocalizations>(*this, [this] {
        rebuildRows();
        Q_EMIT changed();
    });
    // Built after the localizations, which it keeps by reference, and before any handler is
    // connected that draws through it.
    m_cards = std::make_unique<SceneMenuCards>(
        m_services, *m_l10n, [this] { rebuildRows(); },
        [this](int row) { Q_EMIT selectedRowMoved(row); });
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
    // The listener works on the cards, so it is registered only now that they exist.
    if (m_services.rejected)
        m_rejected = m_services.rejected->listen(
            [this](const std::vector<RejectedLocalDocument> &documents) { onRejected(documents); });
    // The first build bypasses takeInputs, so the first page state to arrive afterwards counts as
    // a change and builds the rows once more.
    rebuildRows();
    m_cards->highlight(page(), m_currentTime);
}

SceneMenuController::~SceneMenuController()
{
    // Ends the athlete assignments' hold on this object before its members go.
    m_tasks.close();
}

const AppLocalizations &SceneMenuController::l10n() const
{
    return m_l10n->get();
}

// Null without a page service or while its state is another than loaded. The pointer leads into
// the bloc's current state, so the methods fetch it afresh and none stores it.
const SessionPageLoaded *SceneMenuController::page() const
{
    if (!m_services.page)
        return nullptr;
    return std::get_if<SessionPageLoaded>(&m_services.page->state());
}

// Searches the whole session, not the filtered list, so an event hidden by a filter is still
// found. A found event also proves that there is a loaded page and a page service, which the
// callers rely on.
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
    // Leaving the loaded state passes this check as well, so the list is emptied and the view
    // told.
    if (!m_cards->takeInputs(page()))
        return;
    rebuildRows();
    m_cards->highlight(page(), m_currentTime);
    Q_EMIT changed();
}

void SceneMenuController::onRejected(const std::vector<RejectedLocalDocument> &documents)
{
    // As a set, the ids compare equal whatever their order and however often a document is listed.
    std::set<std::string> ids;
    for (const auto &document : documents)
        ids.insert(document.documentId);
    if (!m_cards->setRejected(std::move(ids)))
        return;
    rebuildRows();
    Q_EMIT changed();
}

void SceneMenuController::onPosition()
{
    const auto *loaded = page();
    // Without a selected video the playhead has no session time.
    if (!loaded || !loaded->selectedMedia)
        return;
    // Converts the position in the video to the session's time; the throttle then decides when
    // onTime runs.
    m_throttle->push(loaded->selectedMedia->sessionTimeForPosition(
        duration_cast<microseconds>(m_services.position->state())));
}

void SceneMenuController::onTime(system_clock::time_point time)
{
    // The current time is empty until a first one is known, so that first time counts as moved.
    const bool moved = m_currentTime != time;
    m_currentTime = time;
    if (moved) {
        // The rows follow the playhead only through where the current-time card stands, and it
        // keeps its place while the pointer rests over the list.
        const auto *loaded = page();
        // Compares the card's place at the new time with its place at the last build. If it stood
        // at 3 and still belongs at 3, the rows stay and only the highlights below change.
        if (loaded && !m_follow->pointerOver() &&
            currentTimeCardIndex(loaded->filteredEvents().events, m_currentTime) !=
                m_cards->currentTimeIndex())
            rebuildRows();
        m_cards->highlight(page(), m_currentTime);
    }
    // Runs for an unmoved time too; whether to scroll is decided by the follow state and its
    // target, not by the move.
    followPlayhead();
}

void SceneMenuController::followPlayhead()
{
    const auto *loaded = page();
    if (!loaded || !m_follow->isFollowing())
        return;
    const auto &events = loaded->filteredEvents().events;
    const auto passed = passedEvent(m_currentTime, events);
    // Before the first event has been passed there is nothing to scroll to.
    if (!passed.index)
        return;
    const auto &id = sessionEventUuid(events[*passed.index]);
    // Asks for a scroll only when the follow state accepts this event as its target, not at each
    // playhead time.
    if (!m_follow->takeTarget(id))
        return;
    // The offset is summed over the ids of the whole list, with the current-time card among them,
    // because that card takes up height too.
    const auto items = sceneMenuItems(events, m_currentTime);
    Q_EMIT scrollRequested(
        autoScrollTarget(m_heights.offsetOf(id, items.ids), m_viewportHeight, m_contentHeight));
}

void SceneMenuController::rebuildRows()
{
    m_cards->rebuild(page(), m_currentTime);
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
    // Also false without a loaded page, so it does not tell an empty session from one that is
    // still to come.
    const auto *loaded = page();
    return loaded && loaded->filteredEvents().totalEventsCount == 0;
}

QString SceneMenuController::countLine() const
{
    const auto *loaded = page();
    if (!loaded)
        return {};
    const auto &result = loaded->filteredEvents();
    // Filled only when some scenes show and some do not: 3 of 12 gives a line, 12 of 12 gives
    // none. 0 of 12 gives none either, as emptyHintKind answers that case.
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
    // Needs scenes that exist but are all hidden: 0 visible of 12 goes on, while 0 of 0 and 1 of
    // 12 give no hint.
    if (result.totalScenesCount == 0 || result.visibleScenesCount > 0)
        return EmptyHint::NoEmptyHint;
    const auto &filter = loaded->sessionEventFilter;
    // With no tag chosen, favorites not required and hidden tags not shown, the hint names hidden
    // tags as the cause; any one of these settings makes it blame the filters.
    if (filter.filterTags.empty() && !filter.showOnlyFavorites && !filter.showHiddenTags)
        return EmptyHint::HiddenTagsHint;
    return EmptyHint::FiltersHint;
}

QString SceneMenuController::emptyHintText() const
{
    const auto kind = emptyHintKind();
    if (kind == EmptyHint::NoEmptyHint)
        return {};
    // The page needs no check here, since without one the kind is NoEmptyHint and the method has
    // already returned.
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
    // Subtracted as signed numbers, because unsigned counts would wrap to a huge value if the
    // total were the smaller one. 10 scenes with 7 visible give 3 hidden; 10 with 10 give 0 and
    // the plain title.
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
    // Leaves out the favorites and session action switches, which have their own properties. These
    // two conditions are the ones clearFilter resets, so keep both methods in step.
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
    return SceneMenuTagBoards::filterSections(page());
}

EditedEvent SceneMenuController::editKind() const
{
    // Goes by the selected event alone and does not ask whether editing is on. A selected id that
    // is no longer in the session counts as nothing edited.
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
    // Reading the page and its selection unchecked rests on editKind, which answers SceneEdited
    // only when both are there.
    return editKind() == EditedEvent::SceneEdited ? menuQs(*page()->selectedEvent) : QString();
}

const Scene *SceneMenuController::editedScene() const
{
    if (editKind() != EditedEvent::SceneEdited)
        return nullptr;
    // Points into the page's session, so it holds only as long as that state does.
    return &std::get<Scene>(*eventOf(*page()->selectedEvent));
}

QString SceneMenuController::editSceneName() const
{
    const auto *scene = editedScene();
    return scene ? menuQs(scene->name.value_or("")) : QString();
}

QString SceneMenuController::entityId() const
{
    // Comes from the page service itself, so it is known before the page has loaded.
    return m_services.page ? QString::fromStdString(m_services.page->entityId()) : QString();
}

QVariantList SceneMenuController::editSections() const
{
    return SceneMenuTagBoards::editSections(page(), editedScene());
}

void SceneMenuController::selectEvent(const QString &id)
{
    // An unknown id is ignored. Unlike replaying, selecting also works while an event is being
    // edited.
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
    // Leaves the on or off value empty, whereas endEditing passes false. It takes any event of the
    // session, not just a scene.
    if (const auto *event = eventOf(sceneId.toStdString()))
        m_services.page->add(SessionPageEventEditingToggled{std::nullopt, *event});
}

bool SceneMenuController::endEditing()
{
    const auto *loaded = page();
    if (!loaded || !loaded->isEditing)
        return false;
    // If the selected event has gone there is nothing to name in the message; the panel is still
    // switched back and the answer is still true.
    if (const auto *event = loaded->selectedEvent ? eventOf(*loaded->selectedEvent) : nullptr)
        m_services.page->add(SessionPageEventEditingToggled{false, *event});
    // The scene list comes back, as the filter panel's close brings it back; the previous panel
    // the editing returns to may be none.
    auto *menu = m_services.menu;
    // Checked so that a side bar already showing something else is left as it is.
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
    // Asks again for the conditions under which the card offers this, as they may have changed
    // since the row was drawn.
    if (!m_services.discardRejected || !event || !std::holds_alternative<Scene>(*event) ||
        !m_cards->isRejected(id) || editing())
        return;
    m_sharing->discardRejected(id);
}

QString SceneMenuController::deletionName(const QString &id) const
{
    const auto *event = eventOf(id.toStdString());
    if (!event)
        return {};
    // A scene with a missing or empty name is shown as three dots, so the question never has a
    // blank in it.
    if (const auto *scene = std::get_if<Scene>(event))
        return scene->name && !scene->name->empty() ? menuQs(*scene->name) : QStringLiteral("...");
    const auto &action = std::get<SessionAction>(*event);
    // Uses the label with the athlete, as on the card, so that two alike actions can be told
    // apart. As on the card, this may start a look-up.
    return menuQs(m_cards->actionTexts(action, *page()).label);
}

std::string SceneMenuController::actionLabel(const SessionAction &action) const
{
    return m_cards->actionLabel(action, page());
}

void SceneMenuController::assignAthlete(const QString &actionId)
{
    const auto *loaded = page();
    const auto *event = loaded ? eventOf(actionId.toStdString()) : nullptr;
    const auto *action = event ? std::get_if<SessionAction>(event) : nullptr;
    // Repeats the checks behind the card's athlete button and adds one: no assigning while an
    // event is being edited.
    if (editing() || !action || !m_services.setField || action->isSourceManaged() ||
        !m_services.mayEditSessionActions || !m_services.mayEditSessionActions())
        return;
    const auto texts = m_cards->actionTexts(*action, *loaded);
    if (!texts.athleteField || !texts.partyId)
        return;
    // Filled before the task starts, because the task can run on after the page state behind these
    // pointers has been replaced.
    AthleteAssignment assignment;
    assignment.eventType = action->eventType;
    assignment.field = *texts.athleteField;
    assignment.partyId = *texts.partyId;
    assignment.sessionActionId = action->uuid;
    assignment.currentAthleteId = texts.athleteId;
    // An empty function stands in for a missing one, so the assignment can report a failure
    // without checking.
    auto showFailure = m_services.showFailure ? m_services.showFailure : [](const Failure &) {};
    // The namespace is needed: inside the class the plain name would find this method instead of
    // the free function.
    m_tasks.start(zavro::assignAthlete(m_pickers->picker(),
                                       l10n().localeName() == "en" ? "en" : "de",
                                       *m_cards->athleteSource(*loaded), std::move(assignment),
                                       *m_services.setField, std::move(showFailure)));
}

void SceneMenuController::share(const QString &sceneId)
{
    const auto *loaded = page();
    const auto *event = eventOf(sceneId.toStdString());
    // The page is tested together with the scene because the sharing takes both by reference.
    if (const auto *scene = event ? std::get_if<Scene>(event) : nullptr; loaded && scene)
        m_sharing->share(*scene, *loaded);
}

void SceneMenuController::toggleFavoritesFilter()
{
    // The filter is left alone while an event is being edited, as with the session action switch
    // below.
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
    // An open filter panel gives way to the scene list, a closed one takes its place. Editing
    // blocks this switch, but not closeFilterPanel.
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
    // An empty selection removes the chosen tags, and false turns hidden tags off outright whether
    // or not they were shown. The favorites and session action filters are not touched.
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
    // Suppresses only the tagging focus; the tag, favorites and hidden-tag filters are sent no
    // change.
    if (loaded())
        m_services.page->add(SessionPageTaggingFocusSuppressionToggled{true});
}

void SceneMenuController::toggleFilterTag(const QString &tagUuid)
{
    if (const auto *loaded = page())
        m_tagBoards->toggleFilterTag(*loaded, tagUuid.toStdString());
}

void SceneMenuController::toggleFilterCategory(const QString &categoryUuid)
{
    if (const auto *loaded = page())
        m_tagBoards->toggleFilterCategory(*loaded, categoryUuid.toStdString());
}

void SceneMenuController::toggleEditTag(const QString &tagUuid)
{
    // An edited scene implies a loaded page, so the page is passed on without a check of its own.
    // While an action is selected this does nothing.
    if (const auto *scene = editedScene())
        m_tagBoards->toggleEditTag(*page(), *scene, tagUuid.toStdString());
}

void SceneMenuController::toggleEditCategory(const QString &categoryUuid)
{
    if (const auto *scene = editedScene())
        m_tagBoards->toggleEditCategory(*page(), *scene, categoryUuid.toStdString());
}

void SceneMenuController::saveName(const QString &sceneId, const QString &text)
{
    const auto *event = eventOf(sceneId.toStdString());
    const auto *scene = event ? std::get_if<Scene>(event) : nullptr;
    if (!scene || !m_services.edits)
        return;
    // A missing name equals an empty text, so leaving the field of an unnamed scene blank writes
    // nothing. Clearing an existing name does send the empty text.
    if (text.toStdString() == scene->name.value_or(""))
        return;
    m_services.edits->add(SceneNameUpdated{*scene, text.toStdString()});
}

QString SceneMenuController::nameFieldText(const QString &previousSceneId,
                                           const QString &previousName, const QString &fieldText,
                                           bool focused) const
{
    // Sets what the field was last filled from against the scene and name of now, together with
    // the typed text and the focus; nothing is stored here, so the caller has to remember the
    // previous values.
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
    // A height of zero or less is dropped, so the last usable one stays in the offsets that
    // followPlayhead scrolls by.
    if (height > 0)
        m_heights.update(id.toStdString(), height);
}

void SceneMenuController::setViewport(double height, double contentHeight)
{
    // Only remembered for the next scroll target; a new size does not scroll by itself.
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
    // Catches up on what onTime skipped: a card left at row 3 whose place is now 5 is moved here.
    // With the video paused no further time would come to do it.
    if (!over && loaded &&
        currentTimeCardIndex(loaded->filteredEvents().events, m_currentTime) !=
            m_cards->currentTimeIndex())
        rebuildRows();
}

} // namespace zavro

#include "moc_scene_menu_controller.cpp"

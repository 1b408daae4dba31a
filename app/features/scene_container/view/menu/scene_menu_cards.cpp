/*
 * Turns the loaded session page into the rows of the scene list. A page state first passes
 * takeInputs, which tells whether the list would differ; rebuild then merges the filtered events
 * with the current-time card, asks the services for the user's rights and hands the finished rows
 * to the model in one go. The playhead's highlights travel separately, keyed by event id, so they
 * need no rebuild. Drawing an action may start an athlete look-up whose end asks for another
 * rebuild.
 */
#include "app/features/scene_container/view/menu/scene_menu_cards.h"

#include "app/features/scene_container/view/menu/event_card_texts.h"
#include "app/features/scene_container/view/menu/scene_menu_row.h"
#include "app/features/scene_container/view/menu/scene_menu_rows_model.h"
#include "app/features/scene_container/view/menu/scene_menu_timeline.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/workspace_time_info.h"
#include "app/features/sport_engine/controller/sport_engine_cubit.h"
#include "app/features/sport_engine/model/operator_control.h"
#include "app/shared/format/highlight_factor.h"
#include "app/shared/format/session_action_labels.h"
#include "app/shared/format/text_color.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/view_localizations.h"
#include "domain/features/tags/tag_order.h"

#include <nlohmann/json.hpp>

#include <QColor>

#include <algorithm>

using namespace std::chrono;

namespace zavro {

namespace {

// Takes the tags by value because the sort reorders them; the scene's own list keeps its order.
QList<SceneMenuTagChip> tagChips(std::vector<Tag> tags)
{
    std::sort(tags.begin(), tags.end(),
              [](const Tag &a, const Tag &b) { return compareTags(a, b) < 0; });
    QList<SceneMenuTagChip> chips;
    chips.reserve(qsizetype(tags.size()));
    for (const auto &tag : tags) {
        const QColor color = QColor::fromRgba(tag.category.color);
        chips.push_back(
            SceneMenuTagChip{QString::fromStdString(tag.name), color, isDarkColor(color)});
    }
    return chips;
}

} // namespace

SceneMenuCards::SceneMenuCards(const SceneMenuServices &services, const ViewLocalizations &l10n,
                               std::function<void()> redraw,
                               std::function<void(int row)> selectedRowMoved)
    : m_services(services), m_l10n(l10n), m_redraw(std::move(redraw)),
      m_selectedRowMoved(std::move(selectedRowMoved)),
      m_rows(std::make_unique<SceneMenuRowsModel>())
{}

SceneMenuCards::~SceneMenuCards()
{
    // Closes the look-ups while the members they work with still exist.
    m_tasks.close();
}

bool SceneMenuCards::setRejected(std::set<std::string> ids)
{
    // An equal set answers false, which lets the caller skip a rebuild.
    if (ids == m_rejectedIds)
        return false;
    m_rejectedIds = std::move(ids);
    return true;
}

bool SceneMenuCards::takeInputs(const SessionPageLoaded *loaded)
{
    // The session is compared by pointer, not by content: a new session object counts as a change
    // even if it holds the same events. The playhead and the refused ids are left out, since each
    // has its own way to a rebuild.
    std::optional<RowInputs> inputs;
    if (loaded)
        inputs = RowInputs{loaded->sharedSession(), loaded->sessionEventFilter,
                           loaded->selectedEvent, loaded->isEditing,
                           loaded->selectedMedia ? std::optional(loaded->selectedMedia->uuid)
                                                 : std::nullopt};
    // Without a page the inputs are empty and the answer is true, so the list gets cleared and the
    // next loaded page counts as new.
    if (inputs && inputs == m_rowInputs)
        return false;
    m_rowInputs = std::move(inputs);
    return true;
}

void SceneMenuCards::highlight(const SessionPageLoaded *loaded,
                               std::optional<system_clock::time_point> time)
{
    // Stays empty without a page or a time, and setting the empty map then removes the earlier
    // highlights.
    QHash<QString, double> next;
    if (loaded && time) {
        for (const auto &event : loaded->filteredEvents().events) {
            const auto start = sessionEventStart(event);
            const auto length = duration_cast<milliseconds>(sessionEventEnd(event) - start);
            const double factor = highlightFactor(start, length, *time);
            if (factor > 0)
                next.insert(QString::fromStdString(sessionEventUuid(event)), factor);
        }
    }
    m_rows->setHighlights(std::move(next));
}

void SceneMenuCards::rebuild(const SessionPageLoaded *loaded,
                             std::optional<system_clock::time_point> time)
{
    // Forgetting the shown selection makes the same event count as newly shown once a page is
    // back. The clearing itself reports no move.
    if (!loaded) {
        m_selectedRow = -1;
        m_shownSelection.reset();
        m_rows->setRows({}, {});
        return;
    }
    const auto &l10n = m_l10n.get();
    const auto &events = loaded->filteredEvents().events;
    const auto items = sceneMenuItems(events, time);
    // Kept so that the controller can compare it with the card's place at a later time and rebuild
    // only when the two differ.
    m_currentTimeIndex = items.currentTimeIndex;
    const bool editingNow = loaded->isEditing;
    const bool mayShare = !editingNow && loaded->selectedMedia && m_services.share;
    // Each function is checked for being set before it is called, so a right nobody supplies
    // counts as refused. This one is asked once per rebuild, the right to edit a scene once per
    // scene.
    const bool mayEditActions =
        m_services.edits && m_services.mayEditSessionActions && m_services.mayEditSessionActions();
    QVariantList rows;
    QStringList rowIds;
    rows.reserve(qsizetype(items.ids.size()));
    rowIds.reserve(qsizetype(items.ids.size()));
    // The id has to be copied out before the row is moved into the list. Adding both here keeps
    // the two lists the same length and in the same order.
    const auto add = [&](SceneMenuRow row) {
        rowIds.push_back(row.id);
        rows.push_back(QVariant::fromValue(std::move(row)));
    };
    // Counts events, while the loop counts rows. With events A, B, C and the card at 1, row 0
    // takes event 0, row 1 is the card and leaves the count at 1, and row 2 takes event 1, which
    // is B.
    std::size_t eventIndex = 0;
    for (std::size_t i = 0; i < items.ids.size(); ++i) {
        // An empty index equals no row number, so without a card each row takes an event.
        if (items.currentTimeIndex == i) {
            add({.id = QString(currentTimeItemId), .kind = SceneMenuRowKind::CurrentTime});
            continue;
        }
        const auto &event = events[eventIndex++];
        SceneMenuRow row;
        row.id = QString::fromStdString(sessionEventUuid(event));
        row.selected = loaded->selectedEvent == sessionEventUuid(event);
        if (const auto *scene = std::get_if<Scene>(&event)) {
            const bool mayEdit =
                m_services.edits && m_services.mayEditScene && m_services.mayEditScene(*scene);
            row.kind = SceneMenuRowKind::Scene;
            row.name = QString::fromStdString(scene->name.value_or(""));
            row.timeText = QString::fromStdString(
                eventTimeInfo(scene->startTime, duration_cast<microseconds>(scene->duration),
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
            // A share item that is shown but disabled does not count: with no video selected and
            // no other right, the scene gets no menu at all.
            row.hasMore = mayEdit || mayShare || row.mayCollect || row.mayDiscard;
        } else {
            const auto &action = std::get<SessionAction>(event);
            // May start a look-up, which later rebuilds these rows; the set of athletes already
            // looked up keeps that from going round in circles.
            const auto texts = actionTexts(action, *loaded);
            row.kind = SceneMenuRowKind::Action;
            row.label = QString::fromStdString(texts.label);
            // The athlete button needs the field, a party and somewhere to write the choice.
            row.athleteButton = mayEditActions && !action.isSourceManaged() && texts.athleteField &&
                                texts.partyId && m_services.setField;
            row.athleteAssigned = texts.athleteId.has_value();
            row.athleteTooltip = QString::fromStdString(
                addAthleteLabel(l10n.localeName() == "en" ? "en" : "de", action.eventType));
            if (action.eventType == "ADDITIONAL_TIME")
                row.timeText = QString::fromStdString(eventTimeInfo(
                    action.startTime, microseconds{0}, m_services.page->state(), l10n));
            row.periodStart = action.isPeriodStart();
            row.imported = action.isSourceManaged();
            row.mayDelete = mayEditActions && !action.isSourceManaged();
        }
        add(std::move(row));
    }
    // The model is filled before the selection is reported below, so that whoever hears of the
    // move finds the new rows in place.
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
        // Turns the event's place into its row. For event 2, a card at row 2 stands before it and
        // the row is 3; a card at row 3 stands after it and the row stays 2.
        const bool cardBefore = items.currentTimeIndex && *items.currentTimeIndex <= *selectedAt;
        m_selectedRow = static_cast<int>(*selectedAt + (cardBefore ? 1 : 0));
    }
    // Pairs the id with the event's place, not its row, since the row also shifts when only the
    // card moves.
    const auto shown =
        selectedAt ? std::optional(std::pair{*loaded->selectedEvent, *selectedAt}) : std::nullopt;
    // Stored before the callback runs. A vanished selection is stored as none without a report, so
    // its return is reported again.
    if (shown != m_shownSelection) {
        m_shownSelection = shown;
        if (shown)
            m_selectedRowMoved(m_selectedRow);
    }
}

std::optional<AthleteCandidateSource>
SceneMenuCards::athleteSource(const SessionPageLoaded &loaded) const
{
    // Collects the actions of the whole session, not just those the filter lets through.
    std::vector<SessionAction> actions;
    for (const auto &event : loaded.session().events)
        if (const auto *action = std::get_if<SessionAction>(&event))
            actions.push_back(*action);
    return AthleteCandidateSource::forSession(m_services.page->entityId(), actions,
                                              m_services.roster);
}

std::string SceneMenuCards::actionLabel(const SessionAction &action,
                                        const SessionPageLoaded *loaded) const
{
    const auto *view = m_services.sportEngine ? m_services.sportEngine() : nullptr;
    const auto *spec = view && view->spec ? &view->spec->get() : nullptr;
    const auto *manifest = view && view->manifest ? &view->manifest->get() : nullptr;
    const auto &l10n = m_l10n.get();
    const SessionActionLabels labels(l10n, spec, manifest);
    // An action outside any period, or one labelled without a page, passes 0 as its period.
    const auto period = loaded ? loaded->periodInfo(action.startTime) : std::nullopt;
    return sessionActionCardLabel(action, period ? period->first : 0, l10n, labels);
}

SceneMenuCards::ActionTexts SceneMenuCards::actionTexts(const SessionAction &action,
                                                        const SessionPageLoaded &loaded)
{
    const auto *view = m_services.sportEngine ? m_services.sportEngine() : nullptr;
    const auto *spec = view && view->spec ? &view->spec->get() : nullptr;
    const auto *manifest = view && view->manifest ? &view->manifest->get() : nullptr;
    ActionTexts texts;
    texts.label = actionLabel(action, &loaded);
    // An empty entity id is treated like a missing one, and the party is then derived from the
    // action.
    texts.partyId = action.entityId && !action.entityId->empty() ? action.entityId
                                                                 : sessionActionPartyId(action);
    // Without the sport engine's view there is no athlete field, which also keeps the athlete
    // button off the card.
    if (!view)
        return texts;
    texts.athleteField =
        OperatorControl::athleteFieldForEventType(action.eventType, spec, manifest);
    if (!texts.athleteField)
        return texts;
    // A value that is not a string, or an empty one, counts as no athlete. The field stays set, so
    // the card can still offer to assign one.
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

// Takes its arguments by value: they must live on across the wait, when the caller's texts are
// gone.
QCoro::Task<> SceneMenuCards::lookUpAthlete(AthleteCandidateSource source, std::string athleteId)
{
    const std::weak_ptr<bool> alive = m_alive;
    const auto candidate = co_await source.resolve(std::move(athleteId));
    // The weak pointer is asked before the member is touched, as the cards may have gone during
    // the wait. The found athlete is not used here; the redraw searches for it again through
    // actionTexts.
    if (!alive.expired() && candidate)
        m_redraw();
}

} // namespace zavro

/*
 * Feeds two operator views, a control bar and a cockpit, from one manifest of the sport engine and
 * one list of session actions. Both views are built in the constructor and stay for the surface's
 * whole life; which of them is in use depends only on which one updateViews() hands the manifest
 * to. New data enters through setActions() and refreshManifest(), and both end in updateViews(),
 * so the views are set from the same state. Events flow the other way: the cockpit calls a
 * callback that builds a recorder for that single event.
 */
#include "app/features/session/view/live_tagging_events_surface.h"

#include "app/features/session/session_page_bloc.h"
#include "app/features/session/view/widgets/live_tagging_events_digest.h"
#include "app/features/sport_engine/controller/sport_engine_cubit.h"
#include "app/features/sport_engine/view/tracking/handball_cockpit_model.h"
#include "app/features/sport_engine/view/widgets/operator_control_bar_model.h"

#include <nlohmann/json.hpp>

#include <QTimeZone>

#include <utility>

namespace zavro {
namespace {

// A null engine, an engine without a view and a view without operator controls all give the same
// nullopt, so callers need to test one thing only.
std::optional<JsonValue> operatorManifest(const SportEngineCubit *engine)
{
    const auto *view = engine ? engine->view() : nullptr;
    if (!view || !view->hasOperatorControls())
        return std::nullopt;
    return view->manifest;
}

/// A cockpit event is recorded like a quick tap, its metadata as the form's values.
QCoro::Task<> recordCockpitEvent(OperatorActionRecorder recorder, std::string eventType,
                                 JsonValue metadata)
{
    // Metadata that is not a JSON object leaves the values empty and the event is still recorded;
    // {"zone": 3} becomes one pair, "zone" with 3.
    OperatorFormValues values;
    if (metadata.get().is_object()) {
        for (const auto &[key, value] : metadata.get().items())
            values.emplace_back(key, JsonValue{value});
    }
    // The recorder is a by-value parameter and so lives in this coroutine's frame until the await
    // ends, even if the surface that started it is gone by then.
    auto recording = recorder.record(std::move(eventType), std::nullopt, std::move(values));
    co_await std::move(recording);
}

} // namespace

// The manifest is read through m_sportEngine because the parameter has been moved from by then.
// This relies on m_sportEngine being declared before m_manifest, since members are initialised in
// declaration order.
LiveTaggingEventsSurface::LiveTaggingEventsSurface(SessionPageBloc &page,
                                                   QPointer<SportEngineCubit> sportEngine,
                                                   std::shared_ptr<const AuthStateRepository> auth,
                                                   OperatorControlServices controls,
                                                   std::shared_ptr<TimerSource> timers)
    : m_page(page), m_sportEngine(std::move(sportEngine)), m_auth(std::move(auth)),
      m_controls(std::move(controls)), m_actions(actionsOf(page)),
      m_manifest(operatorManifest(m_sportEngine.data()))
{
    m_controlBar = std::make_unique<OperatorControlBarModel>(m_controls);
    HandballCockpitModel::RecordEvent record = [this, alive = std::weak_ptr<bool>(m_alive)](
                                                   std::string eventType, JsonValue metadata) {
        // Tested before any member is touched: once the surface is destroyed, `this` dangles and
        // the recorder gets empty services and no session.
        const bool here = !alive.expired();
        OperatorActionRecorder recorder(here ? m_controls : OperatorControlServices{});
        // Session and owner are looked up for each event, so a change of owner counts from the
        // next event on.
        if (here)
            recorder.setSession(m_page.sessionId(), eventOwnerId());
        return recordCockpitEvent(std::move(recorder), std::move(eventType), std::move(metadata));
    };
    m_cockpit = std::make_unique<HandballCockpitModel>(std::move(record), std::move(timers));
    updateViews();
}

// Defined here, where the two view types are complete, as their unique_ptrs need. m_alive is
// declared last and so destroyed first: a record made while the cockpit is being torn down already
// finds it expired.
LiveTaggingEventsSurface::~LiveTaggingEventsSurface() = default;

std::vector<SessionAction> LiveTaggingEventsSurface::actionsOf(const SessionPageBloc &page)
{
    std::vector<SessionAction> actions;
    if (const auto *loaded = std::get_if<SessionPageLoaded>(&page.state())) {
        for (const auto &event : loaded->session().events) {
            if (const auto *action = std::get_if<SessionAction>(&event))
                actions.push_back(*action);
        }
    }
    return actions;
}

EventsView LiveTaggingEventsSurface::eventsView() const
{
    if (!m_manifest)
        return EventsView::NoEventsView;
    return wantsTrackingCockpit(*m_manifest) ? EventsView::EventsCockpit
                                             : EventsView::EventsControlBar;
}

std::string LiveTaggingEventsSurface::eventOwnerId() const
{
    return liveEventOwnerId(m_auth.get(), m_page.sessionId());
}

void LiveTaggingEventsSurface::setActions(std::vector<SessionAction> actions)
{
    m_actions = std::move(actions);
    updateViews();
}

bool LiveTaggingEventsSurface::refreshManifest()
{
    auto manifest = operatorManifest(m_sportEngine.data());
    // Comparing the optionals also catches controls that appear or vanish. An equal manifest
    // leaves the views' inputs alone.
    if (manifest == m_manifest)
        return false;
    m_manifest = std::move(manifest);
    updateViews();
    return true;
}

void LiveTaggingEventsSurface::dispose()
{
    // The views are disposed but not deleted, so pointers from controlBar() and cockpit() stay
    // valid until the destructor.
    m_controlBar->dispose();
    m_cockpit->dispose();
}

void LiveTaggingEventsSurface::updateViews()
{
    // At most one view gets the manifest: with a cockpit manifest the bar's is nullopt, with
    // another one the cockpit's is, and without a manifest both are.
    const bool cockpit = m_manifest && wantsTrackingCockpit(*m_manifest);
    const auto digest = m_manifest ? recentActionDigest(m_actions, QTimeZone::systemTimeZone())
                                   : std::vector<RecentActionDigest>{};
    OperatorControlBarModel::Inputs bar;
    bar.manifest = cockpit ? std::nullopt : m_manifest;
    bar.sessionId = m_page.sessionId();
    bar.ownerId = eventOwnerId();
    bar.entityId = m_page.entityId();
    bar.actions = m_actions;
    std::vector<HandballLogEntry> log;
    // One digest fills both lists, which keeps their entries and order alike; the cockpit's
    // entries also carry subject and score.
    for (const auto &entry : digest) {
        bar.recentActions.push_back({entry.id, entry.eventType, entry.timestamp.toStdString()});
        log.push_back({entry.id, entry.eventType, entry.timestamp.toStdString(), entry.subjectId,
                       entry.score});
    }
    m_controlBar->setInputs(std::move(bar));
    // An unused cockpit is given an empty log, so entries from an earlier manifest do not linger
    // in it.
    m_cockpit->setInputs(cockpit ? m_manifest : std::nullopt,
                         cockpit ? std::move(log) : std::vector<HandballLogEntry>{});
}

} // namespace zavro

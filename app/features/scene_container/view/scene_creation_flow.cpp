/*
 * Runs the dialog that turns the current video position into a scene, a range to be marked on the
 * seek bar or a sport event. Starting pauses the player and takes a snapshot of media, point, tags
 * and event buttons; the setters then change that state and emit changed, which refills the row
 * models. A closing action hands its result to finish(), which acts on it and resumes playback
 * where due. One flag admits dialog input, another bars a new start while a coroutine works, and
 * after a wait the coroutines check that the object still exists before touching its members.
 */
#include "app/features/scene_container/view/scene_creation_flow.h"

#include "app/shared/views/lists/keyed_rows_model.h"

#include "app/features/session/controller/session_event_modification_bloc.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/view/tagging_focus_chips.h"
#include "app/features/session/view/widgets/live_tagging_events_digest.h"
#include "app/features/sport_engine/controller/sport_engine_cubit.h"
#include "app/features/sport_engine/model/binding_resolver.h"
#include "app/features/tags/tag_selection.h"
#include "app/shared/keys/view_keys.h"
#include "app/shared/l10n/app_localizations.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/sessions/use_cases/create_session_action_use_case.h"
#include "domain/notifications/notification_service.h"
#include "domain/notifications/zavro_notification.h"
#include "video_player/zavro_video_player_controller.h"

#include <nlohmann/json.hpp>

#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

using namespace std::chrono;

namespace zavro {

SceneFromPoint sceneFromPoint(microseconds point, seconds length)
{
    // Clamped at zero before the two ends are ordered, so the part before the video's start is cut
    // off the duration as well. At 4 s with a length of -10 s the other end is 0, giving start 0
    // and duration 4 s; at 20 s with -5 s it is start 15 s, duration 5 s. The video's end is not
    // considered here.
    const auto other = std::max(point + duration_cast<microseconds>(length), microseconds{0});
    const auto start = std::min(point, other);
    return {start, std::max(point, other) - start};
}

QString sceneDurationText(double seconds)
{
    // The sign is judged after rounding, so 0.4 reads "0 s" and not "+0 s". A minus comes from the
    // number itself.
    const auto whole = static_cast<long long>(std::llround(seconds));
    return (whole > 0 ? QStringLiteral("+") : QString()) + QString::number(whole) +
           QStringLiteral(" s");
}

std::vector<JsonValue> sceneCreationEventControls(const JsonValue &manifest)
{
    std::vector<JsonValue> controls;
    const auto *list = bindingResolver.listOf(&manifest.get(), "operator_controls");
    if (!list)
        return controls;
    for (const auto &control : *list) {
        // A control without a kind is no event button here, unlike on the operator bar.
        if (bindingResolver.stringOf(&control, "kind") ==
                std::optional<std::string>("emit_action") &&
            bindingResolver.stringOf(&control, "emits"))
            controls.emplace_back(control);
    }
    return controls;
}

// The language callback emits only while the dialog is open, so it does nothing during
// construction, when the row models do not exist yet.
SceneCreationFlow::SceneCreationFlow(SceneCreationFlowServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_l10n(*this, [this] {
          if (m_open)
              Q_EMIT changed();
      })
{
    Q_ASSERT(m_services.page && m_services.edits && m_services.player);
    m_sections = std::make_unique<KeyedRowsModel>();
    // Both row models are refilled here and nowhere else, so a change of state that does not emit
    // changed leaves them stale. Qt calls slots in connection order: connecting in the constructor
    // refreshes the rows before later listeners run.
    connect(this, &SceneCreationFlow::changed, this, [this] {
        m_sections->setRows(sections());
        m_eventButtons->setRows(NamedRowsModel::numbered(eventButtonRows()));
    });
    m_focusChips = std::make_unique<TaggingFocusChips>(*m_services.page);
    // The focus narrows the board while the dialog is open.
    connect(m_services.page, &SessionPageBloc::stateChanged, this, [this] {
        if (m_open)
            Q_EMIT changed();
    });
}

SceneCreationFlow::~SceneCreationFlow()
{
    dispose();
}

void SceneCreationFlow::dispose()
{
    if (m_disposed)
        return;
    // Set before anything else is torn down, so that a repeated call, such as the destructor's
    // after an explicit one, returns early, and a coroutine resuming later sees it and stops. No
    // changed signal is sent.
    m_disposed = true;
    m_open = false;
    m_tasks.close();
    m_focusChips->dispose();
    disconnect(m_services.page, nullptr, this, nullptr);
}

std::vector<Tag> SceneCreationFlow::shownTags() const
{
    // While the page is loaded its tags win, so a new tagging focus shows at once. In other states
    // the board falls back to the tags remembered when the dialog opened.
    if (const auto *loaded = std::get_if<SessionPageLoaded>(&m_services.page->state()))
        return loaded->taggingTags;
    return m_dialogTags;
}

std::vector<Tag> SceneCreationFlow::shownSelection() const
{
    // The full choice stays: a tag the focus hides now counts again once it is widened.
    const auto shown = shownTags();
    std::vector<Tag> selection;
    for (const auto &tag : m_selected) {
        if (std::find(shown.begin(), shown.end(), tag) != shown.end())
            selection.push_back(tag);
    }
    return selection;
}

QVariantList SceneCreationFlow::sections() const
{
    return tagSelectionSections(shownTags(), shownSelection(), {});
}

SceneCreationFlow::Mode SceneCreationFlow::mode() const
{
    // The stored choice counts only while both modes have content. If the user picked Tags and the
    // focus then hides the last tag, Events is shown; once tags return, so does Tags.
    if (m_eventControls.empty())
        return Mode::Tags;
    if (!hasTags())
        return Mode::Events;
    return m_chosenMode.value_or(Mode::Events);
}

QVariantList SceneCreationFlow::eventButtonRows() const
{
    QVariantList buttons;
    const auto language = m_l10n.get().localeName();
    for (const auto &value : m_eventControls) {
        const auto &control = value.get();
        const auto emits = bindingResolver.stringOf(&control, "emits").value_or("");
        std::optional<std::string> label;
        // The label falls back to the emitted event type when the manifest has none for this
        // language, and the key falls back likewise when there is no id. Rows keep the order of
        // m_eventControls, because emitEvent() uses the row number as an index into it.
        if (const auto it = control.find("label"); it != control.end())
            label = resolveManifestLabel(language, *it);
        const auto id = bindingResolver.stringOf(&control, "id");
        buttons.push_back(QVariantMap{
            {QStringLiteral("label"), QString::fromStdString(label.value_or(emits))},
            {QStringLiteral("key"),
             QString::fromStdString(
                 SportEngineViewKeys::operatorControlButton(id.value_or(emits)))},
        });
    }
    return buttons;
}

void SceneCreationFlow::chooseMode(Mode mode)
{
    // Compares with the mode shown, not the stored choice, so picking Events when it is already
    // the default stores nothing.
    if (!m_open || !switcherShown() || (mode != Mode::Events && mode != Mode::Tags) ||
        mode == this->mode())
        return;
    m_chosenMode = mode;
    Q_EMIT changed();
}

void SceneCreationFlow::emitEvent(int index)
{
    if (!m_open || index < 0 || static_cast<std::size_t>(index) >= m_eventControls.size())
        return;
    const auto &control = m_eventControls[static_cast<std::size_t>(index)].get();
    SceneCreationDialogResult event;
    event.eventType = bindingResolver.stringOf(&control, "emits");
    if (const auto *metadata = bindingResolver.mapOf(&control, "fixed_metadata"))
        event.metadata = JsonValue{*metadata};
    // QCoro tasks run at once up to their first suspension, so finish() has already cleared m_open
    // when this returns and a second tap is ignored.
    m_tasks.start(finish(std::move(event)));
}

void SceneCreationFlow::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void SceneCreationFlow::setDurationSeconds(double seconds)
{
    // NaN would pass through the clamp and never equal the old value. For finite input, 13 becomes
    // 15 and 12 becomes 10, while -47 rounds to -45 and is then held at -30.
    if (!std::isfinite(seconds))
        return;
    const auto snapped = std::clamp(std::round(seconds / step) * step, -longest, longest);
    if (snapped == m_seconds)
        return;
    m_seconds = snapped;
    Q_EMIT changed();
}

void SceneCreationFlow::toggleTag(const QString &tagUuid)
{
    const auto shown = shownTags();
    const auto found = std::find_if(shown.begin(), shown.end(),
                                    [&](const Tag &t) { return t.uuid == tagUuid.toStdString(); });
    if (!m_open || found == shown.end())
        return;
    // Toggles within the full choice, not the shown part, so tags hidden by the focus stay chosen.
    m_selected = toggledTag(m_selected, *found);
    Q_EMIT changed();
}

void SceneCreationFlow::toggleCategory(const QString &categoryUuid)
{
    if (!m_open)
        return;
    std::vector<Tag> category;
    for (const auto &tag : shownTags()) {
        if (tag.category.uuid == categoryUuid.toStdString())
            category.push_back(tag);
    }
    m_selected = toggledCategory(m_selected, category);
    Q_EMIT changed();
}

void SceneCreationFlow::start()
{
    // The acting flag covers the wait for the pause, when the dialog is not open yet, so a double
    // press cannot open it twice.
    if (m_disposed || m_open || m_acting)
        return;
    m_tasks.start(open());
}

QCoro::Task<> SceneCreationFlow::open()
{
    QPointer self(this);
    const auto *loaded = std::get_if<SessionPageLoaded>(&m_services.page->state());
    if (!loaded || !loaded->selectedMedia) {
        if (m_services.notifications)
            m_services.notifications->notify(
                FailureNotification(Failure::notFound("Selected media not found")));
        co_return;
    }
    // Set only after the media check, so a start without selected media can be tried again. What
    // is needed from the page state is copied before the wait, since the pointer into that state
    // may not outlive it.
    m_acting = true;
    m_media = loaded->selectedMedia;
    m_dialogTags = loaded->session().availableSceneTags();
    // The event buttons come with a loaded engine view that has operator controls.
    m_eventControls.clear();
    const auto *engine = m_services.sportEngine ? m_services.sportEngine->view() : nullptr;
    if (engine && engine->hasOperatorControls() && m_services.createSessionAction)
        m_eventControls = sceneCreationEventControls(*engine->manifest);
    m_chosenMode.reset();
    auto *player = m_services.player;
    // Must be read before the pause, or the flow would never resume playback.
    m_wasPlaying = player->isVisiblePlayerPlaying();
    co_await player->pause();
    if (!self || m_disposed)
        co_return;
    // Read after the pause has completed, so the point is where the video came to rest.
    m_point = duration_cast<microseconds>(player->position());
    m_name.clear();
    m_selected.clear();
    const auto initial = m_services.edits->initialSceneDuration();
    // Converts stored milliseconds to seconds and limits them, but does not snap to the slider's
    // steps: 7000 opens the dialog at 7.
    m_seconds = std::clamp(static_cast<double>(initial.count()) / 1000.0, -longest, longest);
    m_acting = false;
    m_open = true;
    Q_EMIT changed();
}

SceneCreationDialogResult SceneCreationFlow::result(bool withDuration) const
{
    SceneCreationDialogResult result;
    if (!m_name.isEmpty())
        result.name = m_name.toStdString();
    // Leaving the duration out is what marks a range selection. A chosen length of 0 is still a
    // present value and creates a scene of zero length.
    if (withDuration)
        result.durationSeconds = static_cast<std::int64_t>(std::trunc(m_seconds));
    result.tags = shownSelection();
    return result;
}

void SceneCreationFlow::create()
{
    if (m_open)
        m_tasks.start(finish(result(true)));
}

void SceneCreationFlow::selectVisually()
{
    if (m_open)
        m_tasks.start(finish(result(false)));
}

void SceneCreationFlow::dismiss()
{
    if (m_open)
        m_tasks.start(finish(std::nullopt));
}

QCoro::Task<> SceneCreationFlow::finish(std::optional<SceneCreationDialogResult> result)
{
    QPointer self(this);
    // The dialog closes before anything is written, while the acting flag keeps a new one from
    // starting. The media read next is present because open() sets it before m_open.
    m_open = false;
    m_acting = true;
    Q_EMIT changed();
    const auto media = *m_media;
    const auto point = m_point;
    auto *player = m_services.player;
    // Events must be tested first: they carry no duration either and would otherwise be taken for
    // a range selection.
    if (result && result->eventType) {
        co_await recordEvent(*result->eventType, result->metadata, media, point);
        if (!self || m_disposed)
            co_return;
    } else if (result && !result->durationSeconds) {
        // The user now scrubs to the other end; the seek bar confirms or cancels.
        m_services.edits->add(SceneCreationRangeSelectionStarted{media.timelineMapping(), point,
                                                                 result->name, result->tags});
        m_acting = false;
        co_return;
    } else if (result) {
        const auto length = seconds{*result->durationSeconds};
        const auto scene = sceneFromPoint(point, length);
        // The signed length is stored, so a choice of -10 is offered again as -10. A failure is
        // only logged and the scene is still made, but a flow disposed during this wait adds none.
        auto written = co_await m_services.edits->setInitialSceneDuration(length);
        if (!self || m_disposed)
            co_return;
        if (!written.ok())
            m_log.warning("the scene length could not be remembered", ErrorInfo(written.failure()));
        m_services.edits->add(SceneCreated{media.sessionTimeForPosition(scene.start), result->name,
                                           duration_cast<milliseconds>(scene.duration),
                                           result->tags});
    }
    // Reached after a scene, after an event even if it was refused, and after a dismissal, but not
    // after a range selection, which returned above.
    if (m_wasPlaying)
        co_await player->play();
    if (self)
        m_acting = false;
}

QCoro::Task<> SceneCreationFlow::recordEvent(std::string eventType,
                                             std::optional<JsonValue> metadata, Media media,
                                             std::chrono::microseconds point)
{
    QPointer self(this);
    const auto sessionId = m_services.page->sessionId();
    CreateSessionActionRequest request;
    request.sessionId = sessionId;
    request.eventType = std::move(eventType);
    request.ownerId = liveEventOwnerId(m_services.auth.get(), sessionId);
    request.timestamp = media.sessionTimeForPosition(point);
    request.metadata = std::move(metadata);
    // The use case and the notices live for the process: a refusal is told even when the
    // dialog's page has gone meanwhile.
    auto *notifications = m_services.notifications;
    // A copy of the shared pointer keeps the use case alive across the wait even if this object is
    // destroyed. It is set here because open() offers event buttons only when it is.
    const auto create = m_services.createSessionAction;
    auto created = co_await create->call(std::move(request));
    if (created.ok())
        co_return;
    // The logger is a member and needs the object, whereas the notice below goes through the local
    // pointer.
    if (self)
        m_log.warning("the event could not be recorded", ErrorInfo(created.failure()));
    if (notifications)
        notifications->notify(FailureNotification(created.failure()));
}

} // namespace zavro

#include "moc_scene_creation_flow.cpp"

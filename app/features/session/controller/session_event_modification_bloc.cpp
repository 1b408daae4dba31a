/*
 * Turns scene and event edits into repository writes, and keeps the range a user is marking as its
 * state. Each write handler builds a request and passes it to `perform()`, which awaits the write,
 * counts it, logs a failure and shows a notice. Writes overlap, and `writesSettled` is emitted
 * when the last one in flight ends. The state changes only for range marking and for a refused
 * deletion, so ordinary writes leave it alone. The bloc may be destroyed during a write, so code
 * after an await checks a `QPointer` before it touches members.
 */
#include "app/features/session/controller/session_event_modification_bloc.h"

#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_spec.h"
#include "core/locator/service_locator.h"
#include "core/platform/key_value_store.h"

#include <QCoreApplication>

#include <charconv>
#include <exception>
#include <stdexcept>
#include <utility>

namespace zavro {
namespace {

std::string tagsText(const std::vector<Tag> &tags)
{
    std::string text = "[";
    for (const auto &tag : tags) {
        // A size above one means something already follows the bracket: two tags give "[a, b]",
        // none gives "[]".
        if (text.size() > 1)
            text += ", ";
        text += tag.toString();
    }
    return text + "]";
}

std::string durationText(std::chrono::milliseconds duration)
{
    return std::to_string(duration.count()) + " ms";
}

} // namespace

SessionEventModificationServices
SessionEventModificationServices::fromLocator(ServiceLocator &locator)
{
    SessionEventModificationServices services;
    services.writes = SessionEventUseCases::fromLocator(locator);
    services.preferences = locator.get<KeyValueStore>();
    services.notices = locator.get<AppNoticeCenter>().get();
    return services;
}

SessionEventModificationBloc::SessionEventModificationBloc(
    std::string entityId, std::string sessionId, SessionEventModificationServices services,
    QObject *parent)
    : Bloc(NoSessionEventModification{}, parent), m_entityId(std::move(entityId)),
      m_sessionId(std::move(sessionId)), m_services(std::move(services))
{
    // Every write the container offers must be there from the start: a missing one is a wiring
    // fault, not a tap that fails later.
    if (!m_services.writes)
        throw std::invalid_argument("SessionEventModificationBloc: no writes");
    // Writes run side by side: two quick taps must not wait for each other's commit.
    on(&SessionEventModificationBloc::onDeleted, EventConcurrency::Concurrent);
    on(&SessionEventModificationBloc::onCreated, EventConcurrency::Concurrent);
    // Starting and cancelling a range only set the state and have no write to wait for, so they
    // don't ask for concurrent handling.
    on(&SessionEventModificationBloc::onRangeStarted);
    on(&SessionEventModificationBloc::onRangeCompleted, EventConcurrency::Concurrent);
    on(&SessionEventModificationBloc::onRangeCancelled);
    on(&SessionEventModificationBloc::onTagsUpdated, EventConcurrency::Concurrent);
    on(&SessionEventModificationBloc::onNameUpdated, EventConcurrency::Concurrent);
    on(&SessionEventModificationBloc::onTimeUpdated, EventConcurrency::Concurrent);
}

SessionEventModificationBloc::~SessionEventModificationBloc() = default;

std::chrono::milliseconds SessionEventModificationBloc::initialSceneDuration() const
{
    const auto stored = m_services.preferences
                            ? m_services.preferences->getString(initialSceneDurationKey)
                            : std::nullopt;
    if (!stored)
        return defaultInitialSceneDuration;
    std::int64_t ms = 0;
    const auto *end = stored->data() + stored->size();
    // `from_chars` must succeed and use up the whole text. "15000" gives 15 seconds; "15s" stops
    // at the letter, an empty text has no digits and a number too large for 64 bits is out of
    // range, so these three give the default.
    const auto [at, error] = std::from_chars(stored->data(), end, ms);
    // A value written by another version or by hand is no length; the default stands in.
    if (error != std::errc{} || at != end)
        return defaultInitialSceneDuration;
    return std::chrono::milliseconds{ms};
}

QCoro::Task<Result<void>>
SessionEventModificationBloc::setInitialSceneDuration(std::chrono::microseconds duration)
{
    // Held in a local, so the coroutine doesn't read the member again after it suspends. Without a
    // store nothing is kept, and that still counts as success.
    auto preferences = m_services.preferences;
    if (!preferences)
        co_return Result<void>{};
    // The cast drops the part below a millisecond: 1,500,700 microseconds are stored as "1500".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration);
    co_return co_await preferences->setString(initialSceneDurationKey, std::to_string(ms.count()));
}

bool SessionEventModificationBloc::liveTaggingQuickMode() const
{
    const auto stored =
        m_services.preferences ? m_services.preferences->getString(quickModeKey) : std::nullopt;
    // Only the exact text "true" turns quick mode on; no store, no value or any other text means
    // off.
    return stored && *stored == "true";
}

QCoro::Task<Result<void>> SessionEventModificationBloc::setLiveTaggingQuickMode(bool value)
{
    auto preferences = m_services.preferences;
    if (!preferences)
        co_return Result<void>{};
    co_return co_await preferences->setString(quickModeKey, value ? "true" : "false");
}

// Runs one write through a pointer to the `SessionEventWrites` method and returns its failure, or
// none on success. The failure has been logged by then, and shown unless it was a refusal, so
// callers need it only to decide on their own state.
template <typename Request>
QCoro::Task<std::optional<Failure>> SessionEventModificationBloc::perform(
    Write write, std::string what, QCoro::Task<Result<void>> (SessionEventWrites::*call)(Request),
    Request request)
{
    // The container may close while the write runs; the failure is still logged and shown.
    const auto log = m_log;
    const QPointer<AppNoticeCenter> notices = m_services.notices;
    const auto writes = m_services.writes;
    QPointer self(this);
    // Counted before the await, so a second write that starts meanwhile joins the same round.
    ++m_writesInFlight;
    std::optional<Failure> failure;
    // Exceptions become a `Failure` like any other; one that escaped here would skip the count
    // below, and `writesSettled` would never be emitted again.
    try {
        auto result = co_await ((*writes).*call)(std::move(request));
        if (!result.ok())
            failure = result.failure();
    } catch (const std::exception &e) {
        failure = Failure::unknown(e.what());
    } catch (...) {
        failure = Failure::unknown("unknown exception");
    }
    // An imported action is refused on purpose; the workspace says so itself.
    const bool refused =
        failure && write == Write::Delete && failure->kind() == FailureKind::UnsupportedOperation;
    if (self) {
        // One failure marks the whole round. With two writes running, the first fails and the
        // count goes from 2 to 1 with the flag set; the second succeeds, the count reaches 0 and
        // `writesSettled(true)` is emitted. A refused deletion doesn't set the flag.
        self->m_writeFailedSinceSettled = self->m_writeFailedSinceSettled || (failure && !refused);
        if (--self->m_writesInFlight == 0) {
            // The flag is cleared before the signal, so a write started by a listener belongs to a
            // new round. After the signal only locals are used, since a listener might destroy the
            // bloc.
            const bool failed = std::exchange(self->m_writeFailedSinceSettled, false);
            Q_EMIT self->writesSettled(failed);
        }
    }
    if (!failure)
        co_return std::nullopt;
    if (refused) {
        log.info(what + " refused", ErrorInfo(*failure));
        co_return failure;
    }
    log.warning(what + " failed", ErrorInfo(*failure));
    if (notices) {
        AppNoticeSpec spec;
        spec.variant = AppNoticeVariant::Error;
        spec.icon = AppNoticeIcon::ErrorOutline;
        spec.source = AppNoticeSource::Direct;
        // The notice id depends on the kind of write, not on the event, so two failed deletions
        // upsert one id. The messages are literals in each branch, where the translation tools can
        // find them.
        switch (write) {
        case Write::Create:
            spec.id = "session-event-create-failed";
            spec.message = QCoreApplication::translate("zavro::SessionEventModificationBloc",
                                                       "The scene could not be saved.")
                               .toStdString();
            break;
        case Write::Change:
            spec.id = "session-event-change-failed";
            spec.message = QCoreApplication::translate("zavro::SessionEventModificationBloc",
                                                       "The change to the scene could "
                                                       "not be saved.")
                               .toStdString();
            break;
        case Write::Delete:
            spec.id = "session-event-delete-failed";
            spec.message = QCoreApplication::translate("zavro::SessionEventModificationBloc",
                                                       "The event could not be deleted.")
                               .toStdString();
            break;
        }
        notices->upsert(std::move(spec));
    }
    co_return failure;
}

QCoro::Task<> SessionEventModificationBloc::onDeleted(SessionEventDeleted event)
{
    QPointer self(this);
    m_log.info("Deleting event with id " + event.eventId);
    DeleteEventRequest request{event.eventId, m_sessionId, m_entityId};
    std::string what = "deleting event " + event.eventId;
    const auto failure = co_await perform(Write::Delete, std::move(what),
                                          &SessionEventWrites::deleteEvent, std::move(request));
    // `self` is tested first, because `isClosed()` can't be called on a destroyed bloc. Other
    // failures end here too, as `perform()` has already shown them.
    if (!self || isClosed() || !failure || failure->kind() != FailureKind::UnsupportedOperation)
        co_return;
    // Copied after the write, so a range the user began to mark while it ran is put back intact.
    // No await lies between the two changes: listeners see the refusal as a brief pulse.
    const auto before = state();
    setState(SessionEventDeletionRefused{});
    setState(before);
}

QCoro::Task<> SessionEventModificationBloc::onCreated(SceneCreated event)
{
    m_log.info("Creating scene: " + event.name.value_or("null") + ", " +
               durationText(event.duration) + ", " + tagsText(event.tags));
    // The request carries only the tags' uuids; their readable text goes into the log alone.
    std::vector<std::string> tagIds;
    for (const auto &tag : event.tags)
        tagIds.push_back(tag.uuid);
    CreateSceneRequest request{m_sessionId,    m_entityId, event.startTime,
                               event.duration, event.name, std::move(tagIds)};
    std::string what = "creating a scene";
    co_await perform(Write::Create, std::move(what), &SessionEventWrites::createScene,
                     std::move(request));
}

// Replaces a range that is already being marked; nothing is written until the range is completed.
void SessionEventModificationBloc::onRangeStarted(SceneCreationRangeSelectionStarted event)
{
    setState(SceneRangeSelection{event.mapping, event.startPosition, std::move(event.tags),
                                 std::move(event.name)});
}

QCoro::Task<>
SessionEventModificationBloc::onRangeCompleted(SceneCreationRangeSelectionCompleted event)
{
    const auto *selection = std::get_if<SceneRangeSelection>(&state());
    // A completion without a started range, for example after a cancel, writes nothing and just
    // resets the state.
    if (!selection) {
        setState(NoSessionEventModification{});
        co_return;
    }
    // A copy, because the state may be replaced during the write and `selection` would then
    // dangle. It also serves below to recognise this same range.
    const SceneRangeSelection marked = *selection;
    m_log.info("Creating scene: " + marked.name.value_or("null") + ", " + tagsText(marked.tags));
    auto request = rangeSceneRequest(target(), marked.mapping, marked.startPosition,
                                     event.endPosition, marked.name, marked.tags);
    QPointer self(this);
    std::string what = "creating a scene";
    co_await perform(Write::Create, std::move(what), &SessionEventWrites::createScene,
                     std::move(request));
    // The outcome of the write isn't looked at, so the marking ends after a failed one as well. If
    // a range from 0:10 is being saved and the user starts another at 0:40, the two differ and the
    // new one is kept.
    if (!self || isClosed())
        co_return;
    // A range the user began to mark meanwhile is not this one; it stays.
    if (const auto *now = std::get_if<SceneRangeSelection>(&state()); now && !(*now == marked))
        co_return;
    setState(NoSessionEventModification{});
}

// Ends the marking only; a write already sent by a completed range carries on.
void SessionEventModificationBloc::onRangeCancelled(SceneCreationRangeSelectionCancelled)
{
    setState(NoSessionEventModification{});
}

// Sent whenever asked, with no test for a needless update, unlike the name and time handlers
// below.
QCoro::Task<> SessionEventModificationBloc::onTagsUpdated(SceneTagSelectionUpdated event)
{
    auto request = sceneTagsUpdate(target(), event.scene, event.tags);
    std::string what = "updating the tags of scene " + event.scene.uuid;
    co_await perform(Write::Change, std::move(what), &SessionEventWrites::updateSceneTags,
                     std::move(request));
}

QCoro::Task<> SessionEventModificationBloc::onNameUpdated(SceneNameUpdated event)
{
    const auto request = sceneNameUpdate(target(), event.scene, event.text);
    // An empty request means there is nothing to write. No write is counted, so `writesSettled`
    // isn't emitted on its account either.
    if (!request)
        co_return;
    std::string what = "renaming scene " + event.scene.uuid;
    co_await perform(Write::Change, std::move(what), &SessionEventWrites::updateSceneName,
                     std::move(*request));
}

QCoro::Task<> SessionEventModificationBloc::onTimeUpdated(SceneTimeUpdated event)
{
    // The scene is passed along with the new start and duration, and an empty result again ends
    // the handler without a write.
    const auto request = sceneTimeUpdate(target(), event.scene, event.startTime, event.duration);
    if (!request)
        co_return;
    std::string what = "updating the time of scene " + event.scene.uuid;
    co_await perform(Write::Change, std::move(what), &SessionEventWrites::updateSceneTime,
                     std::move(*request));
}

} // namespace zavro

#include "moc_session_event_modification_bloc.cpp"

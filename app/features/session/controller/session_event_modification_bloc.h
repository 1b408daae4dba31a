#pragma once

#include "app/features/session/controller/session_event_modification_rules.h"
#include "app/features/session/controller/session_event_writes.h"

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/state/bloc.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

class AppNoticeCenter;
class KeyValueStore;
class ServiceLocator;

/// A scene made in one step: live tagging, or the creation dialog's fixed length.
struct SceneCreated
{
    std::chrono::system_clock::time_point startTime;
    std::optional<std::string> name;
    std::chrono::milliseconds duration{0};
    /// In selection order; no tag twice.
    std::vector<Tag> tags;
};
/// The user starts marking a new scene's range on the seek bar at `startPosition`.
struct SceneCreationRangeSelectionStarted
{
    VideoTimelineMapping mapping;
    std::chrono::microseconds startPosition{0};
    std::optional<std::string> name;
    std::vector<Tag> tags;
};
/// The other end of the range; before or after the start.
struct SceneCreationRangeSelectionCompleted
{
    std::chrono::microseconds endPosition{0};
};
struct SceneCreationRangeSelectionCancelled
{
};
/// The scene's complete new tag selection.
struct SceneTagSelectionUpdated
{
    Scene scene;
    std::vector<Tag> tags;
};
struct SceneNameUpdated
{
    Scene scene;
    std::string text;
};
/// A moved or resized scene; no start time keeps the scene's.
struct SceneTimeUpdated
{
    Scene scene;
    std::optional<std::chrono::system_clock::time_point> startTime;
    std::chrono::milliseconds duration{0};
};
/// A scene or session action to delete, by uuid.
struct SessionEventDeleted
{
    std::string eventId;
};

using SessionEventModificationEvent =
    std::variant<SceneCreated, SceneCreationRangeSelectionStarted,
                 SceneCreationRangeSelectionCompleted, SceneCreationRangeSelectionCancelled,
                 SceneTagSelectionUpdated, SceneNameUpdated, SceneTimeUpdated, SessionEventDeleted>;

struct NoSessionEventModification
{
    bool operator==(const NoSessionEventModification &) const = default;
};
/// A new scene's range is being marked on the seek bar.
struct SceneRangeSelection
{
    VideoTimelineMapping mapping;
    std::chrono::microseconds startPosition{0};
    std::vector<Tag> tags;
    std::optional<std::string> name;
    bool operator==(const SceneRangeSelection &) const = default;
};
/// A deletion was refused (the event belongs to another source). Published once and followed at
/// once by the state before it, so a view that watches for it reacts once.
struct SessionEventDeletionRefused
{
    bool operator==(const SessionEventDeletionRefused &) const = default;
};

using SessionEventModificationState =
    std::variant<NoSessionEventModification, SceneRangeSelection, SessionEventDeletionRefused>;

/// The writes the container makes and where it reports.
struct SessionEventModificationServices
{
    /// Required: the container throws `std::invalid_argument` without them.
    std::shared_ptr<SessionEventWrites> writes;
    /// The App's preferences; without it the defaults hold and nothing is stored.
    std::shared_ptr<KeyValueStore> preferences;
    /// Where a failed write is shown; optional.
    QPointer<AppNoticeCenter> notices;

    /// The scene and event use cases (`SessionEventUseCases`), preferences and notice centre
    /// registered in `locator`; throws ServiceNotRegistered naming the first one missing.
    static SessionEventModificationServices fromLocator(ServiceLocator &locator);
};

/// Every scene edit of an open session goes through here: each event becomes one use-case call,
/// whose result is checked; a failure (or a throw) is logged and shown as an error notice, so no
/// tag is lost silently. The only state is the range being marked on the seek bar and the
/// transient refusal of a deletion. Also keeps the tagging preferences. Writes do not wait for
/// each other. Created and closed by the session workspace. Main thread only.
class SessionEventModificationBloc
    : public Bloc<SessionEventModificationEvent, SessionEventModificationState>
{
    Q_OBJECT
public:
    static constexpr const char *initialSceneDurationKey = "initial_scene_duration";
    static constexpr const char *quickModeKey = "live_tagging_quick_mode";

    SessionEventModificationBloc(std::string entityId, std::string sessionId,
                                 SessionEventModificationServices services,
                                 QObject *parent = nullptr);
    ~SessionEventModificationBloc() override;

    /// The stored signed scene length; 10 s when nothing (or no whole number) is stored.
    std::chrono::milliseconds initialSceneDuration() const;
    /// The length of live tagging's quick scenes: the stored length by magnitude, never zero.
    std::chrono::milliseconds quickSceneDuration() const
    {
        return zavro::quickSceneDuration(initialSceneDuration());
    }
    /// Stores the whole milliseconds, truncated toward zero.
    QCoro::Task<Result<void>> setInitialSceneDuration(std::chrono::microseconds duration);
    /// The stored quick mode; off when nothing is stored.
    bool liveTaggingQuickMode() const;
    QCoro::Task<Result<void>> setLiveTaggingQuickMode(bool value);

    /// How many scene writes are still on their way to the store.
    int writesInFlight() const { return m_writesInFlight; }

Q_SIGNALS:
    /// The last write on its way has ended; `failed` when any write since the last settling
    /// failed (its notice is shown).
    void writesSettled(bool failed);

private:
    SessionEventTarget target() const { return {m_entityId, m_sessionId}; }
    QCoro::Task<> onDeleted(SessionEventDeleted event);
    QCoro::Task<> onCreated(SceneCreated event);
    void onRangeStarted(SceneCreationRangeSelectionStarted event);
    QCoro::Task<> onRangeCompleted(SceneCreationRangeSelectionCompleted event);
    void onRangeCancelled(SceneCreationRangeSelectionCancelled event);
    QCoro::Task<> onTagsUpdated(SceneTagSelectionUpdated event);
    QCoro::Task<> onNameUpdated(SceneNameUpdated event);
    QCoro::Task<> onTimeUpdated(SceneTimeUpdated event);

    enum class Write { Create, Change, Delete };
    /// Awaits one write, `call` on the writes: a throw becomes a failure, and any failure is
    /// logged and shown. Answers the failure so the caller can tell refusals apart. Callers pass
    /// named locals: GCC 12 double-frees string temporaries inside a co_await expression.
    template <typename Request>
    QCoro::Task<std::optional<Failure>>
    perform(Write write, std::string what,
            QCoro::Task<Result<void>> (SessionEventWrites::*call)(Request), Request request);

    std::string m_entityId;
    std::string m_sessionId;
    SessionEventModificationServices m_services;
    int m_writesInFlight = 0;
    bool m_writeFailedSinceSettled = false;
    ZavroLogger m_log{"SessionEventBloc"};
};

} // namespace zavro

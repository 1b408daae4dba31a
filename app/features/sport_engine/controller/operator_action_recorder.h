#pragma once

#include "app/features/sport_engine/controller/operator_control_cubit.h"

#include "core/log/log_time.h"
#include "core/result/failure.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AppNoticeCenter;
class EntityRosterCache;
class CreateSessionActionUseCase;
class SetSessionActionMetadataFieldUseCase;
class TombstoneSessionActionUseCase;

/// What the operator views of a session record with: the session action use cases, where events
/// and failures are shown, and where the athlete pickers find their players. Everything is
/// optional; without the create and tombstone use cases nothing can be recorded.
struct OperatorControlServices
{
    std::shared_ptr<CreateSessionActionUseCase> create;
    std::shared_ptr<TombstoneSessionActionUseCase> tombstone;
    std::shared_ptr<SetSessionActionMetadataFieldUseCase> setField;
    /// Where a recorded event is announced.
    QPointer<AppNoticeCenter> notices;
    /// Shows the failure notice of a failed write.
    std::function<void(const Failure &)> showFailure;
    /// The team's roster, shared with the match set-up; null when no roster service is
    /// registered.
    std::shared_ptr<EntityRosterCache> roster;
    /// The system clock when empty.
    WallClock clock;
};

/// Records the operator's match events of one session as session actions: each through a fresh
/// `OperatorControlCubit` that is closed once its submission completed, so events in quick
/// succession become one action each. A failure is shown as a failure notice (the container has
/// logged it). A recording outlives the recorder: its action is written even when the view that
/// asked for it is gone. Main thread only.
class OperatorActionRecorder
{
public:
    explicit OperatorActionRecorder(OperatorControlServices services);

    void setSession(std::string sessionId, std::string ownerId);
    const std::string &sessionId() const { return m_sessionId; }
    const OperatorControlServices &services() const { return m_services; }
    bool canRecord() const { return m_services.create && m_services.tombstone; }

    /// A container for one use (a sheet); none without the use cases.
    std::unique_ptr<OperatorControlCubit> newCubit() const;

    /// The container's final state: Submitted with the new action's id, or Failed.
    QCoro::Task<OperatorControlSubmissionState> record(std::string eventType,
                                                       std::optional<JsonValue> fixedMetadata,
                                                       OperatorFormValues formValues) const;

private:
    static QCoro::Task<OperatorControlSubmissionState>
    recordWith(OperatorControlServices services, std::string sessionId, std::string ownerId,
               std::string eventType, std::optional<JsonValue> fixedMetadata,
               OperatorFormValues formValues);

    OperatorControlServices m_services;
    std::string m_sessionId;
    std::string m_ownerId;
};

} // namespace zavro

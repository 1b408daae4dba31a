#pragma once

#include "crdt/json/json_value.h"

#include "core/log/log_time.h"
#include "core/result/failure.h"
#include "core/state/cubit.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zavro {

class CreateSessionActionUseCase;
class TombstoneSessionActionUseCase;

struct OperatorControlIdle
{
    bool operator==(const OperatorControlIdle &) const = default;
};
struct OperatorControlSubmitting
{
    bool operator==(const OperatorControlSubmitting &) const = default;
};
struct OperatorControlSubmitted
{
    /// The new session action; none after a tombstone.
    std::optional<std::string> sessionActionId;
    bool operator==(const OperatorControlSubmitted &) const = default;
};
struct OperatorControlFailed
{
    Failure failure;
    bool operator==(const OperatorControlFailed &other) const
    {
        return failure.isSameAs(other.failure);
    }
};
using OperatorControlSubmissionState =
    std::variant<OperatorControlIdle, OperatorControlSubmitting, OperatorControlSubmitted,
                 OperatorControlFailed>;

/// One value of an operator control's form: none (an "int" whose text does not parse), a JSON
/// value, or a local date and time (written as ISO-8601 UTC text).
using OperatorFormValue =
    std::variant<std::monostate, JsonValue, std::chrono::system_clock::time_point>;
/// The form's values by field key, in display order.
using OperatorFormValues = std::vector<std::pair<std::string, OperatorFormValue>>;

/// Every operator control submission goes through one of these: a new session action for an
/// emit-action control, or the annulment of an earlier one. A container serves one use (a tap,
/// a sheet); once closed, a submission that still runs writes its action and its outcome is
/// dropped. Main thread only.
class OperatorControlCubit : public Cubit<OperatorControlSubmissionState>
{
    Q_OBJECT
public:
    OperatorControlCubit(CreateSessionActionUseCase &create, std::string ownerId,
                         std::string sessionId, TombstoneSessionActionUseCase &tombstone,
                         WallClock clock = {}, QObject *parent = nullptr);
    ~OperatorControlCubit() override;

    /// The metadata is the fixed metadata (a JSON object, or none) followed by the form values;
    /// a key in both takes the form's value at its first position. The action's time is the
    /// moment of this call. Completes once the state is Submitted or Failed.
    QCoro::Task<> submitEmitAction(std::string eventType, std::optional<JsonValue> fixedMetadata,
                                   OperatorFormValues formValues);
    QCoro::Task<> submitTombstone(std::optional<std::string> operatorNote,
                                  std::string sessionActionId);

    /// The metadata a submission writes, by the rule of `submitEmitAction`.
    static JsonValue mergedMetadata(const std::optional<JsonValue> &fixedMetadata,
                                    const OperatorFormValues &formValues);

private:
    CreateSessionActionUseCase &m_create;
    TombstoneSessionActionUseCase &m_tombstone;
    std::string m_ownerId;
    std::string m_sessionId;
    WallClock m_clock;
};

} // namespace zavro

#pragma once

#include "app/features/match_setup/match_roster.h"
#include "app/features/match_setup/match_setup_schema.h"

#include "core/log/log_time.h"
#include "core/state/cubit.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

class CreateSessionActionUseCase;

struct MatchSetupState
{
    MatchSetupSchema schema;
    bool loadingRoster = true;
    std::vector<EntityRosterSlot> roster;
    std::map<std::string, std::string> textValues;
    /// Slot id to the player standing there, in the order the slots were filled.
    std::vector<std::pair<std::string, EntityRosterSlot>> lineup;
    bool submitting = false;
    bool submitted = false;

    static MatchSetupState initial(MatchSetupSchema schema);
    bool operator==(const MatchSetupState &) const = default;
};

/// The match set-up before kick-off: loads the roster of the session's team, holds the line-up
/// and texts the user enters, and on start records the line-up as one "SET_LINEUP" session
/// action. Edits stay possible while a start runs. Owned and closed by the set-up screen's
/// launcher. Main thread only.
class MatchSetupCubit : public Cubit<MatchSetupState>
{
    Q_OBJECT
public:
    MatchSetupCubit(CreateSessionActionUseCase &create, std::string entityId,
                    MatchRosterLoader loadRoster, std::string ownerId, MatchSetupSchema schema,
                    std::string sessionId, WallClock clock = {}, QObject *parent = nullptr);
    ~MatchSetupCubit() override;

    void setText(const std::string &fieldKey, const std::string &text);
    /// A player stands in one slot only: assigning him elsewhere empties his former slot.
    void assign(const std::string &slotId, const EntityRosterSlot &player);
    void unassign(const std::string &slotId);
    /// True when the line-up was recorded; false without a line-up field with its party, while
    /// a start runs already, or when the action could not be written.
    QCoro::Task<bool> start();

private:
    QCoro::Task<> loadRoster(MatchRosterLoader loader, std::string entityId);

    CreateSessionActionUseCase &m_create;
    std::string m_ownerId;
    std::string m_sessionId;
    WallClock m_clock;
};

} // namespace zavro

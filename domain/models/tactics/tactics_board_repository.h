#pragma once

#include "domain/models/tactics/tactics_background.h"
#include "domain/models/tactics/tactics_board.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace zavro {

/// The tactics boards of sessions as shared documents, and the team's background pictures from
/// the cloud. Main thread only; a process-wide singleton.
class TacticsBoardRepository
{
public:
    virtual ~TacticsBoardRepository() = default;

    /// The session's live boards by ascending sort index, again after every change of its board
    /// documents. Errors of the store reach the listener unchanged.
    virtual Stream<std::vector<TacticsBoard>> watchBySession(std::string sessionId) = 0;
    /// Whether the session has any board document, deleted ones included.
    virtual QCoro::Task<Result<bool>> hasBoardDocuments(std::string sessionId) = 0;
    /// Writes the board; only what differs from the stored document records a change.
    virtual QCoro::Task<Result<void>> save(TacticsBoard board) = 0;
    /// Flags the board deleted; nothing happens for an unknown id.
    virtual QCoro::Task<Result<void>> remove(std::string boardId) = 0;
    /// The team's tactics configuration; never fails: a failed fetch gives the empty resolution.
    virtual QCoro::Task<TacticsBackgroundResolution>
    fetchBackgroundResolution(std::string entityId) = 0;
};

} // namespace zavro

#pragma once

#include "domain/models/tactics/tactics_board.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zavro {

class Failure;
class TacticsBoardRepository;
class ZavroLogger;

/// The writes of one session's tactics boards into the shared document.
/// - `mayEdit` asks the edit permission; a refusal is reported like a failed write.
/// - Every failed write is logged and told to `onFailure`; what the view shows stays.
/// - `seedDefaults` writes the team's default boards only into a session that never had a board,
///   and only for someone who may edit: a session whose boards were all deleted keeps them
///   deleted.
/// - After `stop()` a write on its way is the last of its run and reports nothing.
/// Owned by the board's cubit; main thread only.
class TacticsBoardWriter
{
public:
    /// `mayEdit` none: always; `onFailure` none: logged only.
    TacticsBoardWriter(TacticsBoardRepository &boards, std::string sessionId,
                       const ZavroLogger &logger, std::function<bool()> mayEdit,
                       std::function<void(const Failure &)> onFailure);
    ~TacticsBoardWriter();
    TacticsBoardWriter(const TacticsBoardWriter &) = delete;
    TacticsBoardWriter &operator=(const TacticsBoardWriter &) = delete;

    void stop();
    bool mayEdit();
    void reportFailure(const Failure &failure);
    QCoro::Task<> save(TacticsBoard board);
    QCoro::Task<> remove(std::string boardId);
    /// True once it began writing the defaults; false when it wrote none (the session had
    /// boards, the check failed or editing was refused).
    QCoro::Task<bool> seedDefaults(std::vector<TacticsBoardDefault> defaults);

private:
    TacticsBoardRepository &m_boards;
    std::string m_sessionId;
    const ZavroLogger &m_logger;
    std::function<bool()> m_mayEdit;
    std::function<void(const Failure &)> m_onFailure;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro

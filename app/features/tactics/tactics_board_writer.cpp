/*
 * Passes board saves, removals and first-time seeding to the repository as coroutines and sends
 * refusals and failures to the log and the optional callback. Each coroutine copies the shared
 * m_alive flag before it waits and reads that copy on resuming, before it touches a member. save
 * and remove do not call mayEdit, so permission has to be asked before them; seedDefaults asks it
 * itself.
 */
#include "app/features/tactics/tactics_board_writer.h"

#include "domain/models/tactics/tactics_board_repository.h"

#include "core/log/zavro_logger.h"
#include "core/result/failure.h"

namespace zavro {

TacticsBoardWriter::TacticsBoardWriter(TacticsBoardRepository &boards, std::string sessionId,
                                       const ZavroLogger &logger, std::function<bool()> mayEdit,
                                       std::function<void(const Failure &)> onFailure)
    : m_boards(boards), m_sessionId(std::move(sessionId)), m_logger(logger),
      m_mayEdit(std::move(mayEdit)), m_onFailure(std::move(onFailure))
{}

TacticsBoardWriter::~TacticsBoardWriter()
{
    *m_alive = false;
}

void TacticsBoardWriter::stop()
{
    *m_alive = false;
}

bool TacticsBoardWriter::mayEdit()
{
    // Calling an empty std::function throws, so its presence is tested first.
    if (!m_mayEdit || m_mayEdit())
        return true;
    reportFailure(Failure::permissionDenied("tactics boards may not be edited"));
    return false;
}

void TacticsBoardWriter::reportFailure(const Failure &failure)
{
    m_logger.warning("tactics board write failed: " + failure.toString());
    if (m_onFailure)
        m_onFailure(failure);
}

QCoro::Task<> TacticsBoardWriter::save(TacticsBoard board)
{
    // The copy lives in the coroutine's frame and can still be read if this object is destroyed
    // during the wait.
    const auto alive = m_alive;
    auto saving = m_boards.save(std::move(board));
    const auto saved = co_await std::move(saving);
    if (!*alive)
        co_return;
    if (!saved)
        reportFailure(saved.failure());
}

QCoro::Task<> TacticsBoardWriter::remove(std::string boardId)
{
    const auto alive = m_alive;
    auto removing = m_boards.remove(std::move(boardId));
    const auto removed = co_await std::move(removing);
    if (!*alive)
        co_return;
    if (!removed)
        reportFailure(removed.failure());
}

QCoro::Task<bool> TacticsBoardWriter::seedDefaults(std::vector<TacticsBoardDefault> defaults)
{
    const auto alive = m_alive;
    auto checking = m_boards.hasBoardDocuments(m_sessionId);
    const auto hadBoards = co_await std::move(checking);
    if (!*alive)
        co_return false;
    // Permission is asked last, so a failed check or a session with boards returns without
    // reporting a refusal.
    if (!hadBoards || *hadBoards || !mayEdit()) {
        if (!hadBoards)
            m_logger.warning("tactics seeding skipped: " + hadBoards.failure().toString());
        co_return false;
    }
    for (const auto &value : defaults) {
        TacticsBoard board;
        board.id = seedTacticsBoardId(m_sessionId, value.slug);
        board.sessionId = m_sessionId;
        board.title = value.title;
        board.figures = value.figures;
        board.backgroundRef = value.backgroundRef;
        board.sortIndex = value.sortIndex;
        auto saving = m_boards.save(std::move(board));
        const auto saved = co_await std::move(saving);
        if (!*alive)
            co_return true;
        // The first failure ends the run and is only logged, not told to m_onFailure. If the third
        // of four saves fails, the first two stay and the fourth is not tried.
        if (!saved) {
            m_logger.warning("tactics seeding failed: " + saved.failure().toString());
            co_return true;
        }
    }
    co_return true;
}

} // namespace zavro

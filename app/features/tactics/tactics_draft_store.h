#pragma once

#include "domain/models/tactics/tactics_board.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class TacticsBoardDraftDao;
class TaskSet;
class ZavroLogger;

/// The local draft rows of a session's tactics boards: the figures a board has while they are not
/// saved, kept in the draft table after every change.
/// - Writes run one at a time in the owner's task set; a layout put while a write is on its way
///   replaces the one still waiting for the same board, so the table ends with the latest
///   layout without a write per drag step.
/// - `read` answers a layout still waiting before it asks the table, so a board selected again
///   sees its newest figures.
/// - `clear` drops a layout still waiting before it removes the row: a removed row never comes
///   back.
/// - `stop()` ends the writes in progress after the row on its way.
/// Owned by the board's cubit and used on the main thread only.
class TacticsDraftStore
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    /// `now` dates the rows (none: the system clock); failed writes are logged to `logger`.
    TacticsDraftStore(TacticsBoardDraftDao &drafts, TaskSet &tasks, const ZavroLogger &logger,
                      Clock now);
    ~TacticsDraftStore();
    TacticsDraftStore(const TacticsDraftStore &) = delete;
    TacticsDraftStore &operator=(const TacticsDraftStore &) = delete;

    void stop();
    void put(const std::string &boardId, const std::vector<TacticsFigure> &figures);
    /// The figures of the board's draft; none when it has no draft row or its layout is no list,
    /// a failure when the row cannot be read or its layout is no JSON.
    QCoro::Task<Result<std::optional<std::vector<TacticsFigure>>>> read(std::string boardId);
    QCoro::Task<Result<void>> clear(std::string boardId);

    /// Rows written so far.
    int writes() const { return m_writes; }
    /// Whether rows are still being written.
    bool isWriting() const { return m_writing; }

private:
    QCoro::Task<> writePending();

    TacticsBoardDraftDao &m_drafts;
    TaskSet &m_tasks;
    const ZavroLogger &m_logger;
    Clock m_now;
    /// Layouts not yet written, by board.
    std::map<std::string, std::string> m_pending;
    bool m_writing = false;
    int m_writes = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro

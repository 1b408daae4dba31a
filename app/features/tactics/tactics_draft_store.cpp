/*
 * Stores each board's figures as JSON text through the DAO. put files the text in m_pending and
 * starts writePending unless a run is active; that run drains the map, including entries added
 * while it waits. read and clear deal with m_pending before the table, because it holds the newer
 * layout.
 */
#include "app/features/tactics/tactics_draft_store.h"

#include "data/services/zavro_db/dao/tactics_board_draft_dao.h"

#include "core/async/task_set.h"
#include "core/json/bounded_json.h"
#include "core/log/zavro_logger.h"

#include <nlohmann/json.hpp>

namespace zavro {

TacticsDraftStore::TacticsDraftStore(TacticsBoardDraftDao &drafts, TaskSet &tasks,
                                     const ZavroLogger &logger, Clock now)
    : m_drafts(drafts), m_tasks(tasks), m_logger(logger), m_now(std::move(now))
{}

TacticsDraftStore::~TacticsDraftStore()
{
    *m_alive = false;
}

void TacticsDraftStore::stop()
{
    *m_alive = false;
}

void TacticsDraftStore::put(const std::string &boardId, const std::vector<TacticsFigure> &figures)
{
    auto layout = nlohmann::ordered_json::array();
    for (const auto &figure : figures)
        layout.push_back(figure.toLayoutEntry());
    m_pending[boardId] = layout.dump();
    if (!m_writing)
        m_tasks.start(writePending());
}

QCoro::Task<> TacticsDraftStore::writePending()
{
    const auto alive = m_alive;
    m_writing = true;
    while (!m_pending.empty()) {
        // Taking the entry out before the wait lets a put for the same board add a fresh one for a
        // later pass. If B and C arrive while A is being written, C replaces B and two writes are
        // made.
        auto next = m_pending.extract(m_pending.begin());
        const auto now = m_now ? m_now() : std::chrono::system_clock::now();
        const auto at =
            DbDateTime::utc(std::chrono::time_point_cast<std::chrono::microseconds>(now));
        ++m_writes;
        auto writing = m_drafts.upsert(next.key(), std::move(next.mapped()), at);
        const auto written = co_await std::move(writing);
        // m_writing is left as it is here, since the store may already be gone.
        if (!*alive)
            co_return;
        if (!written)
            m_logger.warning("tactics draft not stored: " + written.failure().toString());
    }
    m_writing = false;
}

QCoro::Task<Result<std::optional<std::vector<TacticsFigure>>>>
TacticsDraftStore::read(std::string boardId)
{
    using Figures = std::optional<std::vector<TacticsFigure>>;
    std::string text;
    if (const auto pending = m_pending.find(boardId); pending != m_pending.end()) {
        text = pending->second;
    } else {
        // After this wait only locals are used, so no m_alive check is needed.
        auto reading = m_drafts.get(std::move(boardId));
        const auto row = co_await std::move(reading);
        if (!row)
            co_return row.failure();
        if (!*row)
            co_return Figures();
        text = (*row)->layoutJson;
    }
    const auto layout = BoundedJson::parseAs("tactics draft", text);
    if (!layout)
        co_return layout.failure();
    if (!layout->is_array())
        co_return Figures();
    co_return Figures(TacticsBoard::figuresFromLayout(layout.value()));
}

QCoro::Task<Result<void>> TacticsDraftStore::clear(std::string boardId)
{
    // A row already on its way is ahead of the removal in the database's queue.
    m_pending.erase(boardId);
    // boardId is moved away here, so the erase that needs it has to come first.
    auto clearing = m_drafts.clear(std::move(boardId));
    co_return co_await std::move(clearing);
}

} // namespace zavro

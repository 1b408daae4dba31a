/*
 * Keeps one draft row per board in `tactics_board_drafts_v1`: upsert writes through a companion
 * record and get reads back through fromRow. The field list near the end drives both the record
 * forms and the companion's columns.
 */
#include "data/services/zavro_db/dao/tactics_board_draft_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/sport_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

// Built once on first use and kept for the program's life, because deletes are coroutines that
// still use the table after the call returns.
const TypedTable &tacticsBoardDraftDaoTable()
{
    static const TypedTable typed(tacticsBoardDraftTable, "TacticsBoardDraftTableCompanion");
    return typed;
}

} // namespace

const TableDescription &tacticsBoardDraftDescription()
{
    return tacticsBoardDraftDaoTable().description();
}

QCoro::Task<Result<std::optional<DbTacticsBoardDraft>>>
TacticsBoardDraftDao::get(std::string boardId)
{
    std::string sql = "SELECT * FROM \"tactics_board_drafts_v1\" WHERE \"board_id\" = ?";
    SqlArgs args{toSqlValue(boardId)};
    return m_db.selectOptional<DbTacticsBoardDraft>(std::move(sql), std::move(args),
                                                    &DbTacticsBoardDraft::fromRow);
}

// The board id is the conflict column, so a second save for a board overwrites its row. If
// toColumns fails, upsertOn returns that failure without touching the database.
QCoro::Task<Result<void>> TacticsBoardDraftDao::upsert(std::string boardId, std::string layoutJson,
                                                       DbDateTime at)
{
    TacticsBoardDraftTableCompanion record;
    record.boardId = std::move(boardId);
    record.layoutJson = std::move(layoutJson);
    record.updatedAt = at;
    return tacticsBoardDraftDaoTable().upsertOn(m_db, record.toColumns(), {"board_id"});
}

QCoro::Task<Result<void>> TacticsBoardDraftDao::clear(std::string boardId)
{
    return tacticsBoardDraftDaoTable().deleteWhere(m_db, "\"board_id\" = ?", {toSqlValue(boardId)});
}

// Passes no condition, so the drafts of all boards go, unlike clear.
QCoro::Task<Result<void>> TacticsBoardDraftDao::wipeLocalState()
{
    return tacticsBoardDraftDaoTable().deleteWhere(m_db);
}

namespace {

// Generic over the record, so the same names serve the row struct and the companion; a field left
// out here is missing from both.
const auto dbTacticsBoardDraftFields = [](auto &r, auto &v) {
    v.field("boardId", r.boardId).field("layoutJson", r.layoutJson).field("updatedAt", r.updatedAt);
};

} // namespace

ZAVRO_ROW_RECORD_FORMS(DbTacticsBoardDraft, dbTacticsBoardDraftFields)

Result<ColumnValues> TacticsBoardDraftTableCompanion::toColumns() const
{
    return tacticsBoardDraftDaoTable().columnsOf(*this, dbTacticsBoardDraftFields);
}

} // namespace zavro

#include "data/services/zavro_db/dao/tactics_board_draft_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/sport_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

const TypedTable &table()
{
    static const TypedTable typed(tacticsBoardDraftTable, "TacticsBoardDraftTableCompanion");
    return typed;
}

} // namespace

const TableDescription &tacticsBoardDraftDescription()
{
    return table().description();
}

Result<DbTacticsBoardDraft> DbTacticsBoardDraft::fromRow(const SqlRow &row)
{
    DbTacticsBoardDraft r;
    return RowReader(row)
        .text(r.boardId, "board_id")
        .text(r.layoutJson, "layout_json")
        .dateTime(r.updatedAt, "updated_at")
        .finish(r);
}

std::string DbTacticsBoardDraft::toString() const
{
    return RecordText("DbTacticsBoardDraft")
        .field("boardId", boardId)
        .field("layoutJson", layoutJson)
        .field("updatedAt", updatedAt)
        .text();
}

Result<ColumnValues> TacticsBoardDraftTableCompanion::toColumns() const
{
    return ColumnWriter()
        .put("board_id", boardId)
        .put("layout_json", layoutJson)
        .put("updated_at", updatedAt)
        .put("rowid", rowid)
        .finish();
}

QCoro::Task<Result<std::optional<DbTacticsBoardDraft>>>
TacticsBoardDraftDao::get(std::string boardId)
{
    std::string sql = "SELECT * FROM \"tactics_board_drafts_v1\" WHERE \"board_id\" = ?";
    SqlArgs args{toSqlValue(boardId)};
    std::function<Result<DbTacticsBoardDraft>(const SqlRow &)> read = [](const SqlRow &row) {
        return DbTacticsBoardDraft::fromRow(row);
    };
    auto rows = co_await m_db.select<DbTacticsBoardDraft>(std::move(sql), std::move(args), read);
    if (!rows)
        co_return rows.failure();
    if (rows->empty())
        co_return std::optional<DbTacticsBoardDraft>{};
    co_return std::optional<DbTacticsBoardDraft>{rows->front()};
}

QCoro::Task<Result<void>> TacticsBoardDraftDao::upsert(std::string boardId, std::string layoutJson,
                                                       DbDateTime at)
{
    TacticsBoardDraftTableCompanion record;
    record.boardId = std::move(boardId);
    record.layoutJson = std::move(layoutJson);
    record.updatedAt = at;
    auto columns = record.toColumns();
    if (!columns)
        co_return columns.failure();
    std::vector<std::string_view> key{"board_id"};
    co_return co_await m_db.upsert(table().description(), std::move(columns).value(),
                                   std::move(key));
}

QCoro::Task<Result<void>> TacticsBoardDraftDao::clear(std::string boardId)
{
    SqlArgs args{toSqlValue(boardId)};
    const auto removed =
        co_await m_db.deleteWhere(table().description(), "\"board_id\" = ?", std::move(args));
    if (!removed)
        co_return removed.failure();
    co_return Result<void>{};
}

QCoro::Task<Result<void>> TacticsBoardDraftDao::wipeLocalState()
{
    const auto removed = co_await m_db.deleteWhere(table().description(), {});
    if (!removed)
        co_return removed.failure();
    co_return Result<void>{};
}

namespace {

const auto dbTacticsBoardDraftFields = [](auto &r, auto &v) {
    v.field("boardId", r.boardId).field("layoutJson", r.layoutJson).field("updatedAt", r.updatedAt);
};

} // namespace

nlohmann::ordered_json DbTacticsBoardDraft::toJson() const
{
    return writeRecordJson(*this, dbTacticsBoardDraftFields);
}

Result<DbTacticsBoardDraft> DbTacticsBoardDraft::fromJson(const nlohmann::ordered_json &json)
{
    return readRecordJson<DbTacticsBoardDraft>(json, dbTacticsBoardDraftFields);
}

} // namespace zavro

#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/db_value_codec.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

struct TableDescription;
class ZavroDb;

/// The unsaved figures of one tactics board; `updatedAt` is UTC.
struct DbTacticsBoardDraft
{
    std::string boardId;
    std::string layoutJson;
    DbDateTime updatedAt;

    static Result<DbTacticsBoardDraft> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbTacticsBoardDraft> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbTacticsBoardDraft &) const = default;
};

struct TacticsBoardDraftTableCompanion
{
    ColumnSlot<std::int64_t> rowid;
    ColumnSlot<std::string> boardId;
    ColumnSlot<std::string> layoutJson;
    ColumnSlot<DbDateTime> updatedAt;

    Result<ColumnValues> toColumns() const;
};

const TableDescription &tacticsBoardDraftDescription();

/// The tactics boards' unsaved drafts. Main thread only.
class TacticsBoardDraftDao
{
public:
    explicit TacticsBoardDraftDao(ZavroDb &db) : m_db(db) {}

    QCoro::Task<Result<std::optional<DbTacticsBoardDraft>>> get(std::string boardId);
    QCoro::Task<Result<void>> upsert(std::string boardId, std::string layoutJson, DbDateTime at);
    QCoro::Task<Result<void>> clear(std::string boardId);
    QCoro::Task<Result<void>> wipeLocalState();

private:
    ZavroDb &m_db;
};

} // namespace zavro

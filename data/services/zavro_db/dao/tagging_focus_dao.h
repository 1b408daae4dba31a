#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/sql_value.h"
#include "data/services/zavro_db/table_description.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace zavro {

class ZavroDb;

const TableDescription &taggingFocusTableDescription();

/// One tag category in a team's tagging focus.
struct DbTaggingFocus
{
    std::string entityId;
    std::string categoryUuid;
    DbDateTime updatedAt;

    static Result<DbTaggingFocus> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbTaggingFocus> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbTaggingFocus &) const = default;
};

struct TaggingFocusTableCompanion
{
    ColumnSlot<std::string> entityId;
    ColumnSlot<std::string> categoryUuid;
    ColumnSlot<DbDateTime> updatedAt;

    Result<ColumnValues> toColumns() const;
};

/// Access object of `tagging_focus_v1`. Main thread only.
class TaggingFocusDao
{
public:
    explicit TaggingFocusDao(ZavroDb &db);

    /// The entity's rows, now and after every committed change of the table.
    Stream<std::vector<DbTaggingFocus>> watchForEntity(std::string entityId);
    /// Replaces the entity's focus set as a whole, every row stamped `at`; all or nothing.
    QCoro::Task<Result<void>>
    replaceForEntity(std::string entityId, std::vector<std::string> categoryUuids, DbDateTime at);
    QCoro::Task<Result<void>> clearForEntity(std::string entityId);

private:
    ZavroDb &m_db;
};

} // namespace zavro

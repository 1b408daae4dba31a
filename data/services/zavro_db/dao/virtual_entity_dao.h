#pragma once

#include "domain/models/scene_container/scene_container_ref.h"

#include "core/result/result.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/sql_value.h"
#include "data/services/zavro_db/table_description.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <string>
#include <string_view>

namespace zavro {

class DbExecutor;

const TableDescription &virtualEntityTableDescription();

/// The entity of what others shared with the user is `inboxEntityId`.
inline constexpr std::string_view inboxEntityKind = "inbox";
/// Shown in this language whatever the interface language.
inline constexpr std::string_view inboxEntityDisplayName = "Geteilt mit mir";

struct DbVirtualEntity
{
    std::string id;
    std::string kind;
    std::string displayName;
    DbDateTime createdAt;

    static Result<DbVirtualEntity> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbVirtualEntity> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbVirtualEntity &) const = default;
};

struct VirtualEntityTableCompanion
{
    ColumnSlot<std::string> id;
    ColumnSlot<std::string> kind;
    ColumnSlot<std::string> displayName;
    ColumnSlot<DbDateTime> createdAt;

    Result<ColumnValues> toColumns() const;
};

/// Access object of `virtual_entities_v1`. Main thread only.
class VirtualEntityDao
{
public:
    explicit VirtualEntityDao(DbExecutor &db);

    /// Makes sure the inbox row exists; an existing row stays as it is. One insert-or-ignore,
    /// so overlapping calls both succeed and leave one row.
    QCoro::Task<Result<void>> ensure();

private:
    DbExecutor &m_db;
};

} // namespace zavro

/*
 * Caches one definition text per sport mode in `sport_mode_specs_v1`. `upsert` stamps the local
 * time and writes by `mode_id`, so storing a mode again replaces its earlier text, and `find`
 * reads that text back. The stamp is only recorded: `find` does not look at the age of an entry.
 */
#include "data/services/zavro_db/dao/sport_mode_spec_cache_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/sport_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

const TypedTable &sportModeSpecCacheDaoTable()
{
    static const TypedTable typed(sportModeSpecCacheTable, "SportModeSpecCacheTableCompanion");
    return typed;
}

} // namespace

const TableDescription &sportModeSpecCacheDescription()
{
    return sportModeSpecCacheDaoTable().description();
}

QCoro::Task<Result<std::optional<std::string>>> SportModeSpecCacheDao::find(std::string modeId)
{
    std::string sql = "SELECT * FROM \"sport_mode_specs_v1\" WHERE \"mode_id\" = ?";
    SqlArgs args{toSqlValue(modeId)};
    std::function<Result<DbSportModeSpec>(const SqlRow &)> read = &DbSportModeSpec::fromRow;
    auto rows = co_await m_db.select<DbSportModeSpec>(std::move(sql), std::move(args), read);
    if (!rows)
        co_return rows.failure();
    // A mode that was never stored is a success holding an empty optional, so callers can tell a
    // cache miss from a failed query, which returned above.
    if (rows->empty())
        co_return std::optional<std::string>{};
    co_return std::optional<std::string>{rows->front().specJson};
}

QCoro::Task<Result<void>> SportModeSpecCacheDao::upsert(std::string modeId, std::string specJson)
{
    SportModeSpecCacheTableCompanion record;
    record.modeId = std::move(modeId);
    record.specJson = std::move(specJson);
    record.updatedAt = dbLocalNow();
    return sportModeSpecCacheDaoTable().upsertOn(m_db, record.toColumns(), {"mode_id"});
}

namespace {

// The companion also has a `rowid` slot, but this list is shared with `DbSportModeSpec`, which has
// no such member, so it is left out here.
const auto dbSportModeSpecFields = [](auto &r, auto &v) {
    v.field("modeId", r.modeId).field("specJson", r.specJson).field("updatedAt", r.updatedAt);
};

} // namespace

ZAVRO_ROW_RECORD_FORMS(DbSportModeSpec, dbSportModeSpecFields)

Result<ColumnValues> SportModeSpecCacheTableCompanion::toColumns() const
{
    return sportModeSpecCacheDaoTable().columnsOf(*this, dbSportModeSpecFields);
}

} // namespace zavro

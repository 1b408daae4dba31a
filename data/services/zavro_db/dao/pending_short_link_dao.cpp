#include "data/services/zavro_db/dao/pending_short_link_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/sharing_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

const TypedTable &pendingShortLinkDaoTable()
{
    static const TypedTable typed(pendingShortLinkTable, "PendingShortLinkTableCompanion");
    return typed;
}

} // namespace

const TableDescription &pendingShortLinkDescription()
{
    return pendingShortLinkDaoTable().description();
}

QCoro::Task<Result<std::vector<DbPendingShortLink>>> PendingShortLinkDao::all()
{
    std::function<Result<DbPendingShortLink>(const SqlRow &)> read = DbPendingShortLink::fromRow;
    std::string sql = "SELECT * FROM \"pending_short_links_v1\" ORDER BY rowid";
    co_return co_await m_db.select<DbPendingShortLink>(std::move(sql), {}, std::move(read));
}

QCoro::Task<Result<void>> PendingShortLinkDao::enqueue(std::string code, std::string longUrl)
{
    PendingShortLinkTableCompanion record;
    record.code = std::move(code);
    record.longUrl = std::move(longUrl);
    record.createdAt = dbUtcNow();
    return pendingShortLinkDaoTable().upsertOn(m_db, record.toColumns(), {"code"});
}

QCoro::Task<Result<void>> PendingShortLinkDao::markAttempt(std::string code, std::string errorText)
{
    auto now = toSqlValue(dbUtcNow());
    if (!now)
        co_return now.failure();
    SqlArgs args{std::move(now).value(), toSqlValue(errorText), toSqlValue(code)};
    const auto done = co_await m_db.customStatement(
        "UPDATE pending_short_links_v1 SET attempts = attempts + 1, last_attempt_at = ?, "
        "last_error = ? WHERE code = ?",
        std::move(args));
    if (!done)
        co_return done.failure();
    m_db.markTablesUpdated({std::string(pendingShortLinkDaoTable().name())});
    co_return Result<void>{};
}

QCoro::Task<Result<void>> PendingShortLinkDao::remove(std::string code)
{
    return pendingShortLinkDaoTable().deleteWhere(m_db, "\"code\" = ?", {toSqlValue(code)});
}

namespace {

const auto dbPendingShortLinkFields = [](auto &r, auto &v) {
    v.field("code", r.code)
        .field("longUrl", r.longUrl)
        .field("createdAt", r.createdAt)
        .field("attempts", r.attempts)
        .field("lastAttemptAt", r.lastAttemptAt)
        .field("lastError", r.lastError);
};

} // namespace

ZAVRO_ROW_RECORD_FORMS(DbPendingShortLink, dbPendingShortLinkFields)

Result<ColumnValues> PendingShortLinkTableCompanion::toColumns() const
{
    return pendingShortLinkDaoTable().columnsOf(*this, dbPendingShortLinkFields);
}

} // namespace zavro

#include "data/services/zavro_db/dao/server_dao.h"

#include "core/platform/secure_store.h"
#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/latest_async_map.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/account_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

#include <array>
#include <set>

namespace zavro {

namespace {

constexpr std::string_view tableName = "server_auth_session_table";

// The one stored row with both tokens: each is the store's, or a legacy clear value that the
// open-time migration has not moved yet (a failed move is retried at the next open). A row whose
// token the store no longer has is no session: without a keychain the store forgets at every
// exit, and a wiped keychain is the same case. The user signs in again, which replaces the row.
QCoro::Task<Result<std::optional<DbServerAuthSession>>>
sessionWithTokens(std::vector<DbServerAuthSession> rows, SecureStore *store)
{
    if (rows.size() > 1)
        co_return Failure::decoding("server_auth_session_table holds more than one row");
    if (rows.empty())
        co_return std::optional<DbServerAuthSession>{};
    DbServerAuthSession session = rows.front();
    auto legacyToken = legacyTokenOf(session.token);
    if (!legacyToken)
        co_return legacyToken.failure();
    auto legacyRefresh = legacyTokenOf(session.refreshToken);
    if (!legacyRefresh)
        co_return legacyRefresh.failure();
    if (!legacyToken.value()) {
        auto stored = co_await store->read(sessionTokenStoreKey(session.userId));
        if (!stored)
            co_return stored.failure();
        if (!stored.value())
            co_return std::optional<DbServerAuthSession>{};
        session.token = *stored.value();
    }
    if (!legacyRefresh.value()) {
        auto stored = co_await store->read(sessionRefreshTokenStoreKey(session.userId));
        if (!stored)
            co_return stored.failure();
        if (!stored.value())
            co_return std::optional<DbServerAuthSession>{};
        session.refreshToken = *stored.value();
    }
    co_return std::optional<DbServerAuthSession>{session};
}

} // namespace

namespace {

const TypedTable &serverDaoTable()
{
    static const TypedTable typed(serverAuthSessionTable, "ServerAuthSessionTableCompanion");
    return typed;
}

} // namespace

const TableDescription &serverAuthSessionTableDescription()
{
    return serverDaoTable().description();
}

std::string sessionTokenStoreKey(std::string_view userId)
{
    return "server_auth_session.token." + std::string(userId);
}

std::string sessionRefreshTokenStoreKey(std::string_view userId)
{
    return "server_auth_session.refresh_token." + std::string(userId);
}

Result<std::optional<std::string>> legacyTokenOf(const std::string &stored)
{
    if (stored.empty())
        return std::optional<std::string>{};
    if (std::string_view(stored).starts_with(legacyEncryptedTokenPrefix))
        return Failure::decoding("A stored token is in an encrypted form this installation cannot "
                                 "read; sign in again");
    return std::optional<std::string>{stored};
}

std::string ServerAuthSessionTableCompanion::toString() const
{
    auto columns = toColumns();
    return companionText(serverAuthSessionTableDescription(),
                         columns ? columns.value() : ColumnValues{});
}

ServerDao::ServerDao(ZavroDb &db, SecureStore &store) : m_db(db), m_store(store) {}

QCoro::Task<Result<std::vector<DbServerAuthSession>>> ServerDao::storedRows()
{
    std::function<Result<DbServerAuthSession>(const SqlRow &)> read = &DbServerAuthSession::fromRow;
    const std::string sql = "SELECT * FROM server_auth_session_table";
    const SqlArgs args{};
    co_return co_await m_db.select<DbServerAuthSession>(sql, args, read);
}

QCoro::Task<Result<std::optional<DbServerAuthSession>>> ServerDao::getSession()
{
    auto rows = co_await storedRows();
    if (!rows)
        co_return rows.failure();
    co_return co_await sessionWithTokens(std::move(rows).value(), &m_store);
}

Stream<std::optional<DbServerAuthSession>> ServerDao::watchSession()
{
    auto rows = m_db.watch<DbServerAuthSession>("SELECT * FROM server_auth_session_table", {},
                                                {"server_auth_session_table"},
                                                &DbServerAuthSession::fromRow);
    // The store is the process's one secure store, which outlives every listener.
    SecureStore *store = &m_store;
    std::function<QCoro::Task<Result<std::optional<DbServerAuthSession>>>(
        std::vector<DbServerAuthSession>)>
        complete = [store](std::vector<DbServerAuthSession> sessions) {
            return sessionWithTokens(std::move(sessions), store);
        };
    return latestAsyncMap(std::move(rows), std::move(complete));
}

QCoro::Task<Result<DbServerAuthSession>>
ServerDao::replaceSession(ServerAuthSessionTableCompanion record)
{
    auto columns = record.toColumns();
    if (!columns)
        co_return columns.failure();
    const Result<void> valid =
        validateIntegrity(serverAuthSessionTableDescription(), columns.value(), WriteKind::Insert);
    if (!valid)
        co_return valid.failure();

    const auto previous = co_await storedRows();
    if (!previous)
        co_return previous.failure();

    const std::string userId = record.userId.value();
    const std::string token = record.token.value();
    const std::string refreshToken = record.refreshToken.value();
    // The secrets are in the store before the row that points at them exists.
    auto wroteToken = co_await m_store.write(sessionTokenStoreKey(userId), token);
    if (!wroteToken)
        co_return wroteToken.failure();
    auto wroteRefresh = co_await m_store.write(sessionRefreshTokenStoreKey(userId), refreshToken);
    if (!wroteRefresh)
        co_return wroteRefresh.failure();

    ServerAuthSessionTableCompanion stored = record;
    stored.token = std::string();
    stored.refreshToken = std::string();
    auto storedColumns = stored.toColumns();
    if (!storedColumns)
        co_return storedColumns.failure();
    const ColumnValues values = storedColumns.value();
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [values](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        const std::string where = "";
        auto deleted = co_await tx.deleteWhere(serverAuthSessionTableDescription(), where);
        if (!deleted)
            co_return deleted.failure();
        auto inserted = co_await tx.insert(serverAuthSessionTableDescription(), values);
        if (!inserted)
            co_return inserted.failure();
        co_return Result<void>();
    };
    auto replaced = co_await m_db.transaction<void>(body);
    if (!replaced)
        co_return replaced.failure();

    for (const auto &old : previous.value()) {
        if (old.userId == userId)
            continue;
        auto removedToken = co_await m_store.remove(sessionTokenStoreKey(old.userId));
        if (!removedToken)
            co_return removedToken.failure();
        auto removedRefresh = co_await m_store.remove(sessionRefreshTokenStoreKey(old.userId));
        if (!removedRefresh)
            co_return removedRefresh.failure();
    }
    DbServerAuthSession session{userId, token, refreshToken, record.userData.value(),
                                record.orgId.isPresent() ? record.orgId.value() : std::nullopt};
    co_return session;
}

QCoro::Task<Result<void>> ServerDao::deleteSession()
{
    const auto previous = co_await storedRows();
    if (!previous)
        co_return previous.failure();
    const std::string where = "";
    auto deleted = co_await m_db.deleteWhere(serverAuthSessionTableDescription(), where);
    if (!deleted)
        co_return deleted.failure();
    std::optional<Failure> firstFailure;
    for (const auto &old : previous.value()) {
        const std::array<std::string, 2> keys = {sessionTokenStoreKey(old.userId),
                                                 sessionRefreshTokenStoreKey(old.userId)};
        for (const auto &key : keys) {
            auto removed = co_await m_store.remove(key);
            if (!removed && !firstFailure)
                firstFailure = removed.failure();
        }
    }
    if (firstFailure)
        co_return *firstFailure;
    co_return Result<void>();
}

namespace {

const auto dbServerAuthSessionFields = [](auto &r, auto &v) {
    v.field("userId", r.userId)
        .secret("token", r.token)
        .secret("refreshToken", r.refreshToken)
        .field("userData", r.userData)
        .field("orgId", r.orgId);
};

} // namespace

ZAVRO_ROW_RECORD_FORMS(DbServerAuthSession, dbServerAuthSessionFields)

Result<ColumnValues> ServerAuthSessionTableCompanion::toColumns() const
{
    return serverDaoTable().columnsOf(*this, dbServerAuthSessionFields);
}

} // namespace zavro

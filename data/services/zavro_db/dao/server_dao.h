#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/sql_value.h"
#include "data/services/zavro_db/table_description.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

class SecureStore;
class ZavroDb;

/// The change record of `server_auth_session_table` as the typed layer writes it.
const TableDescription &serverAuthSessionTableDescription();

/// The secure-store key of a session's access token and of its refresh token.
std::string sessionTokenStoreKey(std::string_view userId);
std::string sessionRefreshTokenStoreKey(std::string_view userId);

/// Stored token columns of an earlier installation that encrypted them start with this text;
/// a clear token never does.
inline constexpr std::string_view legacyEncryptedTokenPrefix = "enc:v1:";

/// Reads one token column value: empty text is "kept in the secure store" (none), a clear
/// legacy value is itself, an encrypted legacy value is refused, since this installation keeps
/// no cipher for it and handing out cipher text as a token would break every request.
Result<std::optional<std::string>> legacyTokenOf(const std::string &stored);

/// The stored sign-in. `userData` is the account's user data as its JSON text.
struct DbServerAuthSession
{
    std::string userId;
    std::string token;
    std::string refreshToken;
    std::string userData;
    std::optional<std::string> orgId;

    /// The row as stored: token columns as they are in the file (normally empty).
    static Result<DbServerAuthSession> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbServerAuthSession> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbServerAuthSession &) const = default;
};

/// The change record of `server_auth_session_table`.
struct ServerAuthSessionTableCompanion
{
    ColumnSlot<std::string> userId;
    ColumnSlot<std::string> token;
    ColumnSlot<std::string> refreshToken;
    ColumnSlot<std::string> userData;
    ColumnSlot<std::optional<std::string>> orgId;

    Result<ColumnValues> toColumns() const;
    std::string toString() const;
};

/// Access object of the stored sign-in. The two tokens live in the secure store under the row's
/// user id; the columns hold empty text. Rows an earlier installation wrote with clear tokens are
/// read with them. Main thread only.
class ServerDao
{
public:
    ServerDao(ZavroDb &db, SecureStore &store);

    /// The one stored session with both tokens, or none; also none when the secure store has lost
    /// a token of the stored row (a store without keychain forgets at exit). More than one row is
    /// a failure.
    QCoro::Task<Result<std::optional<DbServerAuthSession>>> getSession();
    /// getSession as a live query: the session (tokens filled in from the secure store) or none,
    /// now and after every change of the table. A failed read arrives as a stream error.
    Stream<std::optional<DbServerAuthSession>> watchSession();
    /// Replaces the stored session by the given one (all four required columns present) and
    /// returns it as stored, tokens filled in. Tokens of a replaced other user leave the store.
    QCoro::Task<Result<DbServerAuthSession>> replaceSession(ServerAuthSessionTableCompanion record);
    /// Deletes every row and the tokens of every deleted row; a store failure is reported after
    /// the rows are gone.
    QCoro::Task<Result<void>> deleteSession();

private:
    QCoro::Task<Result<std::vector<DbServerAuthSession>>> storedRows();

    ZavroDb &m_db;
    SecureStore &m_store;
};

} // namespace zavro

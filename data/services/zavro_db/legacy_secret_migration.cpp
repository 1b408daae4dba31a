/*
 * Moves secrets from two tables into the secure store in three phases: read the candidate rows,
 * write each secret to the store, then blank the columns of those that were written, in one
 * database job. The store write comes first, so an interruption in between leaves a secret in both
 * places and a later run repeats the move. One secret's failure does not hold back the others; it
 * is remembered and reported after the blanking. The start-up entry point adds the guest keys and
 * skips everything for a store that does not last.
 */
#include "data/services/zavro_db/legacy_secret_migration.h"

#include "core/platform/secure_store.h"
#include "data/services/zavro_db/dao/guest_live_ref_dao.h"
#include "data/services/zavro_db/dao/server_dao.h"
#include "data/services/zavro_db/db_connection.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/zavro_db.h"

#include <optional>
#include <string>
#include <vector>

namespace zavro {

namespace {

// One column value to blank once its secret is in the store: the statement and its arguments,
// which repeat the moved value so that a newer write in between is never blanked.
struct Blanking
{
    std::string sql;
    SqlArgs args;
};

// One secret on its way: where it goes in the store, what is written there, and the update that
// may run only after that write succeeded.
struct LegacySecret
{
    std::string storeKey;
    std::string value;
    Blanking blanking;
};

// Builds the whole list before anything is written, so one unreadable row, a NULL column included,
// stops the migration with store and tables untouched.
Result<std::vector<LegacySecret>> legacySecretsOf(const std::vector<SqlRow> &sessions,
                                                  const std::vector<SqlRow> &settings)
{
    std::vector<LegacySecret> secrets;
    for (const auto &row : sessions) {
        auto userId = readColumn<std::string>(row, "user_id", readSqlText);
        auto token = readColumn<std::string>(row, "token", readSqlText);
        auto refresh = readColumn<std::string>(row, "refresh_token", readSqlText);
        if (!userId || !token || !refresh)
            return Failure::decoding("An unreadable stored session blocks the secret migration");
        // The query picks a row when either column is filled, so each is tested alone: a row with
        // a token and an empty refresh token yields one secret, a row with both yields two.
        if (!token->empty())
            secrets.push_back({sessionTokenStoreKey(*userId),
                               *token,
                               {"UPDATE server_auth_session_table SET token = '' "
                                "WHERE user_id = ? AND token = ?",
                                {*userId, *token}}});
        if (!refresh->empty())
            secrets.push_back({sessionRefreshTokenStoreKey(*userId),
                               *refresh,
                               {"UPDATE server_auth_session_table SET refresh_token = '' "
                                "WHERE user_id = ? AND refresh_token = ?",
                                {*userId, *refresh}}});
    }
    for (const auto &row : settings) {
        auto key = readColumn<std::string>(row, "key", readSqlText);
        auto value = readColumn<std::string>(row, "value", readSqlText);
        if (!key || !value)
            return Failure::decoding("An unreadable setting blocks the secret migration");
        // A setting keeps its own key as the store key. Empty values were already left out by the
        // query.
        secrets.push_back(
            {*key,
             *value,
             {"UPDATE user_settings SET value = '' WHERE key = ? AND value = ?", {*key, *value}}});
    }
    return secrets;
}

} // namespace

// Both references are used after suspensions, so the database and the store must outlive the task.
QCoro::Task<Result<std::int64_t>> migrateLegacySecrets(DbExecutor &db, SecureStore &store)
{
    const std::string sessionSql = "SELECT user_id, token, refresh_token FROM "
                                   "server_auth_session_table WHERE token <> '' OR "
                                   "refresh_token <> ''";
    auto sessions = co_await db.customSelect(sessionSql);
    if (!sessions)
        co_return sessions.failure();
    // substr, not LIKE: "_" is a LIKE wildcard and LIKE ignores case.
    const std::string settingsSql = "SELECT key, value FROM user_settings WHERE value <> '' AND "
                                    "(substr(key, 1, ?) = ? OR substr(key, 1, ?) = ?)";
    // The order follows the placeholders: length, then prefix, for each family. For the first
    // family 15 characters of the key are compared, so "recorder_token_a" matches and
    // "recorder_tokens" does not. The prefixes are ASCII, so their byte size equals the character
    // count substr uses.
    const SqlArgs settingsArgs{static_cast<std::int64_t>(recorderTokenKeyPrefix.size()),
                               std::string(recorderTokenKeyPrefix),
                               static_cast<std::int64_t>(shareSigningKeyKeyPrefix.size()),
                               std::string(shareSigningKeyKeyPrefix)};
    auto settings = co_await db.customSelect(settingsSql, settingsArgs);
    if (!settings)
        co_return settings.failure();
    auto secrets = legacySecretsOf(sessions.value(), settings.value());
    if (!secrets)
        co_return secrets.failure();
    if (secrets.value().empty())
        co_return std::int64_t{0};

    // Only the first failure is kept, while the loop goes on. With three secrets and the second
    // refused, the first and third are still blanked and the second's failure is returned.
    std::optional<Failure> firstFailure;
    std::vector<Blanking> blankings;
    for (const auto &secret : secrets.value()) {
        if (std::string_view(secret.value).starts_with(legacyEncryptedTokenPrefix)) {
            // No cipher for it here: the column keeps it, and reading the session fails.
            if (!firstFailure)
                firstFailure = Failure::decoding("A stored secret is in an encrypted form this "
                                                 "installation cannot read");
            continue;
        }
        auto written = co_await store.write(secret.storeKey, secret.value);
        if (!written) {
            if (!firstFailure)
                firstFailure = written.failure();
            continue;
        }
        blankings.push_back(secret.blanking);
    }

    // The job captures its own copy of the list and so does not depend on this coroutine's
    // variables.
    std::function<Result<std::int64_t>(DbConnection &)> blank =
        [blankings](DbConnection &connection) -> Result<std::int64_t> {
        // The setting belongs to the connection, which later jobs go on using, so the old value is
        // read here and written back on both ways out.
        const auto previous = connection.select("PRAGMA secure_delete");
        connection.execute("PRAGMA secure_delete = ON");
        std::int64_t moved = 0;
        try {
            // The savepoint makes the updates one unit: if one throws, none of the columns stays
            // blanked.
            connection.beginSavepoint();
            // An update whose column has changed since it was read matches no row and leaves the
            // newer value alone.
            for (const auto &blanking : blankings)
                moved += connection.execute(blanking.sql, blanking.args);
            connection.releaseSavepoint();
        } catch (...) {
            connection.rollbackSavepoint();
            connection.execute("PRAGMA secure_delete = " +
                               sqlValueText(previous.at(0).values().at(0)));
            throw;
        }
        connection.execute("PRAGMA secure_delete = " + sqlValueText(previous.at(0).values().at(0)));
        return moved;
    };
    // Names the tables the statements above change; a blanking for another table needs its name
    // added here.
    const TableSet writes{"server_auth_session_table", "user_settings"};
    auto moved = co_await db.run<std::int64_t>(blank, writes);
    if (!moved)
        co_return moved.failure();
    // The blanking is done by now, so a failure returned here can come with secrets already moved;
    // their count is not reported.
    if (firstFailure)
        co_return *firstFailure;
    co_return moved.value();
}

QCoro::Task<Result<std::int64_t>> migrateLegacySecretsAtOpen(ZavroDb &db, SecureStore &store)
{
    // Blanking the columns for a store that forgets at exit would lose the secrets; the readers
    // still take the legacy values, and the move happens at a start with a keychain.
    if (!store.keepsSecretsAcrossRuns())
        co_return std::int64_t{0};
    const auto columns = co_await migrateLegacySecrets(db, store);
    GuestLiveRefDao guests(db, store);
    const auto guestKeys = co_await guests.migrateLegacyKeys();
    // Looked at only after the guest keys had their turn, so that a failure in the columns does
    // not keep them from moving. With 3 column secrets and 2 guest keys the result is 5.
    if (!columns)
        co_return columns.failure();
    if (!guestKeys)
        co_return guestKeys.failure();
    co_return columns.value() + guestKeys.value();
}

} // namespace zavro

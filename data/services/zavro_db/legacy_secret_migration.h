#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string_view>

namespace zavro {

class DbExecutor;
class SecureStore;
class ZavroDb;

/// user_settings keys of these families hold a secret; the secure store keeps it under the key.
inline constexpr std::string_view recorderTokenKeyPrefix = "recorder_token_";
inline constexpr std::string_view shareSigningKeyKeyPrefix = "share_signing_key_";

/// Moves every secret an earlier installation kept in a column (session tokens, recorder admin
/// tokens, share signing keys) into the secure store and blanks the column, with
/// PRAGMA secure_delete on so the freed bytes are overwritten in the file. Run once at open,
/// before the first reader. A secret is blanked only after the store holds it and only while the
/// column still holds the moved value; a secret the store refuses stays in its column and the
/// failure is returned, so the next open tries again. Returns the number of secrets moved.
QCoro::Task<Result<std::int64_t>> migrateLegacySecrets(DbExecutor &db, SecureStore &store);

/// What start-up runs once, right after opening the database and before the first reader: the
/// column secrets above and the guest live keys move into the secure store. Both moves are tried
/// even when the first fails; the first failure is returned, else the number of secrets moved.
QCoro::Task<Result<std::int64_t>> migrateLegacySecretsAtOpen(ZavroDb &db, SecureStore &store);

} // namespace zavro

#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <set>
#include <string>

namespace zavro {

class SecureStore;
class ZavroDb;

/// One admin token per box, kept in the secure store under "recorder_token_" and the recorder id.
/// Rows that older installations left in `user_settings` under the same key are moved over on
/// first read and removed. The token is opaque and never logged. Errors of the database or the
/// secure store reach the caller. An index entry in the secure store lists the ids with a token,
/// so that `load()` knows them again after a restart. Main thread only.
class RecorderAdminTokenStore
{
public:
    RecorderAdminTokenStore(ZavroDb &db, SecureStore &secureStore);

    /// Learns which boxes have a token: the ids of the index and of legacy rows (moved or not),
    /// each confirmed by reading its entry. Run once at start-up, before the first rating.
    QCoro::Task<Result<void>> load();

    /// Refuses (Validation) a recorder id outside the node-id pattern for every call below.
    QCoro::Task<Result<std::optional<std::string>>> getToken(std::string recorderId);
    QCoro::Task<Result<void>> storeToken(std::string recorderId, std::string token);
    /// Removing the token of a box without one succeeds.
    QCoro::Task<Result<void>> removeToken(std::string recorderId);
    /// Whether a token is known to be stored for the box: read, stored and not removed since
    /// in this process. The compatibility rating asks this without waiting.
    bool hasKnownToken(const std::string &recorderId) const
    {
        return m_known.count(recorderId) > 0;
    }

private:
    QCoro::Task<Result<void>> writeIndex(std::set<std::string> known);

    ZavroDb &m_db;
    SecureStore &m_secureStore;
    std::set<std::string> m_known;
};

} // namespace zavro

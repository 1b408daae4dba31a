#include "data/repositories/box/box_admin_tokens.h"

#include "data/repositories/box/box_repo_impl.h"
#include "data/repositories/box/network_fingerprint_watcher.h"
#include "data/repositories/box/numeric_url.h"
#include "data/repositories/box/recorder_admin_token_store.h"
#include "data/repositories/box/trusted_recorder_store.h"

#include <utility>

namespace zavro {

BoxAdminTokens::BoxAdminTokens(const BoxRepoDeps &deps) : m_deps(deps) {}

QCoro::Task<Result<void>> BoxAdminTokens::signIn(std::string adminToken, std::string recorderId,
                                                 std::string recorderBaseUrl)
{
    auto stored = co_await m_deps.adminTokens->storeToken(recorderId, adminToken);
    if (!stored)
        co_return stored.failure();
    // Only a box that takes the token on its admin API is the box the administrator signed in
    // to: that proof pins it, at the address it answered at.
    if (m_deps.trust && m_deps.verifyAdminToken) {
        auto checking = m_deps.verifyAdminToken(recorderBaseUrl, adminToken);
        const auto check = co_await std::move(checking);
        const auto numeric = numericUrl(recorderBaseUrl);
        if (check == AdminTokenCheck::Accepted && numeric) {
            // The pin remembers the network it was made on, like the set-up's.
            TrustedRecorder record{RecorderVerification::AdminSignIn, *numeric,
                                   m_deps.fingerprints ? m_deps.fingerprints->current()
                                                       : std::string{}};
            auto pinned = co_await m_deps.trust->pin(recorderId, std::move(record));
            if (!pinned)
                m_logger.warning("The box could not be pinned after the admin sign-in",
                                 ErrorInfo(pinned.failure()));
        }
    }
    co_return Result<void>{};
}

QCoro::Task<Result<std::optional<std::string>>> BoxAdminTokens::validated(RecorderHealth health)
{
    if (health.recorderId.empty())
        co_return std::optional<std::string>{};
    auto reading = m_deps.adminTokens->getToken(health.recorderId);
    auto token = co_await std::move(reading);
    if (!token)
        co_return token.failure();
    if (!token.value())
        co_return std::optional<std::string>{};
    auto check = AdminTokenCheck::Unreachable;
    if (m_deps.verifyAdminToken) {
        auto checking = m_deps.verifyAdminToken(health.recorderBaseUrl, *token.value());
        check = co_await std::move(checking);
    }
    if (check != AdminTokenCheck::Rejected) {
        // A box that cannot be asked in time keeps its admin connection.
        std::optional<std::string> kept = *token.value();
        co_return kept;
    }
    m_logger.warning("Stored admin token for " + health.recorderId +
                     " was rejected by the recorder — dropping it and connecting as non-admin.");
    auto removing = m_deps.adminTokens->removeToken(health.recorderId);
    auto removed = co_await std::move(removing);
    if (!removed)
        co_return removed.failure();
    co_return std::optional<std::string>{};
}

} // namespace zavro

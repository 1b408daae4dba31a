/*
 * Builds a share token in three steps: read the organisation's signing key, check the key and the
 * session id, then sign. longUrl runs token first and wraps its result in a URL. Details of store
 * and builder failures go to the log, while the caller gets a short fixed message.
 */
#include "domain/features/sharing/build_opponent_share_use_case.h"

#include "domain/features/sharing/share_signing_key_store.h"

#include <utility>

namespace zavro {

BuildOpponentShareUseCase::BuildOpponentShareUseCase(std::shared_ptr<ShareSigningKeyStore> keys,
                                                     LongUrlBuilder urls,
                                                     OpponentShareTokenBuilder tokens)
    : m_keys(std::move(keys)), m_urls(std::move(urls)), m_tokens(std::move(tokens))
{}

QCoro::Task<Result<std::string>> BuildOpponentShareUseCase::token(std::string orgId,
                                                                  std::string sessionId)
{
    // The coroutine works on its own copies from here on, so it touches no member after the
    // suspension, even if this object is destroyed meanwhile.
    const auto keys = m_keys;
    const auto logger = m_logger;
    const auto tokens = m_tokens;
    auto reading = keys->read(orgId);
    auto key = co_await std::move(reading);
    if (!key) {
        logger.warning("reading the signing key failed", key.failure());
        co_return Failure::unknown("reading the signing key failed");
    }
    // Two layers are unwrapped: the Result was checked above, but the key inside may be absent,
    // and a present key may still yield no raw bytes. All of these cases end as unauthorized.
    const auto rawKey = *key ? (*key)->rawKey() : std::nullopt;
    if (!*key || !(*key)->isUsable() || !rawKey) {
        logger.info("no usable signing key cached for org " + orgId);
        co_return Failure::unauthorized("no usable signing key cached for org " + orgId);
    }
    // size() counts bytes, not characters: 32 two-byte characters make 64 and fit, 33 make 66 and
    // are refused.
    if (sessionId.empty() || sessionId.size() > 64) {
        logger.error("session id does not fit a v2 token (" + std::to_string(sessionId.size()) +
                     " bytes)");
        co_return Failure::unknown("session id does not fit a v2 token");
    }
    auto built = tokens.build(*rawKey, (*key)->keyId, sessionId);
    if (!built) {
        logger.error("building the opponent token failed", built.failure());
        co_return Failure::unknown("building the opponent token failed");
    }
    co_return std::move(built).value();
}

QCoro::Task<Result<std::string>> BuildOpponentShareUseCase::longUrl(std::string orgId,
                                                                    std::string sessionId)
{
    // Copied before the wait, for the same reason as in token.
    const auto urls = m_urls;
    auto building = token(std::move(orgId), std::move(sessionId));
    auto built = co_await std::move(building);
    if (!built)
        co_return built.failure();
    co_return urls.buildSessionShare(*built);
}

} // namespace zavro

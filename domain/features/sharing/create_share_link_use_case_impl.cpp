/*
 * Gets a scene its short URL by trying to register a newly generated code for the long URL. Each
 * attempt ends in one of three ways: the short URL is returned after a registration or a stored
 * queue entry, a failure goes back to the caller, or a taken code leads to the next attempt. The
 * long URL is built once, so each attempt differs only in its code.
 */
#include "domain/features/sharing/create_share_link_use_case_impl.h"

#include "domain/features/sharing/link_service_repo.h"

#include <optional>
#include <utility>

namespace zavro {

namespace {

/// The service could not take the code now; the outbox registers it later.
bool waitsForTheService(FailureKind kind)
{
    return kind == FailureKind::Unknown || kind == FailureKind::Server ||
           kind == FailureKind::Network;
}

} // namespace

CreateShareLinkUseCaseImpl::CreateShareLinkUseCaseImpl(ShareCodeGenerator codes,
                                                       LongUrlBuilder longUrls,
                                                       ShortUrlBuilder shortUrls,
                                                       std::shared_ptr<LinkServiceRepo> links,
                                                       std::shared_ptr<ShareLinkEnqueuer> enqueuer)
    : m_codes(codes), m_longUrls(std::move(longUrls)), m_shortUrls(std::move(shortUrls)),
      m_links(std::move(links)), m_enqueuer(std::move(enqueuer))
{}

QCoro::Task<Result<std::string>> CreateShareLinkUseCaseImpl::call(ShareScenePayload payload)
{
    const auto links = m_links;
    const auto enqueuer = m_enqueuer;
    const std::string longUrl = m_longUrls.build(payload);
    const auto shortUrls = m_shortUrls;
    std::optional<Failure> conflict;
    for (int attempt = 0; attempt < maxCodes; ++attempt) {
        const std::string code = m_codes.generate();
        auto registering = links->registerLink(code, longUrl);
        auto registered = co_await std::move(registering);
        if (registered)
            co_return shortUrls.build(code);
        const auto kind = registered.failure().kind();
        // The code just tried is queued, not a new one, so the URL returned and the later
        // registration agree. If queueing fails too, the caller gets that failure and no URL.
        if (waitsForTheService(kind)) {
            auto queueing = enqueuer->enqueue(code, longUrl);
            auto queued = co_await std::move(queueing);
            if (!queued)
                co_return queued.failure();
            co_return shortUrls.build(code);
        }
        if (kind != FailureKind::Conflict)
            co_return registered.failure();
        conflict = registered.failure();
    }
    // Only conflicts let the loop run out, so after three of them `conflict` is set and holds the
    // last one.
    co_return *conflict;
}

} // namespace zavro

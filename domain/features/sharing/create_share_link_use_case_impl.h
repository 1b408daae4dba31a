#pragma once

#include "domain/features/sharing/share_code_generator.h"
#include "domain/features/sharing/share_scene_payload.h"
#include "domain/features/sharing/share_urls.h"

#include "core/log/zavro_logger.h"

#include <memory>

namespace zavro {

class LinkServiceRepo;
class ShareLinkEnqueuer;

/// Makes a scene's short link: registered at once when the service answers, queued in the
/// outbox when it cannot be reached, so the link is handed out offline too. Main thread only.
class CreateShareLinkUseCaseImpl final : public CreateShareLinkUseCase
{
public:
    static constexpr int maxCodes = 3;

    CreateShareLinkUseCaseImpl(ShareCodeGenerator codes, LongUrlBuilder longUrls,
                               ShortUrlBuilder shortUrls, std::shared_ptr<LinkServiceRepo> links,
                               std::shared_ptr<ShareLinkEnqueuer> enqueuer);

    /// The short URL. Three taken codes in a row end in the Conflict failure: no code is handed
    /// out that the service has not accepted or queued.
    QCoro::Task<Result<std::string>> call(ShareScenePayload payload) override;

private:
    ShareCodeGenerator m_codes;
    LongUrlBuilder m_longUrls;
    ShortUrlBuilder m_shortUrls;
    std::shared_ptr<LinkServiceRepo> m_links;
    std::shared_ptr<ShareLinkEnqueuer> m_enqueuer;
    ZavroLogger m_logger{"CreateShareLinkUseCase"};
};

} // namespace zavro

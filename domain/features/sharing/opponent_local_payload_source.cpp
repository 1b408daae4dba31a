/*
 * Assembles the offline opponent code for one session as a chain of awaited steps. Box discovery
 * gives a base URL, that URL gives the guest Wi-Fi, the session id gives an organisation, and the
 * organisation gives a signed token. The first of these steps that yields nothing ends the build
 * with the blocker for its stage. Title and start are read last and are extras: failing to read
 * them still leaves a ready payload.
 */
#include "domain/features/sharing/opponent_local_payload_source.h"

#include "core/format/default_port.h"
#include "core/stream/first_value.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/box/box_repo.h"
#include "domain/features/recorder_setup/recorder_local_api.h"
#include "domain/features/sharing/build_opponent_share_use_case.h"
#include "domain/features/sharing/resolve_org_for_session_use_case.h"

#include <QUrl>

namespace zavro {

OpponentLocalPayloadSource::OpponentLocalPayloadSource(
    std::shared_ptr<BoxRepo> box, std::shared_ptr<RecorderLocalApi> api,
    std::shared_ptr<BuildOpponentShareUseCase> opponentShare,
    std::shared_ptr<ResolveOrgForSessionUseCase> resolveOrg,
    std::shared_ptr<DocumentRepository> documents,
    std::shared_ptr<const CrdtMaterializer> materializer)
    : m_box(std::move(box)), m_api(std::move(api)), m_opponentShare(std::move(opponentShare)),
      m_resolveOrg(std::move(resolveOrg)), m_documents(std::move(documents)),
      m_materializer(std::move(materializer))
{}

std::string OpponentLocalPayloadSource::boxAddressOf(const std::string &baseUrl)
{
    const QUrl url(QString::fromStdString(baseUrl));
    // Text such as "box" parses as a path without a host, so it is handed back unchanged rather
    // than becoming an empty address.
    if (url.host().isEmpty())
        return baseUrl;
    std::string address = url.host().toStdString();
    // "http://box:80" names the port the scheme implies anyway; the scanning device adds it
    // back, and a shorter code scans more easily.
    if (url.port() != -1 && url.port() != defaultPortOf(url.scheme()))
        address += ":" + std::to_string(url.port());
    return address;
}

QCoro::Task<OpponentLocalAvailability> OpponentLocalPayloadSource::build(std::string sessionId)
{
    // Copies: the sheet that owns the source may close while a request is out.
    const auto box = m_box;
    const auto api = m_api;
    const auto opponentShare = m_opponentShare;
    const auto resolveOrg = m_resolveOrg;
    const auto documents = m_documents;
    const auto materializer = m_materializer;
    const auto logger = m_logger;

    std::string baseUrl;
    if (box) {
        auto reading = firstValue(box->watchDiscoveryStatus());
        const auto status = co_await std::move(reading);
        if (status)
            if (const auto *connected = std::get_if<BoxDiscoveryConnected>(&status.value()))
                baseUrl = connected->recorderBaseUrl;
    }
    // The URL is still empty when there is no box repository, when no status was read, or when the
    // status is anything but connected; all three report the same blocker.
    if (baseUrl.empty())
        co_return OpponentLocalUnavailable{OpponentLocalBlocker::boxNotConnected};

    std::optional<RecorderGuestWifi> wifi;
    if (api) {
        auto asking = api->fetchGuestWifi(baseUrl);
        wifi = co_await std::move(asking);
    }
    // A network with an empty name or pass phrase counts as no guest Wi-Fi, so a ready payload
    // carries both.
    if (!wifi || wifi->ssid.empty() || wifi->key.empty())
        co_return OpponentLocalUnavailable{OpponentLocalBlocker::noGuestWifi};

    std::optional<std::string> orgId;
    if (resolveOrg) {
        auto resolving = resolveOrg->call(sessionId);
        orgId = co_await std::move(resolving);
    }
    // Without an organisation there is no key to pick, so this shares its blocker with a failed
    // signing below.
    if (!orgId || !opponentShare)
        co_return OpponentLocalUnavailable{OpponentLocalBlocker::noSigningKey};
    auto signing = opponentShare->token(*orgId, sessionId);
    const auto token = co_await std::move(signing);
    if (!token) {
        logger.info("no derivable opponent token for " + sessionId + ": " +
                    token.failure().toString());
        co_return OpponentLocalUnavailable{OpponentLocalBlocker::noSigningKey};
    }

    // The values follow the member order of the payload struct. The first five are all strings, so
    // swapping two would still compile and put, say, the key where the name belongs.
    OpponentLocalPayload payload{wifi->ssid,    wifi->key,    boxAddressOf(baseUrl), sessionId,
                                 token.value(), std::nullopt, std::nullopt};
    if (documents && materializer) {
        auto reading = documents->getDocument(sessionId);
        const auto document = co_await std::move(reading);
        // Two checks: the read succeeded, and it found a document.
        if (document && document.value()) {
            const auto &doc = *document.value();
            const auto session = materializer->materializeSession(doc);
            payload.title = session ? session.value().title : std::string();
            // A scheduled start at the epoch counts as not set. The document's creation time then
            // stands in, if it is above zero: 1500 ms becomes the point 1.5 s after the epoch.
            // With neither, the start stays empty.
            if (session && session.value().scheduledStart.time_since_epoch().count() != 0)
                payload.start = session.value().scheduledStart;
            else if (doc.meta.createdAt.millis > 0)
                payload.start = std::chrono::system_clock::time_point(
                    std::chrono::milliseconds(doc.meta.createdAt.millis));
        }
    }
    co_return OpponentLocalReady{std::move(payload)};
}

} // namespace zavro

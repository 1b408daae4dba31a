/*
 * Answers GET requests for /playback/v1/<handle>/<track>/<kind>/<leaf>: the path is split, the
 * handle resolved in the registry, the command token read, and the request passed to the content
 * object as a manifest or a segment. Commands are kept per handle and consumer; a manifest request
 * can start a newer command and thereby cancel the one before, while a segment request can only
 * join the active one. Account changes and released leases arrive from the registry and cancel the
 * work that depends on them. Requests in flight are recorded as shared outcomes, which lets
 * quiesce cancel first and then wait for them to end.
 */
#include "data/services/media_server/v2/v2_playback_handler.h"

#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/remote/http_client.h"

#include "core/async/shared_outcome.h"

#include <QByteArray>

#include <charconv>
#include <exception>
#include <limits>
#include <variant>
#include <vector>

namespace zavro {

namespace {

using Settled = SharedOutcome<bool>;
using Query = std::map<std::string, std::string>;

// The leaf is tested before the kind, so "segments/manifest.m3u8" takes the manifest branch of
// route and ends there as a 404.
constexpr std::string_view manifestLeaf = "manifest.m3u8";

/// The path of a request target, split at every "/" and decoded once. Empty segments stay, so a
/// trailing slash or a doubled one makes a path of another length.
std::vector<std::string> routeSegments(const std::string &target)
{
    auto path = std::string_view(target).substr(0, target.find_first_of("?#"));
    // Only one leading slash goes: "//playback" still yields an empty first segment and so matches
    // no route.
    if (path.starts_with('/'))
        path.remove_prefix(1);
    std::vector<std::string> segments;
    while (true) {
        const auto slash = path.find('/');
        const auto raw = path.substr(0, slash);
        // Decoding comes after splitting, so an encoded slash stays inside its segment:
        // "/playback/v1/a%2Fb/t/live/manifest.m3u8" has six segments, the third being "a/b".
        segments.push_back(
            QByteArray::fromPercentEncoding(QByteArray(raw.data(), qsizetype(raw.size())))
                .toStdString());
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return segments;
}

/// The form-encoded query; a key given twice keeps its first value.
Query parseQuery(const std::string &query)
{
    Query values;
    std::string_view rest = query;
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const auto pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
        if (pair.empty())
            continue;
        const auto equals = pair.find('=');
        // The plus signs are replaced before percent decoding, because "%2B" must survive as a
        // real plus: "a+b%2Bc" becomes "a b+c". In the other order both would end as spaces.
        const auto decode = [](std::string_view text) {
            QByteArray bytes(text.data(), qsizetype(text.size()));
            bytes.replace('+', ' ');
            return QByteArray::fromPercentEncoding(bytes).toStdString();
        };
        // A key without "=" is stored with an empty value, so it counts as given: "a=1&b" yields a
        // as "1" and b as "".
        values.emplace(decode(pair.substr(0, equals)), equals == std::string_view::npos
                                                           ? std::string{}
                                                           : decode(pair.substr(equals + 1)));
    }
    return values;
}

/// A plain decimal integer with an optional sign, within 64 bits; none for anything else
/// ("0x10", " 5", "5.0", "").
std::optional<std::int64_t> decimalInteger(const std::string &text)
{
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // Runs after one sign was removed, so it also refuses a lone "-" and a second sign as in
    // "+-5".
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // The text holds digits only by now, so what can still fail here is a number beyond 64
    // unsigned bits.
    if (error != std::errc{} || end != digits.data() + digits.size())
        return std::nullopt;
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The negative range reaches one further than the positive: 9223372036854775808 is refused,
    // the same digits with a minus are accepted.
    if (magnitude > max + (negative ? 1 : 0))
        return std::nullopt;
    // The lowest value has no positive counterpart in 64 signed bits, so it is returned directly
    // instead of being negated.
    if (negative)
        return magnitude == max + 1 ? std::numeric_limits<std::int64_t>::min()
                                    : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

std::optional<std::string> queryValue(const Query &query, const std::string &key)
{
    const auto found = query.find(key);
    if (found == query.end())
        return std::nullopt;
    return found->second;
}

// Kept apart from the empty alternative because route treats them differently: a request without a
// token goes on without a command, a malformed token is answered with 400.
struct InvalidToken
{
};
using TokenRead = std::variant<std::monostate, PlaybackCommandToken, InvalidToken>;

/// None when the request names no command; invalid when it names one badly (one key alone, a
/// scope below 1, a generation below 0, or no decimal integer).
TokenRead commandTokenFor(const Query &query)
{
    const auto scope = queryValue(query, "command_scope");
    const auto generation = queryValue(query, "command_generation");
    // Presence is what counts here, not content: "command_scope=" alone is a token with one half,
    // and with a generation beside it the empty text fails as a number below.
    if (!scope && !generation)
        return std::monostate{};
    if (!scope || !generation)
        return InvalidToken{};
    const auto scopeValue = decimalInteger(*scope);
    const auto generationValue = decimalInteger(*generation);
    if (!scopeValue || *scopeValue < 1 || !generationValue || *generationValue < 0)
        return InvalidToken{};
    return PlaybackCommandToken{*scopeValue, *generationValue};
}

// Only the exact mirror name selects the mirror. A missing or unknown value is not an error but
// means the primary renderer, and with it that consumer's command scope.
SegmentFetchConsumer consumerFor(const Query &query)
{
    return queryValue(query, "consumer") == "presentationMirror"
               ? SegmentFetchConsumer::PresentationMirror
               : SegmentFetchConsumer::PrimaryRenderer;
}

// The defaults, the island containing the target with no position, are what a live request gets,
// and an archive request that gives neither key.
struct ArchiveSelection
{
    ArchiveIslandSelection selection = ArchiveIslandSelection::ContainingTarget;
    std::optional<std::chrono::microseconds> position;
};

/// None for an archive request whose position is present but no integer from 0; a live
/// manifest ignores both keys.
std::optional<ArchiveSelection> archiveIslandSelection(PlaybackManifestPurpose purpose,
                                                       const Query &query)
{
    if (purpose == PlaybackManifestPurpose::Live)
        return ArchiveSelection{};
    // Decided before the position is read, so "island=latest&position_us=abc" is accepted and the
    // position ignored.
    if (queryValue(query, "island") == "latest")
        return ArchiveSelection{ArchiveIslandSelection::LatestAvailable, std::nullopt};
    const auto position = queryValue(query, "position_us");
    if (!position)
        return ArchiveSelection{};
    // "position_us=1500000" selects the island at 1.5 seconds; "position_us=-1" yields none, which
    // route turns into a 400.
    const auto value = decimalInteger(*position);
    if (!value || *value < 0)
        return std::nullopt;
    return ArchiveSelection{ArchiveIslandSelection::ContainingTarget,
                            std::chrono::microseconds{*value}};
}

MediaResponse empty(int status)
{
    return MediaResponse::text(status, "");
}

MediaResponse plainText(int status, std::string_view body, HttpHeaders headers = {})
{
    headers.emplace(headers.begin(), "content-type", "text/plain; charset=utf-8");
    return MediaResponse::text(status, body, std::move(headers));
}

// The key of a command scope. route and cancelReleasedConsumer must both build it here, or a
// released lease would not find the command its requests started. Since the consumer is part of
// it, the renderer and the mirror of one handle hold separate commands and do not supersede each
// other.
std::string scopeKeyOf(const std::string &handleId, SegmentFetchConsumer consumer)
{
    std::string key = handleId;
    key.push_back('\0');
    key += memberName(consumer);
    return key;
}

} // namespace

// The text goes into the scope keys, so two consumers must never share a name. The mirror's name
// is also the one consumerFor accepts from the query.
const char *memberName(SegmentFetchConsumer consumer)
{
    switch (consumer) {
    case SegmentFetchConsumer::PrimaryRenderer: return "primaryRenderer";
    case SegmentFetchConsumer::PresentationMirror: return "presentationMirror";
    }
    return "primaryRenderer";
}

V2PlaybackHandler::V2PlaybackHandler(V2PlaybackHandlerOptions options,
                                     PlaybackHandleRegistry &registry, CloudGrantRegistry &grants)
    : m_registry(registry), m_layout(options.cacheRoot), m_legacyCache(options.cacheRoot),
      m_manifestStore(m_layout), m_grants(grants)
{
    auto client = options.client;
    // A client given in the options takes the place of the HTTP one; the timers go to the upstream
    // sources in either case.
    if (!client)
        client = std::make_shared<HttpV2UpstreamClient>(options.timers);
    m_upstream = std::make_unique<V2UpstreamSources>(
        std::move(client), std::move(options.callbacks), options.timers, options.steadyClock);
    // Both streams deliver synchronously, inside the registry's own call: the revocation has
    // reached every request before the caller goes on.
    m_accountSubscription = m_registry.accountChanges().listen(
        [this](const std::int64_t &) { cancelActiveRequests(); });
    // A released lease ends just the command of its own handle and consumer, where an account
    // change ends the work of them all.
    m_releaseSubscription = m_registry.releasedLeases().listen(
        [this](const PlaybackLeasePtr &lease) { cancelReleasedConsumer(lease); });
}

// The flag is lowered first: cancelling and completing below can resume a suspended handle or
// quiesce, which must then see that the members are no longer to be touched.
V2PlaybackHandler::~V2PlaybackHandler()
{
    *m_alive = false;
    m_accountSubscription.cancel();
    m_releaseSubscription.cancel();
    m_upstream->cancelAll();
    m_fetchPool.cancelAll();
    // The map is emptied before the loop, so a cancel callback that reaches it cannot disturb the
    // iteration.
    for (const auto &[key, scope] : std::exchange(m_commandScopes, {}))
        scope.cancellation->cancel();
    // Wakes a quiesce that is still waiting for these requests.
    for (const auto &settled : std::exchange(m_inFlight, {}))
        settled->complete(true);
}

bool V2PlaybackHandler::owns(const MediaRequest &request)
{
    // Decoded, so that "/playback/%761/..." cannot slip past to the legacy handlers.
    const auto segments = routeSegments(request.target);
    // Three segments are enough to claim a request, though route wants exactly six:
    // "/playback/v1/x" is taken here and answered with 404 rather than left to another handler.
    return segments.size() >= 3 && segments[0] == "playback" && segments[1] == "v1";
}

// Until content is set, route answers a well-formed segment request with 404 and a manifest
// request with 503.
void V2PlaybackHandler::setContent(std::unique_ptr<V2PlaybackContent> content)
{
    m_content = std::move(content);
}

QCoro::Task<MediaResponse> V2PlaybackHandler::handle(std::shared_ptr<const MediaRequest> request)
{
    // A copy of the shared flag, since the handler can be destroyed while the request is
    // suspended; after the await it must be asked before a member is used.
    const auto alive = m_alive;
    auto settled = std::make_shared<Settled>();
    m_inFlight.insert(settled);
    MediaResponse response;
    // The exception is held back so that success and failure pass through the same bookkeeping;
    // without it a failed request would stay in the set and quiesce would wait for it.
    std::exception_ptr error;
    try {
        auto routed = route(std::move(request));
        response = co_await std::move(routed);
    } catch (...) {
        error = std::current_exception();
    }
    if (*alive)
        m_inFlight.erase(settled);
    // Completed even when the handler is gone, as this touches only the outcome the coroutine
    // itself holds.
    settled->complete(true);
    if (error)
        std::rethrow_exception(error);
    co_return response;
}

QCoro::Task<MediaResponse> V2PlaybackHandler::route(std::shared_ptr<const MediaRequest> request)
{
    if (request->method != "GET") {
        auto refused = empty(405);
        refused.headers.emplace_back("allow", "GET");
        co_return refused;
    }
    const auto segments = routeSegments(request->target);
    // The count is exact: a trailing slash after the leaf makes seven segments and a 404.
    if (segments.size() != 6 || segments[0] != "playback" || segments[1] != "v1")
        co_return empty(404);
    const auto &handleId = segments[2];
    const auto &trackId = segments[3];
    const auto &kind = segments[4];
    const auto &leaf = segments[5];
    // Resolution comes first: an unknown handle is not found, whatever else is wrong.
    auto track = m_registry.resolve(handleId, trackId);
    if (!track)
        co_return empty(404);

    const auto query = parseQuery(request->query);
    const auto tokenRead = commandTokenFor(query);
    if (std::holds_alternative<InvalidToken>(tokenRead))
        co_return plainText(400, "bad playback command");
    std::optional<PlaybackCommandToken> token;
    if (const auto *read = std::get_if<PlaybackCommandToken>(&tokenRead))
        token = *read;
    const auto consumer = consumerFor(query);
    const auto scopeKey = scopeKeyOf(handleId, consumer);

    if (leaf != manifestLeaf) {
        if (kind != "segments")
            co_return empty(404);
        // A key's text ends in its media sequence: a trailing ".ts" is never part of it.
        const auto keyText = leaf.ends_with(segmentEnding)
                                 ? leaf.substr(0, leaf.size() - segmentEnding.size())
                                 : leaf;
        auto key = SegmentKey::parse(keyText);
        // The key names its track a second time, and it must be the one the handle was resolved
        // for; otherwise a handle could be used to ask for another track's segments.
        if (!key.ok() || key->trackId != trackId)
            co_return plainText(400, "bad segment key");
        // Stays null for a request without a token, which no newer command can then cancel.
        std::shared_ptr<HttpCancelToken> cancellation;
        if (token) {
            // A segment request never starts a command: it belongs to the active one or to none.
            cancellation = activeCommandCancellation(scopeKey, *token);
            if (!cancellation)
                co_return supersededResponse();
        }
        if (!m_content)
            co_return plainText(404, "unknown segment");
        V2SegmentRequest segment{request, std::move(*track),      std::move(key).value(), consumer,
                                 token,   std::move(cancellation)};
        auto answer = m_content->segment(std::move(segment));
        co_return co_await std::move(answer);
    }

    PlaybackManifestPurpose purpose;
    if (kind == "live")
        purpose = PlaybackManifestPurpose::Live;
    else if (kind == "archive")
        purpose = PlaybackManifestPurpose::Archive;
    else
        co_return empty(404);
    // Checked before the command is activated, so a malformed archive request cannot cancel the
    // command that is running.
    const auto selection = archiveIslandSelection(purpose, query);
    if (!selection)
        co_return plainText(400, "bad archive selection");
    if (token && !activateCommand(scopeKey, *token))
        co_return supersededResponse();
    if (!m_content)
        co_return unavailableManifest(*track);
    V2ManifestRequest manifest{std::move(*track),   purpose, consumer, selection->selection,
                               selection->position, token};
    auto answer = m_content->manifest(std::move(manifest));
    co_return co_await std::move(answer);
}

// Makes the token the scope's command, or returns false when a newer one is active. With (3, 5)
// active, (3, 4) is refused, (3, 5) changes nothing and (3, 6) takes over, cancelling the requests
// that hold the old cancellation.
bool V2PlaybackHandler::activateCommand(const std::string &scopeKey,
                                        const PlaybackCommandToken &token)
{
    const auto found = m_commandScopes.find(scopeKey);
    if (found == m_commandScopes.end()) {
        // A scope without an entry accepts whatever valid token comes first, also after a release
        // or an account change has removed the earlier one.
        m_commandScopes.emplace(scopeKey, CommandScope{token, std::make_shared<HttpCancelToken>()});
        return true;
    }
    // A playlist is requested repeatedly under one command; replacing the cancellation here would
    // abort that command's own segments.
    if (token == found->second.token)
        return true;
    if (token < found->second.token)
        return false;
    // The scope is replaced before the old cancellation fires: a callback that asks again sees
    // the new command.
    auto superseded =
        std::exchange(found->second, CommandScope{token, std::make_shared<HttpCancelToken>()});
    superseded.cancellation->cancel();
    return true;
}

std::shared_ptr<HttpCancelToken>
V2PlaybackHandler::activeCommandCancellation(const std::string &scopeKey,
                                             const PlaybackCommandToken &token) const
{
    const auto found = m_commandScopes.find(scopeKey);
    // A newer token gets none as well, not just an older one: its manifest request has to activate
    // it first.
    if (found == m_commandScopes.end() || found->second.token != token)
        return {};
    return found->second.cancellation;
}

// Shared by the manifest and segment branches. The failure header is what tells this 503 from the
// one for an unavailable manifest.
MediaResponse V2PlaybackHandler::supersededResponse()
{
    return plainText(503, "playback command superseded",
                     {{"retry-after", "1"},
                      {"x-zavro-playback-failure", "command-superseded"},
                      {"cache-control", "no-cache"}});
}

MediaResponse V2PlaybackHandler::unavailableManifest(const RegisteredPlaybackTrack &track) const
{
    const bool blocked = m_upstream->isCloudPolicyBlocked(track);
    return plainText(
        503, "manifest unavailable",
        {{"retry-after", "1"},
         {"x-zavro-playback-failure", blocked ? "cloud-policy-block" : "manifest-wait"}});
}

// Asks about the account alone; whether the handle still resolves is left to isCurrent.
bool V2PlaybackHandler::isAccountCurrent(const RegisteredPlaybackTrack &track) const
{
    return m_registry.isActiveAccount(track.accountEpoch, track.ownerUserId);
}

// Resolves the handle again instead of relying on the copy in hand, and compares owner and epoch
// so that a handle now resolving under another account does not pass.
bool V2PlaybackHandler::isCurrent(const RegisteredPlaybackTrack &track) const
{
    const auto resolved = m_registry.resolve(track.handleId, track.track.trackId);
    return resolved && resolved->ownerUserId == track.ownerUserId &&
           resolved->accountEpoch == track.accountEpoch;
}

bool V2PlaybackHandler::hasLocalSnapshot(const std::string &trackId) const
{
    return m_content && m_content->hasLocalSnapshot(trackId);
}

// The default for content without registry-backed downloads: no result, the same answer the
// handler gives when it has no content.
QCoro::Task<std::optional<V2DownloadSegmentResult>>
V2PlaybackContent::downloadRegisteredSegment(std::shared_ptr<HttpCancelToken>,
                                             std::function<void()>, V2DownloadSourceUri,
                                             std::string, SourceKind, std::string)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<V2DownloadSegmentResult>> V2PlaybackHandler::downloadRegisteredSegment(
    std::shared_ptr<HttpCancelToken> cancellation, std::function<void()> progress,
    V2DownloadSourceUri sourceUri, std::string reference, SourceKind kind, std::string trackId)
{
    if (!m_content)
        co_return std::nullopt;
    auto download = m_content->downloadRegisteredSegment(
        std::move(cancellation), std::move(progress), std::move(sourceUri), std::move(reference),
        kind, std::move(trackId));
    co_return co_await std::move(download);
}

// Runs on an account change and from quiesce. Source health is cleared last, so that whatever the
// cancellations record while they run is dropped with it.
void V2PlaybackHandler::cancelActiveRequests()
{
    m_upstream->cancelAll();
    if (m_content)
        m_content->forgetAccount();
    m_fetchPool.cancelAll();
    for (const auto &[key, scope] : std::exchange(m_commandScopes, {}))
        scope.cancellation->cancel();
    m_upstream->clearHealth();
}

void V2PlaybackHandler::cancelReleasedConsumer(const PlaybackLeasePtr &lease)
{
    if (!lease)
        return;
    SegmentFetchConsumer consumer;
    switch (lease->consumer) {
    case PlaybackHandleConsumer::PrimaryRenderer:
        consumer = SegmentFetchConsumer::PrimaryRenderer;
        break;
    case PlaybackHandleConsumer::PresentationMirror:
        consumer = SegmentFetchConsumer::PresentationMirror;
        break;
    default: return; // a download's lease holds no command
    }
    const auto found = m_commandScopes.find(scopeKeyOf(lease->handleId, consumer));
    if (found == m_commandScopes.end())
        return;
    // Held separately because erasing destroys the scope. The entry goes before the cancel, so a
    // callback that looks the command up finds none active.
    const auto cancellation = found->second.cancellation;
    m_commandScopes.erase(found);
    cancellation->cancel();
}

QCoro::Task<> V2PlaybackHandler::quiesce()
{
    const auto alive = m_alive;
    // Started before anything is cancelled, so the content takes its pending writes first.
    std::optional<QCoro::Task<>> contentDone;
    if (m_content)
        contentDone.emplace(m_content->quiesce());
    cancelActiveRequests();
    // Iterates over a copy, since handle erases its entry from the set as each request ends during
    // these waits. Requests that arrive later are not in it.
    const auto inFlight = m_inFlight;
    for (const auto &settled : inFlight)
        co_await Settled::wait(settled);
    if (contentDone) {
        try {
            co_await std::move(*contentDone);
        } catch (...) {
            // Quiesce waits for the work to stop; how it ended was reported where it failed.
        }
    }
    // The handler may have been destroyed during the waits above, which used only local values;
    // the fetch pool is a member and needs it alive.
    if (!*alive)
        co_return;
    co_await m_fetchPool.quiesce();
}

} // namespace zavro

/*
 * Chooses one playback source from gathered facts and explains the choice.
 * resolveSessionPlayback() has decidePlayback() walk an ordered chain of cases where the first
 * match wins, then joins the decision with the inputs it rests on. No clock or network is
 * consulted: age and decision time arrive with the inputs, so equal inputs give equal answers. The
 * URL helpers work on text alone, and localCacheIdentity() also supplies the URL for a snapshot
 * without a recorder URL.
 */
#include "domain/features/sessions/playback/session_playback_resolver.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace zavro {

namespace {

constexpr auto localCacheHost = "local-cache.zavro.invalid";

struct PlaybackDecision
{
    SessionPlaybackMode mode;
    std::optional<std::string> selectedUrl;
    // True for live and local playback, where the cloud copy is the second choice; for cloud
    // playback that URL is already the selected one.
    bool cloudFailover;
    // Points to a string literal, so nobody has to free it.
    const char *reason;
};

PlaybackDecision decidePlayback(const SessionPlaybackInputs &in)
{
    const bool hasRecorderUrl = in.recorderHlsUrl.has_value();
    const bool hasCloudUrl = in.cloudUrl.has_value();
    const bool snapshot = in.hasLocalSnapshot;
    // The media server probes the box over the network when the box is not the connected one, so
    // a running recording plays live only when that probe can work.
    const bool live = in.isRecording && (in.recorderReachable ||
                                         (!in.offline && !snapshot && !in.otherRecorderConnected));
    const bool stale = in.recordingAge > staleRecordingAge;

    // Must come before the live case: an online computer with no snapshot and no other box still
    // counts as `live`. A recording aged seven hours with its box gone therefore goes to the cloud
    // copy, while one aged five hours with a recorder URL is tried live.
    if (in.isRecording && !in.recorderReachable && !snapshot && stale) {
        if (hasCloudUrl)
            return {SessionPlaybackMode::VodCloud, in.cloudUrl, false,
                    "vodCloud: stale recording (age > 6h), recorder gone — assume stopped, use S3"};
        return {SessionPlaybackMode::Unresolved, std::nullopt, false,
                "unresolved: stale recording (age > 6h), recorder gone, no cloud copy"};
    }
    // The recorder URL is known but leads nowhere now, for example for a stopped recording whose
    // box is away. A snapshot skips this case and leads to local playback below.
    if (!live && !in.recorderReachable && !snapshot && hasRecorderUrl) {
        if (hasCloudUrl)
            return {SessionPlaybackMode::VodCloud, in.cloudUrl, false,
                    "vodCloud: recorder unreachable, no local snapshot — playing cloud copy "
                    "directly"};
        return {SessionPlaybackMode::Unresolved, std::nullopt, false,
                "unresolved: recorder unreachable, recording exists only on the box (no cloud "
                "copy, no local snapshot)"};
    }
    // Without a recorder URL even a live recording falls through to the cloud case below.
    if (live && hasRecorderUrl)
        return {SessionPlaybackMode::Live, in.recorderHlsUrl, true,
                in.recorderReachable
                    ? "live: recording active, recorder reachable"
                    : "live: recording active, no local snapshot — probe must hit recorder"};
    // Placed ahead of the local case, so without a recorder URL the cloud copy wins even over a
    // snapshot.
    if (!hasRecorderUrl && hasCloudUrl)
        return {SessionPlaybackMode::VodCloud, in.cloudUrl, false,
                "vodCloud: no recorder URL, falling back to S3"};
    // A snapshot rescues only a recording that is not live; a running one with its box reachable
    // but no URL stays unresolved.
    if (!hasRecorderUrl && !hasCloudUrl && (live || !snapshot))
        return {SessionPlaybackMode::Unresolved, std::nullopt, false,
                "unresolved: no recorder URL, no cloud URL"};

    // Not live, with a recorder URL or a local copy. A running recording gets here only with its
    // box unreachable, since a running recording with its box reachable is live.
    const char *reason = snapshot && !hasRecorderUrl
                             ? "vodLocal: snapshot cached without recorder URL"
                         : !in.isRecording ? "vodLocal: recording stopped"
                                           : "vodLocal: recorder unreachable, snapshot cached";
    // A missing recorder URL here implies a snapshot, since the cases above took all others, so
    // the placeholder always stands for a copy that is held. A known recorder URL is used even
    // while its box is unreachable.
    return {SessionPlaybackMode::VodLocal,
            hasRecorderUrl ? *in.recorderHlsUrl : localCacheIdentity(in.mediaId), true, reason};
}

} // namespace

SessionPlaybackResolution resolveSessionPlayback(const SessionPlaybackInputs &inputs)
{
    const PlaybackDecision decision = decidePlayback(inputs);
    SessionPlaybackResolution resolution;
    resolution.sessionId = inputs.sessionId;
    resolution.mediaId = inputs.mediaId;
    resolution.isRecording = inputs.isRecording;
    resolution.recorderReachable = inputs.recorderReachable;
    resolution.hasLocalSnapshot = inputs.hasLocalSnapshot;
    resolution.recorderHlsUrl = inputs.recorderHlsUrl;
    resolution.cloudUrl = inputs.cloudUrl;
    resolution.mode = decision.mode;
    resolution.selectedUrl = decision.selectedUrl;
    // Gives at most one failover, and none when no cloud URL is known.
    if (decision.cloudFailover && inputs.cloudUrl)
        resolution.failoverUrls.push_back(*inputs.cloudUrl);
    resolution.reason = decision.reason;
    resolution.decidedAtMs = inputs.decidedAtMs;
    return resolution;
}

std::string rebaseRecorderUrl(const std::string &url, const std::string &baseUrl)
{
    QUrl base(QString::fromStdString(baseUrl));
    // A base such as "box:8080" parses with "box" as its scheme and no host, so it leaves `url`
    // unchanged.
    if (!base.isValid() || base.host().isEmpty())
        return url;
    const QUrl source(QString::fromStdString(url));
    // Reading the path encoded and setting it in strict mode keeps its escapes: "%2F" stays "%2F"
    // instead of turning into a separator or "%252F".
    base.setPath(source.path(QUrl::FullyEncoded), QUrl::StrictMode);
    return base.toString(QUrl::FullyEncoded).toStdString();
}

// The id "a/b" gives the path "/hls/a%2Fb/stream.m3u8", still one segment between "hls" and the
// file name.
std::string localCacheIdentity(const std::string &mediaId)
{
    // The id becomes one path segment: "/", "?" and "#" in it must not change the URL's shape.
    const QByteArray segment = QUrl::toPercentEncoding(QString::fromStdString(mediaId));
    return std::string("http://") + localCacheHost + "/hls/" + segment.toStdString() +
           "/stream.m3u8";
}

} // namespace zavro

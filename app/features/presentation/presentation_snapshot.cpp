/*
 * Turns the state of a playing video into a nested map for a channel call and reads such a map
 * back. On the way out, the wire functions add kind, revision and send time to the result of
 * toMap. On the way in, fromMethodCall passes the arguments to the envelope's fromMap, which
 * checks the kind and hands the same flat map to the snapshot and viewport readers. The file-local
 * readers test a value's type before converting it, so a wrong type counts as missing. Missing
 * identity or handle data refuses the whole map, while other fields fall back to a default.
 * Writers and readers share the key constants, so a renamed key changes both directions at once.
 */
#include "app/features/presentation/presentation_snapshot.h"

#include "app/shared/channels/method_channel.h"
#include "core/time/iso_time.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <limits>

namespace zavro {

namespace {

using std::chrono::milliseconds;

// The map keys of the snapshot, its video, its viewport and the envelope.
const QString videoKey = QStringLiteral("video");
// The handle id and the generation sit at the top level of the map, beside the video and not
// inside it.
const QString handleIdKey = QStringLiteral("playbackHandleId");
const QString generationKey = QStringLiteral("endpointGeneration");
const QString positionKey = QStringLiteral("positionMs");
const QString playingKey = QStringLiteral("isPlaying");
const QString speedKey = QStringLiteral("playbackSpeed");
const QString viewportKey = QStringLiteral("viewport");
const QString idKey = QStringLiteral("id");
const QString widthKey = QStringLiteral("width");
const QString heightKey = QStringLiteral("height");
const QString urlKey = QStringLiteral("url");
const QString liveUrlKey = QStringLiteral("liveStreamUrl");
const QString headersKey = QStringLiteral("httpHeaders");
const QString startTimeKey = QStringLiteral("startTime");
const QString timelineScaleKey = QStringLiteral("timelineScale");
const QString latencyKey = QStringLiteral("latencyMs");
const QString translationXKey = QStringLiteral("translationX");
const QString translationYKey = QStringLiteral("translationY");
const QString scaleKey = QStringLiteral("scale");
const QString modeKey = QStringLiteral("mode");
const QString allowBordersKey = QStringLiteral("allowBorders");
const QString contentWidthKey = QStringLiteral("contentWidth");
const QString contentHeightKey = QStringLiteral("contentHeight");
const QString maxRotationKey = QStringLiteral("maxRotation");
// These three share the top level with the snapshot's own keys, so a new snapshot key must not
// reuse one of their names: wire would overwrite it.
const QString kindKey = QStringLiteral("kind");
const QString revisionKey = QStringLiteral("revision");
const QString sentAtKey = QStringLiteral("sentAtMs");

// QVariant would also convert a bool or a text such as "12" to a number; testing the type first
// keeps both out, so they count as unreadable.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// Both container types pass because toMap converts either one to a QVariantMap, which is what the
// callers do next.
bool isMap(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
}

bool isReal(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

/// A number as a whole number, a real one rounded half away from zero; none for anything else,
/// and for a number no 64-bit integer holds (a non-finite real, a huge unsigned value).
std::optional<std::int64_t> wholeNumber(const QVariant &value)
{
    if (!isNumber(value))
        return std::nullopt;
    if (isReal(value)) {
        const double real = value.toDouble();
        // 2^63 itself does not fit; every double below it in magnitude does after rounding.
        constexpr double limit = 9223372036854775808.0;
        // The range test has to come before llround, whose result is unspecified for a value that
        // does not fit. Within range, 2.5 becomes 3 and -2.5 becomes -3.
        if (!std::isfinite(real) || std::abs(real) >= limit)
            return std::nullopt;
        return std::llround(real);
    }
    // Unsigned 64-bit values need their own test: 2^63 converted straight to a signed integer
    // would turn negative. ULong is included because its width depends on the platform.
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const auto unsignedValue = value.toULongLong();
        if (unsignedValue > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return std::int64_t(unsignedValue);
    }
    return value.toLongLong();
}

// For fields where a missing value and 0 mean the same. Where the difference matters, as with the
// endpoint generation, wholeNumber is called directly.
std::int64_t readInteger(const QVariant &value)
{
    return wholeNumber(value).value_or(0);
}

/// A peer can send NaN or infinity for a size, scale or speed; such a value is no number here.
double readReal(const QVariant &value, double fallback = 0)
{
    if (!isNumber(value))
        return fallback;
    const double real = value.toDouble();
    return std::isfinite(real) ? real : fallback;
}

// An empty string counts as absent, so a video with an empty id or with two empty URLs is refused
// just as if the keys were missing. Numbers are not turned into text.
std::optional<std::string> readString(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    return text.toStdString();
}

// A missing or unparsable time gives none, which leaves the start time unset without refusing the
// snapshot.
std::optional<std::chrono::system_clock::time_point> readTime(const QVariant &value)
{
    const auto text = readString(value);
    if (!text)
        return std::nullopt;
    const auto parsed = parseIsoTime(*text);
    if (!parsed)
        return std::nullopt;
    return parsed->time;
}

/// The entries whose value is a string; empty for anything else. An empty result is the
/// "no headers" of the map form.
std::map<std::string, std::string> readStringMap(const QVariant &value)
{
    std::map<std::string, std::string> entries;
    if (!isMap(value))
        return entries;
    const QVariantMap map = value.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // A value of another type drops just its own entry; the remaining strings are kept.
        if (it.value().typeId() == QMetaType::QString)
            entries.emplace(it.key().toStdString(), it.value().toString().toStdString());
    }
    return entries;
}

// Absence is written as an invalid QVariant under a key that stays in the map. readString sees a
// type other than QString there and gives none again.
QVariant optionalText(const std::optional<std::string> &text)
{
    return text ? QVariant(QString::fromStdString(*text)) : QVariant();
}

// These names must match the strings that the viewport's fromMap compares with. Without a default
// case, a compiler that checks enum switches can point out a mode added later.
const char *presentationModeName(ViewMode mode)
{
    switch (mode) {
    case ViewMode::Constrained: return "constrained";
    case ViewMode::Autozoom: return "autozoom";
    case ViewMode::Free: break;
    }
    return "free";
}

/// True when `url` names the handle `handleId` on the local media server of this machine:
/// http on a loopback name, path /playback/v1/<handle>/... with at least one more segment.
bool pointsAtHandle(const std::string &url, const std::string &handleId)
{
    // Strict mode makes malformed input invalid instead of repairing it. QUrl lowercases scheme
    // and host and returns an IPv6 host without brackets, so the plain comparisons below are
    // enough.
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QStringLiteral("http"))
        return false;
    const QString host = parsed.host();
    if (host != QStringLiteral("localhost") && host != QStringLiteral("127.0.0.1") &&
        host != QStringLiteral("::1"))
        return false;
    // Split the encoded path, so that an encoded slash stays inside its segment.
    QString path = parsed.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    const QStringList segments = path.split(QLatin1Char('/'));
    // With the leading slash gone, "/playback/v1/h1/index" gives four segments and
    // "/playback/v1/h1" three, which is refused. The test also guards the indexing of segments 0
    // to 2 below.
    if (segments.size() < 4)
        return false;
    for (const auto &segment : segments) {
        // A dot segment would lead a request out of the handle's routes once resolved.
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        // Compared after decoding, so "%2e%2e" is caught like "..".
        if (decoded == QStringLiteral(".") || decoded == QStringLiteral(".."))
            return false;
    }
    // Each segment is decoded after the split, so an id containing a slash can match: "a%2Fb" is
    // one segment and equals the handle "a/b".
    return QUrl::fromPercentEncoding(segments[0].toUtf8()) == QStringLiteral("playback") &&
           QUrl::fromPercentEncoding(segments[1].toUtf8()) == QStringLiteral("v1") &&
           QUrl::fromPercentEncoding(segments[2].toUtf8()).toStdString() == handleId;
}

std::optional<std::string> withMirrorConsumer(const std::optional<std::string> &url)
{
    if (!url)
        return std::nullopt;
    QUrl parsed(QString::fromStdString(*url), QUrl::StrictMode);
    if (!parsed.isValid())
        return url;
    QUrlQuery query(parsed);
    const QString consumer = QStringLiteral("consumer");
    // Existing consumer items go first, so the result has exactly one however often this is
    // applied: "t=1&consumer=old" becomes "t=1&consumer=presentationMirror".
    query.removeAllQueryItems(consumer);
    query.addQueryItem(consumer, QString::fromLatin1(PresentationSnapshot::mirrorConsumer));
    parsed.setQuery(query);
    return parsed.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

std::optional<std::int64_t> presentationWholeNumber(const QVariant &value)
{
    return wholeNumber(value);
}

QVariantMap PresentationViewportSnapshot::toMap() const
{
    return {
        {translationXKey, transformation.translationX},
        {translationYKey, transformation.translationY},
        {scaleKey, transformation.scale},
        {modeKey, QString::fromLatin1(presentationModeName(mode))},
        {allowBordersKey, allowBorders},
        {contentWidthKey, contentSize.width},
        {contentHeightKey, contentSize.height},
        {maxRotationKey, maxRotation},
    };
}

PresentationViewportSnapshot PresentationViewportSnapshot::fromMap(const QVariant &value)
{
    PresentationViewportSnapshot viewport;
    // The default-constructed viewport supplies the initial values, so returning it here needs no
    // field to be set.
    if (!isMap(value))
        return viewport;
    const QVariantMap map = value.toMap();
    viewport.transformation.translationX = readReal(map.value(translationXKey));
    viewport.transformation.translationY = readReal(map.value(translationYKey));
    // The fallback is 1.0 and not readReal's usual 0, because the neutral scale is 1.
    viewport.transformation.scale = readReal(map.value(scaleKey), 1.0);
    const QVariant mode = map.value(modeKey);
    // The match is exact and case-sensitive; any other value leaves the mode at the default Free.
    if (mode.typeId() == QMetaType::QString && mode.toString() == QStringLiteral("constrained"))
        viewport.mode = ViewMode::Constrained;
    else if (mode.typeId() == QMetaType::QString && mode.toString() == QStringLiteral("autozoom"))
        viewport.mode = ViewMode::Autozoom;
    const QVariant borders = map.value(allowBordersKey);
    // The type is tested as well as the value, so a number 0 or a missing key still allows
    // borders.
    viewport.allowBorders = !(borders.typeId() == QMetaType::Bool && !borders.toBool());
    viewport.contentSize = {readReal(map.value(contentWidthKey)),
                            readReal(map.value(contentHeightKey))};
    viewport.maxRotation = readReal(map.value(maxRotationKey));
    return viewport;
}

std::string PresentationSnapshot::videoSignature() const
{
    // The placeholder keeps every part in its slot. Id "a" with on-demand URL "u" gives
    // "a|u|null|null|null|null", while the same URL as live stream gives
    // "a|null|u|null|null|null".
    const auto partOf = [](const std::optional<std::string> &text) {
        return text.value_or("null");
    };
    std::string signature = video.id;
    // Position, speed, size, headers and viewport are left out, so a change in those alone does
    // not ask for the video to be opened again.
    for (const auto &part :
         {partOf(video.vodUrl), partOf(video.liveUrl),
          partOf(video.startTime ? std::optional(formatIsoTimeUtc(*video.startTime))
                                 : std::nullopt),
          partOf(playbackHandleId),
          partOf(endpointGeneration ? std::optional(std::to_string(*endpointGeneration))
                                    : std::nullopt)}) {
        signature += '|';
        signature += part;
    }
    return signature;
}

QVariantMap PresentationSnapshot::toMap() const
{
    // One flag decides both the headers and the handle keys, so a map carries one or the other,
    // never both. A snapshot with just one of the two handle fields is written as unbound, without
    // either key.
    const bool bound = isHandleBound();
    // Absent URLs and an absent start time keep their keys with a null value, whereas an absent
    // latency is written as 0.
    QVariantMap videoMap{
        {idKey, QString::fromStdString(video.id)},
        {widthKey, video.size.width},
        {heightKey, video.size.height},
        {urlKey, optionalText(video.vodUrl)},
        {liveUrlKey, optionalText(video.liveUrl)},
        {startTimeKey, video.startTime
                           ? QVariant(QString::fromStdString(formatIsoTimeUtc(*video.startTime)))
                           : QVariant()},
        {timelineScaleKey, video.timelineScale},
        {latencyKey, qint64(video.latency.value_or(milliseconds{0}).count())},
    };
    // A handle-bound video is fetched from our own media server, which needs no headers; the
    // headers may carry credentials, so they never travel with it.
    if (!bound) {
        QVariantMap headers;
        for (const auto &[name, value] : video.requestHeaders)
            headers.insert(QString::fromStdString(name), QString::fromStdString(value));
        // An unbound video has this key even without headers, then with a null value; a bound one
        // lacks the key altogether.
        videoMap.insert(headersKey, headers.isEmpty() ? QVariant() : QVariant(headers));
    }
    QVariantMap map{
        {videoKey, videoMap},      {positionKey, qint64(position.count())}, {playingKey, isPlaying},
        {speedKey, playbackSpeed}, {viewportKey, viewport.toMap()},
    };
    if (bound) {
        map.insert(handleIdKey, QString::fromStdString(*playbackHandleId));
        map.insert(generationKey, qint64(*endpointGeneration));
    }
    return map;
}

std::optional<PresentationSnapshot> PresentationSnapshot::fromMap(const QVariantMap &map)
{
    const QVariant videoValue = map.value(videoKey);
    if (!isMap(videoValue))
        return std::nullopt;
    const QVariantMap videoMap = videoValue.toMap();
    PresentationSnapshot snapshot;
    auto id = readString(videoMap.value(idKey));
    snapshot.video.vodUrl = readString(videoMap.value(urlKey));
    snapshot.video.liveUrl = readString(videoMap.value(liveUrlKey));
    // One URL of either sort is enough. The id stays in its optional until this test has passed
    // and is moved out afterwards.
    if (!id || (!snapshot.video.vodUrl && !snapshot.video.liveUrl))
        return std::nullopt;
    snapshot.video.id = std::move(*id);

    snapshot.playbackHandleId = readString(map.value(handleIdKey));
    // Read with wholeNumber so that a missing generation stays distinct from 0, which is a valid
    // one.
    snapshot.endpointGeneration = wholeNumber(map.value(generationKey));

    const QVariant kind = map.value(kindKey);
    const bool boundKindNamed =
        kind.typeId() == QMetaType::QString && kind.toString() == QLatin1String(boundKind);
    // Either sign marks the map as bound, and the test below then demands both. A handle id under
    // the unbound kind, or with no kind at all, is refused instead of being read as an unbound
    // video. The output of toMap for a bound snapshot therefore needs the kind added by wire
    // before it can be read here.
    const bool bound = boundKindNamed || snapshot.playbackHandleId.has_value();
    if (bound) {
        if (!boundKindNamed || !snapshot.playbackHandleId || !snapshot.endpointGeneration ||
            *snapshot.endpointGeneration < 0)
            return std::nullopt;
        // An absent URL is skipped, but a single one that does not belong to the handle refuses
        // the whole snapshot.
        for (const auto &url : {snapshot.video.vodUrl, snapshot.video.liveUrl}) {
            if (url && !pointsAtHandle(*url, *snapshot.playbackHandleId))
                return std::nullopt;
        }
    }

    snapshot.video.size = {readReal(videoMap.value(widthKey)), readReal(videoMap.value(heightKey))};
    // Headers found in a bound map are ignored, matching toMap, which does not write them there.
    if (!bound)
        snapshot.video.requestHeaders = readStringMap(videoMap.value(headersKey));
    snapshot.video.startTime = readTime(videoMap.value(startTimeKey));
    snapshot.video.timelineScale = readReal(videoMap.value(timelineScaleKey), 1.0);
    // Set in every snapshot read from a map: a missing or unreadable latency becomes 0 ms, not an
    // empty optional.
    snapshot.video.latency = milliseconds{readInteger(videoMap.value(latencyKey))};

    snapshot.position = milliseconds{readInteger(map.value(positionKey))};
    const QVariant playing = map.value(playingKey);
    // Playing requires the bool true; a number 1 or a missing key reads as paused.
    snapshot.isPlaying = playing.typeId() == QMetaType::Bool && playing.toBool();
    snapshot.playbackSpeed = readReal(map.value(speedKey), 1.0);
    snapshot.viewport = PresentationViewportSnapshot::fromMap(map.value(viewportKey));
    return snapshot;
}

// Position, speed, viewport and the remaining video data carry over from this snapshot. With
// handle and generation both set, the copy counts as handle-bound, so it travels under the bound
// kind. The added query does not disturb pointsAtHandle, which looks at scheme, host and path.
PresentationSnapshot PresentationSnapshot::withPlaybackEndpoint(const std::string &handleId) const
{
    PresentationSnapshot endpoint = *this;
    endpoint.video.vodUrl = withMirrorConsumer(video.vodUrl);
    endpoint.video.liveUrl = withMirrorConsumer(video.liveUrl);
    endpoint.video.requestHeaders.clear();
    endpoint.playbackHandleId = handleId;
    endpoint.endpointGeneration = 0;
    return endpoint;
}

std::chrono::milliseconds
PresentationSnapshotEnvelope::currentTargetPosition(std::chrono::system_clock::time_point now) const
{
    // Covers a send time equal to or later than now, so the elapsed time used below is not
    // negative.
    if (!snapshot.isPlaying || now <= sentAt)
        return snapshot.position;
    const auto elapsed = std::chrono::duration_cast<milliseconds>(now - sentAt);
    const double moved = double(elapsed.count()) * snapshot.playbackSpeed;
    // A speed from the wire may be anything; a non-finite or unbounded advance is no position.
    constexpr double limit = 1e15;
    // Tested before llround, which needs a finite value in range. For a normal case, position
    // 10000 ms sent 2000 ms ago at speed 1.5 gives moved = 3000 and a result of 13000 ms.
    if (!std::isfinite(moved) || std::abs(moved) > limit)
        return snapshot.position;
    return snapshot.position + milliseconds{std::llround(moved)};
}

// The map is taken by value, so the additions do not touch the caller's own. Insert replaces an
// existing entry, so the values given here win over equal keys already in the map.
QVariantMap PresentationSnapshotEnvelope::wire(QVariantMap snapshotMap, std::string_view kind,
                                               std::int64_t revision, std::int64_t sentAtMs)
{
    snapshotMap.insert(kindKey, QString::fromUtf8(kind.data(), qsizetype(kind.size())));
    snapshotMap.insert(revisionKey, qint64(revision));
    snapshotMap.insert(sentAtKey, qint64(sentAtMs));
    return snapshotMap;
}

QVariantMap PresentationSnapshotEnvelope::wire(const PresentationSnapshot &snapshot,
                                               std::int64_t revision,
                                               std::chrono::system_clock::time_point sentAt)
{
    // The cast cuts the time to whole milliseconds, so an envelope read back can differ from the
    // sent time by less than one.
    const auto sentAtMs =
        std::chrono::duration_cast<milliseconds>(sentAt.time_since_epoch()).count();
    // wireKind and toMap both go by isHandleBound, so the kind agrees with the keys present, as
    // fromMap requires.
    return wire(snapshot.toMap(), snapshot.wireKind(), revision, sentAtMs);
}

std::optional<PresentationSnapshotEnvelope>
PresentationSnapshotEnvelope::fromMap(const QVariantMap &map)
{
    const QVariant kind = map.value(kindKey);
    // Checked before the snapshot is read, because the snapshot reader by itself accepts a missing
    // or unknown kind for a video without a handle.
    if (kind.typeId() != QMetaType::QString ||
        (kind.toString() != QLatin1String(PresentationSnapshot::unboundKind) &&
         kind.toString() != QLatin1String(PresentationSnapshot::boundKind)))
        return std::nullopt;
    auto snapshot = PresentationSnapshot::fromMap(map);
    if (!snapshot)
        return std::nullopt;
    PresentationSnapshotEnvelope envelope;
    // An unreadable revision or send time becomes 0 and does not refuse the envelope.
    envelope.revision = readInteger(map.value(revisionKey));
    envelope.sentAt = timeFromEpochMillis(readInteger(map.value(sentAtKey)));
    envelope.snapshot = std::move(*snapshot);
    return envelope;
}

std::optional<PresentationSnapshotEnvelope>
PresentationSnapshotEnvelope::fromMethodCall(const MethodCall &call)
{
    if (!isMap(call.arguments))
        return std::nullopt;
    return fromMap(call.arguments.toMap());
}

} // namespace zavro

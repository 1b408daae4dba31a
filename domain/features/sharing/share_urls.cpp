/*
 * Writes share URLs and reads long ones back into payloads. Building collects key and value pairs
 * in a fixed order and encodes each one as it is joined. Parsing splits the path and the query
 * separately, decodes the pieces only after splitting, and then checks path, kind, version and
 * fields in that order, so the first failure is the one reported. The helpers return an empty
 * optional for unusable input, which the parser turns into an error value.
 */
#include "domain/features/sharing/share_urls.h"

#include "core/format/percent_encoding.h"

#include <QByteArray>
#include <QString>

#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

namespace zavro {

namespace {

constexpr int titleUnits = 80;
constexpr int sharerUnits = 40;
constexpr int thumbnailUnits = 512;

/// Exactly three decimals, independent of the locale. A position is our own scene's and always
/// finite; a non-finite one is written as 0 rather than as a word no reader accepts.
std::string threeDecimals(double value)
{
    if (!std::isfinite(value))
        value = 0;
    char buffer[64];
    // Fixed notation avoids exponents: 12.5 becomes "12.500" and 0.0004 becomes "0.000".
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    // A huge value such as 1e300 needs more digits than the buffer holds; `to_chars` then reports
    // an error and the text falls back to zero.
    if (error != std::errc())
        return "0.000";
    return std::string(buffer, end);
}

// Plus signs become spaces before the percent escapes are decoded. In the other order an escaped
// plus would be lost: "a+b%2Bc" must give "a b+c".
std::string formDecode(std::string_view text)
{
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    bytes.replace('+', ' ');
    // Invalid UTF-8 from a peer becomes replacement characters, never raw bytes in a title.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes)).toStdString();
}

/// The query pairs of a URL in their order, form-decoded; the first of a repeated key counts.
std::vector<std::pair<std::string, std::string>> queryPairs(std::string_view url)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto question = url.find('?');
    if (question == std::string_view::npos)
        return pairs;
    auto query = url.substr(question + 1);
    // Without a '#', `find` returns `npos` and `substr` keeps the whole query.
    query = query.substr(0, query.find('#'));
    // Each round takes the text up to the next '&'. "a=1&&b" yields a with "1" and b with an empty
    // value; the empty part between the two ampersands is skipped.
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (part.empty())
            continue;
        // Only the first '=' separates, so "t=a=b" gives t the value "a=b".
        const auto eq = part.find('=');
        pairs.emplace_back(formDecode(part.substr(0, eq)), eq == std::string_view::npos
                                                               ? std::string{}
                                                               : formDecode(part.substr(eq + 1)));
    }
    return pairs;
}

// The decoded path segments without scheme and host: "/share/scene?v=1" gives "share" and "scene".
// A trailing slash adds an empty last segment, and a host with no path gives none.
std::vector<std::string> pathSegments(std::string_view url)
{
    // Query and fragment go first, so that a "://" inside a query value is not taken for the end
    // of the scheme.
    auto rest = url.substr(0, url.find_first_of("?#"));
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) {
        rest = rest.substr(scheme + 3);
        const auto slash = rest.find('/');
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    }
    if (!rest.empty() && rest.front() == '/')
        rest.remove_prefix(1);
    std::vector<std::string> segments;
    if (rest.empty())
        return segments;
    while (true) {
        const auto slash = rest.find('/');
        // Decoding happens after the split, so an escaped slash ("%2F") stays inside its segment.
        // `std::min` turns `npos` into the length of the remaining text for the last segment.
        segments.push_back(
            QString::fromUtf8(QByteArray::fromPercentEncoding(
                                  QByteArray(rest.substr(0, slash).data(),
                                             static_cast<qsizetype>(std::min(slash, rest.size())))))
                .toStdString());
        if (slash == std::string_view::npos)
            break;
        rest = rest.substr(slash + 1);
    }
    return segments;
}

std::optional<std::string> valueOf(const std::vector<std::pair<std::string, std::string>> &pairs,
                                   std::string_view key)
{
    for (const auto &[k, v] : pairs) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

// Makes a key with an empty value, as in "org=", count the same as an absent key.
std::optional<std::string> nonEmpty(std::optional<std::string> value)
{
    if (value && value->empty())
        return std::nullopt;
    return value;
}

/// Whole text as a number; a peer's "inf", "nan" or a value whose milliseconds leave 64 bits is
/// no position.
std::optional<double> finiteSeconds(const std::optional<std::string> &text)
{
    if (!text || text->empty())
        return std::nullopt;
    double value = 0;
    const auto *begin = text->data();
    const auto *end = begin + text->size();
    // `from_chars` ignores the locale and stops at the first character it can't use. Comparing
    // `stop` with `end` therefore rejects "1.5x" and "1,5" instead of reading a prefix.
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    // The limit lies just under 2^63, about 9.223e18, and `fabs` applies it to negative values as
    // well.
    if (std::fabs(value * 1000.0) >= 9.2e18)
        return std::nullopt;
    return value;
}

// Accepts only text that is an integer from end to end: "1" passes, while "1.0", " 1" and a number
// too large for `long long` give none.
std::optional<long long> wholeNumber(const std::optional<std::string> &text)
{
    if (!text || text->empty())
        return std::nullopt;
    long long value = 0;
    const auto *begin = text->data();
    const auto *end = begin + text->size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

const char *shareKindSegment(ShareKind kind)
{
    return kind == ShareKind::Scene ? "scene" : "session";
}

const char *longUrlParseErrorName(LongUrlParseError error)
{
    switch (error) {
    case LongUrlParseError::InvalidPath: return "invalidPath";
    case LongUrlParseError::UnknownKind: return "unknownKind";
    case LongUrlParseError::MissingVersion: return "missingVersion";
    case LongUrlParseError::UnsupportedVersion: return "unsupportedVersion";
    case LongUrlParseError::MissingRequiredParam: return "missingRequiredParam";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new one lacks a case.
    return "invalidPath";
}

std::string formEncodeComponent(std::string_view text)
{
    return formEncoded(text);
}

std::string trimmedAndCutUtf16(std::string_view text, int maxUnits)
{
    // Trimming comes before measuring, so surrounding white space does not use up the limit.
    // Lengths count UTF-16 units, not bytes or visible characters.
    auto value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    if (value.size() > maxUnits) {
        // With a limit of 2, "a" followed by an emoji is 3 units long; unit 1 is the emoji's high
        // half, so the cut moves back to 1 and leaves "a".
        qsizetype cut = maxUnits;
        // Never split a surrogate pair: the cut text would carry a lone half.
        if (cut > 0 && value.at(cut - 1).isHighSurrogate())
            --cut;
        value.truncate(cut);
    }
    return value.toStdString();
}

LongUrlBuilder::LongUrlBuilder(std::string landingBaseUrl, int version)
    : m_base(std::move(landingBaseUrl)), m_version(version)
{}

std::string LongUrlBuilder::build(const ShareScenePayload &payload) const
{
    // A vector keeps the parameters in this order. These five are written even when empty, yet
    // `LongUrlParser` rejects a scene URL whose `ses` or `vid` is empty, so the payload needs
    // both.
    std::vector<std::pair<std::string, std::string>> pairs{
        {"v", std::to_string(m_version)},
        {"ses", payload.sessionId},
        {"vid", payload.videoId},
        {"start", threeDecimals(payload.startSeconds)},
        {"dur", threeDecimals(payload.durationSeconds)},
    };
    const auto addIfPresent = [&pairs](const char *key, const std::optional<std::string> &value) {
        if (value && !value->empty())
            pairs.emplace_back(key, *value);
    };
    // Emptiness is tested after trimming, so a title made only of spaces adds no parameter.
    const auto addCut = [&pairs](const char *key, const std::optional<std::string> &value,
                                 int maxUnits) {
        if (!value)
            return;
        auto cut = trimmedAndCutUtf16(*value, maxUnits);
        if (!cut.empty())
            pairs.emplace_back(key, std::move(cut));
    };
    addIfPresent("org", payload.organisationId);
    addIfPresent("ent", payload.entityId);
    addCut("t", payload.title, titleUnits);
    addCut("c", payload.sharerName, sharerUnits);
    addCut("thumb", payload.thumbnailUrl, thumbnailUnits);

    std::string url = m_base + "/share/" + shareKindSegment(ShareKind::Scene) + "?";
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0)
            url += '&';
        // Encoding each key and value on its own keeps an '&' or '=' in a title from being read as
        // a separator.
        url += formEncodeComponent(pairs[i].first) + "=" + formEncodeComponent(pairs[i].second);
    }
    return url;
}

std::string LongUrlBuilder::buildSessionShare(std::string_view token) const
{
    return m_base + "/share/" + shareKindSegment(ShareKind::Session) +
           "?v=" + std::to_string(m_version) + "&share=" + std::string(token);
}

LongUrlParseResult LongUrlParser::parse(std::string_view url) const
{
    const auto fail = [](LongUrlParseError error) {
        return LongUrlParseResult{LongUrlParseFailure{error}};
    };
    const auto segments = pathSegments(url);
    std::optional<std::string> kindSegment;
    // The first "share" segment decides, whatever precedes it, so "/app/share/scene" is accepted.
    // "/share" alone is an invalid path, whereas "/share/" has an empty kind segment and fails as
    // an unknown kind.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i] == "share") {
            if (i + 1 < segments.size())
                kindSegment = segments[i + 1];
            break;
        }
    }
    if (!kindSegment)
        return fail(LongUrlParseError::InvalidPath);
    std::optional<ShareKind> kind;
    // Comparing with `shareKindSegment` ties the parser to the spelling the builder writes; the
    // match is case-sensitive.
    for (const auto candidate : {ShareKind::Scene, ShareKind::Session}) {
        if (*kindSegment == shareKindSegment(candidate))
            kind = candidate;
    }
    if (!kind)
        return fail(LongUrlParseError::UnknownKind);

    const auto pairs = queryPairs(url);
    // An absent, empty or non-numeric version counts as missing; a number other than the supported
    // one is unsupported. Checking this before the fields reports a URL of another version as
    // such, not as one lacking parameters.
    const auto version = wholeNumber(valueOf(pairs, "v"));
    if (!version)
        return fail(LongUrlParseError::MissingVersion);
    if (*version != m_supportedVersion)
        return fail(LongUrlParseError::UnsupportedVersion);
    const auto sessionId = nonEmpty(valueOf(pairs, "ses"));
    if (!sessionId)
        return fail(LongUrlParseError::MissingRequiredParam);
    const auto organisationId = nonEmpty(valueOf(pairs, "org"));

    // Session links need no video or span, so `vid`, `start` and `dur` are not looked at here.
    if (*kind == ShareKind::Session) {
        ShareSessionPayload payload;
        payload.sessionId = *sessionId;
        payload.organisationId = organisationId;
        payload.entityId = nonEmpty(valueOf(pairs, "ent"));
        payload.title = nonEmpty(valueOf(pairs, "t"));
        payload.sharerName = nonEmpty(valueOf(pairs, "c"));
        payload.thumbnailUrl = nonEmpty(valueOf(pairs, "thumb"));
        return LongUrlParseSuccess{SharePayload{std::move(payload)}};
    }
    const auto videoId = nonEmpty(valueOf(pairs, "vid"));
    const auto start = finiteSeconds(valueOf(pairs, "start"));
    const auto duration = finiteSeconds(valueOf(pairs, "dur"));
    // A malformed number is reported like an absent one: "start=inf" also ends as
    // `MissingRequiredParam`.
    if (!videoId || !start || !duration)
        return fail(LongUrlParseError::MissingRequiredParam);
    ShareScenePayload payload;
    payload.sessionId = *sessionId;
    payload.videoId = *videoId;
    payload.startSeconds = *start;
    payload.durationSeconds = *duration;
    payload.organisationId = organisationId;
    payload.entityId = nonEmpty(valueOf(pairs, "ent"));
    payload.title = nonEmpty(valueOf(pairs, "t"));
    payload.sharerName = nonEmpty(valueOf(pairs, "c"));
    payload.thumbnailUrl = nonEmpty(valueOf(pairs, "thumb"));
    return LongUrlParseSuccess{SharePayload{std::move(payload)}};
}

ShortUrlBuilder::ShortUrlBuilder(std::string shortLinkBaseUrl) : m_base(std::move(shortLinkBaseUrl))
{
    // Drops one trailing slash, since `build` inserts its own.
    if (!m_base.empty() && m_base.back() == '/')
        m_base.pop_back();
}

// The code goes in unencoded, which suits the letters and digits of
// `ShareCodeGenerator::alphabet`.
std::string ShortUrlBuilder::build(std::string_view code) const
{
    return m_base + "/" + std::string(code);
}

} // namespace zavro

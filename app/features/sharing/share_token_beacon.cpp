/*
 * Swaps the share token of an incoming link for a short random reference and derives a repeatable
 * inbox code from a location. `shareLandingLocation` stashes the token in the beacon's map and
 * writes the reference into the location; whoever later reads that reference gets the token back
 * through `take`, once. The inbox code functions work on the location text alone and share no
 * state with the beacon.
 */
#include "app/features/sharing/share_token_beacon.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace zavro {

namespace {

constexpr auto beaconInboxCodeKey = "_inboxCode";

// A location's path and query, the query as it stands (fully encoded).
std::string locationOf(const QUrl &url)
{
    const auto path = url.path(QUrl::FullyEncoded).toStdString();
    if (!url.hasQuery())
        return path;
    return path + "?" + url.query(QUrl::FullyEncoded).toStdString();
}

QUrl parsedLocation(const std::string &location)
{
    return QUrl(QString::fromStdString(location), QUrl::TolerantMode);
}

} // namespace

std::string ShareTokenBeacon::stash(std::string token)
{
    std::string reference;
    auto *random = QRandomGenerator::system();
    // Digits are appended as characters, so leading zeros survive: a reference such as 00417293
    // keeps its full length of 8.
    for (int i = 0; i < 8; ++i)
        reference += static_cast<char>('0' + random->bounded(10));
    m_tokens.insert_or_assign(reference, std::move(token));
    return reference;
}

std::optional<std::string> ShareTokenBeacon::take(const std::string &reference)
{
    const auto found = m_tokens.find(reference);
    if (found == m_tokens.end())
        return std::nullopt;
    // The token is moved out before the erase, which invalidates `found`.
    auto token = std::move(found->second);
    m_tokens.erase(found);
    return token;
}

std::string shareLandingLocation(const QUrl &uri, ShareTokenBeacon &beacon)
{
    QUrlQuery query(uri);
    const auto token = query.queryItemValue(QStringLiteral("share"), QUrl::FullyDecoded);
    if (token.isEmpty())
        return locationOf(uri);
    const auto reference = beacon.stash(token.toStdString());
    QUrlQuery rebuilt;
    bool placed = false;
    // With the reference 01234567, "/s?share=abc&x=1" becomes "/s?shareRef=01234567&x=1". A
    // "shareRef" already in the link is dropped, so that the location carries just the one stashed
    // here, and repeated "share" items collapse into the first one's place.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyEncoded)) {
        if (key == u"shareRef")
            continue;
        if (key == u"share") {
            if (!placed)
                rebuilt.addQueryItem(QStringLiteral("shareRef"), QString::fromStdString(reference));
            placed = true;
            continue;
        }
        rebuilt.addQueryItem(key, value);
    }
    QUrl location;
    location.setPath(uri.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    location.setQuery(rebuilt.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    return locationOf(location);
}

std::string withoutInboxCode(const std::string &location)
{
    auto url = parsedLocation(location);
    QUrlQuery query(url);
    // Without the parameter the text is returned untouched, not re-encoded by a round trip through
    // QUrl.
    if (!query.hasQueryItem(QString::fromLatin1(beaconInboxCodeKey)))
        return location;
    query.removeAllQueryItems(QString::fromLatin1(beaconInboxCodeKey));
    const auto path = url.path(QUrl::FullyEncoded).toStdString();
    if (query.isEmpty())
        return path;
    return path + "?" + query.query(QUrl::FullyEncoded).toStdString();
}

std::string stableInboxCode(const std::string &location)
{
    const QUrlQuery query(parsedLocation(location));
    const auto code =
        query.queryItemValue(QString::fromLatin1(beaconInboxCodeKey), QUrl::FullyDecoded);
    if (!code.isEmpty())
        return code.toStdString();
    // An empty "_inboxCode" also ends up here and is stripped before hashing, so
    // "/s?x=1&_inboxCode=" and "/s?x=1" give the same code.
    const auto digest = QCryptographicHash::hash(
        QByteArray::fromStdString(withoutInboxCode(location)), QCryptographicHash::Sha1);
    return "local_" + digest.toHex().left(12).toStdString();
}

} // namespace zavro

/*
 * Translates two status enums to and from their stored words and derives the row key of a session
 * share. One table per enum serves both directions, so writing and reading use the same words. A
 * lookup without a match falls back to a default instead of reporting an error.
 */
#include "domain/features/sharing/imported_session.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <array>
#include <utility>

namespace zavro {

namespace {

// A new enum value needs a row here and a larger array size; without the row it would be written
// as "active" and its own word read back as `Active`.
constexpr std::array<std::pair<ImportedShareStatus, const char *>, 5> shareStatusTexts{{
    {ImportedShareStatus::Active, "active"},
    {ImportedShareStatus::Revoked, "revoked"},
    {ImportedShareStatus::Expired, "expired"},
    {ImportedShareStatus::Claimed, "claimed"},
    {ImportedShareStatus::TerminalFailed, "terminal_failed"},
}};

constexpr std::array<std::pair<ImportedSessionVideoStatus, const char *>, 8> videoStatusTexts{{
    {ImportedSessionVideoStatus::Uploaded, "uploaded"},
    {ImportedSessionVideoStatus::Live, "live"},
    {ImportedSessionVideoStatus::Pending, "pending"},
    {ImportedSessionVideoStatus::Blocked, "blocked"},
    {ImportedSessionVideoStatus::Uploading, "uploading"},
    {ImportedSessionVideoStatus::Available, "available"},
    {ImportedSessionVideoStatus::Failed, "failed"},
    {ImportedSessionVideoStatus::Purged, "purged"},
}};

} // namespace

const char *importedShareStatusWire(ImportedShareStatus status)
{
    for (const auto &[value, text] : shareStatusTexts) {
        if (value == status)
            return text;
    }
    return "active";
}

ImportedShareStatus importedShareStatusFromWire(std::string_view text)
{
    for (const auto &[value, wire] : shareStatusTexts) {
        // The comparison is exact and case-sensitive: "revoked" gives `Revoked`, but "Revoked"
        // matches no row and falls through to `Active`.
        if (text == wire)
            return value;
    }
    return ImportedShareStatus::Active;
}

const char *importedSessionVideoStatusWire(ImportedSessionVideoStatus status)
{
    for (const auto &[value, text] : videoStatusTexts) {
        if (value == status)
            return text;
    }
    return "pending";
}

ImportedSessionVideoStatus importedSessionVideoStatusFromWire(std::string_view text)
{
    for (const auto &[value, wire] : videoStatusTexts) {
        if (text == wire)
            return value;
    }
    return ImportedSessionVideoStatus::Pending;
}

std::string shareSessionKey(std::string_view token)
{
    const auto digest = QCryptographicHash::hash(
        QByteArray(token.data(), static_cast<qsizetype>(token.size())), QCryptographicHash::Sha1);
    // Keeps 24 of the digest's 40 hex digits, so a key has 30 characters with its prefix. Changing
    // the prefix, hash or length would give a known token a different key from the one its row was
    // stored under.
    return "share_" + digest.toHex().left(24).toStdString();
}

} // namespace zavro

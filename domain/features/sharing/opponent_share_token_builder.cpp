/*
 * Signs a session id into a compact binary token and writes it as text that fits in a URL. The
 * inputs are checked first, so the layout can rely on fixed sizes for everything but the session
 * id. The purpose label goes into the signature but not into the token, so whoever checks a token
 * must already know the label. The strict decoder also serves the signing key model.
 */
#include "domain/features/sharing/opponent_share_token_builder.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>

#include <utility>

namespace zavro {

namespace {

// 16 characters of 6 bits are 96 bits, exactly 12 bytes, so a key id needs no padding.
constexpr std::size_t keyIdChars = 16;
constexpr std::size_t keyIdBytes = 12;
constexpr std::size_t maxSessionIdBytes = 64;
constexpr qsizetype tagBytes = 16;

QByteArray bytesOf(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

bool isBase64UrlChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

} // namespace

OpponentShareTokenBuilder::OpponentShareTokenBuilder(std::string purposeLabel)
    : m_purpose(std::move(purposeLabel))
{}

std::optional<std::string> OpponentShareTokenBuilder::base64UrlDecodeStrict(std::string_view text)
{
    // Four characters hold three bytes. A remainder of 2 or 3 characters gives one or two more,
    // but a single one holds 6 bits, less than a byte.
    if (text.empty() || text.size() % 4 == 1)
        return std::nullopt;
    // Runs before padding is added, so a "=" in the input is refused and the decoder sees only the
    // padding appended below.
    for (const char c : text) {
        if (!isBase64UrlChar(c))
            return std::nullopt;
    }
    // "QUI" becomes "QUI=", which decodes to the two bytes "AB".
    auto padded = bytesOf(text);
    while (padded.size() % 4 != 0)
        padded += '=';
    const auto decoded = QByteArray::fromBase64Encoding(
        padded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded.toStdString();
}

std::string OpponentShareTokenBuilder::base64UrlEncodeUnpadded(std::string_view bytes)
{
    return bytesOf(bytes)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

std::optional<std::string> OpponentShareTokenBuilder::decodeKeyId(std::string_view text)
{
    if (text.size() != keyIdChars)
        return std::nullopt;
    auto bytes = base64UrlDecodeStrict(text);
    if (!bytes || bytes->size() != keyIdBytes)
        return std::nullopt;
    return bytes;
}

Result<std::string> OpponentShareTokenBuilder::build(std::string_view rawKey,
                                                     std::string_view keyId,
                                                     std::string_view sessionId) const
{
    const auto keyIdBytesDecoded = decodeKeyId(keyId);
    if (!keyIdBytesDecoded)
        return Failure::validation({{"keyId", {"must be 16 base64url chars"}}});
    if (sessionId.empty() || sessionId.size() > maxSessionIdBytes)
        return Failure::validation({{"sessionId", {"must be 1..64 bytes"}}});
    if (m_purpose.size() != purposeLength)
        return Failure::validation({{"purpose", {"must be 8 bytes"}}});

    // The signed message has no length byte, yet stays unambiguous: all other parts are fixed at 1
    // + 12 + 8 = 21 bytes, so the rest is the session id.
    QByteArray message;
    message += version;
    message += bytesOf(*keyIdBytesDecoded);
    message += bytesOf(sessionId);
    message += bytesOf(m_purpose);
    const auto tag =
        QMessageAuthenticationCode::hash(message, bytesOf(rawKey), QCryptographicHash::Sha256)
            .left(tagBytes);

    QByteArray token;
    token += version;
    token += bytesOf(*keyIdBytesDecoded);
    // The check above caps the length at 64, so it fits one byte. A 36-byte id gives 1 + 12 + 1 +
    // 36 + 16 = 66 bytes, or 88 characters.
    token += static_cast<char>(sessionId.size());
    token += bytesOf(sessionId);
    token += tag;
    return base64UrlEncodeUnpadded(std::string_view(token.constData(), token.size()));
}

} // namespace zavro

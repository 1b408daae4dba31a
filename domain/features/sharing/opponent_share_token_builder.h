#pragma once

#include "core/result/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// Builds version-2 opponent share tokens: version byte 2, the 12 key id bytes, the session id's
/// UTF-8 length (1..64) and bytes, and the first 16 bytes of HMAC-SHA256 with the organisation's
/// raw key over version, key id, session id and the 8-byte purpose label the server checks with,
/// all as unpadded base64url. Stateless apart from the label; any thread.
class OpponentShareTokenBuilder
{
public:
    static constexpr char version = 2;
    static constexpr std::size_t purposeLength = 8;

    explicit OpponentShareTokenBuilder(std::string purposeLabel);

    /// `rawKey` is the key's bytes. A Validation failure on "keyId" ("must be 16 base64url
    /// chars") or "sessionId" ("must be 1..64 bytes"), and on "purpose" for a label that is not 8
    /// bytes.
    Result<std::string> build(std::string_view rawKey, std::string_view keyId,
                              std::string_view sessionId) const;

    /// The 12 bytes of a 16-character key id, else none.
    static std::optional<std::string> decodeKeyId(std::string_view text);
    /// The bytes of unpadded base64url text; none for empty text, a character outside
    /// A-Z a-z 0-9 "-" "_" (padding included) or a length that cannot be decoded.
    static std::optional<std::string> base64UrlDecodeStrict(std::string_view text);
    static std::string base64UrlEncodeUnpadded(std::string_view bytes);

private:
    std::string m_purpose;
};

} // namespace zavro

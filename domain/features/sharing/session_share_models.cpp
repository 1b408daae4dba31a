/*
 * Translates the share enums to and from their wire texts, prints shares and signing keys with
 * their secrets masked, and decodes the signing key. Reading a wire text is exact and
 * case-sensitive, and an unknown text gives none, which leaves the choice of a fallback to the
 * caller. Key decoding relies on the token builder's strict base64url rules, so a key is judged
 * here by the same rules as a key id is when a token is built.
 */
#include "domain/features/sharing/session_share_models.h"

#include "domain/features/sharing/opponent_share_token_builder.h"
#include "domain/models/value_text.h"

namespace zavro {

const char *sessionShareAudienceWire(SessionShareAudience audience)
{
    return audience == SessionShareAudience::Opponent ? "opponent" : "viewer";
}

std::optional<SessionShareAudience> sessionShareAudienceFromWire(std::string_view text)
{
    if (text == "viewer")
        return SessionShareAudience::Viewer;
    if (text == "opponent")
        return SessionShareAudience::Opponent;
    return std::nullopt;
}

const char *sessionShareExpiresPresetWire(SessionShareExpiresPreset preset)
{
    return preset == SessionShareExpiresPreset::Unlimited ? "unlimited" : "default";
}

std::optional<SessionShareExpiresPreset> sessionShareExpiresPresetFromWire(std::string_view text)
{
    if (text == "default")
        return SessionShareExpiresPreset::Default;
    if (text == "unlimited")
        return SessionShareExpiresPreset::Unlimited;
    return std::nullopt;
}

const char *sessionShareOutboxStatusWire(SessionShareOutboxStatus status)
{
    // Without a default case, compilers can warn when a new status is not handled here. The return
    // after the switch covers values outside the enum.
    switch (status) {
    case SessionShareOutboxStatus::Pending: return "pending";
    case SessionShareOutboxStatus::Registered: return "registered";
    case SessionShareOutboxStatus::Failed: return "failed";
    case SessionShareOutboxStatus::Revoked: return "revoked";
    }
    return "pending";
}

std::optional<SessionShareOutboxStatus> sessionShareOutboxStatusFromWire(std::string_view text)
{
    // Compares against the writing function, so both directions share one spelling. A new status
    // must join this list too, or it would be written but not read back.
    for (const auto status :
         {SessionShareOutboxStatus::Pending, SessionShareOutboxStatus::Registered,
          SessionShareOutboxStatus::Failed, SessionShareOutboxStatus::Revoked}) {
        if (text == sessionShareOutboxStatusWire(status))
            return status;
    }
    return std::nullopt;
}

// An empty short code is fine: substr from position 0 clips to what is there. The creation time is
// left out of the text.
std::string PendingSessionShare::toString() const
{
    // A short code is the bearer of the link behind it: only its first two characters show.
    return ValueText("PendingSessionShare")
        .field("token", "[REDACTED]")
        .field("shortCode", shortCode.substr(0, 2) + "\u2026")
        .field("sessionId", sessionId)
        .field("audience", sessionShareAudienceWire(audience))
        .field("expiresPreset", sessionShareExpiresPresetWire(expiresPreset))
        .field("status", sessionShareOutboxStatusWire(status))
        .field("shareId", valueText(shareId))
        .field("attempts", valueText(attempts))
        .field("lastError", valueText(lastError))
        .str();
}

std::optional<std::string> ShareSigningKey::rawKey() const
{
    // 32 bytes take 43 unpadded characters: 40 give 30 bytes and the last 3 give two. The size
    // check refuses shorter and longer keys that decode well.
    auto bytes = OpponentShareTokenBuilder::base64UrlDecodeStrict(key);
    if (!bytes || bytes->size() != 32)
        return std::nullopt;
    return bytes;
}

bool ShareSigningKey::isUsable() const
{
    return OpponentShareTokenBuilder::decodeKeyId(keyId).has_value() && rawKey().has_value();
}

// The key id may show, since each token carries it readably; only the key itself is masked.
std::string ShareSigningKey::toString() const
{
    return ValueText("ShareSigningKey")
        .field("orgId", orgId)
        .field("keyId", keyId)
        .field("key", "[REDACTED]")
        .str();
}

} // namespace zavro

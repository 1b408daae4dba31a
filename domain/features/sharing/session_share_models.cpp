#include "domain/features/sharing/session_share_models.h"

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

std::string ShareSigningKey::toString() const
{
    return ValueText("ShareSigningKey")
        .field("orgId", orgId)
        .field("keyId", keyId)
        .field("key", "[REDACTED]")
        .str();
}

} // namespace zavro

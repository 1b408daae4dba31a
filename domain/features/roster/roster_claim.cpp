/*
 * Holds the pure rules behind roster claims: reading the self-registration word, checking a
 * token's form, deriving a changed preview and finding the teams a snapshot already covers. Each
 * function works on its arguments alone and returns a new value, so calls need no order. The text
 * functions only describe values for output.
 */
#include "domain/features/roster/roster_claim.h"

#include <algorithm>
#include <cctype>

namespace zavro {

const char *rosterClaimErrorReasonName(RosterClaimErrorReason reason)
{
    switch (reason) {
    case RosterClaimErrorReason::tokenInvalid: return "tokenInvalid";
    case RosterClaimErrorReason::network: return "network";
    case RosterClaimErrorReason::unknown: return "unknown";
    case RosterClaimErrorReason::notAuthenticated: return "notAuthenticated";
    case RosterClaimErrorReason::slotNotFound: return "slotNotFound";
    case RosterClaimErrorReason::slotAlreadyClaimed: return "slotAlreadyClaimed";
    case RosterClaimErrorReason::selfRegistrationDisabled: return "selfRegistrationDisabled";
    }
    // Reached only by a value outside the enumerators, which then reads like the `unknown` reason.
    return "unknown";
}

SelfRegistrationMode selfRegistrationModeFromWire(const std::optional<std::string> &word)
{
    if (word == "approval")
        return SelfRegistrationMode::approval;
    if (word == "open")
        return SelfRegistrationMode::open;
    // An unfamiliar word falls back to the most restrictive mode, so "Open" or a missing word
    // gives off.
    return SelfRegistrationMode::off;
}

ClaimPreview ClaimPreview::withUnclaimedSlots(std::vector<UnclaimedSlot> slots) const
{
    // Copies everything first, so the other fields keep their values: with a `rosterSlotCount` of
    // 15, passing two slots instead of three still leaves 15.
    ClaimPreview copy = *this;
    copy.unclaimedSlots = std::move(slots);
    return copy;
}

std::set<std::string> completedRosterClaimEntityIds(const MyRosterSnapshot &snapshot)
{
    std::set<std::string> ids;
    // Tests for "not rejected" rather than isApproved(), so pending links count. Approved e1,
    // pending e2 and rejected e3 give {e1, e2}; a team with one rejected and one pending slot is
    // still included.
    for (const auto &slot : snapshot.slots)
        if (slot.approvalState != RosterSlotApprovalState::rejected)
            ids.insert(slot.entityId);
    return ids;
}

bool isClaimToken(const std::string &token)
{
    // Both limits are inclusive: 32 and 128 characters pass, 31 and 129 do not.
    if (token.size() < 32 || token.size() > 128)
        return false;
    // Explicit ranges accept ASCII letters and digits whatever the locale, and avoid passing a
    // negative `char` to the <cctype> functions, which is undefined.
    return std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::string describe(const ClaimPreview &preview)
{
    const char *mode = preview.selfRegistration == SelfRegistrationMode::open       ? "open"
                       : preview.selfRegistration == SelfRegistrationMode::approval ? "approval"
                                                                                    : "off";
    return "ClaimPreview(org: " + preview.org.id + ", entity: " + preview.entity.id +
           ", unclaimedSlots: " + std::to_string(preview.unclaimedSlots.size()) +
           ", rosterSlotCount: " +
           (preview.rosterSlotCount ? std::to_string(*preview.rosterSlotCount) : "null") +
           ", selfRegistration: " + mode +
           ", takenNumbers: " + std::to_string(preview.takenNumbers.size()) + ")";
}

} // namespace zavro

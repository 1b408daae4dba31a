#pragma once

#include "domain/features/roster/my_roster_snapshot.h"

#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

/// Why a claim or profile operation did not succeed.
enum class RosterClaimErrorReason {
    /// The claim token is unknown, expired or revoked (or an invitation code leads nowhere).
    tokenInvalid,
    /// No usable answer: connection failure, time-out, or a status of 500 or above.
    network,
    /// A status the operation does not list.
    unknown,
    /// No access token at hand, or 401.
    notAuthenticated,
    slotNotFound,
    /// Someone else took the slot first.
    slotAlreadyClaimed,
    selfRegistrationDisabled,
};
/// The enum word ("tokenInvalid", ...), for logs.
const char *rosterClaimErrorReasonName(RosterClaimErrorReason reason);

/// Success of a claim or profile operation, with its value.
template <typename T> struct ClaimApiOk
{
    T value;
    bool operator==(const ClaimApiOk &) const = default;
};

struct ClaimApiErr
{
    RosterClaimErrorReason reason = RosterClaimErrorReason::unknown;
    bool operator==(const ClaimApiErr &) const = default;
};

/// The outcome of every operation of the claim and profile clients: refusals and transport
/// failures are values, never exceptions. `std::monostate` stands for "no value".
template <typename T = std::monostate>
using ClaimApiResult = std::variant<ClaimApiOk<T>, ClaimApiErr>;

/// Whether a player who finds no slot of his may add himself to the roster.
enum class SelfRegistrationMode { off, approval, open };
/// Exactly "approval" or "open"; everything else is off.
SelfRegistrationMode selfRegistrationModeFromWire(const std::optional<std::string> &word);

/// The organisation (club) that owns the team of a claim link.
struct ClaimOrg
{
    std::string id;
    std::string name;
    bool operator==(const ClaimOrg &) const = default;
};

/// The team of a claim link.
struct ClaimEntity
{
    std::string id;
    std::string name;
    bool operator==(const ClaimEntity &) const = default;
};

/// One free player place of the roster.
struct UnclaimedSlot
{
    std::string id;
    std::optional<std::string> name;
    /// The shirt number as the coach wrote it.
    std::optional<std::string> number;
    std::optional<std::string> position;
    bool operator==(const UnclaimedSlot &) const = default;
};

/// The public preview of a claim token.
struct ClaimPreview
{
    ClaimOrg org;
    ClaimEntity entity;
    /// In the server's order.
    std::vector<UnclaimedSlot> unclaimedSlots;
    /// How many slots the roster has, claimed or not.
    std::optional<int> rosterSlotCount;
    SelfRegistrationMode selfRegistration = SelfRegistrationMode::off;
    /// Shirt numbers already used in the team; never empty texts.
    std::vector<std::string> takenNumbers;

    /// The same preview with other free slots.
    ClaimPreview withUnclaimedSlots(std::vector<UnclaimedSlot> slots) const;
    bool operator==(const ClaimPreview &) const = default;
};

/// The slot the user holds after a claim or a self registration.
struct ClaimResult
{
    std::string rosterSlotId;
    std::string entityId;
    std::string personId;
    std::optional<std::string> number;
    std::optional<std::string> position;
    RosterSlotApprovalState approvalState = RosterSlotApprovalState::approved;
    bool operator==(const ClaimResult &) const = default;
};

/// The teams the user already belongs to through a slot: approved and pending links count,
/// rejected ones do not.
std::set<std::string> completedRosterClaimEntityIds(const MyRosterSnapshot &snapshot);

/// Claim tokens are 32 to 128 letters and digits.
bool isClaimToken(const std::string &token);

std::string describe(const ClaimPreview &preview);

} // namespace zavro

#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

/// Whether the team's coach has approved a claimed or self-registered roster slot.
enum class RosterSlotApprovalState { approved, pendingApproval, rejected };
/// "approved", "pendingApproval", "rejected".
const char *rosterSlotApprovalStateName(RosterSlotApprovalState state);
/// The wire word: exactly "pending_approval" or "rejected"; everything else (other casing, a
/// missing or unknown word) reads as approved.
RosterSlotApprovalState rosterSlotApprovalStateFromWire(const std::optional<std::string> &word);

/// One roster slot the user is linked to, in the server's words.
struct MyRosterSlot
{
    /// The empty text when the server sent none.
    std::string id;
    std::string entityId;
    std::string orgId;
    std::optional<std::string> entityName;
    std::optional<std::string> orgName;
    /// The shirt number as the coach wrote it.
    std::optional<std::string> number;
    std::optional<std::string> position;
    RosterSlotApprovalState approvalState = RosterSlotApprovalState::approved;

    bool isApproved() const { return approvalState == RosterSlotApprovalState::approved; }
    bool operator==(const MyRosterSlot &) const = default;
};

/// The roster slots the cloud links the user to, in the server's order.
struct MyRosterSnapshot
{
    std::vector<MyRosterSlot> slots;
    /// The ids of the approved slots: pending and rejected links do not make scenes the user's.
    std::set<std::string> slotIds() const;
    /// The approved slots in the order of `slots` (a repeated id stays repeated).
    std::vector<MyRosterSlot> approvedSlots() const;
    /// At least one slot waits for the coach's approval.
    bool hasPendingSlots() const;
    bool operator==(const MyRosterSnapshot &) const = default;
};

/// "MyRosterSlot(id: s1, entityId: e1, ..., approvalState: approved)", for logs and test output.
std::string describe(const MyRosterSlot &slot);

} // namespace zavro

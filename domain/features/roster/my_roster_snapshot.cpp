/*
 * Maps approval states to and from text and derives filtered views of a snapshot. The filters walk
 * `slots` afresh on each call and compare the enum, so nothing is cached and a changed `slots`
 * shows in the next answer. The names written for output differ from the wire words:
 * "pendingApproval" is printed, while "pending_approval" is read.
 */
#include "domain/features/roster/my_roster_snapshot.h"

namespace zavro {

namespace {

// A missing value and the text "null" print alike, so the output cannot be read back without loss.
std::string textOrNullWord(const std::optional<std::string> &value)
{
    return value ? *value : std::string("null");
}

} // namespace

const char *rosterSlotApprovalStateName(RosterSlotApprovalState state)
{
    switch (state) {
    case RosterSlotApprovalState::approved: return "approved";
    case RosterSlotApprovalState::pendingApproval: return "pendingApproval";
    case RosterSlotApprovalState::rejected: return "rejected";
    }
    // Answers only for a value outside the three enumerators; with no default case, a compiler can
    // warn when a new one lacks its case.
    return "approved";
}

RosterSlotApprovalState rosterSlotApprovalStateFromWire(const std::optional<std::string> &word)
{
    // An empty optional compares unequal to any text, so a missing word needs no check of its own.
    if (word == "pending_approval")
        return RosterSlotApprovalState::pendingApproval;
    if (word == "rejected")
        return RosterSlotApprovalState::rejected;
    return RosterSlotApprovalState::approved;
}

std::set<std::string> MyRosterSnapshot::slotIds() const
{
    // Two approved slots with the id "s1" give one entry here but two in approvedSlots(); an
    // approved slot without an id adds the empty text.
    std::set<std::string> ids;
    for (const auto &slot : slots)
        if (slot.isApproved())
            ids.insert(slot.id);
    return ids;
}

std::vector<MyRosterSlot> MyRosterSnapshot::approvedSlots() const
{
    std::vector<MyRosterSlot> out;
    for (const auto &slot : slots)
        if (slot.isApproved())
            out.push_back(slot);
    return out;
}

bool MyRosterSnapshot::hasPendingSlots() const
{
    for (const auto &slot : slots)
        if (slot.approvalState == RosterSlotApprovalState::pendingApproval)
            return true;
    return false;
}

std::string describe(const MyRosterSlot &slot)
{
    return "MyRosterSlot(id: " + slot.id + ", entityId: " + slot.entityId +
           ", orgId: " + slot.orgId + ", entityName: " + textOrNullWord(slot.entityName) +
           ", orgName: " + textOrNullWord(slot.orgName) +
           ", number: " + textOrNullWord(slot.number) +
           ", position: " + textOrNullWord(slot.position) +
           ", approvalState: " + rosterSlotApprovalStateName(slot.approvalState) + ")";
}

} // namespace zavro

/*
 * Holds the user's linked roster slots as loading, loaded or error state, and turns that state
 * into rows and simple properties for QML. `load()` fetches the slots, while `unlink()` marks one
 * slot as in flight, asks the server, and then either removes it locally or puts the earlier state
 * back. After a successful unlink it also runs the refresh callback it was given. Both coroutines
 * check a shared alive flag after awaiting, since the cubit may be gone by then.
 */
#include "app/features/my_profile/my_profile_cubit.h"

#include "app/shared/views/lists/named_rows_model.h"
#include "data/services/roster/my_profile_api.h"
#include "data/services/roster/roster_claim_api.h"

#include <QVariantMap>

#include <exception>

namespace zavro {

MyProfileCubit::MyProfileCubit(std::shared_ptr<MyProfileApi> profile,
                               std::shared_ptr<RosterClaimApi> claims,
                               RefreshRosterSlots refreshRosterSlots, QObject *parent)
    : Cubit(MyProfileLoading{}, parent), m_profile(std::move(profile)), m_claims(std::move(claims)),
      m_refreshRosterSlots(std::move(refreshRosterSlots)),
      m_slotTiles(std::make_unique<NamedRowsModel>(QByteArrayList{
          "slotId", "entityName", "orgName", "number", "position", "approvalState", "unlinking"}))
{
    // One handler keeps the tiles in step with the state, so code that calls `setState` need not
    // update the model itself.
    connect(this, &StateContainerBase::stateChanged, this,
            [this] { m_slotTiles->setRows(slotRows()); });
}

MyProfileCubit::~MyProfileCubit()
{
    *m_alive = false;
}

QCoro::Task<> MyProfileCubit::load()
{
    setState(MyProfileLoading{});
    const auto alive = m_alive;
    auto asking = m_profile->mySlots();
    auto result = co_await std::move(asking);
    // Checked in this order because `isClosed()` may be called only while the object still exists.
    if (!*alive || isClosed())
        co_return;
    if (const auto *err = std::get_if<ClaimApiErr>(&result))
        setState(MyProfileErrorState{err->reason});
    else
        setState(MyProfileLoaded{std::get<ClaimApiOk<MyRosterSnapshot>>(std::move(result)).value,
                                 std::nullopt});
}

// The slot is taken by value so that it lives in the coroutine frame: `unlinkSlot()` passes an
// element of the current state, which the first `setState` here replaces.
QCoro::Task<> MyProfileCubit::unlink(MyRosterSlot slot)
{
    const auto *loaded = std::get_if<MyProfileLoaded>(&state());
    if (!loaded)
        co_return;
    // A copy is needed, as `loaded` points into the state that the next line overwrites. It serves
    // both as the state to return to on failure and as the list to remove the slot from.
    const MyProfileLoaded remembered = *loaded;
    setState(MyProfileLoaded{remembered.snapshot, slot.id});
    const auto alive = m_alive;
    auto unlinking = m_claims->unlink(slot.id);
    const auto result = co_await std::move(unlinking);
    if (!*alive || isClosed())
        co_return;
    if (const auto *err = std::get_if<ClaimApiErr>(&result)) {
        logger().warning("unlink " + slot.id +
                         " failed: " + rosterClaimErrorReasonName(err->reason));
        setState(remembered);
        co_return;
    }
    // The new list comes from the remembered one without another fetch: with slots a, b and c,
    // unlinking b leaves a and c in their order.
    MyRosterSnapshot rest;
    for (const auto &kept : remembered.snapshot.slots)
        if (kept.id != slot.id)
            rest.slots.push_back(kept);
    setState(MyProfileLoaded{std::move(rest), std::nullopt});
    // The App's slot set decides rights and the user's scenes: it must drop the slot now, not at
    // the next sign-in.
    if (m_refreshRosterSlots) {
        try {
            // The local copy keeps the callable and what it captured alive in the coroutine frame,
            // even if the cubit is destroyed while the refresh runs.
            auto refresh = m_refreshRosterSlots;
            auto refreshing = refresh();
            co_await std::move(refreshing);
        } catch (...) {
            // A failed refresh does not bring the slot back, since the server has already undone
            // the link. The exception may arrive after the await, so the logger is used only while
            // the cubit is alive.
            if (*alive)
                logger().warning("roster slot refresh after unlink failed",
                                 ErrorInfo::of(std::current_exception()));
        }
    }
}

void MyProfileCubit::reload()
{
    tasks().start(load());
}

// Ignored unless slots are loaded and one of them has this id.
void MyProfileCubit::unlinkSlot(const QString &slotId)
{
    const auto *loaded = std::get_if<MyProfileLoaded>(&state());
    if (!loaded)
        return;
    for (const auto &slot : loaded->snapshot.slots) {
        if (QString::fromStdString(slot.id) == slotId) {
            tasks().start(unlink(slot));
            // The loop must end here: a QCoro task runs at once up to its first suspension, so
            // `unlink` has already replaced the state that is being iterated.
            return;
        }
    }
}

ProfileView MyProfileCubit::kind() const
{
    if (std::holds_alternative<MyProfileLoaded>(state()))
        return ProfileView::ProfileLoaded;
    if (std::holds_alternative<MyProfileErrorState>(state()))
        return ProfileView::ProfileError;
    return ProfileView::ProfileLoading;
}

QString MyProfileCubit::reason() const
{
    const auto *error = std::get_if<MyProfileErrorState>(&state());
    return error ? QString::fromLatin1(rosterClaimErrorReasonName(error->reason)) : QString();
}

namespace {
// Maps by name, so the QML enum and the domain enum need not share an order or numeric values. A
// value outside the known three falls through to pending, which does not present the link as
// approved.
int approvalOf(RosterSlotApprovalState state)
{
    switch (state) {
    case RosterSlotApprovalState::approved: return static_cast<int>(SlotApproval::Approved);
    case RosterSlotApprovalState::pendingApproval:
        return static_cast<int>(SlotApproval::PendingApproval);
    case RosterSlotApprovalState::rejected: return static_cast<int>(SlotApproval::Rejected);
    }
    return static_cast<int>(SlotApproval::PendingApproval);
}
} // namespace

bool MyProfileCubit::networkError() const
{
    const auto *error = std::get_if<MyProfileErrorState>(&state());
    return error && error->reason == RosterClaimErrorReason::network;
}

QVariantList MyProfileCubit::slotRows() const
{
    QVariantList rows;
    const auto *loaded = std::get_if<MyProfileLoaded>(&state());
    if (!loaded)
        return rows;
    // QML gets an empty string for a missing value, so it cannot tell missing from empty.
    const auto text = [](const std::optional<std::string> &value) {
        return QString::fromStdString(value.value_or(""));
    };
    // `unlinking` is true just for the row whose id is in flight; with no unlink running, the
    // empty optional equals no id.
    for (const auto &slot : loaded->snapshot.slots)
        rows.append(
            QVariantMap{{QStringLiteral("id"), QString::fromStdString(slot.id)},
                        {QStringLiteral("slotId"), QString::fromStdString(slot.id)},
                        {QStringLiteral("entityName"), text(slot.entityName)},
                        {QStringLiteral("orgName"), text(slot.orgName)},
                        {QStringLiteral("number"), text(slot.number)},
                        {QStringLiteral("position"), text(slot.position)},
                        {QStringLiteral("approvalState"), approvalOf(slot.approvalState)},
                        {QStringLiteral("unlinking"), loaded->unlinkInFlightSlotId == slot.id}});
    return rows;
}

} // namespace zavro

#include "moc_my_profile_cubit.cpp"

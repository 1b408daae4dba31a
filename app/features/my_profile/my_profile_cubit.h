#pragma once

#include "app/features/my_profile/my_profile_kinds.h"
#include "core/state/cubit.h"
#include "domain/features/roster/roster_claim.h"

#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace zavro {

class MyProfileApi;
class NamedRowsModel;
class RosterClaimApi;

struct MyProfileLoading
{
    bool operator==(const MyProfileLoading &) const = default;
};
struct MyProfileLoaded
{
    MyRosterSnapshot snapshot;
    /// The slot whose unlink is running.
    std::optional<std::string> unlinkInFlightSlotId;
    bool operator==(const MyProfileLoaded &) const = default;
};
struct MyProfileErrorState
{
    RosterClaimErrorReason reason = RosterClaimErrorReason::unknown;
    bool operator==(const MyProfileErrorState &) const = default;
};
using MyProfileState = std::variant<MyProfileLoading, MyProfileLoaded, MyProfileErrorState>;

/// The teams the signed-in user is linked to as a player, with the coach's approval of each
/// link, and the undoing of a link. A successful unlink also refreshes the App's roster slots, so
/// that the slot leaves the rights and the user's scenes at once. Main thread only; owned by the
/// profile page.
class MyProfileCubit : public Cubit<MyProfileState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the profile page by the page factory")
    Q_PROPERTY(zavro::my_profile_kinds::ProfileView kind READ kind NOTIFY stateChanged)
    Q_PROPERTY(QString reason READ reason NOTIFY stateChanged)
    /// The error is the network's: the page offers to try again.
    Q_PROPERTY(bool networkError READ networkError NOTIFY stateChanged)
    /// Roles "slotId", "entityName", "orgName", "number", "position", "approvalState" (a
    /// SlotApproval) and "unlinking".
    Q_PROPERTY(zavro::NamedRowsModel *slotTiles READ slotTiles CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
public:
    /// Refreshes the App's roster slots after a link was undone; may be null.
    using RefreshRosterSlots = std::function<QCoro::Task<>()>;

    MyProfileCubit(std::shared_ptr<MyProfileApi> profile, std::shared_ptr<RosterClaimApi> claims,
                   RefreshRosterSlots refreshRosterSlots = {}, QObject *parent = nullptr);
    ~MyProfileCubit() override;

    QCoro::Task<> load();
    QCoro::Task<> refresh() { return load(); }
    QCoro::Task<> unlink(MyRosterSlot slot);

    Q_INVOKABLE void reload();
    /// Undoes the link of the shown slot `slotId`.
    Q_INVOKABLE void unlinkSlot(const QString &slotId);

    ProfileView kind() const;
    /// The error's reason as its enum word; empty without an error.
    QString reason() const;
    bool networkError() const;
    /// The linked slots as maps; "id" and "slotId" are both the slot's id.
    QVariantList slotRows() const;
    NamedRowsModel *slotTiles() const { return m_slotTiles.get(); }

private:
    std::shared_ptr<MyProfileApi> m_profile;
    std::shared_ptr<RosterClaimApi> m_claims;
    RefreshRosterSlots m_refreshRosterSlots;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<NamedRowsModel> m_slotTiles;
};

} // namespace zavro

#pragma once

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
    /// "loading", "loaded" or "error".
    Q_PROPERTY(QString kind READ kind NOTIFY stateChanged)
    Q_PROPERTY(QString reason READ reason NOTIFY stateChanged)
    /// Maps of "slotId", "entityName", "orgName", "number", "position", "approvalState"
    /// ("approved", "pendingApproval", "rejected") and "unlinking".
    Q_PROPERTY(QVariantList slotTiles READ slotRows NOTIFY stateChanged)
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

    QString kind() const;
    QString reason() const;
    QVariantList slotRows() const;

private:
    std::shared_ptr<MyProfileApi> m_profile;
    std::shared_ptr<RosterClaimApi> m_claims;
    RefreshRosterSlots m_refreshRosterSlots;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro

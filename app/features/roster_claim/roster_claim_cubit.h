#pragma once

#include "app/features/roster_claim/roster_claim_kinds.h"
#include "core/state/cubit.h"
#include "domain/features/roster/roster_claim.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace zavro {

class NamedRowsModel;
class RosterClaimApi;

struct RosterClaimLoading
{
    bool operator==(const RosterClaimLoading &) const = default;
};
/// The preview is known, but nobody is signed in (or the server answered 401).
struct RosterClaimNeedsAuth
{
    ClaimPreview preview;
    bool operator==(const RosterClaimNeedsAuth &) const = default;
};
/// The signed-in user may pick a slot or start self registration.
struct RosterClaimReady
{
    ClaimPreview preview;
    bool operator==(const RosterClaimReady &) const = default;
};
/// The claim of one slot is on its way.
struct RosterClaimSubmitting
{
    ClaimPreview preview;
    std::string selectedSlotId;
    bool operator==(const RosterClaimSubmitting &) const = default;
};
/// The self-registration form; `failure` is the outcome of the last attempt.
struct RosterClaimSelfRegister
{
    ClaimPreview preview;
    bool isSubmitting = false;
    std::optional<RosterClaimErrorReason> failure;
    bool operator==(const RosterClaimSelfRegister &) const = default;
};
/// The user holds a slot of the team, or waits for the coach's approval.
struct RosterClaimSuccess
{
    std::string entityName;
    std::string orgName;
    std::optional<std::string> number;
    std::optional<std::string> position;
    RosterSlotApprovalState approvalState = RosterSlotApprovalState::approved;
    bool operator==(const RosterClaimSuccess &) const = default;
};
/// The user already holds a slot of this team that was not rejected.
struct RosterClaimAlreadyJoined
{
    bool operator==(const RosterClaimAlreadyJoined &) const = default;
};
/// The flow cannot go on; only a retry leaves it.
struct RosterClaimError
{
    RosterClaimErrorReason reason = RosterClaimErrorReason::unknown;
    bool operator==(const RosterClaimError &) const = default;
};

using RosterClaimState =
    std::variant<RosterClaimLoading, RosterClaimNeedsAuth, RosterClaimReady, RosterClaimSubmitting,
                 RosterClaimSelfRegister, RosterClaimSuccess, RosterClaimAlreadyJoined,
                 RosterClaimError>;

/// "loading", "needsAuth", "ready", "submitting", "selfRegister", "success", "alreadyJoined",
/// "error".
const char *rosterClaimStateKind(const RosterClaimState &state);
/// The kind with its fields, for logs and test output.
std::string describe(const RosterClaimState &state);

/// What the claim flow asks of the App.
struct RosterClaimCollaborators
{
    std::function<bool()> isAuthenticated;
    /// The teams the user already belongs to through a slot; none when unknown. May throw.
    std::function<QCoro::Task<std::optional<std::set<std::string>>>()> loadClaimedEntityIds;
    /// A fresh membership token after an approved claim. May throw.
    std::function<QCoro::Task<>()> onApprovedClaim;
};

/// Leads a player from the preview of a claim link to a slot of the team: loads the preview,
/// learns whether someone is signed in and already belongs to the team, claims the slot he
/// picks or registers him as a new member where the team allows it, and refreshes the
/// membership once a claim is approved. The state is the only guard against double submission.
/// Main thread only; owned by the landing page.
class RosterClaimCubit : public Cubit<RosterClaimState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the roster claim landing page")
    Q_PROPERTY(zavro::roster_claim_kinds::ClaimStep kind READ step NOTIFY stateChanged)
    Q_PROPERTY(QString teamName READ teamName NOTIFY stateChanged)
    Q_PROPERTY(QString orgName READ orgName NOTIFY stateChanged)
    /// The free slots, with roles "slotId", "name", "number", "position".
    Q_PROPERTY(zavro::NamedRowsModel *freeSlots READ freeSlots CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
    Q_PROPERTY(QString selectedSlotId READ selectedSlotId NOTIFY stateChanged)
    Q_PROPERTY(zavro::roster_claim_kinds::SlotPickLayout slotPickLayout READ slotPickLayout NOTIFY
                   stateChanged)
    Q_PROPERTY(bool selfRegistrationAllowed READ selfRegistrationAllowed NOTIFY stateChanged)
    Q_PROPERTY(zavro::roster_claim_kinds::SelfRegisterHint selfRegisterHint READ selfRegisterHint
                   NOTIFY stateChanged)
    Q_PROPERTY(QStringList takenNumbers READ takenNumbers NOTIFY stateChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY stateChanged)
    /// The reason of an error or of the last failed self registration, as its enum word (the
    /// error view's key).
    Q_PROPERTY(QString reason READ reason NOTIFY stateChanged)
    Q_PROPERTY(zavro::roster_claim_kinds::ClaimFailure failure READ failure NOTIFY stateChanged)
    Q_PROPERTY(QString successNumber READ successNumber NOTIFY stateChanged)
    Q_PROPERTY(bool successPending READ successPending NOTIFY stateChanged)
public:
    RosterClaimCubit(std::shared_ptr<RosterClaimApi> api, std::string token,
                     RosterClaimCollaborators collaborators, QObject *parent = nullptr);
    ~RosterClaimCubit() override;

    QCoro::Task<> start();
    QCoro::Task<> retry();
    QCoro::Task<> markAuthenticated();
    QCoro::Task<> selectSlot(UnclaimedSlot slot);
    void openSelfRegister();
    void cancelSelfRegister();
    QCoro::Task<> submitSelfRegistration(std::string name, std::string number,
                                         std::string position);

    /// The view's verbs: they start the operations above.
    Q_INVOKABLE void retryClaim();
    Q_INVOKABLE void pickSlot(const QString &slotId);
    Q_INVOKABLE void beginSelfRegister() { openSelfRegister(); }
    Q_INVOKABLE void endSelfRegister() { cancelSelfRegister(); }
    /// Trims the three texts; false (and nothing sent) when the name is empty after trimming.
    Q_INVOKABLE bool submitForm(const QString &name, const QString &number,
                                const QString &position);
    /// The trimmed number is not empty and equals one of the taken numbers exactly.
    Q_INVOKABLE bool isTakenNumber(const QString &number) const;

    ClaimStep step() const { return static_cast<ClaimStep>(state().index()); }
    /// The step's name for logs and tests, as rosterClaimStateKind gives it.
    QString kind() const;
    QString teamName() const;
    QString orgName() const;
    /// The free slots as maps of "id" and "slotId" (both the slot's id), "name", "number",
    /// "position".
    QVariantList slotRows() const;
    NamedRowsModel *freeSlots() const { return m_freeSlots.get(); }
    QString selectedSlotId() const;
    SlotPickLayout slotPickLayout() const;
    bool selfRegistrationAllowed() const;
    SelfRegisterHint selfRegisterHint() const;
    QStringList takenNumbers() const;
    bool submitting() const;
    QString reason() const;
    ClaimFailure failure() const;
    QString successNumber() const;
    bool successPending() const;

private:
    const ClaimPreview *preview() const;
    QCoro::Task<std::optional<std::set<std::string>>> loadClaimedSafely();
    QCoro::Task<> refreshAfterApproval(RosterSlotApprovalState state);

    std::shared_ptr<RosterClaimApi> m_api;
    std::string m_token;
    RosterClaimCollaborators m_collaborators;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<NamedRowsModel> m_freeSlots;
};

} // namespace zavro

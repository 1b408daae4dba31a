#pragma once

#include "app/features/sharing/sharing_kinds.h"
#include "core/result/failure.h"
#include "core/state/cubit.h"
#include "domain/features/sharing/opponent_local_payload.h"
#include "domain/features/sharing/session_share_models.h"
#include "domain/features/sharing/share_urls.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <string>

namespace zavro {

class BuildOpponentShareUseCase;
class CreateSessionShareUseCase;
class OpponentLocalPayloadSource;
class ResolveOrgForSessionUseCase;
class SessionShareOutbox;

/// Where one share of the sheet stands; the views switch on this order.
enum class ShareSlotPhase { idle, creating, ready, failed };

/// One audience's share: the viewer share as the outbox holds it, or the signed opponent link.
struct ShareSlot
{
    ShareSlotPhase phase = ShareSlotPhase::idle;
    /// Viewer slot only.
    std::optional<PendingSessionShare> share;
    /// The URL shown and shared: the short URL of a viewer share, the signed opponent long URL.
    std::optional<std::string> shortUrl;
    std::optional<Failure> failure;

    ShareSlot withPhase(ShareSlotPhase next) const
    {
        auto copy = *this;
        copy.phase = next;
        return copy;
    }
    /// Failures compare as the same copy only.
    bool operator==(const ShareSlot &other) const
    {
        return phase == other.phase && share == other.share && shortUrl == other.shortUrl &&
               failure.has_value() == other.failure.has_value() &&
               (!failure || failure->isSameAs(*other.failure));
    }
};

/// The offline opponent code of the sheet.
struct OpponentLocalSlot
{
    ShareSlotPhase phase = ShareSlotPhase::idle;
    std::optional<OpponentLocalPayload> payload;
    std::optional<OpponentLocalBlocker> blocker;
    bool operator==(const OpponentLocalSlot &) const = default;
};

struct SessionShareSheetState
{
    SessionShareAudience selected = SessionShareAudience::Opponent;
    OpponentShareMode opponentMode = OpponentShareMode::withoutApp;
    ShareSlot opponent;
    ShareSlot viewer;
    OpponentLocalSlot local;
    bool operator==(const SessionShareSheetState &) const = default;
};

/// What the share sheet's container works with; each may be absent (its slot then fails).
struct SessionShareSheetServices
{
    std::shared_ptr<CreateSessionShareUseCase> createShare;
    std::shared_ptr<SessionShareOutbox> outbox;
    std::optional<ShortUrlBuilder> shortUrls;
    std::shared_ptr<BuildOpponentShareUseCase> opponentShare;
    std::shared_ptr<ResolveOrgForSessionUseCase> resolveOrg;
    std::shared_ptr<OpponentLocalPayloadSource> localSource;
};

/// The session share sheet's state: one slot per audience and one for the offline opponent
/// code, each filled on demand and at most once at a time. The opponent slot starts at once.
/// Every result replaces only its own slot in the state current at that moment, so results in
/// any order never undo each other; results after close() are dropped. Lives as long as its
/// sheet or menu content; main thread only.
class SessionShareSheetCubit : public Cubit<SessionShareSheetState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the share content for one session")
    Q_PROPERTY(
        zavro::sharing_kinds::ShareAudienceKind selected READ selectedKind NOTIFY stateChanged)
    Q_PROPERTY(
        zavro::sharing_kinds::ShareModeKind opponentMode READ opponentModeKind NOTIFY stateChanged)
    /// The opponent is selected with the offline code.
    Q_PROPERTY(bool offlineCodeShown READ offlineCodeShown NOTIFY stateChanged)
    /// The selected audience's slot.
    Q_PROPERTY(
        zavro::SessionShareSheetCubit::SlotPhase slotPhase READ slotPhase NOTIFY stateChanged)
    Q_PROPERTY(QString slotUrl READ slotUrl NOTIFY stateChanged)
    /// What the user can do about the failed slot's failure; empty unless it failed.
    Q_PROPERTY(QString slotFailureHint READ slotFailureHint NOTIFY stateChanged)
    /// The slot's share status: None for the opponent link, else its outbox status.
    Q_PROPERTY(
        zavro::SessionShareSheetCubit::ShareStatus shareStatus READ shareStatus NOTIFY stateChanged)
    Q_PROPERTY(bool actionsEnabled READ actionsEnabled NOTIFY stateChanged)
    Q_PROPERTY(
        zavro::SessionShareSheetCubit::SlotPhase localPhase READ localPhase NOTIFY stateChanged)
    /// The offline code's text when it is ready.
    Q_PROPERTY(QString localText READ localText NOTIFY stateChanged)
    Q_PROPERTY(zavro::sharing_kinds::LocalBlockerKind localBlocker READ localBlockerKind NOTIFY
                   stateChanged)
    /// "box_not_connected", "no_guest_wifi", "no_signing_key" or "unknown", for the view's key.
    Q_PROPERTY(QString localBlockerId READ localBlocker NOTIFY stateChanged)
public:
    /// Both enums hold a "Failed": the view names them with their enum, `SlotPhase.Failed`.
    enum class SlotPhase { Idle, Creating, Ready, Failed };
    Q_ENUM(SlotPhase)
    enum class ShareStatus { None, Pending, Registered, Failed, Revoked };
    Q_ENUM(ShareStatus)

    SessionShareSheetCubit(std::string sessionId, SessionShareSheetServices services,
                           QObject *parent = nullptr);
    ~SessionShareSheetCubit() override;

    void select(SessionShareAudience audience);
    void selectOpponentMode(OpponentShareMode mode);
    Q_INVOKABLE void selectAudience(zavro::sharing_kinds::ShareAudienceKind audience);
    Q_INVOKABLE void selectMode(zavro::sharing_kinds::ShareModeKind mode);

    const std::string &sessionId() const { return m_sessionId; }
    ShareAudienceKind selectedKind() const;
    ShareModeKind opponentModeKind() const;
    /// "opponent" or "viewer".
    QString selectedName() const;
    bool offlineCodeShown() const;
    SlotPhase slotPhase() const;
    QString slotFailureHint() const;
    QString slotUrl() const;
    ShareStatus shareStatus() const;
    bool actionsEnabled() const;
    SlotPhase localPhase() const;
    QString localText() const;
    LocalBlockerKind localBlockerKind() const;
    QString localBlocker() const;

private:
    const ShareSlot &slotFor(SessionShareAudience audience) const;
    void updateSlot(SessionShareAudience audience, ShareSlot slot);
    void emitReady(SessionShareAudience audience, const PendingSessionShare &share);
    QCoro::Task<> ensureCreated(SessionShareAudience audience);
    QCoro::Task<> deriveOpponent();
    void watchOutbox(SessionShareAudience audience, std::string token);
    QCoro::Task<> buildLocalPayload();

    std::string m_sessionId;
    SessionShareSheetServices m_services;
};

} // namespace zavro

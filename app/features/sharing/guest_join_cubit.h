#pragma once

#include "app/features/sharing/sharing_kinds.h"
#include "core/state/cubit.h"
#include "domain/features/box/guest_box_resolver.h"
#include "domain/features/sharing/opponent_local_payload.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <string>
#include <variant>

namespace zavro {

class JoinGuestBoxUseCase;

enum class GuestScanProblem { unsupportedVersion, malformed };
enum class GuestJoinProblem { keyExpired, boxSilent };

struct GuestJoinScanning
{
    bool operator==(const GuestJoinScanning &) const = default;
};
struct GuestJoinScanRejected
{
    GuestScanProblem problem;
    bool operator==(const GuestJoinScanRejected &) const = default;
};
struct GuestJoinConfirming
{
    OpponentLocalPayload payload;
    bool operator==(const GuestJoinConfirming &) const = default;
};
struct GuestJoinConnecting
{
    bool operator==(const GuestJoinConnecting &) const = default;
};
struct GuestJoinManualWifi
{
    OpponentLocalPayload payload;
    std::string ssid;
    std::string key;
    bool operator==(const GuestJoinManualWifi &) const = default;
};
struct GuestJoinFailed
{
    OpponentLocalPayload payload;
    GuestJoinProblem problem;
    bool operator==(const GuestJoinFailed &) const = default;
};
struct GuestJoinWaitingForKickoff
{
    GuestLiveRef ref;
    bool operator==(const GuestJoinWaitingForKickoff &) const = default;
};
struct GuestJoinWatching
{
    GuestLiveRef ref;
    bool operator==(const GuestJoinWatching &) const = default;
};

using GuestJoinState = std::variant<GuestJoinScanning, GuestJoinScanRejected, GuestJoinConfirming,
                                    GuestJoinConnecting, GuestJoinManualWifi, GuestJoinFailed,
                                    GuestJoinWaitingForKickoff, GuestJoinWatching>;

/// The guest join sheet's steps: scan an offline opponent code, confirm, join the box, and on
/// success end with the stored reference. A foreign code keeps the scanner running; the first
/// valid code of a capture wins. Main thread only; one per sheet.
class GuestJoinCubit : public Cubit<GuestJoinState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the guest join sheet")
    Q_PROPERTY(zavro::sharing_kinds::GuestJoinStep step READ stepKind NOTIFY stateChanged)
    /// A rejection's or a failure's reason.
    Q_PROPERTY(
        zavro::sharing_kinds::GuestJoinProblemKind problem READ problemKind NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString wifiName READ wifiName NOTIFY stateChanged)
    Q_PROPERTY(QString wifiKey READ wifiKey NOTIFY stateChanged)
public:
    GuestJoinCubit(std::shared_ptr<JoinGuestBoxUseCase> useCase, std::string ownSessionId,
                   QObject *parent = nullptr);
    ~GuestJoinCubit() override;

    /// One scanned text; true when the scanner should offer no further code of this capture.
    bool onScanned(const std::string &text);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void backToScanning();

    GuestJoinStep stepKind() const { return static_cast<GuestJoinStep>(state().index()); }
    GuestJoinProblemKind problemKind() const;
    /// The step's name in logs and tests: "scanning", "scan_rejected", "confirming",
    /// "connecting", "manual_wifi", "failed", "waiting", "watching".
    QString step() const;
    /// "unsupported_version" / "malformed" when rejected, "key_expired" / "box_silent" when failed.
    QString problem() const;
    QString title() const;
    QString wifiName() const;
    QString wifiKey() const;
    /// The stored reference once the sheet may close with it.
    std::optional<GuestLiveRef> joined() const;

private:
    QCoro::Task<> run(OpponentLocalPayload payload);

    std::shared_ptr<JoinGuestBoxUseCase> m_useCase;
    std::string m_ownSessionId;
};

} // namespace zavro

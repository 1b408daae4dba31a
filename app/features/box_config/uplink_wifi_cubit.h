#pragma once

#include "app/features/box_config/box_admin_link.h"
#include "app/features/box_config/box_config_kinds.h"
#include "core/state/cubit.h"
#include "domain/features/recorder_setup/recorder_network.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")

namespace zavro {

class NamedRowsModel;

/// One network as a tile of the uplink section shows it; the signal reads only when the last
/// scan saw it.
class UplinkNetworkRecord
{
    Q_GADGET
    QML_VALUE_TYPE(uplinkNetwork)
    Q_PROPERTY(QString ssid MEMBER ssid)
    Q_PROPERTY(bool seen MEMBER seen)
    Q_PROPERTY(qint64 signal MEMBER signal)
    /// A `SignalLevel`, as its number: compiled bindings (Qt 6.4) refuse a value
    /// type's member typed as an enum, so QML compares it against the enum's values.
    Q_PROPERTY(int level READ levelNumber)
    Q_PROPERTY(bool encrypted MEMBER encrypted)
public:
    int levelNumber() const { return int(level); }
    QString ssid;
    bool seen = false;
    qint64 signal = 0;
    box_config_kinds::SignalLevel level = box_config_kinds::SignalLevel::Weak;
    bool encrypted = false;
    bool operator==(const UplinkNetworkRecord &) const = default;
};

/// Why the uplink section shows its error view instead of its lists.
struct UplinkWifiError
{
    /// No connected box, or no admin rights on it.
    bool noSession = false;
    /// The box's code of a failed join ("network_error", "unknown", or its own).
    std::string code;
    bool operator==(const UplinkWifiError &) const = default;
};

struct UplinkWifiState
{
    /// The last successful scan, one entry per SSID, strongest first.
    std::vector<RecorderUplinkNetwork> networks;
    std::optional<RecorderUplinkStatus> status;
    /// In the box's order.
    std::vector<RecorderSavedUplink> saved;
    /// The network whose password prompt is open; the page shows nothing else meanwhile.
    std::optional<RecorderUplinkNetwork> prompt;
    std::optional<UplinkWifiError> error;
    bool loading = true;
    bool scanning = false;
    std::optional<std::string> scanError;
    /// A join, rejoin, forget or power change runs; every action waits for it.
    bool busy = false;
    std::optional<std::string> busySsid;
    /// The switch position asked for while the power change runs.
    std::optional<bool> pendingPower;

    /// The status's SSID when it is not empty and the box is online or says "connected".
    std::optional<std::string> connectedSsid() const;
    bool switchValue() const;
    bool switchEnabled() const;
    /// Saved networks but the connected one, in the box's order.
    std::vector<RecorderSavedUplink> known() const;
    /// Scanned networks neither saved nor connected, in scan order.
    std::vector<RecorderUplinkNetwork> others() const;
    bool operator==(const UplinkWifiState &) const = default;
};

/// The uplink Wi-Fi the box's travel router joins: the joined network, the saved ones and a scan
/// for others, joining with a password, rejoining, forgetting and the radio switch. Every call
/// goes to the connected box with its admin token, looked up afresh each time; passwords are
/// passed on as typed and never kept or logged. Main thread only; owned by the router page.
class UplinkWifiCubit : public Cubit<UplinkWifiState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the router settings page")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY stateChanged)
    Q_PROPERTY(bool scanFailed READ scanFailed NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString busySsid READ busySsid NOTIFY stateChanged)
    Q_PROPERTY(bool powerPending READ powerPending NOTIFY stateChanged)
    Q_PROPERTY(bool switchValue READ switchValue NOTIFY stateChanged)
    Q_PROPERTY(bool switchEnabled READ switchEnabled NOTIFY stateChanged)
    Q_PROPERTY(zavro::box_config_kinds::UplinkError error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString errorCode READ errorCode NOTIFY stateChanged)
    Q_PROPERTY(bool promptOpen READ promptOpen NOTIFY stateChanged)
    Q_PROPERTY(QString promptSsid READ promptSsid NOTIFY stateChanged)
    Q_PROPERTY(QString connectedSsid READ connectedSsid NOTIFY stateChanged)
    /// The joined network; an empty one while none is.
    Q_PROPERTY(zavro::UplinkNetworkRecord connected READ connected NOTIFY stateChanged)
    /// The `knownRows` and `otherRows` keyed by SSID: {id, seen, signal, level, encrypted}.
    Q_PROPERTY(zavro::NamedRowsModel *known READ known CONSTANT)
    Q_PROPERTY(zavro::NamedRowsModel *others READ others CONSTANT)
public:
    explicit UplinkWifiCubit(BoxAdminLink link, QObject *parent = nullptr);
    ~UplinkWifiCubit() override;

    /// Status and saved list first (the known networks show meanwhile), then the scan.
    QCoro::Task<> scan();
    QCoro::Task<> joinPrompted(std::string password);
    QCoro::Task<> connectSaved(std::string ssid);
    /// After the user confirmed. `warnDisconnect` marks the connected network's removal.
    QCoro::Task<> forgetSaved(std::string ssid, bool warnDisconnect);
    QCoro::Task<> setPower(bool enabled);

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openPrompt(const QString &ssid);
    Q_INVOKABLE void cancelPrompt();
    Q_INVOKABLE void join(const QString &password);
    Q_INVOKABLE void rejoin(const QString &ssid);
    Q_INVOKABLE void forget(const QString &ssid, bool warnDisconnect);
    Q_INVOKABLE void switchPower(bool enabled);

    void close() override;

    bool loading() const { return state().loading; }
    bool scanning() const { return state().scanning; }
    bool scanFailed() const { return state().scanError.has_value(); }
    bool busy() const { return state().busy; }
    QString busySsid() const;
    bool powerPending() const { return state().pendingPower.has_value(); }
    bool switchValue() const { return state().switchValue(); }
    bool switchEnabled() const { return state().switchEnabled(); }
    box_config_kinds::UplinkError error() const;
    /// "", "no_session" or "join", for logs and tests.
    QString errorKind() const;
    QString errorCode() const;
    bool promptOpen() const { return state().prompt.has_value(); }
    QString promptSsid() const;
    QString connectedSsid() const;
    UplinkNetworkRecord connected() const;
    /// Maps of "id" (the SSID), "seen", "signal", "level" and "encrypted".
    QVariantList knownRows() const;
    QVariantList otherRows() const;
    NamedRowsModel *known() const { return m_known.get(); }
    NamedRowsModel *others() const { return m_others.get(); }

private:
    QCoro::Task<> refreshStatus(BoxAdminSession session);
    /// Polls the status until the uplink has joined; false after 15 answers without a join.
    QCoro::Task<bool> awaitJoined();
    /// Busy with the saved network `ssid` (its row shows the spinner).
    void markBusy(std::string ssid);
    void notify(const QString &text);
    std::optional<RecorderUplinkNetwork> scanned(const std::string &ssid) const;
    UplinkNetworkRecord record(const std::string &ssid, bool encrypted) const;
    QVariantMap row(const std::string &ssid, bool encrypted) const;

    BoxAdminLink m_link;
    BoxConfigPauses m_pauses;
    std::unique_ptr<NamedRowsModel> m_known;
    std::unique_ptr<NamedRowsModel> m_others;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro

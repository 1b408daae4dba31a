#pragma once

#include "app/features/box_config/box_admin_link.h"
#include "app/features/box_config/box_config_kinds.h"
#include "core/state/cubit.h"
#include "domain/features/recorder_setup/recorder_network.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// Holds the box's network modes for the view, which compares against `RouterMode.<Mode>`.
namespace router_mode {
Q_NAMESPACE
QML_NAMED_ELEMENT(RouterMode)

/// The box's network mode as the Wifi settings tell them apart: behind the travel router
/// ("glinet"), its own access point ("internal"), or any other the box names.
enum class RouterMode { Glinet, Internal, Other };
Q_ENUM_NS(RouterMode)
} // namespace router_mode

using router_mode::RouterMode;

/// The mode of the box's wire name.
RouterMode routerModeOf(std::string_view wire);

/// The guest network's name for an access point: its first 26 characters and "-Guest".
QString deriveGuestSsid(const QString &ssid);
/// Trimmed; behind the travel router 1 to 32 ASCII letters, digits, "_" or "-", in every other
/// mode just not empty.
bool apSsidAllowed(RouterMode mode, const QString &ssid);
/// As typed: empty keeps the current password, which only a managed access point has; else 12
/// to 63 characters.
bool apPasswordAllowed(bool managed, const QString &password);

struct RouterApWifiState
{
    std::optional<RecorderApWifiSettings> information;
    /// Set by a successful change; the section then shows it for as long as it lives.
    std::optional<RecorderApWifiUpdateResult> result;
    /// The password of that change; none when it was kept.
    std::optional<std::string> sentPassword;
    /// Only in mode "internal": the box's channel or the user's choice.
    std::optional<std::int64_t> channel;
    bool loading = true;
    bool saving = false;
    bool ssidRefused = false;
    bool passwordRefused = false;
    bool operator==(const RouterApWifiState &) const = default;
};

/// The box's own access point: its name, a new password and, on a box with its own access point
/// ("internal"), the channel. A change cuts this App's link to the box, so the box link is told
/// to expect that first. Main thread only; owned by the router settings page.
class RouterApWifiCubit : public Cubit<RouterApWifiState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the router settings page")
    Q_PROPERTY(zavro::router_mode::RouterMode mode READ mode CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    /// Why the form cannot be shown.
    Q_PROPERTY(zavro::box_config_kinds::ApFailure failure READ failureKind NOTIFY stateChanged)
    Q_PROPERTY(QString loadedSsid READ loadedSsid NOTIFY stateChanged)
    Q_PROPERTY(
        zavro::box_config_kinds::ApChange stateMessage READ stateMessageKind NOTIFY stateChanged)
    Q_PROPERTY(QString stateReason READ stateReason NOTIFY stateChanged)
    /// The channel the segments show: the box's or the chosen one, else 6.
    Q_PROPERTY(int shownChannel READ shownChannel NOTIFY stateChanged)
    Q_PROPERTY(bool ssidRefused READ ssidRefused NOTIFY stateChanged)
    Q_PROPERTY(bool passwordRefused READ passwordRefused NOTIFY stateChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY stateChanged)
    /// "applied", "reload_failed" or "pending".
    Q_PROPERTY(
        zavro::box_config_kinds::ApResult resultStatus READ resultStatusKind NOTIFY stateChanged)
    Q_PROPERTY(QString resultSsid READ resultSsid NOTIFY stateChanged)
    Q_PROPERTY(QString resultGuestSsid READ resultGuestSsid NOTIFY stateChanged)
    Q_PROPERTY(QString sentPassword READ sentPassword NOTIFY stateChanged)
public:
    RouterApWifiCubit(BoxAdminLink link, std::string mode, QObject *parent = nullptr);
    ~RouterApWifiCubit() override;

    QCoro::Task<> load();
    /// After the user confirmed the change; the fields as typed.
    QCoro::Task<> save(std::string ssid, std::string password);

    Q_INVOKABLE void reload();
    /// Runs both rules; true when the change may be asked for.
    Q_INVOKABLE bool check(const QString &ssid, const QString &password);
    Q_INVOKABLE void apply(const QString &ssid, const QString &password);
    Q_INVOKABLE void chooseChannel(int channel);
    Q_INVOKABLE QString guestPreview(const QString &ssid) const;
    Q_INVOKABLE bool guestNameCut(const QString &ssid) const;

    RouterMode mode() const { return routerModeOf(m_mode); }
    bool loading() const { return state().loading; }
    bool saving() const { return state().saving; }
    /// "", "ambiguous" or "unreachable", for logs and tests.
    QString failure() const;
    box_config_kinds::ApFailure failureKind() const;
    QString loadedSsid() const;
    /// "", "pending" (the last change is still being applied) or "failed", for logs and tests.
    QString stateMessage() const;
    box_config_kinds::ApChange stateMessageKind() const;
    QString stateReason() const;
    int shownChannel() const { return static_cast<int>(state().channel.value_or(6)); }
    bool ssidRefused() const { return state().ssidRefused; }
    bool passwordRefused() const { return state().passwordRefused; }
    bool hasResult() const { return state().result.has_value(); }
    /// "pending", "applied" or "reload_failed", for logs and tests.
    QString resultStatus() const;
    box_config_kinds::ApResult resultStatusKind() const;
    QString resultSsid() const;
    QString resultGuestSsid() const;
    QString sentPassword() const;

    void close() override;

private:
    BoxAdminLink m_link;
    std::string m_mode;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro

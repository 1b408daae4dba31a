#pragma once

#include "app/features/box_config/box_admin_link.h"
#include "core/state/cubit.h"
#include "domain/features/recorder_setup/recorder_network.h"

#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace zavro {

struct RouterGuestWifiState
{
    /// None until read, and when the box has no guest network.
    std::optional<RecorderGuestWifi> guest;
    bool rotating = false;
    bool operator==(const RouterGuestWifiState &) const = default;
};

/// The box's guest Wi-Fi card: its name and today's access code, and a new code on request. The
/// router applies a new code a few seconds after the box took it, cutting this App's link for a
/// moment: the card reads the guest network again until the new code shows. Main thread only;
/// owned by the router settings page.
class RouterGuestWifiCubit : public Cubit<RouterGuestWifiState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the router settings page")
    Q_PROPERTY(bool known READ known NOTIFY stateChanged)
    Q_PROPERTY(QString ssid READ ssid NOTIFY stateChanged)
    Q_PROPERTY(QString key READ key NOTIFY stateChanged)
    Q_PROPERTY(bool rotating READ rotating NOTIFY stateChanged)
public:
    static constexpr int rotationChecks = 30;
    static constexpr std::chrono::milliseconds rotationCheckPause{1000};

    explicit RouterGuestWifiCubit(BoxAdminLink link, QObject *parent = nullptr);
    ~RouterGuestWifiCubit() override;

    QCoro::Task<> load();
    /// After the user confirmed.
    QCoro::Task<> rotate();
    Q_INVOKABLE void refreshCode();

    bool known() const { return state().guest.has_value(); }
    QString ssid() const;
    QString key() const;
    bool rotating() const { return state().rotating; }

    void close() override;

private:
    /// True once a read shows another key than `oldKey` (the card then shows it).
    QCoro::Task<bool> waitForRotation(std::string baseUrl, std::string oldKey);
    void finishRotation(const QString &notice);

    BoxAdminLink m_link;
    BoxConfigPauses m_pauses;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro

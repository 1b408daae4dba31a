#pragma once

#include "app/shared/views/account/logout_confirm_dialog_model.h"
#include "app/shared/views/account/logout_flow.h"
#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/box/box_discovery_status.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class TaskSet;

/// What the user menu follows and where its entries lead. Streams left empty count as "no
/// value": signed out, no connection status yet, box status unknown.
struct UserMenuServices
{
    /// The auth state of the running app; none when signed out.
    Stream<std::optional<AuthState>> authState;
    Stream<Result<ConnectionStatus>> connection;
    Stream<BoxDiscoveryStatus> boxStatus;
    /// Whether the signed-out user may manage the connected box.
    std::function<bool(const std::string &recorderId)> canManageRecorder;
    /// Places a location's page on top of the stack.
    std::function<void(const std::string &location)> push;
    /// Opens the account sheet in sign-in mode.
    std::function<void()> signIn;
    LogoutFlowServices logout;
};

/// The account menu in a team page's header: which of its three variants shows (signed in,
/// signed out, signed out with a box connected), the trigger's initials and cloud ring, the
/// entries' actions and the logout flow with its confirmation. Main thread only; owned by the
/// page header that shows it.
class UserMenuController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the page header with the account services")
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY changed)
    Q_PROPERTY(bool boxConnected READ isBoxConnected NOTIFY changed)
    Q_PROPERTY(bool managesBox READ managesBox NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(double connectionProgress READ connectionProgress NOTIFY changed)
    Q_PROPERTY(bool hasEntity READ hasEntity CONSTANT)
    Q_PROPERTY(bool loggingOut READ isLoggingOut NOTIFY changed)
    Q_PROPERTY(zavro::LogoutConfirmDialogModel *logoutDialog READ logoutDialog CONSTANT)
public:
    UserMenuController(UserMenuServices services, std::optional<std::string> entityId,
                       QObject *parent = nullptr);
    ~UserMenuController() override;

    /// The trimmed name split at runs of white space: the first character of the only part, or
    /// of the first and the last part, upper-cased; empty for a blank name.
    static QString initialsOf(const QString &name);

    bool isSignedIn() const { return m_auth.has_value(); }
    bool isBoxConnected() const;
    bool managesBox() const;
    QString name() const;
    QString email() const;
    QString initials() const { return initialsOf(name()); }
    /// −1 until the first status (the ring spins), 1 while connected, else 0.
    double connectionProgress() const { return m_connection; }
    bool hasEntity() const { return m_entityId.has_value(); }
    bool isLoggingOut() const { return m_loggingOut; }
    LogoutConfirmDialogModel *logoutDialog() const { return m_dialog.get(); }

    Q_INVOKABLE void openProfile();
    Q_INVOKABLE void signIn();
    /// The entity's tag management, or the private tags without an entity.
    Q_INVOKABLE void openTags();
    Q_INVOKABLE void openCollections();
    Q_INVOKABLE void openSettings();
    /// Runs the logout flow; a second tap while it runs does nothing.
    Q_INVOKABLE void logout();
    /// Whether a view shows the menu. While none does, a running flow stops at its next step and
    /// an open confirmation counts as dismissed.
    Q_INVOKABLE void setShown(bool shown);

    /// The logout flow as the menu runs it, for callers that wait for its end.
    QCoro::Task<Result<void>> runLogout();

Q_SIGNALS:
    void changed();

private:
    void push(const std::string &location);

    UserMenuServices m_services;
    std::optional<std::string> m_entityId;
    std::optional<AuthState> m_auth;
    double m_connection = -1;
    BoxDiscoveryStatus m_box = BoxDiscoveryUnknown{};
    bool m_shown = true;
    bool m_loggingOut = false;
    std::unique_ptr<LogoutConfirmDialogModel> m_dialog;
    LogoutFlow m_flow;
    Subscription m_authSubscription;
    Subscription m_connectionSubscription;
    Subscription m_boxSubscription;
    std::unique_ptr<TaskSet> m_tasks;
};

} // namespace zavro

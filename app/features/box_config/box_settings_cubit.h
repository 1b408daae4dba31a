#pragma once

#include "app/features/box_config/box_admin_link.h"
#include "app/features/box_config/box_config_kinds.h"
#include "core/state/cubit.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <string>

Q_MOC_INCLUDE("app/features/box_config/box_auto_update_cubit.h")

namespace zavro {

class BoxAutoUpdateCubit;

/// Why the password dialog refuses, or what the box answered.
enum class BoxPasswordProblem {
    none,
    tooShort,
    mismatch,
    blankEnds,
    notConnected,
    wrongCurrent,
    box
};

struct BoxSettingsState
{
    bool loading = true;
    bool saving = false;
    /// None until read, and when the box gives no boolean.
    std::optional<bool> uploadEnabled;
    bool togglingUpload = false;
    /// What the box holds, put into the fields once loaded.
    std::string name;
    std::string email;
    /// Set once by the load when the box and its admin token were both there.
    std::optional<BoxAdminSession> connection;
    bool passwordDialogOpen = false;
    bool passwordBusy = false;
    BoxPasswordProblem passwordProblem = BoxPasswordProblem::none;
    /// The box's code for `BoxPasswordProblem::box`.
    std::string passwordErrorCode;
    bool operator==(const BoxSettingsState &) const = default;
};

/// The box settings page: the box's name and admin e-mail, its cloud upload switch, its software
/// update section and the change of its admin password. The box owns every setting; the page
/// reads them once and writes each change back. A changed password revokes every admin token,
/// so the App's is dropped too, also when the page went meanwhile. Main thread only.
class BoxSettingsCubit : public Cubit<BoxSettingsState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the box page for its settings panel")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(QString name READ name NOTIFY stateChanged)
    Q_PROPERTY(QString email READ email NOTIFY stateChanged)
    /// On while the box has not reported its setting (the box uploads unless told not to); the
    /// switch cannot be used until it has.
    Q_PROPERTY(bool uploadChecked READ uploadChecked NOTIFY stateChanged)
    Q_PROPERTY(bool uploadSwitchEnabled READ uploadSwitchEnabled NOTIFY stateChanged)
    Q_PROPERTY(zavro::BoxAutoUpdateCubit *autoUpdate READ autoUpdate NOTIFY autoUpdateChanged)
    Q_PROPERTY(bool passwordDialogOpen READ passwordDialogOpen NOTIFY stateChanged)
    Q_PROPERTY(bool passwordBusy READ passwordBusy NOTIFY stateChanged)
    /// "", "too_short", "mismatch", "blank_ends", "not_connected", "wrong_current" or "box".
    Q_PROPERTY(zavro::box_config_kinds::PasswordProblem passwordProblem READ passwordProblemKind
                   NOTIFY stateChanged)
    Q_PROPERTY(QString passwordErrorCode READ passwordErrorCode NOTIFY stateChanged)
public:
    /// The shortest new admin password, in UTF-16 code units.
    static constexpr int minimumPasswordLength = 4;

    explicit BoxSettingsCubit(BoxAdminLink link, QObject *parent = nullptr);
    ~BoxSettingsCubit() override;

    QCoro::Task<> load();
    /// Starts the load, once, when the page opens.
    void start();
    QCoro::Task<> saveNameAndEmail(std::string name, std::string email);
    QCoro::Task<> toggleUpload(bool value);
    /// The dialog's "Change", with the three fields as typed.
    QCoro::Task<> changePassword(QString current, QString next, QString repeat);

    Q_INVOKABLE void save(const QString &name, const QString &email);
    Q_INVOKABLE void switchUpload(bool value);
    Q_INVOKABLE void openPasswordDialog();
    Q_INVOKABLE void closePasswordDialog();
    Q_INVOKABLE void submitPassword(const QString &current, const QString &next,
                                    const QString &repeat);

    bool loading() const { return state().loading; }
    bool saving() const { return state().saving; }
    QString name() const { return QString::fromStdString(state().name); }
    QString email() const { return QString::fromStdString(state().email); }
    bool uploadChecked() const { return state().uploadEnabled.value_or(true); }
    bool uploadSwitchEnabled() const
    {
        return state().uploadEnabled.has_value() && !state().togglingUpload;
    }
    BoxAutoUpdateCubit *autoUpdate() const { return m_autoUpdate.get(); }
    bool passwordDialogOpen() const { return state().passwordDialogOpen; }
    bool passwordBusy() const { return state().passwordBusy; }
    /// "", "too_short", "mismatch", "blank_ends", "not_connected", "wrong_current" or "box", for
    /// logs and tests.
    QString passwordProblem() const;
    box_config_kinds::PasswordProblem passwordProblemKind() const;
    QString passwordErrorCode() const { return QString::fromStdString(state().passwordErrorCode); }

    void close() override;

Q_SIGNALS:
    void autoUpdateChanged();

private:
    void notify(const QString &text);
    void setPasswordProblem(BoxPasswordProblem problem, std::string code = {});

    BoxAdminLink m_link;
    std::unique_ptr<BoxAutoUpdateCubit> m_autoUpdate;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro

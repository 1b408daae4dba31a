#pragma once

#include "app/features/account/account_sheet_opener.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <string>

Q_MOC_INCLUDE("app/features/account/account_sheet_cubit.h")
Q_MOC_INCLUDE("app/features/account/forgot_password_cubit.h")
Q_MOC_INCLUDE("app/features/account/parked_account_dialogs.h")

namespace zavro {

class AccountSheetCubit;
class DiscardParkedAccountAndLoginUseCase;
class ForgotPasswordCubit;
class KeycloakAuthService;
class LoginServerUseCase;
class ParkedAccountDialogs;
template <typename T> class SharedOutcome;

/// What the account sheets are built from at each opening (services may be registered late).
struct AccountSheetsServices
{
    std::shared_ptr<KeycloakAuthService> auth;
    std::shared_ptr<LoginServerUseCase> login;
    std::shared_ptr<DiscardParkedAccountAndLoginUseCase> discardAndLogin;
    /// The UI language, "de" or "en".
    std::string language = "de";
};

/// The account sheet, the forgot-password sheet above it and the parked-account questions,
/// which the root view draws from this object: one account sheet at a time, open until the
/// user signs in or dismisses it. A sheet that opens the legal documents pushes their route;
/// the root view hides the sheet while that page is up. Main thread only; owned by the App.
class AccountSheets : public QObject, public AccountSheetOpener
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The root view gets it from the App")
    Q_PROPERTY(zavro::AccountSheetCubit *accountSheet READ accountSheet NOTIFY changed)
    Q_PROPERTY(zavro::ForgotPasswordCubit *forgotPassword READ forgotPassword NOTIFY changed)
    Q_PROPERTY(zavro::ParkedAccountDialogs *parkedDialogs READ parkedDialogs CONSTANT)
public:
    using ServicesSource = std::function<AccountSheetsServices()>;
    using PushRoute = std::function<void(const std::string &location)>;

    AccountSheets(ServicesSource services, ParkedAccountDialogs *parkedDialogs, PushRoute pushRoute,
                  QObject *parent = nullptr);
    ~AccountSheets() override;

    /// Completes with true once signed in, false when dismissed or replaced by a newer sheet.
    QCoro::Task<bool> show(AccountMode initialMode) override;
    /// With `onAuthenticated`, the identity server's token goes there instead of the exchange.
    QCoro::Task<bool> show(AccountMode initialMode,
                           std::function<void(std::string accessToken)> onAuthenticated);

    AccountSheetCubit *accountSheet() const { return m_sheet.get(); }
    ForgotPasswordCubit *forgotPassword() const { return m_forgot.get(); }
    ParkedAccountDialogs *parkedDialogs() const { return m_parkedDialogs; }

    /// Opens the sheet without waiting for it (the session-expired notice, the team page).
    Q_INVOKABLE void openSignIn();
    Q_INVOKABLE void openSignUp();
    /// A tap outside or Escape: the sheet ends with false.
    Q_INVOKABLE void dismissAccountSheet();
    /// The forgot-password link: the reset sheet over the account sheet, with its e-mail.
    Q_INVOKABLE void openForgotPassword();
    Q_INVOKABLE void closeForgotPassword();
    /// The terms' links: the legal document `slug` over the sheet.
    Q_INVOKABLE void openLegalDocument(const QString &slug);

Q_SIGNALS:
    void changed();

private:
    void finish(bool signedIn);

    ServicesSource m_services;
    ParkedAccountDialogs *m_parkedDialogs;
    PushRoute m_pushRoute;
    std::unique_ptr<AccountSheetCubit> m_sheet;
    std::unique_ptr<ForgotPasswordCubit> m_forgot;
    std::shared_ptr<SharedOutcome<bool>> m_outcome;
    std::shared_ptr<KeycloakAuthService> m_auth;
};

} // namespace zavro

#pragma once

#include "app/features/account/account_form.h"
#include "core/state/cubit.h"

#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class DiscardParkedAccountAndLoginUseCase;
class KeycloakAuthService;
class LanguageChangeWatch;
class LoginServerUseCase;

/// What the account sheet talks to.
struct AccountSheetServices
{
    std::shared_ptr<KeycloakAuthService> auth;
    std::shared_ptr<LoginServerUseCase> login;
    std::shared_ptr<DiscardParkedAccountAndLoginUseCase> discardAndLogin;
    /// Keep or give up a parked account's changes: true only for delete and confirm.
    std::function<QCoro::Task<bool>(std::string label, std::int64_t unsyncedChanges)>
        confirmAccountSwitch;
    /// "de" or "en": the language a new account gets.
    std::string language = "de";
    /// When set, the identity server's token goes here instead of the exchange.
    std::function<void(std::string accessToken)> onAuthenticated;
};

/// The text above the submit button, kept as what it says so it follows the language.
struct AccountSheetMessage
{
    enum class Kind { failure, parkedKept };
    Kind kind = Kind::failure;
    FailureKind failure = FailureKind::Unknown;
    std::vector<std::string> validationMessages;
    /// The mode the failure happened in.
    AccountMode mode = AccountMode::signIn;
    /// The parked account the user kept.
    std::string label;

    bool operator==(const AccountSheetMessage &) const = default;
};

struct AccountSheetState
{
    AccountMode mode = AccountMode::signUp;
    QString displayName;
    QString email;
    QString password;
    bool termsAccepted = false;
    bool running = false;
    bool passwordHidden = true;
    /// A submission was tried: the field messages show from then on.
    bool attempted = false;
    std::optional<AccountSheetMessage> message;

    bool operator==(const AccountSheetState &) const = default;
};

/// The account sheet: sign-in or sign-up with local validation, the identity server's token
/// exchanged for the account session, and a parked account's changes kept or given up on the
/// way. `finished(true)` once signed in. Logs carry lengths, never an e-mail address, password
/// or token. Main thread only; owned by the account sheets.
class AccountSheetCubit : public Cubit<AccountSheetState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the account sheets")
    Q_PROPERTY(bool signUpMode READ signUpMode NOTIFY stateChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY stateChanged)
    Q_PROPERTY(QString email READ email NOTIFY stateChanged)
    Q_PROPERTY(QString password READ password NOTIFY stateChanged)
    Q_PROPERTY(bool termsAccepted READ termsAccepted NOTIFY stateChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY stateChanged)
    Q_PROPERTY(QString displayNameError READ displayNameError NOTIFY stateChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY stateChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY stateChanged)
    Q_PROPERTY(bool termsMissing READ termsMissing NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
public:
    AccountSheetCubit(AccountMode initialMode, AccountSheetServices services,
                      QObject *parent = nullptr);
    ~AccountSheetCubit() override;

    bool signUpMode() const { return state().mode == AccountMode::signUp; }
    QString displayName() const { return state().displayName; }
    QString email() const { return state().email; }
    QString password() const { return state().password; }
    bool termsAccepted() const { return state().termsAccepted; }
    bool running() const { return state().running; }
    bool passwordHidden() const { return state().passwordHidden; }
    QString displayNameError() const;
    QString emailError() const;
    QString passwordError() const;
    bool termsMissing() const;
    QString errorText() const;
    /// The form may be sent as it stands.
    bool formValid() const;

    /// Chooses the tab; ignored while a submission runs.
    Q_INVOKABLE void setSignUpMode(bool signUp);
    Q_INVOKABLE void setDisplayName(const QString &displayName);
    Q_INVOKABLE void setEmail(const QString &email);
    Q_INVOKABLE void setPassword(const QString &password);
    Q_INVOKABLE void setTermsAccepted(bool accepted);
    Q_INVOKABLE void togglePasswordVisibility();
    /// The submit button or Enter in the password field.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    /// The sheet's end: true once the user is signed in.
    void finished(bool signedIn);

private:
    QCoro::Task<> run(AccountMode mode, std::string displayName, std::string email,
                      std::string password);
    QCoro::Task<> exchange(std::string token);
    QCoro::Task<> resolveParkedAccount(std::string token, std::string label,
                                       std::int64_t unsyncedChanges);
    void fail(const Failure &failure, AccountMode mode);
    std::string trace() const;

    AccountSheetServices m_services;
    std::unique_ptr<LanguageChangeWatch> m_languageWatch;
};

} // namespace zavro

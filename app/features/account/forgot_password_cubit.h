#pragma once

#include "core/result/failure.h"
#include "core/state/cubit.h"

#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>

namespace zavro {

class KeycloakAuthService;
class LanguageChangeWatch;

struct ForgotPasswordState
{
    QString email;
    bool running = false;
    bool attempted = false;
    /// The request went through: the sheet shows the check-your-inbox view for good.
    bool sent = false;
    std::optional<FailureKind> failure;

    bool operator==(const ForgotPasswordState &) const = default;
};

/// The forgot-password sheet: asks for a reset e-mail for the address typed, and never tells
/// whether an account exists for it. Main thread only; owned by the account sheets.
class ForgotPasswordCubit : public Cubit<ForgotPasswordState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the account sheets")
    Q_PROPERTY(QString email READ email NOTIFY stateChanged)
    /// The sheet opened without an address: the field takes the focus.
    Q_PROPERTY(bool focusEmail READ focusEmail CONSTANT)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(bool sent READ sent NOTIFY stateChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
public:
    ForgotPasswordCubit(QString prefilledEmail, std::shared_ptr<KeycloakAuthService> auth,
                        QObject *parent = nullptr);
    ~ForgotPasswordCubit() override;

    QString email() const { return state().email; }
    bool focusEmail() const { return m_focusEmail; }
    bool running() const { return state().running; }
    bool sent() const { return state().sent; }
    QString emailError() const;
    QString errorText() const;

    Q_INVOKABLE void setEmail(const QString &email);
    /// The send button or Enter in the field.
    Q_INVOKABLE void submit();

private:
    QCoro::Task<> send(std::string email);

    std::shared_ptr<KeycloakAuthService> m_auth;
    bool m_focusEmail = false;
    std::unique_ptr<LanguageChangeWatch> m_languageWatch;
};

} // namespace zavro

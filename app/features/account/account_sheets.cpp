/*
 * Owns the account sheet and the forgot-password form above it, and lets callers wait for the
 * sheet's result. show creates the cubit and a shared outcome, then waits; the cubit's finished
 * signal, a dismissal or a newer show leads to finish, which clears the members, tells the views
 * and completes the outcome. At most one sheet is open at a time. The changed signal tells views
 * to look again at which containers exist.
 */
#include "app/features/account/account_sheets.h"

#include "app/features/account/account_sheet_cubit.h"
#include "app/features/account/forgot_password_cubit.h"
#include "app/features/account/parked_account_dialogs.h"
#include "app/features/legal/legal_document.h"
#include "app/routing/app_route.h"
#include "core/async/shared_outcome.h"
#include "domain/features/account/account_session_use_cases.h"
#include "domain/features/account/keycloak_auth_service.h"

#include <QPointer>

#include <utility>

namespace zavro {

namespace {

/// Closes a container and lets it go once the view that still binds to it has let go too.
void retire(std::unique_ptr<StateContainerBase> container)
{
    // Deletion is deferred to the event loop because this can run inside the container's own
    // signal: finish is called from AccountSheetCubit::finished.
    if (!container)
        return;
    container->close();
    container.release()->deleteLater();
}

} // namespace

AccountSheets::AccountSheets(ServicesSource services, ParkedAccountDialogs *parkedDialogs,
                             PushRoute pushRoute, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_parkedDialogs(parkedDialogs),
      m_pushRoute(std::move(pushRoute))
{}

AccountSheets::~AccountSheets()
{
    // A caller may still be waiting in show; without this its wait would not end. The coroutine
    // then reads just its local outcome, not this object.
    if (m_outcome)
        std::exchange(m_outcome, nullptr)->complete(false);
    if (m_sheet)
        m_sheet->close();
    if (m_forgot)
        m_forgot->close();
}

QCoro::Task<bool> AccountSheets::show(AccountMode initialMode)
{
    return show(initialMode, {});
}

QCoro::Task<bool> AccountSheets::show(AccountMode initialMode,
                                      std::function<void(std::string)> onAuthenticated)
{
    // Ends a sheet that is still open first, so its waiter gets false before the members are
    // reused.
    finish(false);
    // Asked for on each show, so the sheet works with what the source returns now. Without a
    // source the services are empty, and submitting ends in the cubit's "unavailable" failure.
    const AccountSheetsServices services = m_services ? m_services() : AccountSheetsServices{};
    m_auth = services.auth;
    AccountSheetServices sheet;
    sheet.auth = services.auth;
    sheet.login = services.login;
    sheet.discardAndLogin = services.discardAndLogin;
    // Anything but "de" becomes "en": "fr" gives "en", and so does an empty value.
    sheet.language = services.language == "de" ? "de" : "en";
    sheet.onAuthenticated = std::move(onAuthenticated);
    sheet.confirmAccountSwitch =
        [dialogs = QPointer(m_parkedDialogs)](std::string label,
                                              std::int64_t unsynced) -> QCoro::Task<bool> {
        // The outer lambda is no coroutine and simply hands on a task, so no coroutine frame
        // depends on its capture. If the dialogs are gone the answer is false, which keeps the
        // parked changes.
        if (!dialogs)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return dialogs->confirmAccountSwitch(std::move(label), unsynced);
    };
    m_sheet = std::make_unique<AccountSheetCubit>(initialMode, std::move(sheet));
    connect(m_sheet.get(), &AccountSheetCubit::finished, this,
            [this](bool signedIn) { finish(signedIn); });
    auto outcome = std::make_shared<SharedOutcome<bool>>();
    // The local copy keeps the outcome alive for the wait below, since finish empties the member
    // before completing it.
    m_outcome = outcome;
    Q_EMIT changed();
    const bool signedIn = co_await SharedOutcome<bool>::wait(outcome);
    co_return signedIn;
}

void AccountSheets::finish(bool signedIn)
{
    // The members are emptied before anything is signalled, so a nested call finds nothing left to
    // end and the outcome completes once.
    auto outcome = std::exchange(m_outcome, nullptr);
    auto sheet = std::move(m_sheet);
    auto forgot = std::move(m_forgot);
    if (!sheet && !forgot && !outcome)
        return;
    Q_EMIT changed();
    retire(std::move(sheet));
    retire(std::move(forgot));
    // Completed last: the waiter may resume here and open another sheet, which must find the old
    // one cleared away.
    if (outcome)
        outcome->complete(signedIn);
}

void AccountSheets::openSignIn()
{
    auto showing = show(AccountMode::signIn);
    // Nobody waits: the task runs on its own until the sheet ends.
    QCoro::connect(std::move(showing), this, [](bool) {});
}

void AccountSheets::openSignUp()
{
    auto showing = show(AccountMode::signUp);
    QCoro::connect(std::move(showing), this, [](bool) {});
}

void AccountSheets::dismissAccountSheet()
{
    finish(false);
}

void AccountSheets::openForgotPassword()
{
    // Needs an open sheet, whose e-mail it takes over, and is refused while a submission runs.
    if (!m_sheet || m_sheet->running())
        return;
    retire(std::move(m_forgot));
    m_forgot = std::make_unique<ForgotPasswordCubit>(m_sheet->email().trimmed(), m_auth);
    Q_EMIT changed();
}

void AccountSheets::closeForgotPassword()
{
    if (!m_forgot)
        return;
    auto forgot = std::move(m_forgot);
    Q_EMIT changed();
    retire(std::move(forgot));
}

void AccountSheets::openLegalDocument(const QString &slug)
{
    const auto type = legalDocumentTypeFromSlug(slug.toStdString());
    if (!type || !m_pushRoute)
        return;
    // The path is built from the recognised type, not from the text passed in, so an unknown slug
    // opens nothing.
    m_pushRoute(LegalDocumentRoute{legalDocumentSlug(*type)}.location());
}

} // namespace zavro

#include "moc_account_sheets.cpp"

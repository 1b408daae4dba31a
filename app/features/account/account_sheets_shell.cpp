/*
 * Builds the parked-account questions and the account sheets, registers the sheets with the
 * service locator and the home page's actions, and takes both registrations back in `dispose`.
 * Construction follows the dependencies: the dialogs come first because the sheets keep a plain
 * pointer to them, and the registrations come last because they need the finished sheets. A shared
 * flag ties this object to the route callback it hands out, so a push that arrives after `dispose`
 * does nothing.
 */
#include "app/features/account/account_sheets_shell.h"

#include "app/di/shell_registration.h"
#include "app/features/account/account_sheets.h"
#include "app/features/account/parked_account_dialogs.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/notices/root_view_localizations.h"
#include "core/locator/service_locator.h"
#include "domain/features/account/account_session_use_cases.h"
#include "domain/features/account/keycloak_auth_service.h"

#include <QQmlEngine>

namespace zavro {

AccountSheetsShell::AccountSheetsShell(ServiceLocator &locator, Language language,
                                       AppRouterController &router)
    : m_locator(locator)
{
    m_parkedDialogs = std::make_unique<ParkedAccountDialogs>(
        [rootView = locator.get<RootViewLocalizations>()] { return rootView->current(); });
    // The object has no QObject parent, so its owner is stated: the QML engine must not collect
    // what the unique_ptr deletes.
    QQmlEngine::setObjectOwnership(m_parkedDialogs.get(), QQmlEngine::CppOwnership);
    // Built at each opening: the sheet speaks the language of that moment.
    auto services = [identity = locator.get<KeycloakAuthService>(),
                     login = locator.get<LoginServerUseCase>(),
                     discardAndLogin = locator.get<DiscardParkedAccountAndLoginUseCase>(),
                     language = std::move(language)] {
        AccountSheetsServices out;
        out.auth = identity;
        out.login = login;
        out.discardAndLogin = discardAndLogin;
        out.language = language();
        return out;
    };
    // The callback holds its own reference to the flag and reads it before touching the router, so
    // the router only has to live until `dispose`.
    m_sheets = std::make_shared<AccountSheets>(
        std::move(services), m_parkedDialogs.get(),
        [disposed = m_disposed, router = &router](const std::string &at) {
            if (!*disposed)
                router->push(QString::fromStdString(at));
        });
    QQmlEngine::setObjectOwnership(m_sheets.get(), QQmlEngine::CppOwnership);
    locator.registerSingleton<AccountSheetOpener>(m_sheets);
    m_opener = locator.get<AccountSheetOpener>();
    // The home page's actions open these sheets.
    registerHomeActions(locator, *m_sheets);
    m_registered = true;
}

AccountSheetsShell::~AccountSheetsShell() = default;

std::shared_ptr<AccountSheetOpener> AccountSheetsShell::opener() const
{
    return *m_disposed ? nullptr : m_opener;
}

std::function<void()> AccountSheetsShell::openSignIn() const
{
    return [sheets = std::weak_ptr(m_sheets)] {
        if (const auto open = sheets.lock())
            open->openSignIn();
    };
}

void AccountSheetsShell::dispose()
{
    *m_disposed = true;
    // A second call skips this block and so can't remove an opener registered in the meantime.
    if (m_registered) {
        m_locator.unregister<AccountSheetOpener>();
        unregisterHomeActions(m_locator);
        m_registered = false;
    }
    // Dismissed last: code that resumes from the ended sheet already finds `opener` null and route
    // pushes switched off.
    m_sheets->dismissAccountSheet();
}

} // namespace zavro

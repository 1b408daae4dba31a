#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zavro {

class AccountSheetOpener;
class AccountSheets;
class AppRouterController;
class ParkedAccountDialogs;
class ServiceLocator;

/// The App's account sheets with their parked-account questions, registered as the locator's
/// `AccountSheetOpener` and under the home page's actions while the App runs. A sheet speaks the
/// language of the moment it opens in. A replacement opener a test registered first stays
/// registered: `opener` answers that one. After `dispose` the registrations are gone, an open
/// sheet is dismissed and no route is pushed any more. Main thread only; owned by the App.
class AccountSheetsShell
{
public:
    using Language = std::function<std::string()>;

    AccountSheetsShell(ServiceLocator &locator, Language language, AppRouterController &router);
    ~AccountSheetsShell();

    AccountSheets *sheets() const { return m_sheets.get(); }
    /// The locator's opener while the App runs; null after `dispose`.
    std::shared_ptr<AccountSheetOpener> opener() const;
    /// Opens the sign-in on these sheets while they exist.
    std::function<void()> openSignIn() const;
    void dispose();

private:
    ServiceLocator &m_locator;
    std::unique_ptr<ParkedAccountDialogs> m_parkedDialogs;
    std::shared_ptr<AccountSheets> m_sheets;
    std::shared_ptr<AccountSheetOpener> m_opener;
    bool m_registered = false;
    // Shared with the sheets' route pushes, which may outlive this shell.
    std::shared_ptr<bool> m_disposed = std::make_shared<bool>(false);
};

} // namespace zavro

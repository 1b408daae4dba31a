#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace zavro {

/// The tab the account sheet opens on.
enum class AccountMode { signIn, signUp };

/// Opens the account sheet over the root view, for those that need a signed-in user before they
/// can go on (the invitation links). The login views register it in the service locator; while
/// none is registered such a request is answered false. Main thread only.
class AccountSheetOpener
{
public:
    virtual ~AccountSheetOpener() = default;

    /// Shows the sheet on `initialMode` and completes with true once the user is signed in,
    /// false when the sheet was closed otherwise.
    virtual QCoro::Task<bool> show(AccountMode initialMode) = 0;
};

/// Shows the sheet on sign-up through `opener`, which it holds for the wait: true once the user
/// is signed in, false when the sheet was closed otherwise or there is no opener.
inline QCoro::Task<bool> signUpThrough(std::shared_ptr<AccountSheetOpener> opener)
{
    if (!opener)
        co_return false;
    auto showing = opener->show(AccountMode::signUp);
    const bool signedIn = co_await std::move(showing);
    co_return signedIn;
}

} // namespace zavro

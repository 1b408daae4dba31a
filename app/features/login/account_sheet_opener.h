#pragma once

#include <QCoro/QCoroTask>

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

} // namespace zavro

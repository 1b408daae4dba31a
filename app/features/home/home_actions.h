#pragma once

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>

namespace zavro {

/// What the home page opens of the account and box administration views. Main thread only.
class HomeActions
{
public:
    virtual ~HomeActions() = default;

    /// The account sheet in its sign-in mode.
    virtual void openSignIn() = 0;
    virtual void openInviteCode() = 0;
    /// The set-up coordinator's team-visibility sheet for the connected box.
    virtual void chooseTeams() = 0;
    /// True only when the user confirms giving the parked account's changes up.
    virtual QCoro::Task<bool> confirmDiscard(std::string accountLabel,
                                             std::int64_t unsyncedChanges) = 0;
    /// Ends the parked session, dropping download metadata and cached files with it.
    virtual QCoro::Task<> discardParkedAccount() = 0;
    /// The box administrator sign-in; true when signed in.
    virtual QCoro::Task<bool> signInAsBoxAdmin(std::string recorderBaseUrl,
                                               std::string recorderId) = 0;
};

} // namespace zavro

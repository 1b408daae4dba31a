#pragma once

#include "core/async/turn_queue.h"
#include "core/log/zavro_logger.h"
#include "domain/features/account/server_auth_session.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class AccountSheetOpener;
class AppLocalizations;
class AppMessageDialogs;
class HttpClient;
class ServerRepo;

/// The outcome of accepting an invitation at the cloud.
enum class InvitationAcceptance { Success, AlreadyRedeemed, Gone, NotFound, Error };

/// Who invites to which team, as the cloud tells it before the invitation is accepted; each name
/// is empty when the cloud did not give it.
struct InvitationPreview
{
    std::string teamName;
    std::string inviterName;
    bool operator==(const InvitationPreview &) const = default;
};

/// What the invitation coordinator takes from the App.
struct InvitationDeepLinkServices
{
    /// The signed-in account's state, none when signed out.
    std::function<std::optional<AuthState>()> currentAuthState;
    /// Reads the stored session after a sign-in; may be null.
    std::shared_ptr<ServerRepo> server;
    /// Opens the account sheet to sign up and completes with true once signed in; null where no
    /// sheet can be awaited, which drops an invitation that arrives signed out.
    std::function<QCoro::Task<bool>()> showSignUp;
    /// Asks the user whether to join, with the title and the message given, and completes with
    /// true only when they agreed. Null where nobody can be asked: then no invitation is accepted.
    std::function<QCoro::Task<bool>(std::string title, std::string message)> confirmJoining;
    /// Fetches a token with the new membership; may be null.
    std::function<QCoro::Task<>()> refreshMembership;
    /// Runs after joining (the App goes home).
    std::function<void()> afterJoining;
    /// Shows a short message that does not persist.
    std::function<void(std::string)> showSnackBar;
    /// The catalogue of the moment; null without a root view.
    std::function<const AppLocalizations *()> localizations;
    /// Whether the root view is still there: without it nothing more is shown or done.
    std::function<bool()> live;
};

/// The `showSignUp` of the App: the account sheet on its sign-up tab through the opener of the
/// moment (looked up at each invitation, as the login views may come later); false without one.
std::function<QCoro::Task<bool>()>
invitationSignUp(std::function<std::shared_ptr<AccountSheetOpener>()> opener);

/// The `confirmJoining` of the App: its standard dialog, looked up at each invitation; false
/// without one.
std::function<QCoro::Task<bool>(std::string, std::string)>
invitationConfirmation(std::function<std::shared_ptr<AppMessageDialogs>()> dialogs);

/// Makes the user who opens an invitation link a member of the inviting team: makes sure an
/// account is signed in (offering sign-up), asks the cloud who invites to which team, lets the
/// user confirm that they want to join, accepts the invitation at the cloud API, refreshes the
/// membership and says how it went. A link alone never changes a membership. Invitations are
/// handled one at a time in the order their links came: a second link waits until the user has
/// answered the first, so its prompt never takes the first one's place. Network failures end in
/// a message, never in a throw. Main thread only; owned by the App.
class InvitationDeepLinkCoordinator
{
public:
    /// The invitations in line at once, the one being handled included. A person clicks a link
    /// or two; more at once come from a process flooding the App with links, and each would be a
    /// prompt to turn down. Further links, and a link already in line, are dropped.
    static constexpr std::size_t invitationsInLine = 4;

    /// `http` goes to the cloud API's base URL, which it must have as its own.
    InvitationDeepLinkCoordinator(InvitationDeepLinkServices services,
                                  std::shared_ptr<HttpClient> http);
    ~InvitationDeepLinkCoordinator();

    /// Handles the invitation once every earlier one is done.
    QCoro::Task<> handle(std::string invitationToken);
    /// GET of the invitation: none when the cloud gives no readable answer (the user is then
    /// asked without names).
    QCoro::Task<std::optional<InvitationPreview>> preview(std::string accessToken,
                                                          std::string invitationToken);
    QCoro::Task<InvitationAcceptance> accept(std::string accessToken, std::string invitationToken);

private:
    QCoro::Task<> handleInTurn(std::string invitationToken);
    QCoro::Task<std::optional<std::string>> ensureAccessToken();
    QCoro::Task<bool> confirm(std::optional<InvitationPreview> preview);
    bool live() const;
    void showText(const char *sourceText) const;

    InvitationDeepLinkServices m_services;
    std::shared_ptr<HttpClient> m_http;
    TurnQueue m_turns;
    /// The tokens in line, the one being handled first; shared with the handlings, which take
    /// theirs out when they end, also after the coordinator.
    std::shared_ptr<std::vector<std::string>> m_inLine =
        std::make_shared<std::vector<std::string>>();
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_logger{"InvitationDeepLinkCoordinator"};
};

} // namespace zavro

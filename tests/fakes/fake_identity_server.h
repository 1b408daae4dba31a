#pragma once

#include <QByteArray>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QHttpServer;

namespace zavro::test {

/// The identity server on 127.0.0.1 at a free port: its password grant at
/// "/realms/<realm>/protocol/openid-connect/token" takes the form-encoded "grant_type",
/// "client_id", "username" and "password" and issues unsigned test JWTs ("alg": "none") for the
/// users it was given; anything else is answered 400 or 401 as the real one does. It keeps every
/// form it got.
class FakeIdentityServer
{
public:
    struct User
    {
        std::string password;
        std::string userId;
        std::string email;
    };

    explicit FakeIdentityServer(std::string realm = "zavro");
    ~FakeIdentityServer();

    /// An answer the token endpoint gives instead of deciding by its users.
    struct ScriptedAnswer
    {
        int status = 200;
        /// Sent as "application/json".
        std::string body;
    };

    void addUser(const std::string &username, User user) { m_users[username] = std::move(user); }
    /// The next token requests get these answers, one each, in order; then the users decide
    /// again. The forms are kept all the same.
    void scriptAnswers(std::vector<ScriptedAnswer> answers)
    {
        m_scripted.assign(answers.begin(), answers.end());
    }
    /// "http://127.0.0.1:<port>".
    std::string baseUrl() const;
    std::string tokenPath() const;
    /// The forms that reached the token endpoint, as name to value.
    const std::vector<std::map<std::string, std::string>> &forms() const { return m_forms; }
    /// The tokens issued, in order.
    const std::vector<std::string> &issued() const { return m_issued; }

    /// The claims of an unsigned test JWT, as JSON text; empty for anything else.
    static std::string claimsOf(const std::string &jwt);
    /// What an identity client sends: the form-encoded password grant to `tokenUrl`. The access
    /// token of the answer, empty for a refusal; no answer within 5 s fails the test.
    static std::string passwordGrant(const std::string &tokenUrl, const std::string &clientId,
                                     const std::string &username, const std::string &password);

private:
    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    std::string m_realm;
    std::map<std::string, User> m_users;
    std::vector<std::map<std::string, std::string>> m_forms;
    std::vector<std::string> m_issued;
    std::deque<ScriptedAnswer> m_scripted;
};

} // namespace zavro::test

/*
 * Serves one POST route on a loopback HTTP server and plays both ends of an OAuth password grant.
 * The constructor registers the route and starts listening; from then on its handler files each
 * form, then answers from the scripted queue if that holds anything, or else checks the form
 * against the known users and issues a token. The two static helpers work from the client's end
 * and touch no server state: one posts a grant and returns the token, the other reads the claims
 * back out of it.
 */
#include "tests/fakes/fake_identity_server.h"

#include "tests/support/run_task.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <stdexcept>

namespace zavro::test {

namespace {

// JWT segments use the URL alphabet ('-' and '_' for '+' and '/') and carry no '=' padding: one
// byte becomes two characters, not four.
QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QHttpServerResponse oauthError(const char *error, QHttpServerResponse::StatusCode status)
{
    return QHttpServerResponse(QJsonObject{{"error", error}}, status);
}

} // namespace

FakeIdentityServer::FakeIdentityServer(std::string realm)
    : m_server(std::make_unique<QHttpServer>()), m_realm(std::move(realm))
{
    // The path is built once, here, so m_realm must already be set. The handler captures `this`
    // and writes to the members, which ties it to this object's lifetime.
    m_server->route(
        QString::fromStdString(tokenPath()), QHttpServerRequest::Method::Post,
        [this](const QHttpServerRequest &request) {
            std::map<std::string, std::string> form;
            const QUrlQuery query(QString::fromUtf8(request.body()));
            for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded))
                form[name.toStdString()] = value.toStdString();
            // Stored before any decision, so refused and scripted requests are recorded too. It is
            // a copy: the operator[] lookups below add empty entries for missing fields to the
            // local form, not to the recorded one.
            m_forms.push_back(form);
            // A scripted answer is used up by whatever request comes next, even one whose form
            // would have been refused.
            if (!m_scripted.empty()) {
                const ScriptedAnswer answer = m_scripted.front();
                m_scripted.pop_front();
                return QHttpServerResponse(
                    "application/json", QByteArray::fromStdString(answer.body),
                    static_cast<QHttpServerResponse::StatusCode>(answer.status));
            }
            // A missing field reads as an empty string, so an absent client_id and an empty one
            // both end in 400.
            if (form["grant_type"] != "password" || form["client_id"].empty())
                return oauthError("invalid_request", QHttpServerResponse::StatusCode::BadRequest);
            // An unknown user and a wrong password get the same 401 answer.
            const auto user = m_users.find(form["username"]);
            if (user == m_users.end() || user->second.password != form["password"])
                return oauthError("invalid_grant", QHttpServerResponse::StatusCode::Unauthorized);
            const QJsonObject header{{"alg", "none"}, {"typ", "JWT"}};
            const QJsonObject claims{{"sub", QString::fromStdString(user->second.userId)},
                                     {"email", QString::fromStdString(user->second.email)},
                                     {"preferred_username", QString::fromStdString(user->first)},
                                     {"azp", QString::fromStdString(form["client_id"])},
                                     {"exp", QJsonValue(qint64{4102444800})}};
            // The trailing dot leaves the signature segment empty, giving "header.claims.";
            // claimsOf() needs that second dot to find where the claims end.
            const auto token =
                base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
                base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.';
            m_issued.push_back(token.toStdString());
            return QHttpServerResponse(QJsonObject{{"access_token", QString::fromLatin1(token)},
                                                   {"token_type", "Bearer"},
                                                   {"expires_in", 300},
                                                   {"refresh_token", "identity_refresh"}});
        });
    // Port 0 lets the system pick a free one; a returned 0 means that listening failed.
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        throw std::runtime_error("the fake identity server found no free port on 127.0.0.1");
}

// Defined here because the header just forward-declares QHttpServer, and unique_ptr needs the
// complete type to delete it.
FakeIdentityServer::~FakeIdentityServer() = default;

std::string FakeIdentityServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::string FakeIdentityServer::tokenPath() const
{
    return "/realms/" + m_realm + "/protocol/openid-connect/token";
}

std::string FakeIdentityServer::claimsOf(const std::string &jwt)
{
    const auto first = jwt.find('.');
    // With no first dot the search starts at npos and finds nothing, so the check below covers
    // both cases. For "aa.bb." the dots are at 2 and 5, and the payload is the 2 characters from
    // index 3.
    const auto second = jwt.find('.', first == std::string::npos ? first : first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return {};
    const auto payload = QByteArray::fromStdString(jwt.substr(first + 1, second - first - 1));
    return QByteArray::fromBase64(payload, QByteArray::Base64UrlEncoding).toStdString();
}

std::string FakeIdentityServer::passwordGrant(const std::string &tokenUrl,
                                              const std::string &clientId,
                                              const std::string &username,
                                              const std::string &password)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QString::fromStdString(tokenUrl)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QUrlQuery form;
    form.addQueryItem("grant_type", "password");
    form.addQueryItem("client_id", QString::fromStdString(clientId));
    form.addQueryItem("username", QString::fromStdString(username));
    form.addQueryItem("password", QString::fromStdString(password));
    QNetworkReply *reply = network.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
    const bool answered =
        runUntil([reply] { return reply->isFinished(); }, std::chrono::seconds{5});
    // Read before the reply is deleted. A timeout leaves the body empty, which parses to no object
    // and so ends as an empty token.
    const auto body = answered ? reply->readAll() : QByteArray{};
    delete reply;
    // An error body such as {"error": "invalid_grant"} has no access_token, so the value is not a
    // string and the result is empty.
    const auto token = QJsonDocument::fromJson(body).object().value("access_token");
    return token.isString() ? token.toString().toStdString() : std::string{};
}

} // namespace zavro::test

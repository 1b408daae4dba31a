#pragma once

#include "domain/features/roster/roster_claim.h"

#include "core/async/task_set.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace zavro {

/// How an invitation code or a pasted link becomes a claim token: a claim link on the landing
/// host gives its token at once; an 8-character code (or a short link ending in one) is looked up
/// at the short-link service, whose long URL must be such a claim link.
class InviteCodeSheet
{
public:
    /// The candidate code: the last non-empty path segment of input that parses as a URI and
    /// holds "/", else the trimmed input without any whitespace.
    static std::string normalize(const std::string &input);
    /// A claim link on `landingBaseUrl`, or a well-formed code.
    static bool isValid(const std::string &input, const std::string &landingBaseUrl);
    /// The token of a claim link on `landingBaseUrl` (scheme and authority equal, path
    /// "/claim/<32 to 128 letters and digits>"); none for anything else.
    static std::optional<std::string> claimTokenFromUrl(const std::string &input,
                                                        const std::string &landingBaseUrl);
    /// The claim token the input stands for: `tokenInvalid` for a malformed input, an unknown
    /// code or one that leads elsewhere; `network` when the short-link service cannot be asked.
    static QCoro::Task<ClaimApiResult<std::string>>
    resolveClaimToken(std::string input, std::string landingBaseUrl, std::string shortLinkBaseUrl);
};

/// The state of the invitation code sheet's form: busy while a code is resolved, the text under
/// the field (set only on submit), and the token once one was found. Main thread only; the home
/// page's builder makes it with the App's hosts and hands it to the sheet.
class InviteCodeForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    /// Where claim links point and where short codes resolve.
    Q_PROPERTY(QString landingBaseUrl READ landingBaseUrl WRITE setLandingBaseUrl NOTIFY changed)
    Q_PROPERTY(
        QString shortLinkBaseUrl READ shortLinkBaseUrl WRITE setShortLinkBaseUrl NOTIFY changed)
public:
    explicit InviteCodeForm(QObject *parent = nullptr);
    ~InviteCodeForm() override;

    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }
    QString landingBaseUrl() const { return m_landing; }
    void setLandingBaseUrl(const QString &url);
    QString shortLinkBaseUrl() const { return m_shortLinks; }
    void setShortLinkBaseUrl(const QString &url);

    /// Validates and, when the input is well-formed, resolves it; nothing while busy.
    Q_INVOKABLE void submit(const QString &text);
    /// Any edit forgets the last failure; its text stays until the next submit.
    Q_INVOKABLE void edited();
    /// The sheet went away: a resolution still running is dropped.
    Q_INVOKABLE void dismiss();
    /// The landing page's location for `token`.
    Q_INVOKABLE QString claimLocation(const QString &token) const;

Q_SIGNALS:
    void changed();
    /// The input stood for this claim token; the sheet closes with it.
    void resolved(const QString &token);

private:
    QCoro::Task<> resolve(std::string text);
    QString validationText(const QString &text) const;

    QString m_landing;
    QString m_shortLinks;
    bool m_busy = false;
    bool m_dismissed = false;
    std::optional<RosterClaimErrorReason> m_failure;
    QString m_errorText;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

} // namespace zavro

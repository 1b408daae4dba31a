#pragma once

#include "app/shared/notices/app_notice_messenger.h"
#include "core/async/task_set.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class ConnectToRecorderUseCase;
class RecorderLocalApi;
class ServiceLocator;
class ZavroBoxBloc;
template <typename T> class SharedOutcome;

/// Where the box admin sign-in is asked for (the box status button, the box menu, the home
/// page): `signIn` shows the one dialog and answers when it closes, true after a sign-in. With
/// no dialog on screen to show it, it answers false at once. Main thread only; one per engine.
class BoxAdminSignInOpener : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~BoxAdminSignInOpener() override;

    QCoro::Task<bool> signIn(std::string recorderBaseUrl, std::string recorderId,
                             bool foreignBox = false);
    /// The dialog closed: the pending sign-in answers `signedIn`.
    void finish(bool signedIn);
    /// Asks the dialog to open for the box the App's box state names now, answering nothing.
    void openForCurrentBox() { Q_EMIT currentBoxRequested(); }
    /// The dialog that shows the requests; one at a time.
    void attach(QObject *dialog) { m_dialog = dialog; }

Q_SIGNALS:
    void requested(const QString &recorderBaseUrl, const QString &recorderId, bool foreignBox);
    void currentBoxRequested();

private:
    QPointer<QObject> m_dialog;
    std::shared_ptr<SharedOutcome<bool>> m_pending;
};

/// What the dialog uses.
struct BoxAdminAuthServices
{
    /// The App's box state (a `ZavroBoxBloc`), whose box `openForCurrentBox` opens the dialog for.
    QPointer<QObject> box;
    std::shared_ptr<RecorderLocalApi> api;
    std::shared_ptr<ConnectToRecorderUseCase> connect;
    /// Asks the App's box state for the box info and compatibility again.
    std::function<void()> requestBoxInfo;
    /// Shows a transient notice; it outlives the dialog.
    std::function<void(const std::string &text, std::chrono::milliseconds duration)> showNotice;
    std::function<void()> hideNotice;
    /// Set for the one dialog that shows the sign-ins other pages ask for (the App root's).
    std::shared_ptr<BoxAdminSignInOpener> requests;
};

/// The box admin sign-in dialog's state: the password goes to the box for an admin token, which
/// the box link stores and reconnects with; "Forgot password?" carries the box's signed reset to
/// the relay. The box of the dialog is the one it was opened for: every request, the reset's
/// status read included, goes to that box's address. Built by the App (its root's dialog) and by
/// the box page (the rail's); main thread only.
class BoxAdminAuthController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the App and by the box page")
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool foreignBox READ foreignBox NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
public:
    explicit BoxAdminAuthController(BoxAdminAuthServices services, QObject *parent = nullptr);
    ~BoxAdminAuthController() override;

    /// The App's box client, box link, notices and box state; it serves no requests.
    static BoxAdminAuthServices servicesFrom(ServiceLocator &locator, ZavroBoxBloc *box);

    bool busy() const { return m_busy; }
    QString errorText() const { return m_error; }
    bool foreignBox() const { return m_foreignBox; }
    bool shown() const { return m_shown; }

    /// Opens the dialog for a box.
    void show(std::string recorderBaseUrl, std::string recorderId, bool foreignBox);
    /// Opens it for the box the App's box state names now (connected without admin rights,
    /// needing authentication, or rated foreign); nothing without one.
    Q_INVOKABLE void openForCurrentBox();
    /// Trims the password; an empty one sends nothing.
    Q_INVOKABLE void login(const QString &password);
    Q_INVOKABLE void forgotPassword();
    /// The answer of the reset confirmation.
    Q_INVOKABLE void answerReset(bool confirmed);
    /// The close button: the dialog closes with false, a running sign-in is ignored.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();
    /// The view asks "Reset password?" for this address.
    void resetConfirmationRequested(const QString &email);
    /// The dialog closes with this answer.
    void closed(bool signedIn);

private:
    QCoro::Task<> runLogin(std::string password, int generation);
    QCoro::Task<> runReset(int generation);
    QCoro::Task<> runRelay(std::string baseUrl);
    void closeWith(bool signedIn);
    QString text(const char *source) const;

    BoxAdminAuthServices m_services;
    QPointer<BoxAdminSignInOpener> m_opener;
    std::string m_baseUrl;
    std::string m_recorderId;
    bool m_foreignBox = false;
    bool m_shown = false;
    bool m_busy = false;
    QString m_error;
    /// Bumped at every opening and closing: a result for another opening is dropped.
    int m_generation = 0;
    std::shared_ptr<SharedOutcome<bool>> m_resetAnswer;
    TaskSet m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro

/*
 * Carries a box admin sign-in or password reset from the dialog to the box and hands the outcome
 * back to whoever asked. A page awaits the opener's signIn, its signal makes the attached
 * controller show itself, and closeWith sends the answer back through finish. Login and reset run
 * as coroutines that note the generation they began with; showing or closing the dialog bumps it,
 * so a late result for an earlier opening is dropped. The reset pauses halfway for the user's
 * confirmation, and once confirmed it finishes from copies of the services, independent of the
 * dialog being open.
 */
#include "app/features/box_auth/box_admin_auth_controller.h"

#include "app/features/box/zavro_box_bloc.h"
#include "app/shared/notices/app_notice_center.h"
#include "core/async/shared_outcome.h"
#include "core/format/trim.h"
#include "core/locator/service_locator.h"
#include "domain/features/box/box_use_cases.h"
#include "domain/features/recorder_setup/recorder_local_api.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace zavro {

namespace {

using namespace std::chrono_literals;

} // namespace

BoxAdminSignInOpener::~BoxAdminSignInOpener()
{
    // A page may still be awaiting signIn here; false lets it go on instead of waiting for an
    // answer that can no longer come.
    if (m_pending)
        m_pending->complete(false);
}

QCoro::Task<bool> BoxAdminSignInOpener::signIn(std::string recorderBaseUrl, std::string recorderId,
                                               bool foreignBox)
{
    if (!m_dialog)
        co_return false;
    // A second request while one is open answers the first one "not signed in".
    if (m_pending)
        m_pending->complete(false);
    auto pending = std::make_shared<SharedOutcome<bool>>();
    // Stored before the signal, so a slot that closes the dialog during the emit already finds the
    // request to answer.
    m_pending = pending;
    Q_EMIT requested(QString::fromStdString(recorderBaseUrl), QString::fromStdString(recorderId),
                     foreignBox);
    // Waits on the local pointer, because finish or a second request may have emptied or replaced
    // m_pending by then.
    co_return co_await SharedOutcome<bool>::wait(pending);
}

void BoxAdminSignInOpener::finish(bool signedIn)
{
    // Moving the pointer out leaves none pending, so each request is answered once. A dialog
    // opened without signIn, as through openForCurrentBox, finds nothing here and finish does
    // nothing.
    if (auto pending = std::move(m_pending))
        pending->complete(signedIn);
}

BoxAdminAuthController::BoxAdminAuthController(BoxAdminAuthServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // Without an opener the dialog still works through direct calls; it just answers no other
    // page's requests.
    if (!m_services.requests)
        return;
    m_opener = m_services.requests.get();
    m_opener->attach(this);
    connect(m_opener, &BoxAdminSignInOpener::requested, this,
            [this](const QString &url, const QString &id, bool foreign) {
                show(url.toStdString(), id.toStdString(), foreign);
            });
    connect(m_opener, &BoxAdminSignInOpener::currentBoxRequested, this,
            &BoxAdminAuthController::openForCurrentBox);
}

BoxAdminAuthController::~BoxAdminAuthController()
{
    *m_alive = false;
    // The alive flag is cleared first: a reset resumed by this answer must see it before it
    // touches any member. The flag is shared with the coroutines, so it can be read after the
    // controller is gone.
    if (m_resetAnswer)
        m_resetAnswer->complete(false);
    m_tasks.close();
}

BoxAdminAuthServices BoxAdminAuthController::servicesFrom(ServiceLocator &locator,
                                                          ZavroBoxBloc *box)
{
    BoxAdminAuthServices services;
    services.box = box;
    services.api = locator.get<RecorderLocalApi>();
    services.connect = locator.get<ConnectToRecorderUseCase>();
    // The callback can outlive the box state, so it holds a guarded pointer that turns null when
    // the object is destroyed.
    QPointer<ZavroBoxBloc> guarded(box);
    services.requestBoxInfo = [guarded] {
        if (guarded)
            guarded->requestInfo();
    };
    // The notice outlives the dialog: the messenger holds the centre.
    auto centre = locator.get<AppNoticeCenter>();
    auto messenger = std::make_shared<AppNoticeMessenger>(centre.get());
    // Both callbacks share one messenger, and each keeps the centre alive too, since the messenger
    // was built from its raw pointer.
    services.showNotice = [centre, messenger](const std::string &text,
                                              std::chrono::milliseconds d) {
        messenger->showSnackBar(text, d);
    };
    services.hideNotice = [centre, messenger] { messenger->hideCurrentSnackBar(); };
    return services;
}

void BoxAdminAuthController::show(std::string recorderBaseUrl, std::string recorderId,
                                  bool foreignBox)
{
    // Opening again while already shown is allowed: a login still running for the previous box no
    // longer matches and its result is ignored, which is why busy can be reset here.
    ++m_generation;
    m_baseUrl = std::move(recorderBaseUrl);
    m_recorderId = std::move(recorderId);
    m_foreignBox = foreignBox;
    m_busy = false;
    m_error.clear();
    m_shown = true;
    Q_EMIT changed();
}

void BoxAdminAuthController::openForCurrentBox()
{
    auto *box = qobject_cast<ZavroBoxBloc *>(m_services.box.data());
    if (!box)
        return;
    // Three discovery states name a box and open the dialog; in any other state nothing happens.
    // An incompatible box counts as foreign only when that is the reason for the refusal.
    const auto &status = box->state().box.discoveryStatus;
    if (const auto *connected = std::get_if<BoxDiscoveryConnected>(&status))
        show(connected->recorderBaseUrl, connected->recorderId, false);
    else if (const auto *auth = std::get_if<BoxDiscoveryNeedsAuth>(&status))
        show(auth->recorderBaseUrl, auth->recorderId, false);
    else if (const auto *refused = std::get_if<BoxDiscoveryIncompatible>(&status))
        show(refused->recorderBaseUrl, refused->recorderId,
             refused->reason == BoxIncompatibility::ForeignBox);
}

void BoxAdminAuthController::closeWith(bool signedIn)
{
    // A second close is a no-op, so closed is emitted once per opening. The state is settled
    // before the signals, so a slot that calls cancel returns here.
    if (!m_shown)
        return;
    ++m_generation;
    m_shown = false;
    m_busy = false;
    Q_EMIT changed();
    Q_EMIT closed(signedIn);
    if (m_opener)
        m_opener->finish(signedIn);
}

void BoxAdminAuthController::cancel()
{
    closeWith(false);
}

void BoxAdminAuthController::login(const QString &password)
{
    const auto typed = trimmed(password.toStdString());
    // A password of three spaces trims to nothing and is not sent. The busy check keeps a second
    // press from starting a parallel login.
    if (typed.empty() || m_busy || !m_shown || !m_services.api)
        return;
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
    m_tasks.start(runLogin(typed, m_generation));
}

QCoro::Task<> BoxAdminAuthController::runLogin(std::string password, int generation)
{
    // Everything needed across the waits is copied first, since the controller may be destroyed or
    // reopened for another box meanwhile.
    auto alive = m_alive;
    auto api = m_services.api;
    auto connect = m_services.connect;
    const auto baseUrl = m_baseUrl;
    const auto recorderId = m_recorderId;
    auto asking = api->login(baseUrl, password);
    const auto token = co_await std::move(asking);
    // The alive flag must be tested first, as m_generation is itself a member. Example: a login
    // started at generation 1 and cancelled, which makes it 2, returns here without showing an
    // error.
    if (!*alive || generation != m_generation)
        co_return;
    if (!token) {
        m_busy = false;
        m_error = text(QT_TRANSLATE_NOOP("BoxAdminAuthController", "Wrong password."));
        Q_EMIT changed();
        co_return;
    }
    // The box link stores the token under the id this dialog was opened for, and pins the box
    // once it takes the token on its admin API.
    if (connect) {
        auto connecting = connect->call(recorderId, *token, baseUrl);
        co_await std::move(connecting);
    }
    // Checked again because connecting is a second wait: a dialog closed during it has already
    // answered false, and one reopened since must not be closed by this older login.
    if (!*alive || generation != m_generation)
        co_return;
    if (m_services.requestBoxInfo)
        m_services.requestBoxInfo();
    closeWith(true);
}

void BoxAdminAuthController::forgotPassword()
{
    if (!m_shown || !m_services.api)
        return;
    m_tasks.start(runReset(m_generation));
}

void BoxAdminAuthController::answerReset(bool confirmed)
{
    if (auto answer = std::move(m_resetAnswer))
        answer->complete(confirmed);
}

QCoro::Task<> BoxAdminAuthController::runReset(int generation)
{
    auto alive = m_alive;
    auto api = m_services.api;
    const auto baseUrl = m_baseUrl;
    // The address stored on the box this dialog is for, not whichever box discovery knows now.
    auto reading = api->getSetupStatusAt(baseUrl);
    const auto status = co_await std::move(reading);
    if (!*alive || generation != m_generation)
        co_return;
    // A failed status read and a box without an address both end as an empty string and get the
    // same notice.
    const auto email = status ? status->adminEmail.value_or("") : std::string{};
    if (email.empty()) {
        if (m_services.showNotice)
            m_services.showNotice(
                text(QT_TRANSLATE_NOOP("BoxAdminAuthController",
                                       "No email address stored on the recorder."))
                    .toStdString(),
                AppNoticeMessenger::snackBarDefaultDuration);
        co_return;
    }
    auto answer = std::make_shared<SharedOutcome<bool>>();
    // Pressing "Forgot password?" twice leaves one live question: the earlier run gets false and
    // ends, and the new one takes its place.
    if (m_resetAnswer)
        m_resetAnswer->complete(false);
    // Set before the signal, so a view that answers during the emit reaches this question through
    // answerReset.
    m_resetAnswer = answer;
    Q_EMIT resetConfirmationRequested(QString::fromStdString(email));
    const bool confirmed = co_await SharedOutcome<bool>::wait(answer);
    // Closing the dialog does not answer the question, so a confirmation given afterwards still
    // arrives here; the changed generation then stops it before anything is requested.
    if (!*alive || !confirmed || generation != m_generation)
        co_return;
    auto relaying = runRelay(baseUrl);
    co_await std::move(relaying);
}

QCoro::Task<> BoxAdminAuthController::runRelay(std::string baseUrl)
{
    // From here the outcome is shown also when the dialog closed meanwhile.
    auto api = m_services.api;
    auto show = m_services.showNotice;
    auto hide = m_services.hideNotice;
    // All texts are translated before the first wait, so that nothing after it needs the
    // controller.
    const auto running =
        text(QT_TRANSLATE_NOOP("BoxAdminAuthController", "Resetting password...")).toStdString();
    const auto rateLimited = text(QT_TRANSLATE_NOOP("BoxAdminAuthController",
                                                    "Please wait one minute before trying again."))
                                 .toStdString();
    const auto noResult = text(QT_TRANSLATE_NOOP("BoxAdminAuthController",
                                                 "Reset failed. Is an email address stored?"))
                              .toStdString();
    const auto relayFailed =
        text(QT_TRANSLATE_NOOP("BoxAdminAuthController",
                               "Email could not be sent. Check your internet connection."))
            .toStdString();
    const auto relayRefused =
        text(QT_TRANSLATE_NOOP("BoxAdminAuthController",
                               "The box named a relay address this app does not trust. The email "
                               "was not sent."))
            .toStdString();
    const auto sentTemplate =
        text(QT_TRANSLATE_NOOP("BoxAdminAuthController", "New password was sent to %1."));
    const auto normal = AppNoticeMessenger::snackBarDefaultDuration;
    if (show)
        show(running, normal);
    auto requesting = api->requestPasswordReset(baseUrl);
    const auto reset = co_await std::move(requesting);
    // The rate limit is tested along with a missing result and decides the text, so a limited
    // request asks the user to wait rather than reporting a failed reset.
    if (reset.rateLimited || !reset.result) {
        if (hide)
            hide();
        if (show)
            show(reset.rateLimited ? rateLimited : noResult, normal);
        co_return;
    }
    // The relay address comes from the box's answer, so it is checked before the reset is passed
    // on; a refused one ends here with nothing relayed.
    if (!api->relaysTo(reset.result->relayUrl)) {
        if (hide)
            hide();
        if (show)
            show(relayRefused, normal);
        co_return;
    }
    auto relaying = api->relayPasswordReset(*reset.result);
    const bool relayed = co_await std::move(relaying);
    // Takes down the "Resetting password..." notice before the outcome is shown; the early exits
    // above do the same.
    if (hide)
        hide();
    if (!show)
        co_return;
    if (relayed)
        show(sentTemplate.arg(QString::fromStdString(reset.result->emailHint)).toStdString(), 6s);
    else
        show(relayFailed, normal);
}

QString BoxAdminAuthController::text(const char *source) const
{
    // The context must match the one in the QT_TRANSLATE_NOOP marks, or the lookup finds nothing
    // and returns the English source.
    return QCoreApplication::translate("BoxAdminAuthController", source);
}

} // namespace zavro

#include "moc_box_admin_auth_controller.cpp"

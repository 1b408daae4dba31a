/*
 * Reads the connected box's settings into one state and sends each edit back with a session looked
 * up for that edit. The slots called by the views only start coroutines as tasks. An edit checks
 * its busy state, takes the session, waits for the box and then copies the state afresh to write
 * the result, because other actions may have changed it meanwhile. After a wait the shared alive
 * flag is checked, directly or through `beginAction()`, before the page is touched. Only the
 * password change has work that must outlive the page: dropping the App's admin token.
 */
#include "app/features/box_config/box_settings_cubit.h"

#include "core/format/trim.h"

#include "app/features/box_config/box_auto_update_cubit.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "domain/features/box/box_use_cases.h"
#include "domain/features/recorder_setup/recorder_local_api.h"

#include <QQmlEngine>

namespace zavro {

namespace {

/// Dropped whatever the page does meanwhile: the box has revoked every admin token already.
QCoro::Task<> dropAdminToken(std::shared_ptr<DisconnectAdminUseCase> disconnect)
{
    // The parameter is held by value, so the coroutine keeps the use case alive after the page is
    // gone.
    if (!disconnect)
        co_return;
    auto dropping = disconnect->call();
    co_await std::move(dropping);
}

} // namespace

BoxSettingsCubit::BoxSettingsCubit(BoxAdminLink link, QObject *parent)
    : Cubit(BoxSettingsState{}, parent), m_link(std::move(link))
{}

BoxSettingsCubit::~BoxSettingsCubit()
{
    close();
}

void BoxSettingsCubit::close()
{
    *m_alive = false;
    // The section exists only once `load()` has found a session; its running requests must stop
    // writing state together with the page's.
    if (m_autoUpdate)
        m_autoUpdate->close();
    Cubit::close();
}

QCoro::Task<> BoxSettingsCubit::load()
{
    auto alive = m_alive;
    auto finding = m_link.session();
    const auto session = co_await std::move(finding);
    if (!*alive)
        co_return;
    if (!session) {
        // Without a session only the loading mark goes: the fields stay empty, and the upload
        // switch stays unusable because no value was reported.
        auto next = state();
        next.loading = false;
        setState(next);
        co_return;
    }
    auto reading = m_link.api->fetchAdminInfo(session->token, session->baseUrl);
    const auto info = co_await std::move(reading);
    if (!*alive)
        co_return;
    // Asked even when the admin info could not be read, so one missing answer does not hold back
    // the other setting.
    auto asking = m_link.api->fetchUploadEnabled(session->token, session->baseUrl);
    const auto upload = co_await std::move(asking);
    if (!*alive)
        co_return;
    // Copied after the last wait, so nothing that changed while the box was answering is
    // overwritten.
    auto next = state();
    if (info) {
        next.name = info->name;
        next.email = info->email;
    }
    next.uploadEnabled = upload;
    next.connection = session;
    next.loading = false;
    m_autoUpdate = std::make_unique<BoxAutoUpdateCubit>(session->token, m_link.api,
                                                        session->baseUrl, m_link.notices);
    // The `unique_ptr` owns this parentless object; the mark keeps the QML engine from ever
    // collecting it as well.
    QQmlEngine::setObjectOwnership(m_autoUpdate.get(), QQmlEngine::CppOwnership);
    tasks().start(m_autoUpdate->load());
    setState(next);
    // The section is held outside the state, so `stateChanged` does not tell the views that the
    // pointer changed.
    Q_EMIT autoUpdateChanged();
}

QCoro::Task<> BoxSettingsCubit::saveNameAndEmail(std::string name, std::string email)
{
    auto alive = m_alive;
    if (state().saving)
        co_return;
    // The lambda uses `this`, which holds because it runs only if the page is still open after the
    // look-up. With no session `saving` is never set, so the early return has nothing to undo.
    auto beginning = m_link.beginAction(alive, [this] {
        auto next = state();
        next.saving = true;
        setState(next);
    });
    const auto session = co_await std::move(beginning);
    if (!session)
        co_return;
    // The e-mail goes before the name, the reverse of this method's parameters; both have the same
    // type, so a swap would compile.
    auto writing = m_link.api->updateAdminConfig(session->token, session->baseUrl,
                                                 trimmedUnicode(email), trimmedUnicode(name));
    const bool accepted = co_await std::move(writing);
    if (!*alive)
        co_return;
    auto next = state();
    next.saving = false;
    setState(next);
    notify(accepted ? tr("Saved") : tr("Save failed"));
}

QCoro::Task<> BoxSettingsCubit::toggleUpload(bool value)
{
    auto alive = m_alive;
    // Refused until the box has reported a value, and while an earlier change is marked as
    // running.
    if (!uploadSwitchEnabled())
        co_return;
    auto beginning = m_link.beginAction(alive, [this, value] {
        auto next = state();
        next.togglingUpload = true;
        next.uploadEnabled = value;
        setState(next);
    });
    const auto session = co_await std::move(beginning);
    if (!session)
        co_return;
    auto writing = m_link.api->setUploadEnabled(session->token, session->baseUrl, value);
    const bool accepted = co_await std::move(writing);
    if (!*alive)
        co_return;
    auto next = state();
    next.togglingUpload = false;
    // A refusal turns the shown value round again: switching off a box that uploads shows off at
    // once, then on when the box refuses.
    if (!accepted)
        next.uploadEnabled = !value;
    setState(next);
    if (!accepted)
        notify(tr("Could not save upload setting."));
}

QCoro::Task<> BoxSettingsCubit::changePassword(QString current, QString next, QString repeat)
{
    auto alive = m_alive;
    if (state().passwordBusy)
        co_return;
    // The first failing check is the one shown, and nothing is sent before all three pass. With a
    // minimum of 4, "abc" is too short whatever the repeat holds, "abcd" against "abce" is a
    // mismatch, and " abcd" typed twice has a blank end.
    if (next.size() < minimumPasswordLength) {
        setPasswordProblem(BoxPasswordProblem::tooShort);
        co_return;
    }
    if (next != repeat) {
        setPasswordProblem(BoxPasswordProblem::mismatch);
        co_return;
    }
    // The sign-in trims what is typed: such a password could never be typed again.
    if (next.trimmed() != next) {
        setPasswordProblem(BoxPasswordProblem::blankEnds);
        co_return;
    }
    // Busy from before the session look-up, so a second submit is turned away and the dialog
    // cannot be closed during the whole exchange.
    auto busy = state();
    busy.passwordBusy = true;
    busy.passwordProblem = BoxPasswordProblem::none;
    busy.passwordErrorCode.clear();
    setState(busy);
    auto finding = m_link.session();
    const auto session = co_await std::move(finding);
    if (!*alive)
        co_return;
    if (!session) {
        setPasswordProblem(BoxPasswordProblem::notConnected);
        co_return;
    }
    // Taken out of `m_link` before the wait: if the page is destroyed meanwhile, the token must
    // still be dropped, and the members can no longer be read.
    auto disconnect = m_link.disconnectAdmin;
    auto api = m_link.api;
    auto changing = api->changeAdminPassword(session->token, session->baseUrl,
                                             current.toStdString(), next.toStdString());
    const auto answer = co_await std::move(changing);
    if (answer.success) {
        // Not bound to the page: a dropped token must not survive the page closing first.
        auto dropping = dropAdminToken(disconnect);
        // A closed page's `tasks()` must not be used, so this coroutine awaits the drop itself; an
        // open page hands it over and closes the dialog without waiting.
        if (!*alive) {
            co_await std::move(dropping);
            co_return;
        }
        tasks().start(std::move(dropping));
        auto done = state();
        done.passwordBusy = false;
        done.passwordDialogOpen = false;
        setState(done);
        notify(tr("Password changed — please log in again."));
        co_return;
    }
    if (!*alive || !state().passwordDialogOpen)
        co_return;
    // Only "invalid_password" has a kind of its own. Any other code is passed on for display, and
    // an answer without one becomes "unknown".
    const auto code = answer.error.value_or("unknown");
    if (code == "invalid_password")
        setPasswordProblem(BoxPasswordProblem::wrongCurrent);
    else
        setPasswordProblem(BoxPasswordProblem::box, code);
}

void BoxSettingsCubit::setPasswordProblem(BoxPasswordProblem problem, std::string code)
{
    // Ends the busy mark as well, so the dialog takes another try; the default empty code clears
    // one left by an earlier answer.
    auto next = state();
    next.passwordBusy = false;
    next.passwordProblem = problem;
    next.passwordErrorCode = std::move(code);
    setState(next);
}

void BoxSettingsCubit::notify(const QString &text)
{
    AppNoticeMessenger(m_link.notices.get()).showSnackBar(text.toStdString());
}

void BoxSettingsCubit::start()
{
    tasks().start(load());
}

void BoxSettingsCubit::save(const QString &name, const QString &email)
{
    tasks().start(saveNameAndEmail(name.toStdString(), email.toStdString()));
}

void BoxSettingsCubit::switchUpload(bool value)
{
    tasks().start(toggleUpload(value));
}

void BoxSettingsCubit::openPasswordDialog()
{
    auto next = state();
    next.passwordDialogOpen = true;
    next.passwordBusy = false;
    next.passwordProblem = BoxPasswordProblem::none;
    next.passwordErrorCode.clear();
    setState(next);
}

void BoxSettingsCubit::closePasswordDialog()
{
    // The dialog must stay open while a change runs, because `changePassword()` shows the box's
    // refusal only in an open dialog.
    if (state().passwordBusy)
        return;
    auto next = state();
    next.passwordDialogOpen = false;
    setState(next);
}

void BoxSettingsCubit::submitPassword(const QString &current, const QString &next,
                                      const QString &repeat)
{
    tasks().start(changePassword(current, next, repeat));
}

QString BoxSettingsCubit::passwordProblem() const
{
    // No default label, so a compiler that checks enum switches can point out a kind added without
    // a word here.
    switch (state().passwordProblem) {
    case BoxPasswordProblem::none: return {};
    case BoxPasswordProblem::tooShort: return QStringLiteral("too_short");
    case BoxPasswordProblem::mismatch: return QStringLiteral("mismatch");
    case BoxPasswordProblem::blankEnds: return QStringLiteral("blank_ends");
    case BoxPasswordProblem::notConnected: return QStringLiteral("not_connected");
    case BoxPasswordProblem::wrongCurrent: return QStringLiteral("wrong_current");
    case BoxPasswordProblem::box: return QStringLiteral("box");
    }
    return {};
}

box_config_kinds::PasswordProblem BoxSettingsCubit::passwordProblemKind() const
{
    // The cast relies on equal numbering. This compares only the last members, both 6 now, so the
    // order of those between has to be kept equal by hand.
    static_assert(static_cast<int>(BoxPasswordProblem::box) ==
                  static_cast<int>(box_config_kinds::PasswordProblem::BoxRefused));
    return static_cast<box_config_kinds::PasswordProblem>(state().passwordProblem);
}

} // namespace zavro

#include "moc_box_settings_cubit.cpp"

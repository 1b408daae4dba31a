/*
 * Keeps the latest auth, connection and box values from three streams and announces each update
 * through one signal, from which the view reads everything again. Menu entries turn into locations
 * handed to the push callback. A logout runs as a task that joins the flow to the dialog: the flow
 * asks, the dialog answers, and the shown flag tells the flow whether to go on asking.
 */
#include "app/shared/views/account/user_menu_controller.h"

#include "app/routing/app_route.h"
#include "app/shared/views/account/logout_confirm_dialog_model.h"
#include "core/async/task_set.h"

#include <QPointer>
#include <QRegularExpression>

namespace zavro {

namespace {

/// The first character of a part, a surrogate pair kept whole.
QString firstCharacter(const QString &part)
{
    if (part.isEmpty())
        return {};
    // QString counts UTF-16 units, so taking one unit would cut such a character in half.
    if (part.size() > 1 && part.at(0).isHighSurrogate() && part.at(1).isLowSurrogate())
        return part.left(2);
    return part.left(1);
}

} // namespace

UserMenuController::UserMenuController(UserMenuServices services,
                                       std::optional<std::string> entityId, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_entityId(std::move(entityId)),
      m_dialog(std::make_unique<LogoutConfirmDialogModel>()), m_flow(m_services.logout),
      m_tasks(std::make_unique<TaskSet>())
{
    m_authSubscription = m_services.authState.listen([this](const std::optional<AuthState> &auth) {
        m_auth = auth;
        Q_EMIT changed();
    });
    m_connectionSubscription =
        m_services.connection.listen([this](const Result<ConnectionStatus> &status) {
            // A failed status counts as not connected, the same as any status other than
            // Connected.
            m_connection = status && *status == ConnectionStatus::Connected ? 1.0 : 0.0;
            Q_EMIT changed();
        });
    m_boxSubscription = m_services.boxStatus.listen([this](const BoxDiscoveryStatus &status) {
        m_box = status;
        Q_EMIT changed();
    });
}

UserMenuController::~UserMenuController()
{
    // Cleared before the tasks are closed: a QPointer to this object stays set until the QObject
    // base is destroyed, so the flag is what tells a flow resumed here that the menu is gone.
    m_shown = false;
    m_tasks->close();
}

// "north east sales" gives "NS" and "north" gives "N". Trimming comes first, because a leading
// blank would otherwise produce an empty first part.
QString UserMenuController::initialsOf(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const auto trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {};
    const auto parts = trimmed.split(blanks);
    if (parts.size() == 1)
        return firstCharacter(parts.front()).toUpper();
    return (firstCharacter(parts.front()) + firstCharacter(parts.back())).toUpper();
}

bool UserMenuController::isBoxConnected() const
{
    return std::holds_alternative<BoxDiscoveryConnected>(m_box);
}

// False as well when no callback is set to ask about the recorder.
bool UserMenuController::managesBox() const
{
    const auto *connected = std::get_if<BoxDiscoveryConnected>(&m_box);
    return connected && m_services.canManageRecorder &&
           m_services.canManageRecorder(connected->recorderId);
}

QString UserMenuController::name() const
{
    return m_auth ? QString::fromStdString(m_auth->session.name) : QString();
}

QString UserMenuController::email() const
{
    return m_auth ? QString::fromStdString(m_auth->session.email) : QString();
}

void UserMenuController::push(const std::string &location)
{
    if (m_services.push)
        m_services.push(location);
}

void UserMenuController::openProfile()
{
    push(MyProfileRoute{}.location());
}

void UserMenuController::signIn()
{
    if (m_services.signIn)
        m_services.signIn();
}

void UserMenuController::openTags()
{
    push(m_entityId ? TagManagementRoute{*m_entityId}.location() : PrivateTagsRoute{}.location());
}

void UserMenuController::openCollections()
{
    // Collections exist here only for an entity; without one the call does nothing, unlike
    // openTags, which has a private page to fall back on.
    if (m_entityId)
        push(CollectionListRoute{*m_entityId}.location());
}

void UserMenuController::openSettings()
{
    push(SettingsRoute{}.location());
}

void UserMenuController::logout()
{
    // runLogout checks neither condition itself. It sets the flag before its first wait, so a
    // second tap is already refused here.
    if (m_loggingOut || !isSignedIn())
        return;
    m_tasks->start(runLogout());
}

void UserMenuController::setShown(bool shown)
{
    // Set before the cancel, so that a flow resumed by it already finds the menu hidden.
    m_shown = shown;
    if (!shown)
        m_dialog->cancel();
}

QCoro::Task<Result<void>> UserMenuController::runLogout()
{
    // Becomes null when the controller is destroyed during the wait; members are touched
    // afterwards only if it is still set.
    QPointer self(this);
    m_loggingOut = true;
    Q_EMIT changed();
    // The flow is declared after the dialog and so destroyed before it: its alive flag is cleared
    // while the dialog still exists, and run then no longer calls the confirmation.
    auto *dialog = m_dialog.get();
    auto running = m_flow.run(
        [dialog](LogoutConfirmRequest request) { return dialog->show(std::move(request)); },
        [self] { return self && self->m_shown; });
    auto result = co_await std::move(running);
    if (self) {
        m_loggingOut = false;
        Q_EMIT changed();
    }
    co_return result;
}

} // namespace zavro

#include "moc_user_menu_controller.cpp"

#include "app/shared/failures/app_message_dialogs.h"

#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/root_view_localizations.h"
#include "core/async/shared_outcome.h"

#include <QDesktopServices>

#include <exception>

namespace zavro {

AppMessageDialogs::AppMessageDialogs(std::shared_ptr<RootViewLocalizations> rootView,
                                     Launcher launcher, QObject *parent)
    : QObject(parent), m_rootView(std::move(rootView)), m_launcher(std::move(launcher))
{
    if (!m_launcher)
        m_launcher = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

AppMessageDialogs::~AppMessageDialogs()
{
    settle(std::nullopt);
}

QCoro::Task<std::optional<bool>> AppMessageDialogs::show(Kind kind, QString title, QString message)
{
    settle(std::nullopt);
    m_kind = kind;
    m_title = std::move(title);
    m_message = std::move(message);
    m_open = true;
    auto pending = std::make_shared<SharedOutcome<std::optional<bool>>>();
    m_pending = pending;
    Q_EMIT changed();
    auto result = co_await SharedOutcome<std::optional<bool>>::wait(pending);
    co_return result;
}

QCoro::Task<std::optional<bool>> AppMessageDialogs::showErrorMessage(std::string title,
                                                                     std::string message)
{
    if (!m_rootView->current())
        co_return std::optional<bool>{};
    auto showing =
        show(ErrorMessage, QString::fromStdString(title), QString::fromStdString(message));
    auto result = co_await showing;
    co_return result;
}

QCoro::Task<std::optional<bool>> AppMessageDialogs::confirmDeletion(std::string name)
{
    const AppLocalizations *l10n = m_rootView->current();
    if (!l10n)
        co_return std::optional<bool>{};
    auto showing = show(DeletionConfirmation, l10n->translate("AppMessageDialogs", "Are you sure?"),
                        l10n->translate("AppMessageDialogs", "Do you really want to delete '%1'?")
                            .arg(QString::fromStdString(name)));
    auto result = co_await showing;
    co_return result;
}

QCoro::Task<bool> AppMessageDialogs::confirmStopRecording()
{
    const AppLocalizations *l10n = m_rootView->current();
    if (!l10n)
        co_return false;
    auto showing =
        show(StopRecordingConfirmation, l10n->translate("AppMessageDialogs", "Stop Recording"),
             l10n->translate("AppMessageDialogs", "Do you really want to stop the recording?"));
    const auto result = co_await showing;
    co_return result.value_or(false);
}

QCoro::Task<bool> AppMessageDialogs::confirmInvitation(std::string title, std::string message)
{
    if (!m_rootView->current())
        co_return false;
    auto showing = show(InvitationConfirmation, QString::fromStdString(title),
                        QString::fromStdString(message));
    const auto result = co_await showing;
    co_return result.value_or(false);
}

QCoro::Task<> AppMessageDialogs::launchUrl(QUrl url)
{
    bool launched = false;
    try {
        launched = m_launcher(url);
    } catch (const std::exception &e) {
        m_log.warning("Opening " + url.toString().toStdString() + " failed", ErrorInfo(e));
    }
    const AppLocalizations *l10n = m_rootView->current();
    // A view that is gone asks for nothing more.
    if (launched || !l10n)
        co_return;
    auto showing = showErrorMessage(
        l10n->translate("AppMessageDialogs", "Error on Launching URL").toStdString(),
        l10n->translate("AppMessageDialogs", "Could not launch URL %1.")
            .arg(url.toString())
            .toStdString());
    co_await showing;
}

void AppMessageDialogs::answer(bool value)
{
    settle(value);
}

void AppMessageDialogs::dismiss()
{
    if (m_open && !dismissible())
        return;
    settle(std::nullopt);
}

void AppMessageDialogs::settle(std::optional<bool> result)
{
    auto pending = std::exchange(m_pending, nullptr);
    if (m_open) {
        m_open = false;
        Q_EMIT changed();
    }
    if (pending)
        pending->complete(result);
}

} // namespace zavro

#include "moc_app_message_dialogs.cpp"

#include "app/shared/failures/app_message_dialogs.h"

#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/root_view_localizations.h"
#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"

#include <QDesktopServices>

#include <exception>

namespace zavro {

AppMessageDialogs::AppMessageDialogs(std::shared_ptr<RootViewLocalizations> rootView,
                                     Launcher launcher, std::shared_ptr<TimerSource> timers,
                                     QObject *parent)
    : QObject(parent), m_rootView(std::move(rootView)), m_launcher(std::move(launcher))
{
    if (!m_launcher)
        m_launcher = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    if (!timers)
        timers = qtTimerSource();
    m_armTimer = timers->createTimer([this] {
        if (!m_open || !fromOutside() || !m_keyboardHeld || m_armed)
            return;
        m_armed = true;
        Q_EMIT changed();
    });
}

AppMessageDialogs::~AppMessageDialogs()
{
    settle(std::nullopt);
    // The prompts still waiting end unanswered.
    for (auto waiting = std::exchange(m_waiting, {}); auto &turn : waiting)
        turn->complete(false);
}

QCoro::Task<std::optional<bool>> AppMessageDialogs::show(Kind kind, QString title, QString message)
{
    settle(std::nullopt);
    // The view tells again once this dialog holds the keyboard.
    m_keyboardHeld = false;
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
    // A link can come at any moment: its prompt never takes the place of the dialog the user
    // has open, nor of a prompt that came before it. One whose turn came keeps the head of the
    // line should a dialog open again before it could show.
    bool hadTurn = false;
    while (m_open || (!hadTurn && !m_waiting.empty())) {
        auto turn = std::make_shared<SharedOutcome<bool>>();
        if (hadTurn)
            m_waiting.push_front(turn);
        else
            m_waiting.push_back(turn);
        const bool go = co_await SharedOutcome<bool>::wait(turn);
        if (!go)
            co_return false; // the dialogs are going away
        hadTurn = true;
    }
    if (!m_rootView->current()) {
        offerTurn();
        co_return false;
    }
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
    // The view's button is disabled until then; a click that reaches here anyway (a key on the
    // focused button, a test, a stale binding) does not confirm early.
    if (value && m_open && !confirmEnabled())
        return;
    settle(value);
}

void AppMessageDialogs::setKeyboardHeld(bool held)
{
    if (held == m_keyboardHeld)
        return;
    m_keyboardHeld = held;
    if (!m_open || !fromOutside())
        return;
    if (held) {
        m_armTimer->start(outsidePromptDelay);
        return;
    }
    const bool wasArmed = m_armed;
    disarm();
    if (wasArmed)
        Q_EMIT changed();
}

void AppMessageDialogs::disarm()
{
    m_armTimer->stop();
    m_armed = false;
}

void AppMessageDialogs::offerTurn()
{
    // Once the loop turns: the caller of the dialog that just closed goes on first, and a
    // dialog it opens at once keeps the waiting prompt waiting.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_open || m_waiting.empty())
                return;
            auto turn = m_waiting.front();
            m_waiting.pop_front();
            turn->complete(true);
        },
        Qt::QueuedConnection);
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
    disarm();
    if (m_open) {
        m_open = false;
        Q_EMIT changed();
    }
    if (pending)
        pending->complete(result);
    if (!m_waiting.empty())
        offerTurn();
}

} // namespace zavro

#include "moc_app_message_dialogs.cpp"

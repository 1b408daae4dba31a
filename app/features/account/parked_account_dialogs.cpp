/*
 * Turns each question into a coroutine: `ask` publishes the dialog's fields and waits on a shared
 * outcome, which `settle` completes with the user's answer. `m_pending` is both that outcome and
 * the sign that a dialog is open. Switching accounts runs two questions in a row, the second only
 * after a true answer to the first.
 */
#include "app/features/account/parked_account_dialogs.h"

#include "app/shared/l10n/app_localizations.h"
#include "core/async/shared_outcome.h"

#include <utility>

namespace zavro {

ParkedAccountDialogs::ParkedAccountDialogs(Catalogue catalogue, QObject *parent)
    : QObject(parent), m_catalogue(std::move(catalogue))
{}

ParkedAccountDialogs::~ParkedAccountDialogs()
{
    *m_alive = false;
    // A waiting sign-in hears "keep" rather than waiting for ever.
    if (m_pending)
        std::exchange(m_pending, nullptr)->complete(false);
}

QCoro::Task<bool> ParkedAccountDialogs::ask(ParkedDialogKind kind, std::string label, QString body)
{
    // A newer question ends the open one with false; once `m_pending` is overwritten, nothing here
    // could complete the older one.
    if (m_pending)
        std::exchange(m_pending, nullptr)->complete(false);
    m_kind = kind;
    m_label = QString::fromStdString(label);
    m_body = std::move(body);
    auto pending = std::make_shared<SharedOutcome<bool>>();
    m_pending = pending;
    Q_EMIT changed();
    const bool answer = co_await SharedOutcome<bool>::wait(pending);
    co_return answer;
}

QCoro::Task<bool> ParkedAccountDialogs::confirmAccountSwitch(std::string label,
                                                             std::int64_t unsyncedChanges)
{
    const AppLocalizations *l10n = m_catalogue ? m_catalogue() : nullptr;
    if (!l10n)
        co_return false;
    // The copied flag outlives this object, so it can be read after the wait even if the
    // destructor ran; the next step uses members.
    const auto alive = m_alive;
    auto asking =
        ask(ParkedDialogKind::SwitchAccount, label,
            QString::fromStdString(l10n->parkedAccountSwitchBody(unsyncedChanges, label)));
    const bool discard = co_await std::move(asking);
    if (!discard || !*alive)
        co_return false;
    auto confirming = confirmDiscard(std::move(label), unsyncedChanges);
    const bool confirmed = co_await std::move(confirming);
    co_return confirmed;
}

QCoro::Task<bool> ParkedAccountDialogs::confirmDiscard(std::string label,
                                                       std::int64_t unsyncedChanges)
{
    // Fetched for each question, since the language may have changed while the previous dialog was
    // up.
    const AppLocalizations *l10n = m_catalogue ? m_catalogue() : nullptr;
    if (!l10n)
        co_return false;
    auto asking =
        ask(ParkedDialogKind::DiscardChanges, label,
            QString::fromStdString(l10n->parkedAccountDiscardConfirmBody(unsyncedChanges, label)));
    const bool confirmed = co_await std::move(asking);
    co_return confirmed;
}

void ParkedAccountDialogs::settle(bool value)
{
    if (!m_pending)
        return;
    // Emptied and announced before completing: the waiter may go on to ask the next question, and
    // clearing afterwards would wipe that one out.
    auto pending = std::exchange(m_pending, nullptr);
    Q_EMIT changed();
    pending->complete(value);
}

void ParkedAccountDialogs::answer(bool value)
{
    settle(value);
}

void ParkedAccountDialogs::dismiss()
{
    settle(false);
}

} // namespace zavro

#include "moc_parked_account_dialogs.cpp"

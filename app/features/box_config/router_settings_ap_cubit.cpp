/*
 * Loads the box's access point settings, checks what the user typed and sends the change. Each
 * step copies the state, alters the copy and sets it whole, and the getters derive what the view
 * shows from that one state. save() needs an earlier load() that brought settings without an
 * error. Each network step is a coroutine that can outlast the cubit, so it looks at a shared flag
 * after each wait before it touches the state again.
 */
#include "app/features/box_config/router_settings_ap_cubit.h"

#include "app/shared/format/whole_characters.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "domain/features/box/expected_box_disconnect_notifier.h"
#include "domain/features/recorder_setup/recorder_local_api.h"

#include <QRegularExpression>

namespace zavro {

QString deriveGuestSsid(const QString &ssid)
{
    // 26 characters and the 6 of "-Guest" make 32, the longest network name wifi allows when each
    // character is one byte.
    return firstCharacters(ssid, 26) + QStringLiteral("-Guest");
}

// Compares exactly, so an empty name or one in capitals is Other.
RouterMode routerModeOf(std::string_view wire)
{
    if (wire == "glinet")
        return RouterMode::Glinet;
    if (wire == "internal")
        return RouterMode::Internal;
    return RouterMode::Other;
}

bool apSsidAllowed(RouterMode mode, const QString &ssid)
{
    // Blanks at the ends are forgiven, as save() sends the trimmed name. Behind the travel router
    // " Court-1 " passes and "Court 1" does not; other modes take both.
    const QString trimmed = ssid.trimmed();
    if (mode == RouterMode::Glinet) {
        static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
        return pattern.match(trimmed).hasMatch();
    }
    return !trimmed.isEmpty();
}

bool apPasswordAllowed(bool managed, const QString &password)
{
    if (password.isEmpty())
        return managed;
    // Not trimmed, so blanks count: 11 characters are refused, 12 and 63 pass, 64 are refused. 63
    // is also the longest WPA2 passphrase.
    return password.size() >= 12 && password.size() <= 63;
}

RouterApWifiCubit::RouterApWifiCubit(BoxAdminLink link, std::string mode, QObject *parent)
    : Cubit(RouterApWifiState{}, parent), m_link(std::move(link)), m_mode(std::move(mode))
{}

RouterApWifiCubit::~RouterApWifiCubit()
{
    // May be the second call, as the controller closes its sections before it drops them. Inside a
    // destructor this runs this class's version.
    close();
}

void RouterApWifiCubit::close()
{
    *m_alive = false;
    Cubit::close();
}

QCoro::Task<> RouterApWifiCubit::load()
{
    // The copy lives in the coroutine, so the flag can still be read when the cubit is gone.
    auto alive = m_alive;
    auto finding = m_link.session();
    const auto session = co_await std::move(finding);
    if (!*alive)
        co_return;
    // On a first load the settings stay unset, which failureKind() reports as unreachable once
    // loading is false.
    if (!session) {
        auto next = state();
        next.loading = false;
        setState(next);
        co_return;
    }
    auto reading = m_link.api->fetchApWifi(session->token, session->baseUrl);
    const auto information = co_await std::move(reading);
    if (!*alive)
        co_return;
    auto next = state();
    // Kept even when it carries an error, because failureKind() reads the cause from it.
    next.information = information;
    // A good answer replaces a channel the user chose but did not save; a failed one leaves it.
    if (!information.error && m_mode == "internal")
        next.channel = information.channel;
    next.loading = false;
    setState(next);
}

QCoro::Task<> RouterApWifiCubit::save(std::string ssid, std::string password)
{
    auto alive = m_alive;
    if (state().saving || !state().information || state().information->error)
        co_return;
    const QString typedSsid = QString::fromStdString(ssid);
    // The rules run again here, so save() does not rely on the view having called check(), and the
    // refused marks are up to date.
    if (!check(typedSsid, QString::fromStdString(password)))
        co_return;
    auto finding = m_link.session();
    const auto session = co_await std::move(finding);
    // The saving mark is not set yet, so ending here leaves nothing to undo.
    if (!*alive || !session)
        co_return;
    const std::string sentSsid = typedSsid.trimmed().toStdString();
    // An empty field becomes "no password", which asks to keep the current one. Unlike the name, a
    // password is sent untrimmed.
    const auto sentPassword = password.empty() ? std::nullopt : std::optional(password);
    const auto channel = m_mode == "internal" ? state().channel : std::nullopt;
    auto next = state();
    next.saving = true;
    setState(next);
    // Must come before the request, because the request itself can cut the link.
    if (m_link.expectedDisconnect)
        m_link.expectedDisconnect->expectDisconnect();
    auto changing =
        m_link.api->updateApWifi(session->token, session->baseUrl, channel, sentPassword, sentSsid);
    const auto answer = co_await std::move(changing);
    if (!*alive)
        co_return;
    // Copied afresh: the state may have changed during the wait, for example by chooseChannel(),
    // and the older copy would undo that.
    next = state();
    next.saving = false;
    if (!answer.ok) {
        // The change did not go through, so a later drop of the link must not pass as an expected
        // one.
        if (m_link.expectedDisconnect)
            m_link.expectedDisconnect->clear();
        setState(next);
        AppNoticeMessenger(m_link.notices.get())
            .showSnackBar(tr("The wifi details could not be changed: %1")
                              .arg(QString::fromStdString(answer.error.value_or("unknown")))
                              .toStdString());
        co_return;
    }
    // The window stays open: the link drops while the box applies the change, and it ends by
    // itself or when the link is back.
    RecorderApWifiUpdateResult shown = answer;
    // What the box answers wins; gaps are filled from what was sent. "Court-1" without a guest
    // name in the answer shows "Court-1-Guest".
    if (!shown.guestSsid && m_mode == "glinet")
        shown.guestSsid = deriveGuestSsid(QString::fromStdString(sentSsid)).toStdString();
    shown.ok = true;
    if (!shown.ssid)
        shown.ssid = sentSsid;
    if (!shown.status)
        shown.status = "pending";
    next.result = shown;
    next.sentPassword = sentPassword;
    setState(next);
}

void RouterApWifiCubit::reload()
{
    auto next = state();
    // load() only ever ends the loading mark, so it is raised here. The earlier settings stay in
    // the state meanwhile.
    next.loading = true;
    setState(next);
    tasks().start(load());
}

bool RouterApWifiCubit::check(const QString &ssid, const QString &password)
{
    // With nothing loaded the access point counts as not managed, so an empty password is refused.
    const bool managed = state().information && state().information->managed;
    auto next = state();
    // Both marks are set on each call, so correcting a field also clears its old mark.
    next.ssidRefused = !apSsidAllowed(mode(), ssid);
    next.passwordRefused = !apPasswordAllowed(managed, password);
    setState(next);
    return !next.ssidRefused && !next.passwordRefused;
}

void RouterApWifiCubit::apply(const QString &ssid, const QString &password)
{
    tasks().start(save(ssid.toStdString(), password.toStdString()));
}

void RouterApWifiCubit::chooseChannel(int channel)
{
    // 1, 6 and 11 are the 2.4 GHz channels that do not overlap. Others are ignored, and a choice
    // reaches the box only with the next save().
    if (m_mode != "internal" || (channel != 1 && channel != 6 && channel != 11))
        return;
    auto next = state();
    next.channel = channel;
    setState(next);
}

QString RouterApWifiCubit::guestPreview(const QString &ssid) const
{
    return deriveGuestSsid(ssid.trimmed());
}

bool RouterApWifiCubit::guestNameCut(const QString &ssid) const
{
    // Must match the cut in deriveGuestSsid(): 26 characters still fit whole, 27 lose one.
    return characterCount(ssid.trimmed()) > 26;
}

box_config_kinds::ApFailure RouterApWifiCubit::failureKind() const
{
    using Failure = box_config_kinds::ApFailure;
    const auto &information = state().information;
    // While loading nothing is known yet, and after a successful change the result is shown
    // instead, so neither counts as a failure.
    if (state().loading || state().result)
        return Failure::NoApFailure;
    if (!information || !information->error)
        return information ? Failure::NoApFailure : Failure::Unreachable;
    // Only this one error has its own kind; all others read as unreachable.
    return *information->error == "main_ap_ambiguous" ? Failure::Ambiguous : Failure::Unreachable;
}

QString RouterApWifiCubit::failure() const
{
    switch (failureKind()) {
    case box_config_kinds::ApFailure::NoApFailure: return {};
    case box_config_kinds::ApFailure::Ambiguous: return QStringLiteral("ambiguous");
    case box_config_kinds::ApFailure::Unreachable: return QStringLiteral("unreachable");
    }
    return {};
}

QString RouterApWifiCubit::loadedSsid() const
{
    const auto &information = state().information;
    return information ? QString::fromStdString(information->ssid.value_or("")) : QString();
}

box_config_kinds::ApChange RouterApWifiCubit::stateMessageKind() const
{
    using Change = box_config_kinds::ApChange;
    const auto &information = state().information;
    if (!information || !information->state)
        return Change::NoApChange;
    const auto &status = information->state->status;
    // Applied settings can still wait to go on air: with "Club" saved and "Old" live the change is
    // pending until the names match.
    if (status == "applied")
        return information->liveSsid == information->ssid ? Change::NoApChange
                                                          : Change::ApChangePending;
    // Statuses not named here show no banner.
    if (status == "failed" || status == "blocked" || status == "reverted" || status == "unknown")
        return Change::ApChangeFailed;
    return Change::NoApChange;
}

QString RouterApWifiCubit::stateMessage() const
{
    switch (stateMessageKind()) {
    case box_config_kinds::ApChange::NoApChange: return {};
    case box_config_kinds::ApChange::ApChangePending: return QStringLiteral("pending");
    case box_config_kinds::ApChange::ApChangeFailed: return QStringLiteral("failed");
    }
    return {};
}

QString RouterApWifiCubit::stateReason() const
{
    const auto &information = state().information;
    // A change that needs no banner has nothing to explain.
    if (!information || !information->state || stateMessage().isEmpty())
        return {};
    // Without a reason the status itself is given, such as "reverted".
    return QString::fromStdString(information->state->reason.value_or(information->state->status));
}

box_config_kinds::ApResult RouterApWifiCubit::resultStatusKind() const
{
    // No result and an unknown status both end as pending, so hasResult() has to tell whether
    // there is a result at all.
    const auto status = state().result ? state().result->status.value_or("") : std::string();
    if (status == "applied")
        return box_config_kinds::ApResult::ApResultApplied;
    if (status == "reload_failed")
        return box_config_kinds::ApResult::ApResultReloadFailed;
    return box_config_kinds::ApResult::ApResultPending;
}

QString RouterApWifiCubit::resultStatus() const
{
    switch (resultStatusKind()) {
    case box_config_kinds::ApResult::ApResultApplied: return QStringLiteral("applied");
    case box_config_kinds::ApResult::ApResultReloadFailed: return QStringLiteral("reload_failed");
    case box_config_kinds::ApResult::ApResultPending: return QStringLiteral("pending");
    }
    return QStringLiteral("pending");
}

QString RouterApWifiCubit::resultSsid() const
{
    return state().result ? QString::fromStdString(state().result->ssid.value_or("")) : QString();
}

QString RouterApWifiCubit::resultGuestSsid() const
{
    return state().result ? QString::fromStdString(state().result->guestSsid.value_or(""))
                          : QString();
}

QString RouterApWifiCubit::sentPassword() const
{
    // Empty when the password was kept. The value stays in the state until a later successful
    // save() replaces it.
    return QString::fromStdString(state().sentPassword.value_or(""));
}

} // namespace zavro

#include "moc_router_settings_ap_cubit.cpp"

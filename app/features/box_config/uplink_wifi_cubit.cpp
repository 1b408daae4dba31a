#include "app/features/box_config/uplink_wifi_cubit.h"

#include "app/features/recorder_setup/wifi_signal_level.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "domain/features/recorder_setup/recorder_local_api.h"

#include <algorithm>

namespace zavro {

namespace {

using namespace std::chrono_literals;

/// Status reads while the box joins after the radio was switched on, 2 s apart.
constexpr int joinPolls = 15;
constexpr auto joinPollPause = 2s;

bool joined(const RecorderUplinkStatus &status)
{
    return status.ssid && !status.ssid->empty() && (status.online || status.state == "connected");
}

box_config_kinds::SignalLevel levelOf(std::int64_t signal)
{
    static_assert(static_cast<int>(WifiSignalLevel::weak) ==
                  static_cast<int>(box_config_kinds::SignalLevel::Weak));
    return static_cast<box_config_kinds::SignalLevel>(wifiSignalLevelOf(signal));
}

RecorderUplinkStatus joinedStatus(std::string ssid)
{
    return RecorderUplinkStatus{true, std::move(ssid), "connected"};
}

} // namespace

std::optional<std::string> UplinkWifiState::connectedSsid() const
{
    if (status && joined(*status))
        return status->ssid;
    return std::nullopt;
}

bool UplinkWifiState::switchValue() const
{
    return pendingPower ? *pendingPower : connectedSsid().has_value();
}

bool UplinkWifiState::switchEnabled() const
{
    return !busy && (switchValue() || !saved.empty());
}

std::vector<RecorderSavedUplink> UplinkWifiState::known() const
{
    const auto connected = connectedSsid();
    std::vector<RecorderSavedUplink> rows;
    for (const auto &entry : saved)
        if (entry.ssid != connected)
            rows.push_back(entry);
    return rows;
}

std::vector<RecorderUplinkNetwork> UplinkWifiState::others() const
{
    const auto connected = connectedSsid();
    std::vector<RecorderUplinkNetwork> rows;
    for (const auto &network : networks) {
        const bool isSaved = std::any_of(saved.begin(), saved.end(),
                                         [&](const auto &s) { return s.ssid == network.ssid; });
        if (!isSaved && network.ssid != connected)
            rows.push_back(network);
    }
    return rows;
}

UplinkWifiCubit::UplinkWifiCubit(BoxAdminLink link, QObject *parent)
    : Cubit(UplinkWifiState{}, parent), m_link(std::move(link)), m_pauses(m_link.timers),
      m_known(
          std::make_unique<NamedRowsModel>(QByteArrayList{"seen", "signal", "level", "encrypted"})),
      m_others(
          std::make_unique<NamedRowsModel>(QByteArrayList{"seen", "signal", "level", "encrypted"}))
{
    connect(this, &StateContainerBase::stateChanged, this, [this] {
        m_known->setRows(knownRows());
        m_others->setRows(otherRows());
    });
}

UplinkWifiCubit::~UplinkWifiCubit()
{
    close();
}

void UplinkWifiCubit::close()
{
    *m_alive = false;
    m_pauses.cancel();
    Cubit::close();
}

QCoro::Task<> UplinkWifiCubit::scan()
{
    auto alive = m_alive;
    auto next = state();
    next.scanning = true;
    if (!next.status)
        next.loading = true;
    next.error.reset();
    next.scanError.reset();
    setState(next);
    auto finding = m_link.session();
    const auto session = co_await std::move(finding);
    if (!*alive)
        co_return;
    if (!session) {
        next = state();
        next.error = UplinkWifiError{true, {}};
        next.loading = false;
        next.scanning = false;
        setState(next);
        co_return;
    }
    auto statusTask = m_link.api->uplinkStatus(session->token, session->baseUrl);
    auto savedTask = m_link.api->savedUplinks(session->token, session->baseUrl);
    const auto status = co_await std::move(statusTask);
    const auto saved = co_await std::move(savedTask);
    if (!*alive)
        co_return;
    next = state();
    next.status = status;
    next.saved = saved.value_or(std::vector<RecorderSavedUplink>{});
    next.loading = false;
    setState(next);
    auto scanning = m_link.api->scanUplink(session->token, session->baseUrl);
    const auto result = co_await std::move(scanning);
    if (!*alive)
        co_return;
    next = state();
    next.scanning = false;
    if (!result.networks) {
        const auto error = result.error.value_or("unknown");
        logger().warning("uplink scan failed: " + error);
        next.scanError = error;
    } else {
        next.networks = RecorderUplinkNetwork::dedupedBySsid(*result.networks);
    }
    setState(next);
}

QCoro::Task<> UplinkWifiCubit::joinPrompted(std::string password)
{
    auto alive = m_alive;
    if (!state().prompt || state().busy)
        co_return;
    const auto network = *state().prompt;
    auto beginning = m_link.beginAction(alive, [this] {
        auto next = state();
        next.busy = true;
        setState(next);
    });
    const auto session = co_await std::move(beginning);
    if (!session)
        co_return;
    auto joining =
        m_link.api->connectUplink(session->token, session->baseUrl, password, network.ssid);
    const auto result = co_await std::move(joining);
    if (!*alive)
        co_return;
    auto next = state();
    next.busy = false;
    if (result.ok) {
        notify(tr("Connected to \"%1\".").arg(QString::fromStdString(network.ssid)));
        next.prompt.reset();
        next.status = joinedStatus(network.ssid);
    } else {
        const auto error = result.error.value_or("unknown");
        logger().warning("uplink connect failed: " + error);
        // The prompt stays: "Try again" scans and shows it for the same network again.
        next.error = UplinkWifiError{false, error};
    }
    setState(next);
}

QCoro::Task<> UplinkWifiCubit::connectSaved(std::string ssid)
{
    auto alive = m_alive;
    if (state().busy)
        co_return;
    auto beginning = m_link.beginAction(alive, [this, ssid] { markBusy(ssid); });
    const auto session = co_await std::move(beginning);
    if (!session)
        co_return;
    auto joining = m_link.api->connectSavedUplink(session->token, session->baseUrl, ssid);
    const auto result = co_await std::move(joining);
    if (!*alive)
        co_return;
    auto next = state();
    next.busy = false;
    next.busySsid.reset();
    if (result.ok) {
        notify(tr("Connected to \"%1\".").arg(QString::fromStdString(ssid)));
        next.status = joinedStatus(ssid);
    } else {
        const auto error = result.error.value_or("unknown");
        logger().warning("uplink reconnect failed: " + error);
        next.error = UplinkWifiError{false, error};
    }
    setState(next);
}

QCoro::Task<> UplinkWifiCubit::forgetSaved(std::string ssid, bool warnDisconnect)
{
    auto alive = m_alive;
    if (state().busy)
        co_return;
    auto beginning = m_link.beginAction(alive, [this, ssid] { markBusy(ssid); });
    const auto session = co_await std::move(beginning);
    if (!session)
        co_return;
    auto forgetting = m_link.api->forgetSavedUplink(session->token, session->baseUrl, ssid);
    const auto result = co_await std::move(forgetting);
    if (!*alive)
        co_return;
    auto next = state();
    next.busy = false;
    next.busySsid.reset();
    if (!result.ok) {
        const auto error = result.error.value_or("unknown");
        logger().warning("uplink forget failed: " + error);
        setState(next);
        notify(tr("Couldn't remove: %1").arg(QString::fromStdString(error)));
        co_return;
    }
    const bool wasConnected = warnDisconnect && next.connectedSsid() == ssid;
    std::erase_if(next.saved, [&](const auto &entry) { return entry.ssid == ssid; });
    if (wasConnected)
        next.status = RecorderUplinkStatus{false, std::nullopt, "idle"};
    setState(next);
    notify(tr("Removed \"%1\"").arg(QString::fromStdString(ssid)));
    if (wasConnected)
        tasks().start(refreshStatus(*session));
}

QCoro::Task<> UplinkWifiCubit::refreshStatus(BoxAdminSession session)
{
    auto alive = m_alive;
    auto statusTask = m_link.api->uplinkStatus(session.token, session.baseUrl);
    auto savedTask = m_link.api->savedUplinks(session.token, session.baseUrl);
    const auto status = co_await std::move(statusTask);
    const auto saved = co_await std::move(savedTask);
    if (!*alive)
        co_return;
    auto next = state();
    next.status = status;
    next.saved = saved.value_or(std::vector<RecorderSavedUplink>{});
    setState(next);
}

QCoro::Task<> UplinkWifiCubit::setPower(bool enabled)
{
    auto alive = m_alive;
    if (state().busy)
        co_return;
    auto beginning = m_link.beginAction(alive, [this, enabled] {
        auto next = state();
        next.busy = true;
        next.pendingPower = enabled;
        setState(next);
    });
    const auto session = co_await std::move(beginning);
    if (!session)
        co_return;
    auto switching = m_link.api->setUplinkEnabled(session->token, session->baseUrl, enabled);
    const auto result = co_await std::move(switching);
    if (!*alive)
        co_return;
    const auto finish = [this] {
        auto done = state();
        done.busy = false;
        done.pendingPower.reset();
        setState(done);
    };
    if (!result.ok) {
        const auto error = result.error.value_or("unknown");
        logger().warning("uplink power failed: " + error);
        finish();
        notify(tr("Couldn't switch wifi: %1").arg(QString::fromStdString(error)));
        co_return;
    }
    if (!enabled) {
        auto refreshing = refreshStatus(*session);
        co_await std::move(refreshing);
        if (*alive)
            finish();
        co_return;
    }
    auto waiting = awaitJoined();
    const bool hasJoined = co_await std::move(waiting);
    if (!*alive)
        co_return;
    finish();
    if (!hasJoined) {
        logger().warning("uplink enabled but did not join within poll budget");
        notify(tr("Wifi is on, but the box hasn't connected yet. Pull down to refresh."));
    }
}

QCoro::Task<bool> UplinkWifiCubit::awaitJoined()
{
    auto alive = m_alive;
    auto finding = m_link.session();
    const auto session = co_await std::move(finding);
    if (!*alive || !session)
        co_return false;
    for (int poll = 0; poll < joinPolls; ++poll) {
        auto reading = m_link.api->uplinkStatus(session->token, session->baseUrl);
        const auto status = co_await std::move(reading);
        if (!*alive)
            co_return false;
        if (status) {
            auto next = state();
            next.status = status;
            setState(next);
            if (joined(*status))
                co_return true;
        }
        if (poll + 1 == joinPolls)
            break;
        auto pausing = m_pauses.pause(joinPollPause);
        const bool ranOut = co_await std::move(pausing);
        if (!*alive || !ranOut)
            co_return false;
    }
    co_return false;
}

void UplinkWifiCubit::markBusy(std::string ssid)
{
    auto next = state();
    next.busy = true;
    next.busySsid = std::move(ssid);
    setState(next);
}

void UplinkWifiCubit::notify(const QString &text)
{
    AppNoticeMessenger(m_link.notices.get()).showSnackBar(text.toStdString());
}

void UplinkWifiCubit::refresh()
{
    tasks().start(scan());
}

void UplinkWifiCubit::openPrompt(const QString &ssid)
{
    if (state().busy)
        return;
    const auto network = scanned(ssid.toStdString());
    if (!network)
        return;
    auto next = state();
    next.prompt = *network;
    setState(next);
}

void UplinkWifiCubit::cancelPrompt()
{
    auto next = state();
    next.prompt.reset();
    setState(next);
}

void UplinkWifiCubit::join(const QString &password)
{
    tasks().start(joinPrompted(password.toStdString()));
}

void UplinkWifiCubit::rejoin(const QString &ssid)
{
    tasks().start(connectSaved(ssid.toStdString()));
}

void UplinkWifiCubit::forget(const QString &ssid, bool warnDisconnect)
{
    tasks().start(forgetSaved(ssid.toStdString(), warnDisconnect));
}

void UplinkWifiCubit::switchPower(bool enabled)
{
    if (!state().switchEnabled())
        return;
    tasks().start(setPower(enabled));
}

std::optional<RecorderUplinkNetwork> UplinkWifiCubit::scanned(const std::string &ssid) const
{
    for (const auto &network : state().networks)
        if (network.ssid == ssid)
            return network;
    return std::nullopt;
}

UplinkNetworkRecord UplinkWifiCubit::record(const std::string &ssid, bool encrypted) const
{
    const auto seen = scanned(ssid);
    UplinkNetworkRecord shown;
    shown.ssid = QString::fromStdString(ssid);
    shown.seen = seen.has_value();
    shown.encrypted = encrypted;
    if (seen) {
        shown.signal = seen->signal;
        shown.level = levelOf(seen->signal);
    }
    return shown;
}

QVariantMap UplinkWifiCubit::row(const std::string &ssid, bool encrypted) const
{
    const auto shown = record(ssid, encrypted);
    return {{QStringLiteral("id"), shown.ssid},
            {QStringLiteral("seen"), shown.seen},
            {QStringLiteral("signal"), shown.signal},
            {QStringLiteral("level"), static_cast<int>(shown.level)},
            {QStringLiteral("encrypted"), shown.encrypted}};
}

QString UplinkWifiCubit::busySsid() const
{
    return QString::fromStdString(state().busySsid.value_or(""));
}

box_config_kinds::UplinkError UplinkWifiCubit::error() const
{
    using Error = box_config_kinds::UplinkError;
    if (!state().error)
        return Error::NoUplinkError;
    return state().error->noSession ? Error::NoSession : Error::JoinFailed;
}

QString UplinkWifiCubit::errorKind() const
{
    if (!state().error)
        return {};
    return state().error->noSession ? QStringLiteral("no_session") : QStringLiteral("join");
}

QString UplinkWifiCubit::errorCode() const
{
    return state().error ? QString::fromStdString(state().error->code) : QString();
}

QString UplinkWifiCubit::promptSsid() const
{
    return state().prompt ? QString::fromStdString(state().prompt->ssid) : QString();
}

QString UplinkWifiCubit::connectedSsid() const
{
    return QString::fromStdString(state().connectedSsid().value_or(""));
}

UplinkNetworkRecord UplinkWifiCubit::connected() const
{
    const auto ssid = state().connectedSsid();
    return ssid ? record(*ssid, false) : UplinkNetworkRecord{};
}

QVariantList UplinkWifiCubit::knownRows() const
{
    QVariantList rows;
    for (const auto &entry : state().known())
        rows.push_back(row(entry.ssid, entry.encrypted));
    return rows;
}

QVariantList UplinkWifiCubit::otherRows() const
{
    QVariantList rows;
    for (const auto &network : state().others())
        rows.push_back(row(network.ssid, network.encrypted));
    return rows;
}

} // namespace zavro

#include "moc_uplink_wifi_cubit.cpp"

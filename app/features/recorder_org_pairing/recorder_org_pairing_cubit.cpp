/*
 * Lists the organisations authorised on the connected box for a QML panel, and changes that list
 * by pairing with a code or by removal. The host builds a cloud and a box client, wraps both in
 * one API object and gives it to the cubit, whose invokables start coroutines that end in a state
 * change or a signal. A successful pairing or removal goes back through refresh(), so the list
 * comes from the API and is not edited locally. Member coroutines copy the shared alive flag and
 * test it after a wait, because the object may be gone by then.
 */
#include "app/features/recorder_org_pairing/recorder_org_pairing_cubit.h"

#include "app/features/box/zavro_box_bloc.h"
#include "app/shared/format/org_term.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "core/async/task_set.h"
#include "core/config/app_config.h"
#include "core/locator/service_locator.h"
#include "data/repositories/box/network_fingerprint_watcher.h"
#include "data/repositories/box/numeric_url.h"
#include "data/repositories/box/recorder_admin_token_store.h"
#include "data/repositories/box/trusted_recorder_store.h"
#include "data/services/remote/http_client.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QVariantMap>

#include <algorithm>

namespace zavro {

namespace {

using namespace std::chrono_literals;

// The literals are only marked for extraction in the switch; the lookup happens in the one
// translate() call at the end, so the context there must stay the same as in the marks. A value
// outside the enumerators leaves the pointer null, for which translate() gives an empty string.
QString reasonText(RecorderOrgPairingFailureReason reason)
{
    const char *text = nullptr;
    switch (reason) {
    case RecorderOrgPairingFailureReason::codeNotFound:
        text = QT_TRANSLATE_NOOP("RecorderOrgPairing", "This code does not exist.");
        break;
    case RecorderOrgPairingFailureReason::codeExpired:
        text = QT_TRANSLATE_NOOP("RecorderOrgPairing", "This code has expired.");
        break;
    case RecorderOrgPairingFailureReason::codeAlreadyUsed:
        text = QT_TRANSLATE_NOOP("RecorderOrgPairing", "This code was already redeemed.");
        break;
    case RecorderOrgPairingFailureReason::rateLimited:
        text = QT_TRANSLATE_NOOP("RecorderOrgPairing",
                                 "Too many attempts. Please wait a moment and try again.");
        break;
    case RecorderOrgPairingFailureReason::recorderRejected:
        text = QT_TRANSLATE_NOOP(
            "RecorderOrgPairing",
            "The box rejected the link. Please re-authenticate as admin and try again.");
        break;
    case RecorderOrgPairingFailureReason::network:
        text = QT_TRANSLATE_NOOP("RecorderOrgPairing",
                                 "Cannot reach the server. Check your connection.");
        break;
    case RecorderOrgPairingFailureReason::unexpected:
        text = QT_TRANSLATE_NOOP("RecorderOrgPairing",
                                 "Unexpected device error. Please contact support.");
        break;
    }
    return QCoreApplication::translate("RecorderOrgPairing", text);
}

// Drops whitespace anywhere in the code, so "12 34 56" becomes "123456". A character outside
// Latin-1 turns into a zero byte and is kept, so the length still counts it and canRedeem()
// refuses it as a non-digit.
std::string withoutSpaces(const QString &code)
{
    std::string text;
    for (const QChar c : code)
        if (!c.isSpace())
            text += c.toLatin1();
    return text;
}

// Takes its arguments by value: they then live in the coroutine frame and stay valid while the
// store writes, even if the cubit that asked for the pin is destroyed.
QCoro::Task<> pinPaired(std::shared_ptr<TrustedRecorderStore> trusted,
                        std::shared_ptr<NetworkFingerprintWatcher> fingerprints,
                        std::string recorderId, std::string baseUrl)
{
    // The record holds the numeric form of the address. Without one, or without a store, nothing
    // is pinned and the caller goes on as after a pin.
    const auto numeric = numericUrl(baseUrl);
    if (!trusted || !numeric)
        co_return;
    TrustedRecorder record{RecorderVerification::Pairing, *numeric,
                           fingerprints ? fingerprints->current() : std::string{}};
    auto pinning = trusted->pin(recorderId, std::move(record));
    co_await std::move(pinning);
}

} // namespace

RecorderOrgPairingCubit::RecorderOrgPairingCubit(std::shared_ptr<RecorderOrgPairingApi> api,
                                                 Pin pin, QObject *parent)
    : Cubit(RecorderOrgPairingState{}, parent), m_api(std::move(api)), m_pin(std::move(pin)),
      m_orgs(std::make_unique<NamedRowsModel>(QByteArrayList{"orgId", "name"}))
{
    // This connection keeps the row model in step with the state: the model object stays the same
    // for QML while its rows are replaced at each state change.
    connect(this, &StateContainerBase::stateChanged, this, [this] { m_orgs->setRows(orgs()); });
}

// Suspended coroutines hold their own copy of the flag, so they can still read it once the members
// are gone.
RecorderOrgPairingCubit::~RecorderOrgPairingCubit()
{
    *m_alive = false;
}

// Maps the state's phase to the enum that QML can read. The last return covers a value outside the
// enumerators.
RecorderOrgPairingCubit::Phase RecorderOrgPairingCubit::phase() const
{
    switch (state().phase) {
    case RecorderOrgPairingPhase::loading: return Loading;
    case RecorderOrgPairingPhase::loaded: return Loaded;
    case RecorderOrgPairingPhase::failure: return Failure;
    }
    return Loading;
}

QVariantList RecorderOrgPairingCubit::orgs() const
{
    QVariantList list;
    for (const auto &org : state().orgs)
        list.push_back(QVariantMap{{"id", QString::fromStdString(org.orgId)},
                                   {"orgId", QString::fromStdString(org.orgId)},
                                   {"name", QString::fromStdString(org.name)}});
    return list;
}

QCoro::Task<> RecorderOrgPairingCubit::refresh()
{
    // The copy in the coroutine frame outlives the cubit; reading m_alive itself after the wait
    // could touch a destroyed object.
    auto alive = m_alive;
    // The default state is loading with no organisations, so the old rows disappear while the new
    // list is fetched.
    setState(RecorderOrgPairingState{});
    std::optional<std::vector<AuthorizedOrgEntry>> orgs;
    try {
        auto listing = m_api->listAuthorizedOrgs();
        orgs = co_await std::move(listing);
    } catch (const std::exception &e) {
        // The logger belongs to the cubit, so it is used only while the cubit lives. The exception
        // ends here and leaves orgs empty, which the code below shows as a failure.
        if (*alive)
            logger().error(std::string("refresh failed: ") + e.what());
    }
    if (!*alive || isClosed())
        co_return;
    // An empty optional means the listing failed; an empty vector is a successful answer from a
    // box with no organisations and ends as loaded.
    if (orgs)
        setState(RecorderOrgPairingState{RecorderOrgPairingPhase::loaded, std::move(*orgs)});
    else
        setState(RecorderOrgPairingState{RecorderOrgPairingPhase::failure, {}});
}

QCoro::Task<RecorderOrgPairingOutcome> RecorderOrgPairingCubit::pair(std::string code)
{
    auto alive = m_alive;
    // Preset so that an exception from redeem(), which skips the assignment below, still leaves a
    // defined outcome for the caller.
    RecorderOrgPairingOutcome outcome =
        RecorderOrgPairingFailed{RecorderOrgPairingFailureReason::unexpected};
    try {
        auto redeeming = m_api->redeem(code);
        outcome = co_await std::move(redeeming);
    } catch (const std::exception &e) {
        if (*alive)
            logger().warning("redeem raised", ErrorInfo(e));
    }
    // The code may already be redeemed at this point, so the true outcome is returned even though
    // a closed cubit neither pins nor refreshes.
    if (!*alive || isClosed())
        co_return outcome;
    if (std::holds_alternative<RecorderOrgPairingSucceeded>(outcome)) {
        // The box took the organisation's authorisation: this device knows it as that box.
        if (m_pin) {
            auto pinning = m_pin();
            co_await std::move(pinning);
            if (!*alive || isClosed())
                co_return outcome;
        }
        // Awaited before returning, so runRedeem() announces the pairing after the new list has
        // loaded or its loading has failed.
        auto refreshing = refresh();
        co_await std::move(refreshing);
    }
    co_return outcome;
}

QCoro::Task<bool> RecorderOrgPairingCubit::remove(std::string orgId)
{
    auto alive = m_alive;
    auto removing = m_api->removeAuthorizedOrg(orgId);
    const bool removed = co_await std::move(removing);
    // A refused removal leaves the list as it is. A successful one is reported as true even when
    // the cubit closed meanwhile or the following refresh fails.
    if (removed && *alive && !isClosed()) {
        auto refreshing = refresh();
        co_await std::move(refreshing);
    }
    co_return removed;
}

void RecorderOrgPairingCubit::reload()
{
    // The task set holds the running coroutine, since this method returns to QML without waiting
    // for it.
    tasks().start(refresh());
}

// Static and free of side effects, so QML can ask it while the user types. "123 456" passes;
// "12345" fails on length and "12345a" on the digit test.
bool RecorderOrgPairingCubit::canRedeem(const QString &code)
{
    const auto text = withoutSpaces(code);
    return text.size() == 6 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void RecorderOrgPairingCubit::redeem(const QString &code)
{
    // One pairing runs at a time. The flag is raised before the coroutine starts, so a second tap
    // during the request returns here.
    if (m_pairing || !canRedeem(code))
        return;
    m_pairing = true;
    m_pairError.clear();
    Q_EMIT pairingChanged();
    tasks().start(runRedeem(withoutSpaces(code)));
}

void RecorderOrgPairingCubit::clearPairError()
{
    // An absent error emits no signal. A running pairing is left alone, as only the text is
    // cleared.
    if (m_pairError.isEmpty())
        return;
    m_pairError.clear();
    Q_EMIT pairingChanged();
}

QCoro::Task<> RecorderOrgPairingCubit::runRedeem(std::string code)
{
    auto alive = m_alive;
    auto pairing = pair(code);
    const auto outcome = co_await std::move(pairing);
    if (!*alive)
        co_return;
    // Both fields are settled before the one signal that serves them, so QML reads the ended
    // pairing together with its error. paired() follows last, when the pairing property is already
    // false.
    m_pairing = false;
    if (const auto *failed = std::get_if<RecorderOrgPairingFailed>(&outcome))
        m_pairError = reasonText(failed->reason);
    Q_EMIT pairingChanged();
    if (const auto *ok = std::get_if<RecorderOrgPairingSucceeded>(&outcome))
        Q_EMIT paired(QString::fromStdString(ok->orgName));
}

void RecorderOrgPairingCubit::announce(const QString &text)
{
    if (m_notices && !text.isEmpty())
        AppNoticeMessenger(m_notices.get()).showSnackBar(text.toStdString());
}

void RecorderOrgPairingCubit::removeOrg(const QString &orgId)
{
    tasks().start(runRemove(orgId.toStdString()));
}

QCoro::Task<> RecorderOrgPairingCubit::runRemove(std::string orgId)
{
    auto alive = m_alive;
    auto removing = remove(orgId);
    const bool done = co_await std::move(removing);
    // Emitted for a refusal too, with false, so the listener hears of both results.
    if (*alive)
        Q_EMIT removed(done);
}

RecorderOrgPairingHost::RecorderOrgPairingHost(RecorderOrgPairingHostServices services,
                                               QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // The coroutine runs at once up to its first wait and continues after the constructor returns.
    // The cubit property can therefore be null at first, and cubitChanged tells when it is set.
    m_tasks.start(build());
}

RecorderOrgPairingHostServices RecorderOrgPairingHost::servicesFrom(ServiceLocator &locator,
                                                                    ZavroBoxBloc *box)
{
    RecorderOrgPairingHostServices services;
    services.apiBaseUrl = locator.get<AppConfig>()->apiBaseUrl;
    services.tokens = locator.get<RecorderAdminTokenStore>();
    services.trusted = locator.get<TrustedRecorderStore>();
    services.fingerprints = locator.get<NetworkFingerprintWatcher>();
    services.notices = locator.get<AppNoticeCenter>();
    // Kept in a QPointer, which becomes null when the box state is destroyed, so build() can test
    // for that.
    services.box = box;
    return services;
}

RecorderOrgPairingHost::~RecorderOrgPairingHost()
{
    *m_alive = false;
    // Closing makes isClosed() true, which the cubit's own coroutines check after their waits.
    if (m_cubit)
        m_cubit->close();
}

QString RecorderOrgPairingHost::orgWord() const
{
    return QString::fromStdString(OrgTerm::of(m_l10n.get()).organization);
}

QString RecorderOrgPairingHost::orgsWord() const
{
    return QString::fromStdString(OrgTerm::of(m_l10n.get()).organizations);
}

QCoro::Task<> RecorderOrgPairingHost::build()
{
    auto alive = m_alive;
    const auto tokens = m_services.tokens;
    const auto trusted = m_services.trusted;
    const auto fingerprints = m_services.fingerprints;
    // The cast gives null both for a box state that is gone and for another type. The panel then
    // stays without a cubit.
    auto *boxState = qobject_cast<ZavroBoxBloc *>(m_services.box.data());
    if (!boxState)
        co_return;
    const auto status = boxState->state().box.discoveryStatus;
    const auto *connected = std::get_if<BoxDiscoveryConnected>(&status);
    if (!connected)
        co_return;
    // Copied before the wait: the panel stays bound to the box that was connected when it was
    // built, whatever the box state does later.
    const auto recorderId = connected->recorderId;
    const auto baseUrl = connected->recorderBaseUrl;
    std::optional<std::string> token;
    if (tokens) {
        auto reading = tokens->getToken(recorderId);
        const auto stored = co_await std::move(reading);
        if (!*alive)
            co_return;
        if (stored)
            token = stored.value();
    }
    const auto client = [](std::string url, std::optional<std::string> bearer, bool local) {
        HttpClientOptions options;
        options.baseUrl = std::move(url);
        options.allowsLocalNetworkHttp = local;
        options.defaultHeaders = {{"accept", "application/json"},
                                  {"content-type", "application/json"}};
        // Without a bearer the header is left out altogether, as for the cloud client below and
        // for a box with no stored token.
        if (bearer)
            options.defaultHeaders.push_back({"Authorization", "Bearer " + *bearer});
        options.timeouts.connect = 10s;
        options.timeouts.receive = 20s;
        options.timeouts.send = 20s;
        auto created = HttpClient::create(std::move(options));
        return created ? std::move(created).value() : std::shared_ptr<HttpClient>{};
    };
    // The admin token goes to the box client alone, and plain HTTP on the local network is allowed
    // for that client alone.
    auto cloud = client(m_services.apiBaseUrl, std::nullopt, false);
    auto box = client(baseUrl, token, true);
    if (!cloud || !box)
        co_return;
    // Everything is captured by value, so the pin works without the host and keeps both stores
    // alive as long as the cubit holds it.
    RecorderOrgPairingCubit::Pin pin = [trusted, fingerprints, recorderId, baseUrl] {
        return pinPaired(trusted, fingerprints, recorderId, baseUrl);
    };
    m_cubit = std::make_unique<RecorderOrgPairingCubit>(
        std::make_shared<RecorderOrgPairingApi>(cloud, box), std::move(pin));
    // The notice centre is set before QML learns of the cubit, so announce() can show notices from
    // the start. The first load comes last, after the panel was told.
    m_cubit->setNoticeCenter(m_services.notices);
    Q_EMIT cubitChanged();
    m_cubit->reload();
}

} // namespace zavro

#include "moc_recorder_org_pairing_cubit.cpp"

/*
 * Shows how much cloud storage a recorder uses and redeems codes for it. The host follows the
 * box's state and keeps one cubit for the connected recorder; a new cubit loads its summary at
 * once. Each change of the cubit's state refills the source rows, while the getters work out their
 * figures from the current state on every read. The redeem dialog has its own flag and refusal,
 * announced by a separate signal. Coroutines copy the alive flag before waiting, and closing
 * clears it, so late answers leave the cubit alone.
 */
#include "app/features/recorder_storage/recorder_storage_cubit.h"

#include "app/features/box/zavro_box_bloc.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "core/config/app_config.h"
#include "core/locator/service_locator.h"
#include "data/services/remote/http_client.h"

#include <QQmlEngine>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zavro {

namespace {

using namespace std::chrono_literals;

/// The shortest fixed text of `value` that reads back as the same double.
std::string shortestFixed(double value)
{
    // Large enough for every finite double in fixed notation: the largest has 309 digits, and the
    // tiniest need under 330 characters.
    char buffer[400];
    const auto written =
        std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return "0";
    return std::string(buffer, written.ptr);
}

const char *reasonName(RecorderPairingFailureReason reason)
{
    switch (reason) {
    case RecorderPairingFailureReason::codeNotFound: return "code_not_found";
    case RecorderPairingFailureReason::codeExpired: return "code_expired";
    case RecorderPairingFailureReason::codeAlreadyUsed: return "code_already_used";
    case RecorderPairingFailureReason::unexpected: return "unexpected";
    case RecorderPairingFailureReason::rateLimited: return "rate_limited";
    case RecorderPairingFailureReason::network: return "network";
    }
    return "network";
}

// Gives a null pointer when the client cannot be created; the host tests for it before building a
// cubit.
std::shared_ptr<HttpClient> cloudClient(std::string baseUrl)
{
    HttpClientOptions options;
    options.baseUrl = std::move(baseUrl);
    options.defaultHeaders = {{"accept", "application/json"}, {"content-type", "application/json"}};
    // Bounded, so a stalled cloud ends as a failure the card can retry, not a spinner.
    options.timeouts.connect = 10s;
    options.timeouts.receive = 20s;
    options.timeouts.send = 20s;
    auto created = HttpClient::create(std::move(options));
    return created ? std::move(created).value() : std::shared_ptr<HttpClient>{};
}

} // namespace

// Works on decimal digits. 3.25 splits into "3" and "25"; the second digit is 5, so the 2 becomes
// 3 and the result is "3.3". 9.96 gives ten tenths, which become 0 with a carry, so the result is
// "10.0".
std::string storageHoursOneDecimal(double hours)
{
    if (!std::isfinite(hours))
        return "0.0";
    // Round the decimal the user would read, not the binary value: 3.25 is a tie and goes up.
    const bool negative = hours < 0;
    // The sign is set aside, so the carry below meets digits only.
    std::string text = shortestFixed(std::fabs(hours));
    const auto point = text.find('.');
    std::string whole = point == std::string::npos ? text : text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    // Padding makes both digits readable: 7 has the fraction "00" and 7.5 has "50".
    fraction.resize(std::max<std::size_t>(fraction.size(), 2), '0');
    int tenths = fraction[0] - '0';
    // The second digit alone decides: 3.249 stays at "3.2", since later digits cannot lift it to a
    // tie.
    if (fraction[1] >= '5')
        ++tenths;
    if (tenths == 10) {
        tenths = 0;
        // Carry into the whole part, digit by digit.
        int i = static_cast<int>(whole.size()) - 1;
        // Trailing nines turn to zeros until a digit can take the carry. "129" becomes "130"; "99"
        // runs out of digits, becomes "00" and gets a leading 1.
        while (i >= 0 && whole[i] == '9')
            whole[i--] = '0';
        if (i < 0)
            whole.insert(whole.begin(), '1');
        else
            ++whole[i];
    }
    std::string result = whole + "." + static_cast<char>('0' + tenths);
    // A small negative value such as -0.04 rounds to "0.0" and loses its sign.
    if (negative && result != "0.0")
        result.insert(result.begin(), '-');
    return result;
}

// Nothing is rounded to a fixed number of places: 12.75 stays "12.75" and 4 becomes "4.0".
std::string storageHoursShortest(double hours)
{
    if (!std::isfinite(hours))
        return "0.0";
    std::string text = shortestFixed(hours);
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

QString storageSourceInitial(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    // Cutting at a grapheme boundary keeps an emoji or a letter with combining marks whole, where
    // taking one QChar could split it.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

// With 100 hours booked and 87.25 used, the ratio is 0.8725, the texts are "87.3 h", "100 h",
// "12.75 h" free and "87%", and the accent is amber. With 120 used, the bar stops at 1.0, the
// percentage reads "120%" and "0.0 h" is free.
RecorderStorageFigures RecorderStorageFigures::of(const RecorderStorageSummary &summary)
{
    RecorderStorageFigures figures;
    const double allocated = static_cast<double>(summary.allocatedHours);
    const double used = summary.usedHours;
    // Without booked hours the ratio stays 0 to avoid dividing by zero; any use then still counts
    // as over quota, with an empty bar.
    figures.ratio = summary.allocatedHours > 0 ? used / allocated : 0.0;
    figures.barFill = std::clamp(figures.ratio, 0.0, 1.0);
    const double percent = std::round(figures.ratio * 100.0);
    // Limited before the cast, because converting a double outside the integer's range is
    // undefined.
    figures.percent =
        std::isfinite(percent) ? static_cast<std::int64_t>(std::clamp(percent, -1e15, 1e15)) : 0;
    figures.overQuota = used > allocated;
    // Over quota is tested first, since a full bar would also pass the amber test. Exactly 100 of
    // 100 hours is not over quota and stays amber.
    figures.accent = figures.overQuota ? "error" : figures.barFill >= 0.85 ? "amber" : "primary";
    figures.usedText = storageHoursOneDecimal(used) + " h";
    figures.bookedText = std::to_string(summary.allocatedHours) + " h";
    figures.freeText = storageHoursShortest(std::max(allocated - used, 0.0)) + " h";
    figures.percentText = std::to_string(figures.percent) + "%";
    return figures;
}

RecorderStorageCubit::RecorderStorageCubit(std::shared_ptr<RecorderStorageApi> api,
                                           std::string recorderId,
                                           std::optional<std::string> recorderName, QObject *parent)
    : Cubit(RecorderStorageInitial{}, parent), m_api(std::move(api)),
      m_recorderId(std::move(recorderId)), m_recorderName(std::move(recorderName)),
      m_sources(std::make_unique<NamedRowsModel>(QByteArrayList{"initial", "name", "hoursText"}))
{
    // In any state but loaded, sources() is empty, so leaving that state clears the rows.
    connect(this, &StateContainerBase::stateChanged, this,
            [this] { m_sources->setRows(sources()); });
}

RecorderStorageCubit::~RecorderStorageCubit()
{
    // Also runs after the host has already closed the cubit, so close() has to bear a second call.
    close();
}

void RecorderStorageCubit::close()
{
    *m_alive = false;
    Cubit::close();
}

// Loads the summary and ends in loaded, unknown or error. The API pointer is copied along with the
// flag, so the API stays alive while its request runs.
QCoro::Task<> RecorderStorageCubit::refresh()
{
    auto alive = m_alive;
    auto api = m_api;
    // Figures already loaded stay on the card during a refresh; from other states the spinner
    // shows.
    if (!std::holds_alternative<RecorderStorageLoaded>(state()))
        setState(RecorderStorageLoading{});
    try {
        auto fetching = api->fetchSummary(m_recorderId);
        const auto summary = co_await std::move(fetching);
        if (!*alive)
            co_return;
        // An empty answer is not a failure: it means there is no summary for this recorder.
        if (summary)
            setState(RecorderStorageLoaded{*summary});
        else
            setState(RecorderStorageUnknown{});
    } catch (const std::exception &e) {
        if (!*alive)
            co_return;
        logger().error("Failed to fetch storage summary", ErrorInfo(e));
        // A failed refresh also replaces figures that were loaded before.
        setState(RecorderStorageError{});
    }
}

QCoro::Task<RecorderPairingOutcome> RecorderStorageCubit::pair(std::string code)
{
    auto alive = m_alive;
    auto api = m_api;
    setState(RecorderStoragePairing{});
    // This starting value is what the caller gets if the call below throws.
    RecorderPairingOutcome outcome =
        RecorderPairingFailed{RecorderPairingFailureReason::unexpected};
    try {
        auto pairing = api->pair(code, m_recorderId, m_recorderName);
        outcome = co_await std::move(pairing);
    } catch (const std::exception &e) {
        if (*alive)
            logger().error("Storage code redemption failed", ErrorInfo(e));
    }
    // The caller still gets the outcome after closing, but the state is left as it is.
    if (!*alive)
        co_return outcome;
    if (std::holds_alternative<RecorderPairingSucceeded>(outcome)) {
        // The refresh is awaited, so the caller gets its success only once the new summary has
        // arrived or failed. A failed refresh shows as an error state, yet the outcome remains a
        // success.
        auto refreshing = refresh();
        co_await std::move(refreshing);
    } else {
        setState(RecorderStoragePairFailed{});
    }
    co_return outcome;
}

void RecorderStorageCubit::reload()
{
    tasks().start(refresh());
}

void RecorderStorageCubit::redeem(const QString &code)
{
    if (m_submitting || !canSubmit(code))
        return;
    // Set before the task starts, so a second tap during the redemption returns above. The old
    // refusal is cleared before the signal, which then covers both changes.
    m_submitting = true;
    m_pairFailure.reset();
    Q_EMIT dialogChanged();
    // Trimmed just as canSubmit measures it: " 123456 " passes and is sent as "123456".
    tasks().start(runRedeem(code.trimmed().toStdString()));
}

QCoro::Task<> RecorderStorageCubit::runRedeem(std::string code)
{
    auto alive = m_alive;
    auto pairing = pair(std::move(code));
    const auto outcome = co_await std::move(pairing);
    if (!*alive)
        co_return;
    // Cleared before either signal, so a handler already reads the dialog as idle. The success
    // signal comes last, after which no member is touched.
    m_submitting = false;
    if (const auto *failed = std::get_if<RecorderPairingFailed>(&outcome))
        m_pairFailure = failed->reason;
    Q_EMIT dialogChanged();
    if (std::holds_alternative<RecorderPairingSucceeded>(outcome))
        Q_EMIT redeemed();
}

void RecorderStorageCubit::announceRedeemed()
{
    AppNoticeMessenger(m_notices.get())
        .showSnackBar(tr("Success! Your recorder is now connected.").toStdString());
}

void RecorderStorageCubit::resetDialog()
{
    // A redemption in progress keeps its dialog state; its own end will update it.
    if (m_submitting)
        return;
    m_pairFailure.reset();
    Q_EMIT dialogChanged();
}

// Takes ASCII digits only and drops digits of other scripts. "12a-3 45678" gives "123456": the
// letter, dash and space are skipped and the loop stops at the sixth digit.
QString RecorderStorageCubit::filterCode(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
        if (digits.size() == 6)
            break;
    }
    return digits;
}

bool RecorderStorageCubit::canSubmit(const QString &code) const
{
    // Only the length is checked here; keeping to digits is the work of filterCode.
    return !m_submitting && code.trimmed().size() == 6;
}

// Empty in every state but loaded, which is why the getters below each carry a fallback.
std::optional<RecorderStorageFigures> RecorderStorageCubit::figures() const
{
    if (const auto *loaded = std::get_if<RecorderStorageLoaded>(&state()))
        return RecorderStorageFigures::of(loaded->summary);
    return std::nullopt;
}

RecorderStorageCubit::Phase RecorderStorageCubit::phase() const
{
    // The initial, loading and pairing states reach the last branch and show the spinner, as would
    // a new state given no branch of its own.
    return std::visit(
        [](const auto &s) -> Phase {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, RecorderStorageLoaded>)
                return Loaded;
            else if constexpr (std::is_same_v<S, RecorderStorageUnknown>)
                return Unknown;
            else if constexpr (std::is_same_v<S, RecorderStorageError> ||
                               std::is_same_v<S, RecorderStoragePairFailed>)
                return Error;
            else
                return Loading;
        },
        state());
}

QString RecorderStorageCubit::usedText() const
{
    const auto f = figures();
    return f ? QString::fromStdString(f->usedText) : QString();
}

QString RecorderStorageCubit::bookedText() const
{
    const auto f = figures();
    return f ? QString::fromStdString(f->bookedText) : QString();
}

QString RecorderStorageCubit::freeText() const
{
    const auto f = figures();
    return f ? QString::fromStdString(f->freeText) : QString();
}

QString RecorderStorageCubit::percentText() const
{
    const auto f = figures();
    return f ? QString::fromStdString(f->percentText) : QString();
}

double RecorderStorageCubit::barFill() const
{
    const auto f = figures();
    return f ? f->barFill : 0.0;
}

bool RecorderStorageCubit::overQuota() const
{
    const auto f = figures();
    return f && f->overQuota;
}

QString RecorderStorageCubit::accent() const
{
    const auto f = figures();
    return f ? QString::fromStdString(f->accent) : QStringLiteral("primary");
}

StorageAccent RecorderStorageCubit::accentKind() const
{
    // Derived from the word, so the text and the enum cannot disagree; words other than "error"
    // and "amber" count as primary.
    const auto word = accent();
    if (word == QLatin1String("error"))
        return StorageAccent::AccentError;
    return word == QLatin1String("amber") ? StorageAccent::AccentAmber
                                          : StorageAccent::AccentPrimary;
}

QString RecorderStorageCubit::pairFailure() const
{
    return m_pairFailure ? QString::fromLatin1(reasonName(*m_pairFailure)) : QString();
}

PairFailure RecorderStorageCubit::pairFailureKind() const
{
    if (!m_pairFailure)
        return PairFailure::NoPairFailure;
    // A new reason needs a case here and in reasonName, or both report it as a network failure.
    switch (*m_pairFailure) {
    case RecorderPairingFailureReason::codeNotFound: return PairFailure::CodeNotFound;
    case RecorderPairingFailureReason::codeExpired: return PairFailure::CodeExpired;
    case RecorderPairingFailureReason::codeAlreadyUsed: return PairFailure::CodeAlreadyUsed;
    case RecorderPairingFailureReason::unexpected: return PairFailure::UnexpectedDeviceError;
    case RecorderPairingFailureReason::rateLimited: return PairFailure::RateLimited;
    case RecorderPairingFailureReason::network: return PairFailure::PairNetworkFailure;
    }
    return PairFailure::PairNetworkFailure;
}

// Empty both when no summary is loaded and when the loaded one has no grace period end.
QString RecorderStorageCubit::graceEndsAt() const
{
    const auto *loaded = std::get_if<RecorderStorageLoaded>(&state());
    return loaded ? QString::fromStdString(loaded->summary.gracePeriodEndsAt.value_or(""))
                  : QString();
}

QVariantList RecorderStorageCubit::sources() const
{
    QVariantList rows;
    const auto *loaded = std::get_if<RecorderStorageLoaded>(&state());
    if (!loaded)
        return rows;
    for (const auto &source : loaded->summary.sources) {
        const auto name = QString::fromStdString(source.userName);
        rows.push_back(QVariantMap{
            {QStringLiteral("id"), QString::number(rows.size())},
            {QStringLiteral("initial"), storageSourceInitial(name)},
            {QStringLiteral("name"), name},
            {QStringLiteral("hoursText"), QString::number(source.hours) + QStringLiteral(" h")}});
    }
    return rows;
}

RecorderStorageHost::RecorderStorageHost(RecorderStorageHostServices services, QObject *parent)
    : QObject(parent), m_cloudBaseUrl(std::move(services.cloudBaseUrl)),
      m_notices(std::move(services.notices)), m_box(services.box)
{
    // Comes last because it may build a cubit at once, which needs the address and notices set
    // above.
    follow();
}

RecorderStorageHostServices RecorderStorageHost::servicesFrom(ServiceLocator &locator,
                                                              ZavroBoxBloc *box)
{
    return {locator.get<AppConfig>()->apiBaseUrl, locator.get<AppNoticeCenter>(), box};
}

RecorderStorageHost::~RecorderStorageHost()
{
    if (m_cubit)
        m_cubit->close();
}

void RecorderStorageHost::follow()
{
    if (!m_box)
        return;
    // The signal reports later changes only, so the box's present state is handled by the direct
    // call.
    connect(m_box.data(), &ZavroBoxBloc::stateChanged, this, &RecorderStorageHost::onBox);
    onBox();
}

// Runs on every change of the box's state. The same recorder keeps its cubit, another recorder
// gets a new one, and no connection leaves none.
void RecorderStorageHost::onBox()
{
    const auto *connected =
        m_box ? std::get_if<BoxDiscoveryConnected>(&m_box->state().box.discoveryStatus) : nullptr;
    // An empty name counts as no name at all.
    const std::optional<std::string> name =
        connected && !connected->name.empty() ? std::optional(connected->name) : std::nullopt;
    // Returning here keeps loaded figures and a running redemption through unrelated box changes.
    if (connected && m_cubit && m_cubit->recorderId() == connected->recorderId) {
        m_cubit->setRecorderName(name);
        return;
    }
    if (m_cubit) {
        // The card may still read the old one until it has seen the new one.
        m_cubit->close();
        m_retired = std::shared_ptr<RecorderStorageCubit>(std::move(m_cubit));
        // A zero timer fires on a later pass of the event loop, after the signal below has been
        // delivered. With the host as context, the call is dropped if the host is destroyed first.
        QTimer::singleShot(0, this, [this] { m_retired.reset(); });
    }
    if (connected) {
        auto client = cloudClient(m_cloudBaseUrl);
        if (client) {
            m_cubit = std::make_unique<RecorderStorageCubit>(
                std::make_shared<RecorderStorageApi>(client), connected->recorderId, name);
            // The unique_ptr owns the cubit, which has no parent; this keeps the QML engine from
            // ever collecting it.
            QQmlEngine::setObjectOwnership(m_cubit.get(), QQmlEngine::CppOwnership);
            m_cubit->setNotices(m_notices);
            m_cubit->reload();
        }
    }
    // Sent only after the pointer has changed, so readers get the new cubit, or null when there is
    // no connection or no client.
    Q_EMIT cubitChanged();
}

} // namespace zavro

#include "moc_recorder_storage_cubit.cpp"

/*
 * Walks a guest through joining another box's stream as a state machine whose whole memory is one
 * variant. A scanned text is parsed into a payload, confirm() takes that payload out of the
 * current state and starts run(), and run() awaits the use case and turns its outcome into the
 * next state. The getters hold nothing of their own: each looks at the current alternative and
 * returns an empty value when the step does not carry what they ask for.
 */
#include "app/features/sharing/guest_join_cubit.h"

#include "domain/features/sharing/join_guest_box_use_case.h"

#include <QPointer>

namespace zavro {

GuestJoinCubit::GuestJoinCubit(std::shared_ptr<JoinGuestBoxUseCase> useCase,
                               std::string ownSessionId, QObject *parent)
    : Cubit<GuestJoinState>(GuestJoinScanning{}, parent), m_useCase(std::move(useCase)),
      m_ownSessionId(std::move(ownSessionId))
{}

GuestJoinCubit::~GuestJoinCubit() = default;

// Returns true as soon as a text has changed the step, and false for a foreign code, so the caller
// can try the next one. With a foreign and a valid code in one capture, the first call returns
// false and the second moves to confirming. Outside scanning each text is ignored, which keeps a
// later code from replacing the payload being confirmed.
bool GuestJoinCubit::onScanned(const std::string &text)
{
    if (isClosed() || !std::holds_alternative<GuestJoinScanning>(state()))
        return false;
    const auto parsed = OpponentLocalPayload::parse(text);
    if (const auto *payload = std::get_if<OpponentLocalPayload>(&parsed)) {
        setState(GuestJoinConfirming{*payload});
        return true;
    }
    switch (std::get<OpponentLocalParseFailure>(parsed)) {
    case OpponentLocalParseFailure::notZavro: return false;
    case OpponentLocalParseFailure::unsupportedVersion:
        setState(GuestJoinScanRejected{GuestScanProblem::unsupportedVersion});
        return true;
    case OpponentLocalParseFailure::malformed:
        logger().info("discarded a malformed opponent-local QR");
        setState(GuestJoinScanRejected{GuestScanProblem::malformed});
        return true;
    }
    return false;
}

void GuestJoinCubit::confirm()
{
    // Copied out rather than pointed to, because the setState below replaces the variant that
    // holds the payload. Confirming is the first attempt; manual Wi-Fi and failed keep their
    // payload so that the same call serves as a retry.
    std::optional<OpponentLocalPayload> payload;
    if (const auto *confirming = std::get_if<GuestJoinConfirming>(&state()))
        payload = confirming->payload;
    else if (const auto *manual = std::get_if<GuestJoinManualWifi>(&state()))
        payload = manual->payload;
    else if (const auto *failed = std::get_if<GuestJoinFailed>(&state()))
        payload = failed->payload;
    if (!payload || isClosed())
        return;
    // Connecting carries no payload, so a second confirm() during the attempt finds nothing to run
    // and returns.
    setState(GuestJoinConnecting{});
    tasks().start(run(std::move(*payload)));
}

// The payload is taken by value: it lives in the coroutine frame and is still there after the
// await, when the state it came from is gone.
QCoro::Task<> GuestJoinCubit::run(OpponentLocalPayload payload)
{
    QPointer self(this);
    const auto useCase = m_useCase;
    // Without a use case nothing can join automatically, so the user gets the network name and key
    // straight from the code.
    if (!useCase) {
        setState(GuestJoinManualWifi{payload, payload.ssid, payload.key});
        co_return;
    }
    auto joining = useCase->call(payload, m_ownSessionId);
    const auto outcome = co_await std::move(joining);
    // The cubit may have been destroyed or closed during the await. The pointer has to be tested
    // first, since isClosed() and setState() already need a living object.
    if (!self || isClosed())
        co_return;
    if (std::holds_alternative<GuestJoinBoxUnreachable>(outcome))
        setState(GuestJoinFailed{payload, GuestJoinProblem::boxSilent});
    else if (const auto *wifi = std::get_if<GuestJoinNeedsWifi>(&outcome))
        setState(GuestJoinManualWifi{payload, wifi->ssid, wifi->key});
    else if (std::holds_alternative<GuestJoinKeyExpired>(outcome))
        setState(GuestJoinFailed{payload, GuestJoinProblem::keyExpired});
    else if (const auto *waiting = std::get_if<GuestJoinNotRecordingYet>(&outcome))
        setState(GuestJoinWaitingForKickoff{waiting->ref});
    else if (const auto *ready = std::get_if<GuestJoinReady>(&outcome))
        setState(GuestJoinWatching{ready->ref});
}

void GuestJoinCubit::backToScanning()
{
    setState(GuestJoinScanning{});
}

QString GuestJoinCubit::step() const
{
    // Indexed by the variant's alternative, so the order must match GuestJoinState: index 4 is
    // GuestJoinManualWifi and gives "manual_wifi". stepKind() casts the same index, so a new step
    // has to go into the same place everywhere.
    static const char *const names[] = {"scanning",    "scan_rejected", "confirming", "connecting",
                                        "manual_wifi", "failed",        "waiting",    "watching"};
    return QString::fromLatin1(names[state().index()]);
}

QString GuestJoinCubit::problem() const
{
    if (const auto *rejected = std::get_if<GuestJoinScanRejected>(&state()))
        return rejected->problem == GuestScanProblem::unsupportedVersion
                   ? QStringLiteral("unsupported_version")
                   : QStringLiteral("malformed");
    if (const auto *failed = std::get_if<GuestJoinFailed>(&state()))
        return failed->problem == GuestJoinProblem::keyExpired ? QStringLiteral("key_expired")
                                                               : QStringLiteral("box_silent");
    return {};
}

// Maps the same two states as problem(), so both need the same change when a reason is added; a
// new GuestJoinProblem would otherwise come out as BoxSilent here.
GuestJoinProblemKind GuestJoinCubit::problemKind() const
{
    if (const auto *rejected = std::get_if<GuestJoinScanRejected>(&state()))
        return rejected->problem == GuestScanProblem::unsupportedVersion
                   ? GuestJoinProblemKind::UnsupportedVersion
                   : GuestJoinProblemKind::MalformedCode;
    if (const auto *failed = std::get_if<GuestJoinFailed>(&state()))
        return failed->problem == GuestJoinProblem::keyExpired ? GuestJoinProblemKind::KeyExpired
                                                               : GuestJoinProblemKind::BoxSilent;
    return GuestJoinProblemKind::NoProblem;
}

QString GuestJoinCubit::title() const
{
    // Manual Wi-Fi and failed carry a payload too, but the title is given only while confirming.
    if (const auto *confirming = std::get_if<GuestJoinConfirming>(&state()))
        return QString::fromStdString(confirming->payload.title.value_or(""));
    return {};
}

QString GuestJoinCubit::wifiName() const
{
    if (const auto *manual = std::get_if<GuestJoinManualWifi>(&state()))
        return QString::fromStdString(manual->ssid);
    return {};
}

QString GuestJoinCubit::wifiKey() const
{
    if (const auto *manual = std::get_if<GuestJoinManualWifi>(&state()))
        return QString::fromStdString(manual->key);
    return {};
}

std::optional<GuestLiveRef> GuestJoinCubit::joined() const
{
    if (const auto *waiting = std::get_if<GuestJoinWaitingForKickoff>(&state()))
        return waiting->ref;
    if (const auto *watching = std::get_if<GuestJoinWatching>(&state()))
        return watching->ref;
    return std::nullopt;
}

} // namespace zavro

#include "moc_guest_join_cubit.cpp"

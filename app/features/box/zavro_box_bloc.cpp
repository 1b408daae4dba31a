/*
 * Folds three streams, the link status, the cameras and the recordings, into one state for the
 * views and publishes the box part of it to other listeners. Each delivery is stored and passed to
 * combine, which waits until all three parts are there and then goes through publish, the one
 * place here that sets the state. A newly connected box raises an info request. The info and
 * update handlers read the state again after waiting, so they build on what combine published
 * meanwhile.
 */
#include "app/features/box/zavro_box_bloc.h"

#include "core/config/base_globals.h"
#include "core/locator/service_locator.h"
#include "domain/features/box/box_use_cases.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"

namespace zavro {

namespace {

// Is asked about the status published last, so combine can tell a new box from a repeat: going
// from NeedsAuth to Connected counts as new, while Connected followed by Connected with the same
// recorderId does not.
bool connectedTo(const BoxDiscoveryStatus &status, const std::string &recorderId)
{
    const auto *connected = std::get_if<BoxDiscoveryConnected>(&status);
    return connected && connected->recorderId == recorderId;
}

// Takes the state by value and gives back the changed copy, ready for publish. The update flag
// goes together with the box facts, so a lost link also ends the update shown as requested.
ZavroBoxBlocState withoutBoxInfo(ZavroBoxBlocState state)
{
    state.boxInfo.reset();
    state.compatibility.reset();
    state.updateRequested = false;
    return state;
}

std::int64_t appBuildNumberOf(const BaseGlobals &globals)
{
    try {
        return globals.appBuildNumber();
    } catch (const GlobalsError &) {
        // Globals not filled (an App in a test): a box asking for a build above 1 rates us too old.
        return 1;
    }
}

} // namespace

ZavroBoxBlocServices ZavroBoxBloc::servicesFrom(ServiceLocator &locator)
{
    return ZavroBoxBlocServices{
        appBuildNumberOf(*locator.get<BaseGlobals>()), locator.get<GetBoxInfoUseCase>(),
        locator.get<StartRecorderUpdateUseCase>(),     locator.get<WatchBoxCamerasUseCase>(),
        locator.get<WatchBoxDiscoveryStatusUseCase>(), locator.get<WatchBoxRecordingsUseCase>(),
    };
}

RecorderCompatibility rateRecorder(const BoxInfo &info, std::int64_t appBuildNumber)
{
    // The build is checked first: with build 41, a box asking for 42 is AppTooOld even at protocol
    // 0. With build 42 the protocol decides, and 0 gives RecorderTooOld.
    if (appBuildNumber < info.minAppBuild)
        return RecorderCompatibility::AppTooOld;
    return info.protocolVersion >= 1 ? RecorderCompatibility::Compatible
                                     : RecorderCompatibility::RecorderTooOld;
}

ZavroBoxBloc::ZavroBoxBloc(ZavroBoxBlocServices services, QObject *parent)
    : Bloc(ZavroBoxBlocState{}, parent), m_services(std::move(services))
{
    // Handlers are registered before the first event is added. The two request handlers are
    // concurrent because each waits for an answer, and a slow one would otherwise hold up the next
    // request of its kind.
    on(&ZavroBoxBloc::onStarted);
    on(&ZavroBoxBloc::onInfoRequested, EventConcurrency::Concurrent);
    on(&ZavroBoxBloc::onUpdateRequested, EventConcurrency::Concurrent);
    add(ZavroBoxStarted{});
}

ZavroBoxBloc::~ZavroBoxBloc()
{
    ZavroBoxBloc::close();
}

Stream<ZavroBoxState> ZavroBoxBloc::watch()
{
    return m_published.stream();
}

void ZavroBoxBloc::close()
{
    // The destructor calls close again after an earlier close, so a second call has to do nothing.
    if (isClosed())
        return;
    // The base is closed first, so publish already turns late calls away when m_published closes.
    Bloc::close();
    m_published.close();
}

void ZavroBoxBloc::publish(ZavroBoxBlocState next)
{
    if (isClosed())
        return;
    // The state is set before the publication, so a listener that reads state() from its callback
    // finds the same box value it was given.
    setState(std::move(next));
    // Every state reaches the listeners, also one equal to the last: the recording flows take
    // each delivery of the box link as the moment to look again.
    m_published.add(state().box);
}

void ZavroBoxBloc::onStarted(ZavroBoxStarted)
{
    // All three streams replay, so the first combined value comes while these listens run. An
    // App without the box link's lists (a host that runs no box link) shows them empty.
    if (!m_services.watchCameras)
        m_cameras = Result<std::vector<BoxCamera>>(std::vector<BoxCamera>{});
    if (!m_services.watchRecordings)
        m_recordings = Result<std::vector<BoxRecording>>(std::vector<BoxRecording>{});
    if (m_services.watchCameras)
        bag(m_services.watchCameras->call().listen(
            [this](const Result<std::vector<BoxCamera>> &cameras) {
                m_cameras = cameras;
                combine();
            }));
    if (m_services.watchRecordings)
        bag(m_services.watchRecordings->call().listen(
            [this](const Result<std::vector<BoxRecording>> &recordings) {
                m_recordings = recordings;
                combine();
            }));
    if (!m_services.watchDiscoveryStatus) {
        m_status = BoxDiscoveryStatus{BoxDiscoveryNotFound{}};
        combine();
        return;
    }
    // The status is listened to last. The replayed lists arrive while m_status is still empty and
    // combine returns at once for them, so the replayed status produces the first state with all
    // three parts in place.
    bag(m_services.watchDiscoveryStatus->call().listen([this](const BoxDiscoveryStatus &status) {
        m_status = status;
        combine();
    }));
}

void ZavroBoxBloc::combine()
{
    if (!m_status || !m_cameras || !m_recordings || isClosed())
        return;
    const auto *connected = std::get_if<BoxDiscoveryConnected>(&*m_status);
    if (!connected) {
        // Any status but Connected empties both published lists, whatever the streams last
        // delivered; m_cameras and m_recordings keep their values for the next connection.
        auto next = withoutBoxInfo(state());
        next.box.discoveryStatus = *m_status;
        next.box.cameras.clear();
        next.box.recordings.clear();
        publish(std::move(next));
        return;
    }
    // Another box, or this one back after any other status: its software facts are fetched anew.
    const bool fetchInfo = !connectedTo(state().box.discoveryStatus, connected->recorderId);
    auto next = state();
    next.box.discoveryStatus = *m_status;
    // A failed list shows as empty while the link itself stays Connected.
    next.box.cameras = m_cameras->ok() ? m_cameras->value() : std::vector<BoxCamera>{};
    next.box.recordings = m_recordings->ok() ? m_recordings->value() : std::vector<BoxRecording>{};
    // fetchInfo has to be worked out before this line: once the new status is published, comparing
    // the state with the same recorderId would always match and no fetch would follow.
    publish(std::move(next));
    if (fetchInfo)
        add(ZavroBoxInfoRequested{});
}

QCoro::Task<> ZavroBoxBloc::onInfoRequested(ZavroBoxInfoRequested)
{
    QPointer self(this);
    if (!m_services.getBoxInfo) {
        publish(withoutBoxInfo(state()));
        co_return;
    }
    auto fetching = m_services.getBoxInfo->call();
    const auto info = co_await std::move(fetching);
    // self is tested first, since isClosed must not be called on a bloc that was deleted during
    // the wait.
    if (!self || isClosed())
        co_return;
    if (!info) {
        logFailure("Error fetching box info", info.failure());
        publish(withoutBoxInfo(state()));
        co_return;
    }
    auto next = state();
    next.boxInfo = info.value();
    next.compatibility = rateRecorder(info.value(), m_services.appBuildNumber);
    publish(std::move(next));
}

QCoro::Task<> ZavroBoxBloc::onUpdateRequested(ZavroBoxUpdateRequested)
{
    QPointer self(this);
    auto requested = state();
    requested.updateRequested = true;
    publish(std::move(requested));
    if (!m_services.startRecorderUpdate) {
        // Without the use case the flag is shown and taken back, so listeners see the same two
        // states as for a call that failed.
        auto next = state();
        next.updateRequested = false;
        publish(std::move(next));
        co_return;
    }
    auto starting = m_services.startRecorderUpdate->call();
    const auto started = co_await std::move(starting);
    if (!self || isClosed())
        co_return;
    // On success the flag stays until the updating box drops its link.
    if (!started) {
        logFailure("Error starting recorder update", started.failure());
        auto next = state();
        next.updateRequested = false;
        publish(std::move(next));
    }
}

void ZavroBoxBloc::logFailure(std::string_view context, const Failure &failure) const
{
    const auto text = std::string(context) + ": " + failure.toString();
    if (isExpectedFailure(failure))
        logger().info(text);
    else
        logger().error(text);
}

ZavroBoxBloc::Status ZavroBoxBloc::status() const
{
    // A status type without a branch here ends in Unknown, so a new alternative compiles unnoticed
    // and shows as Unknown until it gets its own branch.
    return std::visit(
        [](const auto &status) {
            using T = std::decay_t<decltype(status)>;
            if constexpr (std::is_same_v<T, BoxDiscoveryConnected>)
                return Status::Connected;
            else if constexpr (std::is_same_v<T, BoxDiscoveryNeedsAuth>)
                return Status::NeedsAuth;
            else if constexpr (std::is_same_v<T, BoxDiscoveryNeedsSetup>)
                return Status::NeedsSetup;
            else if constexpr (std::is_same_v<T, BoxDiscoveryIncompatible>)
                return Status::Incompatible;
            else if constexpr (std::is_same_v<T, BoxDiscoveryNotFound>)
                return Status::NotFound;
            else
                return Status::Unknown;
        },
        state().box.discoveryStatus);
}

bool ZavroBoxBloc::connected() const
{
    return std::holds_alternative<BoxDiscoveryConnected>(state().box.discoveryStatus);
}

bool ZavroBoxBloc::isAdmin() const
{
    const auto *connected = std::get_if<BoxDiscoveryConnected>(&state().box.discoveryStatus);
    return connected && connected->isAdmin;
}

bool ZavroBoxBloc::foreignBox() const
{
    const auto *refused = std::get_if<BoxDiscoveryIncompatible>(&state().box.discoveryStatus);
    return refused && refused->reason == BoxIncompatibility::ForeignBox;
}

ZavroBoxBloc::StatusAction ZavroBoxBloc::statusAction() const
{
    // A connected user without admin rights is sent to sign in, and so is one whose box refuses as
    // foreign. A box incompatible for another reason, or not found, falls through to NoAction.
    const auto &status = state().box.discoveryStatus;
    if (const auto *connected = std::get_if<BoxDiscoveryConnected>(&status))
        return connected->isAdmin ? StatusAction::OpenBoxPage : StatusAction::AdminSignIn;
    if (std::holds_alternative<BoxDiscoveryNeedsAuth>(status) || foreignBox())
        return StatusAction::AdminSignIn;
    if (std::holds_alternative<BoxDiscoveryNeedsSetup>(status))
        return StatusAction::OpenSetup;
    return StatusAction::NoAction;
}

QString ZavroBoxBloc::nodeId() const
{
    return state().boxInfo ? QString::fromStdString(state().boxInfo->nodeId) : QString();
}

QString ZavroBoxBloc::version() const
{
    return state().boxInfo ? QString::fromStdString(state().boxInfo->version) : QString();
}

QString ZavroBoxBloc::compatibility() const
{
    switch (compatibilityKind()) {
    case box_kinds::Compatibility::CompatibilityUnknown: return {};
    case box_kinds::Compatibility::Compatible: return QStringLiteral("compatible");
    case box_kinds::Compatibility::RecorderTooOld: return QStringLiteral("recorder_too_old");
    case box_kinds::Compatibility::AppTooOld: return QStringLiteral("app_too_old");
    }
    return {};
}

box_kinds::Compatibility ZavroBoxBloc::compatibilityKind() const
{
    using Kind = box_kinds::Compatibility;
    if (!state().compatibility)
        return Kind::CompatibilityUnknown;
    switch (*state().compatibility) {
    case RecorderCompatibility::Compatible: return Kind::Compatible;
    case RecorderCompatibility::RecorderTooOld: return Kind::RecorderTooOld;
    case RecorderCompatibility::AppTooOld: return Kind::AppTooOld;
    }
    return Kind::CompatibilityUnknown;
}

} // namespace zavro

#include "moc_zavro_box_bloc.cpp"

/*
 * Keeps one BoxInputData state in step with the box: start() loads it and arms a repeating device
 * refresh, and an accepted change is followed by a fresh load() instead of a local edit. An
 * identification runs on a second timer, from startProfileIdentification() through
 * pollLearnEvents() to the assignment of the first remote pressed. The requests run in coroutines
 * that can outlive the cubit, so they hold their own copy of m_alive and test it after a co_await
 * before they touch a member.
 */
#include "app/features/box_input/box_input_cubit.h"

#include "core/async/timer_source.h"
#include "domain/features/recorder_setup/recorder_local_api.h"

namespace zavro {

BoxInputCubit::BoxInputCubit(std::string baseUrl, std::shared_ptr<RecorderLocalApi> api,
                             std::string token, std::shared_ptr<TimerSource> timers,
                             QObject *parent)
    : Cubit(LoadableLoading<BoxInputData>{}, parent), m_baseUrl(std::move(baseUrl)),
      m_api(std::move(api)), m_token(std::move(token)),
      m_timers(timers ? std::move(timers) : qtTimerSource())
{
    // The callbacks capture `this`, which holds because the cubit owns both timers and stops them
    // in close().
    m_pollTimer = m_timers->createTimer([this] { onPollTick(); });
    m_learnTimer = m_timers->createTimer([this] { onLearnTick(); });
}

// Clears the shared flag before anything else, so that a coroutine still waiting for an answer
// finds it false and returns without reading a member.
BoxInputCubit::~BoxInputCubit()
{
    *m_alive = false;
    close();
}

void BoxInputCubit::close()
{
    m_pollRunning = false;
    m_learnRunning = false;
    if (m_pollTimer)
        m_pollTimer->stop();
    if (m_learnTimer)
        m_learnTimer->stop();
    Cubit::close();
}

bool BoxInputCubit::devicePollRunning() const
{
    return m_pollRunning;
}

bool BoxInputCubit::learnPollRunning() const
{
    return m_learnRunning;
}

// Null while the state is loading or failed. The pointer leads into the current state, so callers
// copy the data before they publish and fetch the pointer anew after a co_await.
const BoxInputData *BoxInputCubit::loadedData() const
{
    const auto *loaded = std::get_if<LoadableLoaded<BoxInputData>>(&state());
    return loaded ? &loaded->data : nullptr;
}

void BoxInputCubit::publish(BoxInputData data)
{
    setState(LoadableLoaded<BoxInputData>{std::move(data)});
}

// Can be called again as a retry: it reloads each time, while m_pollRunning keeps a second call
// from arming the poll twice.
QCoro::Task<> BoxInputCubit::start()
{
    auto alive = m_alive;
    auto loading = load();
    co_await std::move(loading);
    if (!*alive || isClosed() || !loadedData() || m_pollRunning)
        co_return;
    m_pollRunning = true;
    m_pollTimer->start(pollInterval);
}

// Publishes devices, actions and models together and leaves the previous state in place until all
// have answered. Without devices or actions the state becomes failed, even when data was loaded
// before; without models it still loads, with an empty list.
QCoro::Task<> BoxInputCubit::load()
{
    auto alive = m_alive;
    auto api = m_api;
    const std::string token = m_token;
    const std::string base = m_baseUrl;
    auto fetchingDevices = api->fetchInputDevices(token, base);
    auto snapshot = co_await std::move(fetchingDevices);
    if (!*alive || isClosed())
        co_return;
    auto fetchingActions = api->fetchInputActions(token, base);
    auto actions = co_await std::move(fetchingActions);
    if (!*alive || isClosed())
        co_return;
    auto fetchingProfiles = api->fetchInputProfiles(token, base);
    auto profiles = co_await std::move(fetchingProfiles);
    if (!*alive || isClosed())
        co_return;
    if (!snapshot || !actions) {
        setState(LoadableFailed<BoxInputData>{Failure::network("recorder unreachable")});
        co_return;
    }
    BoxInputData data;
    data.devices = std::move(snapshot->devices);
    data.scopes = std::move(snapshot->scopes);
    data.activeScope = std::move(snapshot->activeScope);
    data.actions = std::move(*actions);
    if (profiles)
        data.profiles = std::move(*profiles);
    // Learn state comes from the members and the old data, not from these answers. It is read
    // after the last co_await, so presses listed during the fetches are kept.
    data.learnModeActive = m_learnRunning;
    data.identifyingProfileId = m_pendingProfileId;
    if (const auto *before = loadedData()) {
        data.profileAssignmentError = before->profileAssignmentError;
        data.learnEvents = before->learnEvents;
    }
    publish(std::move(data));
}

// The timer fires once per start, so the next tick is armed first, even when this one sends
// nothing. With an answer that takes 5 s, the tick at 2 s sends, those at 4 s and 6 s are skipped,
// and the one at 8 s sends again.
void BoxInputCubit::onPollTick()
{
    if (isClosed() || !m_pollRunning)
        return;
    m_pollTimer->start(pollInterval);
    if (m_pollInFlight)
        return;
    m_pollInFlight = true;
    tasks().start(pollDevices());
}

QCoro::Task<> BoxInputCubit::pollDevices()
{
    auto alive = m_alive;
    auto api = m_api;
    auto fetching = api->fetchInputDevices(m_token, m_baseUrl);
    auto snapshot = co_await std::move(fetching);
    if (!*alive)
        co_return;
    // Cleared ahead of the remaining checks, because a flag left set after a failed fetch would
    // make onPollTick() skip every later refresh.
    m_pollInFlight = false;
    const auto *current = loadedData();
    if (!snapshot || isClosed() || !current)
        co_return;
    BoxInputData data = *current;
    data.devices = std::move(snapshot->devices);
    data.scopes = std::move(snapshot->scopes);
    data.activeScope = std::move(snapshot->activeScope);
    publish(std::move(data));
}

// True means that the box has switched learn mode on; the assignment itself follows later in
// pollLearnEvents(). On a refusal the cursor and the shown state stay untouched.
QCoro::Task<bool> BoxInputCubit::startProfileIdentification(std::string profileId,
                                                            std::optional<std::string> name)
{
    auto alive = m_alive;
    auto api = m_api;
    m_pendingName = name;
    auto switching = api->setInputLearnMode(m_token, m_baseUrl, true, learnTtlSeconds);
    const bool started = co_await std::move(switching);
    if (!*alive || isClosed() || !started)
        co_return false;
    m_pendingProfileId = profileId;
    m_learnCursor = 0;
    // A poll of an earlier run may still be out; its answer is dropped by the run number.
    ++m_learnRun;
    m_learnPollInFlight = false;
    if (const auto *current = loadedData()) {
        BoxInputData data = *current;
        data.learnModeActive = true;
        data.learnEvents.clear();
        data.identifyingProfileId = profileId;
        data.profileAssignmentError.reset();
        publish(std::move(data));
    }
    m_learnRunning = true;
    m_learnTimer->start(learnInterval);
    co_return true;
}

// Raising the run number makes an answer still under way count as outdated. The in-flight flag has
// to be reset with it, since the dropped poll returns without clearing it.
void BoxInputCubit::stopLearnTimer()
{
    m_learnRunning = false;
    m_learnTimer->stop();
    ++m_learnRun;
    m_learnPollInFlight = false;
}

void BoxInputCubit::onLearnTick()
{
    if (isClosed() || !m_learnRunning)
        return;
    m_learnTimer->start(learnInterval);
    // One learn poll at a time: the cursor of the answer decides what the next one asks for.
    if (m_learnPollInFlight)
        return;
    m_learnPollInFlight = true;
    tasks().start(pollLearnEvents(m_learnRun));
}

QCoro::Task<> BoxInputCubit::pollLearnEvents(std::uint64_t run)
{
    auto alive = m_alive;
    auto api = m_api;
    const std::string token = m_token;
    const std::string base = m_baseUrl;
    auto fetching = api->fetchInputLearnEvents(token, base, m_learnCursor);
    auto answer = co_await std::move(fetching);
    if (!*alive || isClosed() || run != m_learnRun)
        co_return;
    m_learnPollInFlight = false;
    if (!answer)
        co_return;
    // The box has ended learn mode by itself. Dropping the pending model leads into the listing
    // branch below, so presses in this last answer are shown but assign nothing.
    if (!answer->enabled) {
        stopLearnTimer();
        m_pendingProfileId.reset();
    }
    // Without loaded data this returns before the cursor moves, so a later poll of the run asks
    // for the same events again.
    const auto *current = loadedData();
    if (!current)
        co_return;
    // The cursor only moves forward: an event at or before it was listed already.
    std::vector<RecorderInputLearnEvent> fresh;
    // With the cursor at 5 and events 4, 5, 6 and 8 in the answer, 6 and 8 are fresh and the
    // cursor ends at 8.
    for (const auto &event : answer->events) {
        if (event.cursor <= m_learnCursor)
            continue;
        m_learnCursor = event.cursor;
        fresh.push_back(event);
    }
    if (!m_pendingProfileId || fresh.empty()) {
        BoxInputData data = *current;
        data.learnModeActive = answer->enabled;
        data.learnEvents.insert(data.learnEvents.end(), fresh.begin(), fresh.end());
        data.identifyingProfileId = m_pendingProfileId;
        publish(std::move(data));
        co_return;
    }
    // The first press names the remote the user means.
    const std::string deviceKey = fresh.front().deviceKey;
    // Stopped before the first request, so no further tick can start a second assignment. This
    // changes m_learnRun, which is why the checks below no longer compare `run`.
    stopLearnTimer();
    const std::string profileId = *m_pendingProfileId;
    m_pendingProfileId.reset();
    const auto name = std::exchange(m_pendingName, std::nullopt);
    auto assigning = api->setInputDeviceProfile(token, base, deviceKey, profileId);
    const auto assigned = co_await std::move(assigning);
    if (!*alive || isClosed())
        co_return;
    if (assigned.ok && name) {
        auto naming = api->setInputDeviceName(token, base, deviceKey, *name);
        co_await std::move(naming);
        if (!*alive || isClosed())
            co_return;
    }
    auto switchingOff = api->setInputLearnMode(token, base, false, learnTtlSeconds);
    co_await std::move(switchingOff);
    if (!*alive || isClosed())
        co_return;
    auto reloading = load();
    co_await std::move(reloading);
    if (!*alive || isClosed() || assigned.ok)
        co_return;
    // Written after load(), on the reloaded data. If that load failed, there is no data to carry
    // the error and the failed state stays.
    if (const auto *loaded = loadedData()) {
        BoxInputData data = *loaded;
        data.identifyingProfileId.reset();
        data.profileAssignmentError = assigned.error.value_or("failed");
        publish(std::move(data));
    }
}

// Ends the run locally before the box is told, so a press answered in the meantime assigns
// nothing. The reload follows whether or not the box agreed.
QCoro::Task<> BoxInputCubit::stopLearnMode()
{
    auto alive = m_alive;
    auto api = m_api;
    stopLearnTimer();
    m_pendingProfileId.reset();
    m_pendingName.reset();
    auto switching = api->setInputLearnMode(m_token, m_baseUrl, false, learnTtlSeconds);
    co_await std::move(switching);
    if (!*alive || isClosed())
        co_return;
    auto reloading = load();
    co_await std::move(reloading);
}

QCoro::Task<bool> BoxInputCubit::rename(std::string deviceKey, std::string name)
{
    auto alive = m_alive;
    auto api = m_api;
    auto sending = api->setInputDeviceName(m_token, m_baseUrl, deviceKey, name);
    const auto result = co_await std::move(sending);
    if (!*alive || isClosed())
        co_return false;
    if (result.ok) {
        auto reloading = load();
        co_await std::move(reloading);
    }
    co_return result.ok;
}

QCoro::Task<std::optional<std::string>> BoxInputCubit::assignProfile(std::string deviceKey,
                                                                     std::string profileId)
{
    auto alive = m_alive;
    auto api = m_api;
    auto sending = api->setInputDeviceProfile(m_token, m_baseUrl, deviceKey, profileId);
    const auto result = co_await std::move(sending);
    if (!*alive || isClosed())
        co_return std::string("failed");
    auto reloading = load();
    co_await std::move(reloading);
    if (result.ok)
        co_return std::nullopt;
    co_return result.error.value_or("failed");
}

// Shared ending of adopt(), forget() and bind(), which pass in the request they have created.
// Unlike assignProfile() it skips the reload on a refusal. `what` only names the change in the
// log; the caller gets the box's code, or "failed" without one.
QCoro::Task<std::optional<std::string>>
BoxInputCubit::changeAndReload(QCoro::Task<RecorderInputWriteResult> change, const char *what)
{
    auto alive = m_alive;
    const auto result = co_await std::move(change);
    if (!*alive || isClosed())
        co_return std::string("failed");
    if (!result.ok) {
        logger().warning(std::string(what) + " rejected: " + result.error.value_or("unknown"));
        co_return result.error.value_or("failed");
    }
    auto reloading = load();
    co_await std::move(reloading);
    co_return std::nullopt;
}

QCoro::Task<std::optional<std::string>> BoxInputCubit::adopt(std::string deviceKey,
                                                             std::string sourceDeviceKey)
{
    auto change = m_api->adoptInputDevice(m_token, m_baseUrl, deviceKey, sourceDeviceKey);
    auto running = changeAndReload(std::move(change), "adopt");
    co_return co_await std::move(running);
}

QCoro::Task<std::optional<std::string>> BoxInputCubit::forget(std::string deviceKey)
{
    auto change = m_api->forgetInputDevice(m_token, m_baseUrl, deviceKey);
    auto running = changeAndReload(std::move(change), "forget");
    co_return co_await std::move(running);
}

QCoro::Task<std::optional<std::string>>
BoxInputCubit::bind(std::string actionId, std::string buttonKey, std::string gesture,
                    nlohmann::ordered_json params, std::string scope)
{
    // The order differs from this method's own parameters: button, gesture, scope, then action.
    // All are strings, so the compiler would not notice a swap.
    auto change = m_api->putInputBinding(m_token, m_baseUrl, buttonKey, gesture, scope, actionId,
                                         std::move(params));
    auto running = changeAndReload(std::move(change), "binding");
    co_return co_await std::move(running);
}

QCoro::Task<bool> BoxInputCubit::unbind(std::string buttonKey, std::string gesture,
                                        std::string scope)
{
    auto alive = m_alive;
    auto api = m_api;
    auto sending = api->deleteInputBinding(m_token, m_baseUrl, buttonKey, gesture, scope);
    const bool removed = co_await std::move(sending);
    if (!*alive || isClosed())
        co_return false;
    if (removed) {
        auto reloading = load();
        co_await std::move(reloading);
    }
    co_return removed;
}

} // namespace zavro

#include "moc_box_input_cubit.cpp"

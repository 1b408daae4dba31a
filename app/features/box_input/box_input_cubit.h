#pragma once

#include "app/features/box_input/box_input_data.h"
#include "core/state/cubit.h"
#include "core/state/loadable_state.h"

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class OneShotTimer;
class RecorderLocalApi;
class TimerSource;

using BoxInputState = LoadableState<BoxInputData>;

/// The remote controls of one box as its page shows them: loads devices, actions, models and
/// scopes, refreshes the devices every 2 s, runs the learn mode that finds out which physical
/// remote a model goes to, and sends every change, reloading after each one the box accepted.
/// One per opening of the page, with the box's base URL and admin token; main thread only.
class BoxInputCubit : public Cubit<BoxInputState>
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{2000};
    static constexpr std::chrono::milliseconds learnInterval{700};
    static constexpr int learnTtlSeconds = 120;

    BoxInputCubit(std::string baseUrl, std::shared_ptr<RecorderLocalApi> api, std::string token,
                  std::shared_ptr<TimerSource> timers = {}, QObject *parent = nullptr);
    ~BoxInputCubit() override;

    /// Loads, then starts the device poll once the state is loaded (and only once).
    QCoro::Task<> start();
    QCoro::Task<> load();
    QCoro::Task<bool> rename(std::string deviceKey, std::string name);
    /// None when accepted, else the box's code or "failed"; reloads either way.
    QCoro::Task<std::optional<std::string>> assignProfile(std::string deviceKey,
                                                          std::string profileId);
    /// Switches the box's learn mode on; the first button press then gets the model (and the
    /// name, when one is given).
    QCoro::Task<bool> startProfileIdentification(std::string profileId,
                                                 std::optional<std::string> name);
    QCoro::Task<> stopLearnMode();
    QCoro::Task<std::optional<std::string>> adopt(std::string deviceKey,
                                                  std::string sourceDeviceKey);
    QCoro::Task<std::optional<std::string>> forget(std::string deviceKey);
    QCoro::Task<std::optional<std::string>> bind(std::string actionId, std::string buttonKey,
                                                 std::string gesture, nlohmann::ordered_json params,
                                                 std::string scope);
    QCoro::Task<bool> unbind(std::string buttonKey, std::string gesture, std::string scope);

    /// Stops both polls; the box's learn mode runs out by its own lifetime.
    void close() override;

    bool devicePollRunning() const;
    bool learnPollRunning() const;
    std::int64_t learnCursor() const { return m_learnCursor; }

private:
    const BoxInputData *loadedData() const;
    void publish(BoxInputData data);
    void onPollTick();
    void onLearnTick();
    void stopLearnTimer();
    QCoro::Task<> pollDevices();
    QCoro::Task<> pollLearnEvents(std::uint64_t run);
    QCoro::Task<std::optional<std::string>>
    changeAndReload(QCoro::Task<RecorderInputWriteResult> change, const char *what);

    std::string m_baseUrl;
    std::shared_ptr<RecorderLocalApi> m_api;
    std::string m_token;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<OneShotTimer> m_pollTimer;
    std::unique_ptr<OneShotTimer> m_learnTimer;
    bool m_pollRunning = false;
    bool m_learnRunning = false;
    bool m_pollInFlight = false;
    bool m_learnPollInFlight = false;
    /// Counts learn starts and stops, so an answer of an earlier learn run is dropped.
    std::uint64_t m_learnRun = 0;
    std::int64_t m_learnCursor = 0;
    std::optional<std::string> m_pendingProfileId;
    std::optional<std::string> m_pendingName;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro

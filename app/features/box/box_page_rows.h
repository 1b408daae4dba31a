#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zavro {

class AppLocalizations;
class BoxListModel;
class OneShotTimer;
class TimerSource;
struct ZavroBoxPageState;

/// The box page's camera and recording rows, and what each recording card is busy with.
/// - Cameras by name, recordings newest first; a recording whose session was deleted is not
///   listed.
/// - A camera's "status" and a recording's "mark" are `BoxKinds` values, as int.
/// - A card's flags go when its recording leaves the list.
/// - While a listed recording runs, `onTick` asks for the rows again every second, so its
///   duration grows; the tick stops with the last running recording and at `stop()`.
/// Owned by the box page's controller; main thread only.
class BoxPageRows
{
public:
    /// What a recording card is waiting for.
    struct CardFlags
    {
        bool stopping = false;
        bool excluding = false;
        bool deleting = false;
    };
    /// Whether the card's actions are offered: the rights at the connected box.
    struct Rights
    {
        bool canManage = false;
        bool mayManageCloudSync = false;
    };
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    /// `timers` none: Qt's; `now` none: the system clock.
    BoxPageRows(std::shared_ptr<TimerSource> timers, Clock now, std::function<void()> onTick);
    ~BoxPageRows();
    BoxPageRows(const BoxPageRows &) = delete;
    BoxPageRows &operator=(const BoxPageRows &) = delete;

    BoxListModel *cameras() const { return m_cameras.get(); }
    BoxListModel *recordings() const { return m_recordings.get(); }
    void show(const ZavroBoxPageState &state, Rights rights, const AppLocalizations &texts);
    /// The card's flags, made when it has none.
    CardFlags &flags(const std::string &uuid) { return m_flags[uuid]; }
    bool hasFlags(const std::string &uuid) const { return m_flags.count(uuid) > 0; }
    void stop();

private:
    void tickWhileRecording(bool recording);

    std::shared_ptr<TimerSource> m_timers;
    Clock m_now;
    std::function<void()> m_onTick;
    std::unique_ptr<BoxListModel> m_cameras;
    std::unique_ptr<BoxListModel> m_recordings;
    std::map<std::string, CardFlags> m_flags;
    std::unique_ptr<OneShotTimer> m_durationTick;
};

} // namespace zavro

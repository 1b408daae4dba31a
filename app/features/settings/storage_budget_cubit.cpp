/*
 * Keeps the latest storage budget as a loadable state and derives the slider, the bar fraction and
 * the texts from it. Budgets arrive only through the repository's watch; refresh merely asks for a
 * new reading. open starts a one-shot timer that refreshes and arms itself again until pause stops
 * it or close drops it. The getters read through budget(), which is null while loading and after a
 * failure, so the texts then turn empty and the fraction 0.
 */
#include "app/features/settings/storage_budget_cubit.h"

#include "app/shared/format/size_format.h"
#include "core/async/timer_source.h"
#include "core/stream/stream_guards.h"
#include "domain/features/downloads/storage_budget_repository.h"
#include "domain/features/settings/app_settings.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace zavro {

namespace {

// 1024 × 1024 × 1024, so the slider counts binary gigabytes.
constexpr double bytesPerGb = 1073741824.0;

// A budget the repository already has shows at once, with no loading state before it. Without a
// repository the state stays loading, as nothing is watched.
StorageBudgetState initialState(const StorageBudgetRepository *repository)
{
    if (repository)
        if (auto current = repository->current())
            return LoadableLoaded<StorageBudget>{*current};
    return LoadableLoading<StorageBudget>{};
}

QString rounded(std::int64_t bytes)
{
    return QString::fromStdString(formatRoundedBytes(bytes));
}

} // namespace

StorageBudgetSlider StorageBudgetSlider::of(const StorageBudget &budget, std::int64_t storedGb,
                                            std::optional<double> dragGb)
{
    StorageBudgetSlider slider;
    if (budget.freeDiskBytes) {
        // The downloads may grow into the free space down to the floor: 10 GB used, 50 GB free and
        // a 5 GB floor give a maximum of 55. A floor above used plus free makes this negative, and
        // the clamp lifts it to 2.
        const double room = static_cast<double>(budget.usedBytes()) +
                            static_cast<double>(*budget.freeDiskBytes) -
                            static_cast<double>(budget.floorBytes);
        slider.maximum = std::clamp(room / bytesPerGb, minimumGb, largestGb);
    }
    // A NaN would pass through the clamp below, so a drag value that isn't finite gives way to the
    // stored cap.
    const double wanted =
        dragGb && std::isfinite(*dragGb) ? *dragGb : static_cast<double>(storedGb);
    slider.value = std::clamp(wanted, minimumGb, slider.maximum);
    // A maximum of 55 gives 53 steps from 2 upwards. A maximum of 2 would give 0, which is raised
    // to 1.
    slider.divisions =
        std::clamp(static_cast<int>(std::floor(slider.maximum - minimumGb)), 1, 1024);
    return slider;
}

// The base is built before the members, so initialState reads the repository before it is moved
// away. Null timers fall back to the Qt source.
StorageBudgetCubit::StorageBudgetCubit(std::shared_ptr<StorageBudgetRepository> repository,
                                       std::shared_ptr<TimerSource> timers, QObject *parent)
    : Cubit(initialState(repository.get()), parent), m_repository(std::move(repository)),
      m_timers(timers ? std::move(timers) : qtTimerSource())
{
    if (!m_repository)
        return;
    ListenSafeOptions options;
    options.log = logger();
    options.context = "storage-budget watch";
    bag(listenSafe<StorageBudget>(
        m_repository->watch(),
        [this](const StorageBudget &budget) { setState(LoadableLoaded<StorageBudget>{budget}); },
        [this](const Failure &failure) { setState(LoadableFailed<StorageBudget>{failure}); },
        std::move(options)));
}

// Virtual calls from the base destructor no longer reach this override, so close() has to run
// here.
StorageBudgetCubit::~StorageBudgetCubit()
{
    close();
}

void StorageBudgetCubit::refresh(std::string reason)
{
    if (m_repository && !isClosed())
        tasks().start(m_repository->refreshNow(std::move(reason)));
}

void StorageBudgetCubit::open()
{
    // A second open while a tick is pending would only add a refresh, so it is ignored. After
    // pause the stopped timer is used again.
    if (isClosed() || (m_tick && m_tick->isActive()))
        return;
    if (!m_tick)
        m_tick = m_timers->createTimer([this] {
            refresh("settings_tick");
            armTick();
        });
    refresh("settings_open");
    armTick();
}

void StorageBudgetCubit::pause()
{
    if (m_tick)
        m_tick->stop();
}

void StorageBudgetCubit::armTick()
{
    if (m_tick && !isClosed())
        m_tick->start(tickInterval);
}

// The timer goes first, so no tick can fire into a closed cubit.
void StorageBudgetCubit::close()
{
    m_tick.reset();
    Cubit::close();
}

QVariantMap StorageBudgetCubit::slider(int storedGb, bool dragging, double dragGb) const
{
    const auto *current = budget();
    const auto slider = StorageBudgetSlider::of(current ? *current : StorageBudget{}, storedGb,
                                                dragging ? std::optional(dragGb) : std::nullopt);
    return {{QStringLiteral("maximum"), slider.maximum},
            {QStringLiteral("value"), slider.value},
            {QStringLiteral("divisions"), slider.divisions}};
}

// Points into the current state: use it at once and don't keep it across a setState.
const StorageBudget *StorageBudgetCubit::budget() const
{
    const auto *loaded = std::get_if<LoadableLoaded<StorageBudget>>(&state());
    return loaded ? &loaded->data : nullptr;
}

bool StorageBudgetCubit::loaded() const
{
    return budget() != nullptr;
}

bool StorageBudgetCubit::failed() const
{
    return std::holds_alternative<LoadableFailed<StorageBudget>>(state());
}

QString StorageBudgetCubit::usedText() const
{
    return budget() ? rounded(budget()->usedBytes()) : QString();
}

QString StorageBudgetCubit::capText() const
{
    return budget() && budget()->capBytes ? rounded(*budget()->capBytes) : QString();
}

// The lower bound of 1 also protects the division in fraction().
bool StorageBudgetCubit::hasCap() const
{
    return budget() && budget()->capBytes && *budget()->capBytes >= 1;
}

// 3 GB used of a 4 GB cap gives 0.75; 5 GB of 4 GB stays at 1.
double StorageBudgetCubit::fraction() const
{
    if (!hasCap())
        return 0;
    return std::clamp(static_cast<double>(budget()->usedBytes()) /
                          static_cast<double>(*budget()->capBytes),
                      0.0, 1.0);
}

bool StorageBudgetCubit::overCap() const
{
    return budget() && budget()->isOverCap();
}

QString StorageBudgetCubit::downloadsText() const
{
    return budget() ? rounded(budget()->usage.downloadsBytes) : QString();
}

QString StorageBudgetCubit::databaseText() const
{
    return budget() ? rounded(budget()->usage.databaseBytes) : QString();
}

QString StorageBudgetCubit::cacheText() const
{
    return budget() ? rounded(budget()->usage.cacheBytes) : QString();
}

QString StorageBudgetCubit::logsText() const
{
    return budget() ? rounded(budget()->usage.logsBytes) : QString();
}

QString StorageBudgetCubit::freeText() const
{
    return budget() && budget()->freeDiskBytes ? rounded(*budget()->freeDiskBytes) : QString();
}

// Without a budget this names the value-initialized policy, so the text alone doesn't tell that a
// budget is loaded.
QString StorageBudgetCubit::policy() const
{
    const auto name = storageFullPolicyName(budget() ? budget()->policy : StorageFullPolicy{});
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace zavro

#include "moc_storage_budget_cubit.cpp"

/*
 * Turns streams of tag definitions, scenes and categories into the rows and texts of the
 * statistics panel. Definitions and scenes are combined and go to recompute, which compares the
 * new counts with m_previousCounts and has emitView set a state, either sorted or in the order
 * shown before. After a rise the sorted statistics wait in m_pendingStats until m_deltaTimer
 * fires. Categories bypass the state: they fill m_categories and raise stateChanged by hand. That
 * signal always leads to showRows, which rebuilds the flat row list from the current state and
 * categories.
 */
#include "app/features/scene_container/controller/container_stats_cubit.h"

#include "app/shared/format/hex_color.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/view_localizations.h"

#include "core/async/timer_source.h"
#include "core/stream/stream_combinators.h"
#include "core/stream/stream_guards.h"

#include <QStringList>
#include <QVariantList>

#include <set>

namespace zavro {

namespace {

struct Inputs
{
    std::vector<ContainerScene> scenes;
    std::vector<SceneTagDefinition> definitions;
};

} // namespace

// The map collects the groups while the order vector remembers when each id first appeared, since
// the map alone would sort by id. Entries a (category x, 5), b (none, 3) and c (x, 2) give group x
// with total 7, then the group without a category with total 3.
std::vector<ContainerStatsGroup>
groupContainerStats(const std::vector<TagStatEntry> &entries,
                    const std::map<std::string, SceneTagCategory> &categories)
{
    std::vector<std::optional<std::string>> order;
    std::map<std::optional<std::string>, ContainerStatsGroup> groups;
    for (const auto &entry : entries) {
        auto [it, opened] = groups.try_emplace(entry.categoryId);
        if (opened)
            order.push_back(entry.categoryId);
        it->second.entries.push_back(entry);
        it->second.total += entry.count;
    }
    std::vector<ContainerStatsGroup> result;
    for (const auto &id : order) {
        // Moving out is fine because an id enters the order just once, when its group is opened.
        auto group = std::move(groups[id]);
        if (id) {
            if (const auto found = categories.find(*id); found != categories.end())
                group.category = found->second;
        }
        result.push_back(std::move(group));
    }
    return result;
}

ContainerStatsCubit::ContainerStatsCubit(Stream<std::vector<SceneTagDefinition>> definitions,
                                         Stream<std::vector<ContainerScene>> scenes,
                                         Stream<std::vector<SceneTagCategory>> categories,
                                         std::shared_ptr<TimerSource> timers, QObject *parent)
    : Cubit(LoadableLoading<ContainerStatsView>{}, parent)
{
    // Connected before anything else can listen, and Qt calls slots in the order of connection, so
    // the rows are already rebuilt when later listeners hear of a state.
    connect(this, &ContainerStatsCubit::stateChanged, this, &ContainerStatsCubit::showRows);
    // The state itself stays the same here; the signal makes showRows translate its header again
    // and bindings read emptyText and footnote afresh.
    m_l10n = std::make_unique<ViewLocalizations>(*this, [this] { Q_EMIT stateChanged(); });
    // The timer must exist before the streams are listened to, because recompute uses it without a
    // null test.
    m_deltaTimer = timers->createTimer([this] {
        if (isClosed() || !m_pendingStats)
            return;
        // Copied out before the reset, which destroys the stored value.
        const auto stats = *m_pendingStats;
        m_pendingStats.reset();
        emitView(stats, {}, false);
    });
    auto combined = combineLatest(
        std::move(definitions), std::move(scenes),
        [](const std::vector<SceneTagDefinition> &d, const std::vector<ContainerScene> &s) {
            // The streams deliver definitions first, while Inputs holds scenes first.
            return Inputs{s, d};
        });
    bag(listenSafe<Inputs>(
        combined, [this](const Inputs &in) { recompute(in.scenes, in.definitions); },
        [this](const Failure &failure) { setState(LoadableFailed<ContainerStatsView>{failure}); },
        ListenSafeOptions{logger(), std::string("container-stats watch")}));
    bag(categories.listen([this](const std::vector<SceneTagCategory> &list) {
        // Cleared first so that a category missing from the new list also loses its name and
        // colour in the panel.
        m_categories.clear();
        for (const auto &category : list)
            m_categories[category.id] = category;
        Q_EMIT stateChanged();
    }));
}

ContainerStatsCubit::~ContainerStatsCubit()
{
    // Virtual dispatch no longer reaches derived classes in a destructor; the qualified call says
    // so openly.
    ContainerStatsCubit::close();
}

void ContainerStatsCubit::close()
{
    if (m_deltaTimer)
        m_deltaTimer->stop();
    Cubit::close();
}

void ContainerStatsCubit::recompute(const std::vector<ContainerScene> &scenes,
                                    const std::vector<SceneTagDefinition> &definitions)
{
    const auto stats = computeSessionTagStats(definitions, scenes);
    std::map<std::string, std::int64_t> counts;
    for (const auto &entry : stats.entries)
        counts[entry.tagId] = entry.count;
    std::map<std::string, std::int64_t> deltas;
    // An empty map means there is nothing to compare with, on the first run or after one without
    // entries, so nothing is highlighted. Otherwise a change from {a: 2, b: 3} to {a: 4, b: 1, c:
    // 1} gives the deltas {a: 2, c: 1}: a new tag counts from 0 and the fall of b is left out.
    if (!m_previousCounts.empty()) {
        for (const auto &[tagId, count] : counts) {
            const auto before = m_previousCounts.find(tagId);
            const auto rise = count - (before == m_previousCounts.end() ? 0 : before->second);
            if (rise >= 1)
                deltas[tagId] = rise;
        }
    }
    m_previousCounts = std::move(counts);
    // Without a rise a highlight still running ends early; its pending statistics are dropped too,
    // as they are older than the ones shown now.
    if (deltas.empty()) {
        m_deltaTimer->stop();
        m_pendingStats.reset();
        emitView(stats, {}, false);
        return;
    }
    emitView(stats, std::move(deltas), true);
    // Kept in sorted order for the timer callback. Another rise during the highlight replaces them
    // and starts the timer again.
    m_pendingStats = stats;
    m_deltaTimer->start(highlightDuration);
}

void ContainerStatsCubit::emitView(const SessionTagStats &stats,
                                   std::map<std::string, std::int64_t> deltas, bool preserveOrder)
{
    ContainerStatsView view;
    view.entries = preserveOrder ? reorderLikePrevious(stats.entries) : stats.entries;
    view.excludedTagCount = stats.excludedTagCount;
    view.deltas = std::move(deltas);
    setState(LoadableLoaded<ContainerStatsView>{std::move(view)});
}

// Takes the order from the current state and the values from the new entries: with [a, b] shown,
// new entries [c, b, a] come out as [a, b, c]. Tags that are gone are skipped. While loading or
// after a failure no order is on show, so the entries return as they came.
std::vector<TagStatEntry>
ContainerStatsCubit::reorderLikePrevious(const std::vector<TagStatEntry> &entries) const
{
    const auto *shown = std::get_if<LoadableLoaded<ContainerStatsView>>(&state());
    if (!shown)
        return entries;
    std::map<std::string, const TagStatEntry *> byId;
    for (const auto &entry : entries)
        byId[entry.tagId] = &entry;
    std::vector<TagStatEntry> result;
    for (const auto &old : shown->data.entries) {
        const auto found = byId.find(old.tagId);
        if (found == byId.end())
            continue;
        result.push_back(*found->second);
        // What remains in byId after this loop are the newcomers, which the next loop appends in
        // their sorted order.
        byId.erase(found);
    }
    for (const auto &entry : entries)
        if (byId.count(entry.tagId))
            result.push_back(entry);
    return result;
}

ContainerStatsCubit::Status ContainerStatsCubit::status() const
{
    if (std::holds_alternative<LoadableLoading<ContainerStatsView>>(state()))
        return Status::Loading;
    if (std::holds_alternative<LoadableFailed<ContainerStatsView>>(state()))
        return Status::Failed;
    return Status::Loaded;
}

void ContainerStatsCubit::showRows()
{
    QVariantList rows;
    QStringList ids;
    const auto add = [&](const QString &id, ContainerStatsRow row) {
        ids.push_back(id);
        rows.push_back(QVariant::fromValue(std::move(row)));
    };
    const auto *loaded = std::get_if<LoadableLoaded<ContainerStatsView>>(&state());
    if (loaded && !loaded->data.isEmpty()) {
        const auto &view = loaded->data;
        const double largest = static_cast<double>(view.entries.front().count);
        for (const auto &group : groupContainerStats(view.entries, m_categories)) {
            ContainerStatsRow header{.header = true, .total = static_cast<double>(group.total)};
            if (group.category) {
                header.label = QString::fromStdString(group.category->label);
                header.color = hexToColor(group.category->color);
            } else {
                header.label = tr("No category");
            }
            // Groups are told apart by the category id of their tags: two unknown categories
            // are two groups, each under the same "No category" header.
            const auto &categoryId = group.entries.front().categoryId;
            // The prefixes keep the keys of a category and a tag with the same id apart.
            add(categoryId ? QStringLiteral("category:") + QString::fromStdString(*categoryId)
                           : QStringLiteral("uncategorised"),
                std::move(header));
            for (const auto &entry : group.entries) {
                ContainerStatsRow row{
                    .label = QString::fromStdString(entry.label),
                    .tagId = QString::fromStdString(entry.tagId),
                    .count = static_cast<double>(entry.count),
                    .fraction = largest > 0 ? static_cast<double>(entry.count) / largest : 0.0};
                if (const auto delta = view.deltas.find(entry.tagId); delta != view.deltas.end()) {
                    row.risen = true;
                    row.delta = static_cast<double>(delta->second);
                }
                // The key is built before the row is moved away, because it reads row.tagId.
                const auto id = QStringLiteral("tag:") + row.tagId;
                add(id, std::move(row));
            }
        }
    }
    // Reached in every state, so loading, a failure or empty statistics clear the list.
    m_rows->setRows(rows, ids);
}

QString ContainerStatsCubit::emptyText() const
{
    if (std::holds_alternative<LoadableFailed<ContainerStatsView>>(state()))
        return tr("Statistics could not be loaded.");
    const auto *loaded = std::get_if<LoadableLoaded<ContainerStatsView>>(&state());
    if (!loaded || !loaded->data.isEmpty())
        return {};
    // Without entries, the excluded count tells the two cases apart: at 0 no tag was used, above 0
    // tags were used but none of them is countable.
    if (loaded->data.excludedTagCount <= 0)
        return tr("No tag has been used in this session yet.");
    return tr("No tags enabled for statistics. You can turn them on in tag management.");
}

// Needs both shown entries and excluded tags, so it never appears together with emptyText.
QString ContainerStatsCubit::footnote() const
{
    const auto *loaded = std::get_if<LoadableLoaded<ContainerStatsView>>(&state());
    if (!loaded || loaded->data.isEmpty() || loaded->data.excludedTagCount <= 0)
        return {};
    return tr("%n more tag(s) not marked as countable.", nullptr,
              static_cast<int>(loaded->data.excludedTagCount));
}

} // namespace zavro

#include "moc_container_stats_cubit.cpp"

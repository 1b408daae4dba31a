#pragma once

#include "domain/features/stats/session_tag_stats.h"
#include "domain/models/tag/scene_tag_definition.h"

#include "core/state/cubit.h"
#include "core/state/loadable_state.h"

#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class OneShotTimer;
class TimerSource;
class ViewLocalizations;

/// The statistics as the panel shows them.
struct ContainerStatsView
{
    /// In the order they are shown.
    std::vector<TagStatEntry> entries;
    std::int64_t excludedTagCount = 0;
    /// The rise of each tag that rose with the latest change; empty when nothing is highlighted.
    std::map<std::string, std::int64_t> deltas;

    bool isEmpty() const { return entries.empty(); }
    bool operator==(const ContainerStatsView &) const = default;
};

/// One group of the list: the entries of one category id, in their shown order.
struct ContainerStatsGroup
{
    /// None for entries without a category and for an unknown category id.
    std::optional<SceneTagCategory> category;
    std::vector<TagStatEntry> entries;
    std::int64_t total = 0;
};

/// Groups by category id in the order of each group's first entry.
std::vector<ContainerStatsGroup>
groupContainerStats(const std::vector<TagStatEntry> &entries,
                    const std::map<std::string, SceneTagCategory> &categories);

using ContainerStatsState = LoadableState<ContainerStatsView>;

/// The statistics panel's counts of the container's countable tags. A rise while the panel is
/// open keeps the shown order for 1500 ms with the rise as a badge, then the sorted order
/// returns; a fall shows the sorted order at once. The first computation never highlights.
/// Lives exactly as long as the panel; main thread only.
class ContainerStatsCubit : public Cubit<ContainerStatsState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the workspace menus while the statistics panel is open")
    Q_PROPERTY(zavro::ContainerStatsCubit::Status status READ status NOTIFY stateChanged)
    /// Headers and rows, flattened for one list.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY stateChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY stateChanged)
    Q_PROPERTY(QString footnote READ footnote NOTIFY stateChanged)
public:
    enum class Status { Loading, Failed, Loaded };
    Q_ENUM(Status)

    static constexpr auto highlightDuration = std::chrono::milliseconds{1500};

    /// Nothing happens until both streams have delivered; `categories` only name the groups.
    ContainerStatsCubit(Stream<std::vector<SceneTagDefinition>> definitions,
                        Stream<std::vector<ContainerScene>> scenes,
                        Stream<std::vector<SceneTagCategory>> categories,
                        std::shared_ptr<TimerSource> timers, QObject *parent = nullptr);
    ~ContainerStatsCubit() override;

    void close() override;

    Status status() const;
    QVariantList rows() const;
    QString emptyText() const;
    QString footnote() const;

private:
    void recompute(const std::vector<ContainerScene> &scenes,
                   const std::vector<SceneTagDefinition> &definitions);
    void emitView(const SessionTagStats &stats, std::map<std::string, std::int64_t> deltas,
                  bool preserveOrder);
    std::vector<TagStatEntry> reorderLikePrevious(const std::vector<TagStatEntry> &entries) const;

    std::map<std::string, std::int64_t> m_previousCounts;
    std::unique_ptr<OneShotTimer> m_deltaTimer;
    std::optional<SessionTagStats> m_pendingStats;
    std::map<std::string, SceneTagCategory> m_categories;
    std::unique_ptr<ViewLocalizations> m_l10n;
};

} // namespace zavro

#pragma once

#include "app/shared/views/lists/keyed_rows_model.h"
#include "domain/features/stats/session_tag_stats.h"
#include "domain/models/tag/scene_tag_definition.h"

#include "core/state/cubit.h"
#include "core/state/loadable_state.h"

#include <QColor>
#include <QString>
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

/// One item of the statistics list as the panel draws it: a category's header (its label,
/// colour and total) or a tag's row (its label, count, share of the largest count and the rise
/// shown as a badge). Items compare equal when they draw the same.
struct ContainerStatsRow
{
    Q_GADGET
    QML_VALUE_TYPE(containerStatsRow)
    Q_PROPERTY(bool header MEMBER header CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    /// A header's category colour; invalid for the header of the tags without a category.
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(bool colored READ colored CONSTANT)
    Q_PROPERTY(double total MEMBER total CONSTANT)
    Q_PROPERTY(QString tagId MEMBER tagId CONSTANT)
    Q_PROPERTY(double count MEMBER count CONSTANT)
    Q_PROPERTY(double fraction MEMBER fraction CONSTANT)
    /// Whether the row shows its rise, and by how much.
    Q_PROPERTY(bool risen MEMBER risen CONSTANT)
    Q_PROPERTY(double delta MEMBER delta CONSTANT)
public:
    bool colored() const { return color.isValid(); }
    bool header = false;
    QString label;
    QColor color;
    double total = 0;
    QString tagId;
    double count = 0;
    double fraction = 0;
    bool risen = false;
    double delta = 0;

    friend bool operator==(const ContainerStatsRow &, const ContainerStatsRow &) = default;
};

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
    /// `ContainerStatsRow`s, headers and rows flattened for one list, keyed by category and tag;
    /// filled anew with every state.
    Q_PROPERTY(zavro::KeyedRowsModel *rows READ rows CONSTANT)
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
    KeyedRowsModel *rows() const { return m_rows.get(); }
    QString emptyText() const;
    QString footnote() const;

private:
    void recompute(const std::vector<ContainerScene> &scenes,
                   const std::vector<SceneTagDefinition> &definitions);
    void emitView(const SessionTagStats &stats, std::map<std::string, std::int64_t> deltas,
                  bool preserveOrder);
    std::vector<TagStatEntry> reorderLikePrevious(const std::vector<TagStatEntry> &entries) const;
    void showRows();

    std::map<std::string, std::int64_t> m_previousCounts;
    std::unique_ptr<OneShotTimer> m_deltaTimer;
    std::optional<SessionTagStats> m_pendingStats;
    std::map<std::string, SceneTagCategory> m_categories;
    std::unique_ptr<ViewLocalizations> m_l10n;
    std::unique_ptr<KeyedRowsModel> m_rows = std::make_unique<KeyedRowsModel>();
};

} // namespace zavro

Q_DECLARE_METATYPE(zavro::ContainerStatsRow)

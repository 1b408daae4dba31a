#include "video_player/view/seek_bar_overlay_model.h"

#include "video_player/zavro_video_player_controller.h"

#include <QColor>

#include <map>

namespace zavro {

using std::chrono::milliseconds;

namespace {

QColor colourOf(std::uint32_t argb)
{
    return QColor::fromRgba(argb);
}

const std::string &idOf(const SeekBarOverlayItem &item)
{
    return std::visit([](const auto &i) -> const std::string & { return i.id; }, item);
}

} // namespace

SeekBarOverlayModel::SeekBarOverlayModel(ZavroVideoPlayerController &controller,
                                         Stream<std::vector<SeekBarOverlayItem>> items,
                                         QObject *parent)
    : QAbstractListModel(parent), m_controller(controller)
{
    m_subscriptions.bag(
        items.listen([this](const std::vector<SeekBarOverlayItem> &list) { onList(list); }));
    m_subscriptions.bag(controller.valueStream().listen([this](const ZavroVideoPlayerValue &) {
        replace();
        Q_EMIT availableChanged();
    }));
    m_subscriptions.bag(
        controller.durationStream().listen([this](const milliseconds &) { replace(); }));
    m_subscriptions.bag(
        controller.positionStream().listen([this](const milliseconds &) { followPlayhead(); }));
}

SeekBarOverlayModel::~SeekBarOverlayModel()
{
    m_subscriptions.close();
}

const VideoInfo *SeekBarOverlayModel::video() const
{
    const auto &video = m_controller.value().video;
    return video ? &*video : nullptr;
}

bool SeekBarOverlayModel::available() const
{
    const auto *v = video();
    return m_delivered && v && v->startTime.has_value();
}

void SeekBarOverlayModel::onList(const std::vector<SeekBarOverlayItem> &items)
{
    // The drags of a marker being edited survive a new list that still holds its id.
    std::map<std::string, SeekBarMarkerEdit> edits;
    for (auto &row : m_rows)
        if (row.edit)
            edits.emplace(idOf(row.item), *row.edit);
    beginResetModel();
    m_rows.clear();
    for (const auto &item : items) {
        Row row{item, std::nullopt};
        if (const auto *marker = std::get_if<SeekBarOverlayMarker>(&item)) {
            const auto kept = edits.find(marker->id);
            if (kept != edits.end()) {
                row.edit = kept->second;
                row.edit->setTimes(marker->start, marker->end);
            } else {
                row.edit.emplace(marker->start, marker->end);
            }
        }
        m_rows.push_back(std::move(row));
    }
    rescale();
    endResetModel();
    const bool first = !m_delivered;
    m_delivered = true;
    if (first)
        Q_EMIT availableChanged();
    Q_EMIT itemsChanged();
}

void SeekBarOverlayModel::replace()
{
    rescale();
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void SeekBarOverlayModel::rescale()
{
    std::vector<std::optional<double>> fractions;
    fractions.reserve(m_rows.size());
    for (const auto &row : m_rows) {
        const auto *icon = std::get_if<SeekBarOverlayIcon>(&row.item);
        fractions.push_back(icon ? iconFraction(video(), m_controller.duration(), icon->time)
                                 : std::nullopt);
    }
    m_scales.setIcons(fractions);
    followPlayhead();
}

void SeekBarOverlayModel::followPlayhead()
{
    const auto duration = m_controller.duration().count();
    const double playhead =
        duration > 0 ? double(m_controller.position().count()) / double(duration) : 0.0;
    for (const auto &[row, scale] : m_scales.moveTo(playhead)) {
        (void)scale;
        const auto at = index(int(row));
        Q_EMIT dataChanged(at, at, {ScaleRole});
    }
}

int SeekBarOverlayModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SeekBarOverlayModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const auto &row = m_rows[std::size_t(index.row())];
    const auto duration = m_controller.duration();
    if (const auto *marker = std::get_if<SeekBarOverlayMarker>(&row.item)) {
        const auto span = row.edit->span(video(), duration);
        switch (role) {
        case KindRole: return QStringLiteral("marker");
        case ItemIdRole: return QString::fromStdString(marker->id);
        case ShownRole: return span.has_value();
        case StartFractionRole: return span ? span->start : 0.0;
        case EndFractionRole: return span ? span->end : 0.0;
        case FractionRole: return 0.0;
        case ScaleRole: return 1.0;
        case ColourRole: return colourOf(marker->argb);
        case GlyphRole: return QString();
        case ColoursRole: return QVariantList{};
        default: return {};
        }
    }
    const auto &icon = std::get<SeekBarOverlayIcon>(row.item);
    const auto fraction = iconFraction(video(), duration, icon.time);
    switch (role) {
    case KindRole: return QStringLiteral("icon");
    case ItemIdRole: return QString::fromStdString(icon.id);
    case ShownRole: return fraction.has_value();
    case StartFractionRole:
    case EndFractionRole: return 0.0;
    case FractionRole: return fraction.value_or(0.0);
    case ScaleRole: return fraction ? m_scales.scaleOf(std::size_t(index.row())) : 1.0;
    case ColourRole: return QColor(Qt::white);
    case GlyphRole: return QString::fromStdString(icon.glyph);
    case ColoursRole: {
        QVariantList colours;
        for (const auto argb : icon.colors)
            colours.append(colourOf(argb));
        return colours;
    }
    default: return {};
    }
}

QHash<int, QByteArray> SeekBarOverlayModel::roleNames() const
{
    return {
        {KindRole, "kind"},
        {ItemIdRole, "itemId"},
        {ShownRole, "shown"},
        {StartFractionRole, "startFraction"},
        {EndFractionRole, "endFraction"},
        {FractionRole, "fraction"},
        {ScaleRole, "iconScale"},
        {ColourRole, "colour"},
        {GlyphRole, "glyph"},
        {ColoursRole, "colours"},
    };
}

SeekBarOverlayModel::Row *SeekBarOverlayModel::marker(int row)
{
    // QML hands any number: a row that is gone or not a marker does nothing.
    if (row < 0 || row >= int(m_rows.size()) || !m_rows[std::size_t(row)].edit)
        return nullptr;
    return &m_rows[std::size_t(row)];
}

void SeekBarOverlayModel::dragStart(int row, double dx, double width)
{
    if (auto *r = marker(row)) {
        r->edit->dragStart(dx, width, video(), m_controller.duration());
        Q_EMIT dataChanged(index(row), index(row), {StartFractionRole, EndFractionRole});
    }
}

void SeekBarOverlayModel::dragEnd(int row, double dx, double width)
{
    if (auto *r = marker(row)) {
        r->edit->dragEnd(dx, width, video(), m_controller.duration());
        Q_EMIT dataChanged(index(row), index(row), {StartFractionRole, EndFractionRole});
    }
}

void SeekBarOverlayModel::releaseStart(int row)
{
    auto *r = marker(row);
    if (!r || !video())
        return;
    const auto times = r->edit->releaseStart(*video(), m_controller.duration());
    const auto callback = std::get<SeekBarOverlayMarker>(r->item).onTimesChanged;
    if (times && callback)
        callback(times->start, times->end);
}

void SeekBarOverlayModel::releaseEnd(int row)
{
    auto *r = marker(row);
    if (!r || !video())
        return;
    const auto times = r->edit->releaseEnd(*video(), m_controller.duration());
    const auto callback = std::get<SeekBarOverlayMarker>(r->item).onTimesChanged;
    if (times && callback)
        callback(times->start, times->end);
}

void SeekBarOverlayModel::tapIcon(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    const auto *icon = std::get_if<SeekBarOverlayIcon>(&m_rows[std::size_t(row)].item);
    if (icon && icon->onTap) {
        const auto tap = icon->onTap;
        tap();
    }
}

} // namespace zavro

#include "moc_seek_bar_overlay_model.cpp"

#include "video_player/view/seek_bar_overlay_model.h"

#include "core/format/time_text.h"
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
        regroup();
        Q_EMIT availableChanged();
    }));
    m_subscriptions.bag(
        controller.durationStream().listen([this](const milliseconds &) { regroup(); }));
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

void SeekBarOverlayModel::setLayerWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    regroup();
    Q_EMIT layerWidthChanged();
}

void SeekBarOverlayModel::onList(const std::vector<SeekBarOverlayItem> &items)
{
    // The drags of a marker being edited survive a new list that still holds its id.
    std::map<std::string, SeekBarMarkerEdit> edits;
    for (auto &item : m_items)
        if (item.edit)
            edits.emplace(idOf(item.item), *item.edit);
    m_items.clear();
    m_items.reserve(items.size());
    for (const auto &given : items) {
        Item item{given, std::nullopt};
        if (const auto *marker = std::get_if<SeekBarOverlayMarker>(&given)) {
            const auto kept = edits.find(marker->id);
            if (kept != edits.end()) {
                item.edit = kept->second;
                item.edit->setTimes(marker->start, marker->end);
            } else {
                item.edit.emplace(marker->start, marker->end);
            }
        }
        m_items.push_back(std::move(item));
    }
    regroup();
    const bool first = !m_delivered;
    m_delivered = true;
    if (first)
        Q_EMIT availableChanged();
    Q_EMIT itemsChanged();
}

void SeekBarOverlayModel::regroup()
{
    m_fractions.assign(m_items.size(), std::nullopt);
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (const auto *icon = std::get_if<SeekBarOverlayIcon>(&m_items[i].item))
            m_fractions[i] = iconFraction(video(), m_controller.duration(), icon->time);
    const auto groups = groupSeekBarIcons(m_fractions, m_width);
    // Each group stands where its first icon stands in the list, so the list's order (later
    // ones on top) holds for the rows.
    std::vector<const SeekBarIconGroup *> groupOf(m_items.size(), nullptr);
    for (const auto &group : groups)
        groupOf[group.members.front()] = &group;
    // Until the layer has its width nothing tells which icons overlap: a glyph for each event of
    // a match would be made only to be merged a moment later, so the icons wait for the width.
    const bool laidOut = m_width > 0;
    std::vector<Row> rows;
    rows.reserve(m_items.size());
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (std::holds_alternative<SeekBarOverlayMarker>(m_items[i].item)) {
            rows.push_back({{i}, std::nullopt});
        } else if (!laidOut) {
            continue;
        } else if (groupOf[i]) {
            rows.push_back({groupOf[i]->members, groupOf[i]->fraction});
        }
        // An icon outside the video, or before the video has its duration, is drawn nowhere and
        // gets no row: a match opens before its length is known, and a hidden glyph for each of
        // its events would be made only to be dropped again a moment later.
    }
    // Rows are drawn from their roles alone, so a row the view has already made may show another
    // group: only the rows past the old count are made or dropped, and the others are told what
    // changed. A reset would make every glyph of a match anew each time the width or a filter
    // moves one group.
    const auto before = m_rows.size();
    const auto after = rows.size();
    if (after > before)
        beginInsertRows({}, int(before), int(after) - 1);
    else if (after < before)
        beginRemoveRows({}, int(after), int(before) - 1);
    m_rows = std::move(rows);
    std::vector<std::optional<double>> shown;
    shown.reserve(m_rows.size());
    for (const auto &row : m_rows)
        shown.push_back(row.fraction);
    m_scales.setIcons(shown);
    if (after > before)
        endInsertRows();
    else if (after < before)
        endRemoveRows();
    m_drawn.resize(after);
    for (std::size_t row = 0; row < after; ++row) {
        auto drawn = drawnOf(int(row));
        if (row < before && m_drawn[row] == drawn)
            continue;
        const bool told = row < before;
        m_drawn[row] = std::move(drawn);
        // A selection or a new list of the same events leaves the glyphs of a whole match as
        // they are; a new row reads its roles when the view makes it.
        if (told)
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
    }
    followPlayhead();
}

QVariantList SeekBarOverlayModel::drawnOf(int row) const
{
    QVariantList drawn;
    for (const int role : {ItemIdRole, ShownRole, StartFractionRole, EndFractionRole, FractionRole,
                           ColourRole, GlyphRole, ColoursRole, CountRole})
        drawn.push_back(data(index(row), role));
    return drawn;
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
    const auto &item = m_items[row.items.front()];
    const auto duration = m_controller.duration();
    if (const auto *marker = std::get_if<SeekBarOverlayMarker>(&item.item)) {
        const auto span = item.edit->span(video(), duration);
        switch (role) {
        case KindRole: return int(EntryKind::MarkerEntry);
        case ItemIdRole: return QString::fromStdString(marker->id);
        case ShownRole: return span.has_value();
        case StartFractionRole: return span ? span->start : 0.0;
        case EndFractionRole: return span ? span->end : 0.0;
        case FractionRole: return 0.0;
        case ScaleRole: return 1.0;
        case ColourRole: return colourOf(marker->argb);
        case GlyphRole: return QString();
        case ColoursRole: return QVariant::fromValue(QList<QColor>{});
        case CountRole: return 1;
        default: return {};
        }
    }
    const auto &icon = std::get<SeekBarOverlayIcon>(item.item);
    switch (role) {
    case KindRole: return int(EntryKind::IconEntry);
    case ItemIdRole: return QString::fromStdString(icon.id);
    case ShownRole: return row.fraction.has_value();
    case StartFractionRole:
    case EndFractionRole: return 0.0;
    case FractionRole: return row.fraction.value_or(0.0);
    case ScaleRole: return row.fraction ? m_scales.scaleOf(std::size_t(index.row())) : 1.0;
    case ColourRole: return QColor(Qt::white);
    case GlyphRole: return QString::fromStdString(icon.glyph);
    case ColoursRole: {
        QList<QColor> colours;
        for (const auto argb : icon.colors)
            colours.append(colourOf(argb));
        return QVariant::fromValue(colours);
    }
    case CountRole: return int(row.items.size());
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
        {CountRole, "count"},
    };
}

SeekBarOverlayModel::Item *SeekBarOverlayModel::marker(int row)
{
    // QML hands any number: a row that is gone or not a marker does nothing.
    if (row < 0 || row >= int(m_rows.size()))
        return nullptr;
    auto &item = m_items[m_rows[std::size_t(row)].items.front()];
    return item.edit ? &item : nullptr;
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

const SeekBarOverlayIcon *SeekBarOverlayModel::nearestIcon(int row, double fraction) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return nullptr;
    const auto &shown = m_rows[std::size_t(row)];
    if (!std::holds_alternative<SeekBarOverlayIcon>(m_items[shown.items.front()].item))
        return nullptr;
    const auto at = nearestMember({shown.items, shown.fraction.value_or(0)}, m_fractions, fraction);
    return &std::get<SeekBarOverlayIcon>(m_items[at].item);
}

void SeekBarOverlayModel::tapIcon(int row, double fraction)
{
    const auto *icon = nearestIcon(row, fraction);
    if (icon && icon->onTap) {
        const auto tap = icon->onTap;
        tap();
    }
}

QVariantMap SeekBarOverlayModel::hoverAt(int row, double fraction) const
{
    const auto *icon = nearestIcon(row, fraction);
    if (!icon)
        return {};
    QString time;
    if (const auto *v = video())
        if (const auto position = v->positionForSessionTime(icon->time))
            time =
                QString::fromStdString(toMMSS(std::chrono::duration_cast<milliseconds>(*position)));
    return {
        {QStringLiteral("label"), icon->label ? QString::fromStdString(icon->label()) : QString()},
        {QStringLiteral("time"), time},
        {QStringLiteral("others"), int(m_rows[std::size_t(row)].items.size()) - 1}};
}

} // namespace zavro

#include "moc_seek_bar_overlay_model.cpp"

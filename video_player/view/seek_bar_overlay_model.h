#pragma once

#include "core/stream/subscription_bag.h"
#include "video_player/controls/seek_bar_overlay.h"

#include <QAbstractListModel>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace zavro {

class ZavroVideoPlayerController;

/// The rows of the seek bar's overlay layer: the host's markers and icons placed on the track
/// through the controller's current video. Icons that would overlap at the layer's width are one
/// row, drawn once with their count, so a match of a thousand scenes draws a few dozen glyphs; a
/// pointer over one tells which of them lies under it. A marker keeps its dragged handles by its
/// id when a new list arrives; an icon's size follows the playhead, and a position update touches
/// only the icons near it. Rows change in place, so a regrouping makes and drops only the rows
/// past the old count; icons wait for the layer's width, and an icon that is not on the track
/// (outside the video, or before its duration is known) has no row.
/// Main thread; the control overlay's model owns it.
class SeekBarOverlayModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the control overlay's model")
    /// The layer shows anything only with a video that has a start time and after a first list.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    /// The layer's width in pixels, which decides which icons overlap; the layer sets it.
    Q_PROPERTY(double layerWidth READ layerWidth WRITE setLayerWidth NOTIFY layerWidthChanged)
public:
    /// What a row draws: a marker's band with its two handles, or a group of event icons.
    enum class EntryKind { MarkerEntry, IconEntry };
    Q_ENUM(EntryKind)

    enum Role {
        /// The row's `EntryKind`, as int.
        KindRole = Qt::UserRole + 1,
        ItemIdRole,
        ShownRole,
        StartFractionRole,
        EndFractionRole,
        FractionRole,
        ScaleRole,
        ColourRole,
        GlyphRole,
        ColoursRole,
        /// How many icons the row draws as one; 1 for a marker.
        CountRole,
    };

    SeekBarOverlayModel(ZavroVideoPlayerController &controller,
                        Stream<std::vector<SeekBarOverlayItem>> items, QObject *parent = nullptr);
    ~SeekBarOverlayModel() override;

    bool available() const;
    /// Whether the latest list holds any item.
    bool hasItems() const { return !m_items.empty(); }
    double layerWidth() const { return m_width; }
    void setLayerWidth(double width);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// A handle of the marker in `row` moved `dx` on a layer `width` wide.
    Q_INVOKABLE void dragStart(int row, double dx, double width);
    Q_INVOKABLE void dragEnd(int row, double dx, double width);
    /// A handle let go: reports the marker's new times when that handle was moved.
    Q_INVOKABLE void releaseStart(int row);
    Q_INVOKABLE void releaseEnd(int row);
    /// A tap on the icon row: the icon of the group nearest to `fraction` (a share of the video,
    /// where the pointer is) is tapped.
    Q_INVOKABLE void tapIcon(int row, double fraction);
    /// What lies under a pointer at `fraction` over the icon row: "label" and "time" of the
    /// nearest icon, and "others", how many more the row holds. Empty for any other row.
    Q_INVOKABLE QVariantMap hoverAt(int row, double fraction) const;

Q_SIGNALS:
    void availableChanged();
    void layerWidthChanged();
    /// A new list arrived.
    void itemsChanged();

private:
    struct Item
    {
        SeekBarOverlayItem item;
        std::optional<SeekBarMarkerEdit> edit;
    };
    /// One row: a marker or a group of icons that are shown, by list index.
    struct Row
    {
        std::vector<std::size_t> items;
        /// Icons only: where the group's glyph stands.
        std::optional<double> fraction;
    };

    void onList(const std::vector<SeekBarOverlayItem> &items);
    /// The list, the video, its duration or the width changed: the icons are grouped and placed
    /// anew; the rows are reset only when they hold other items than before.
    void regroup();
    void followPlayhead();
    const VideoInfo *video() const;
    Item *marker(int row);
    const SeekBarOverlayIcon *nearestIcon(int row, double fraction) const;
    /// What the row draws, to tell whether a new list changed it.
    QVariantList drawnOf(int row) const;

    ZavroVideoPlayerController &m_controller;
    SubscriptionBag m_subscriptions;
    std::vector<Item> m_items;
    /// Each item's share of the video; none for a marker and an icon not shown.
    std::vector<std::optional<double>> m_fractions;
    std::vector<Row> m_rows;
    /// What each row drew when it was last told to the view.
    std::vector<QVariantList> m_drawn;
    double m_width = 0;
    bool m_delivered = false;
    SeekBarIconScales m_scales;
};

} // namespace zavro

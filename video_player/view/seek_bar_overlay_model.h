#pragma once

#include "core/stream/subscription_bag.h"
#include "video_player/controls/seek_bar_overlay.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace zavro {

class ZavroVideoPlayerController;

/// The rows of the seek bar's overlay layer: the host's markers and icons placed on the track
/// through the controller's current video. A marker keeps its dragged handles by its id when a
/// new list arrives; an icon's size follows the playhead, and a position update touches only the
/// icons near it. Main thread; the control overlay's model owns it.
class SeekBarOverlayModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the control overlay's model")
    /// The layer shows anything only with a video that has a start time and after a first list.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
public:
    enum Role {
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
    };

    SeekBarOverlayModel(ZavroVideoPlayerController &controller,
                        Stream<std::vector<SeekBarOverlayItem>> items, QObject *parent = nullptr);
    ~SeekBarOverlayModel() override;

    bool available() const;
    /// Whether the latest list holds any item.
    bool hasItems() const { return !m_rows.empty(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// A handle of the marker in `row` moved `dx` on a layer `width` wide.
    Q_INVOKABLE void dragStart(int row, double dx, double width);
    Q_INVOKABLE void dragEnd(int row, double dx, double width);
    /// A handle let go: reports the marker's new times when that handle was moved.
    Q_INVOKABLE void releaseStart(int row);
    Q_INVOKABLE void releaseEnd(int row);
    Q_INVOKABLE void tapIcon(int row);

Q_SIGNALS:
    void availableChanged();
    /// A new list arrived.
    void itemsChanged();

private:
    struct Row
    {
        SeekBarOverlayItem item;
        std::optional<SeekBarMarkerEdit> edit;
    };

    void onList(const std::vector<SeekBarOverlayItem> &items);
    /// The video or its duration changed: every placement may have moved.
    void replace();
    void rescale();
    void followPlayhead();
    const VideoInfo *video() const;
    Row *marker(int row);

    ZavroVideoPlayerController &m_controller;
    SubscriptionBag m_subscriptions;
    std::vector<Row> m_rows;
    bool m_delivered = false;
    SeekBarIconScales m_scales;
};

} // namespace zavro

#pragma once

#include "app/shared/views/lists/keyed_rows_model.h"

#include <QHash>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The scene menu's `SceneMenuRow`s as KeyedRowsModel applies them, with each row's highlight
/// (how far the playhead stands in its event, 0 outside it) as a role of its own: the playhead
/// moving tells only the rows whose highlight changed, and a card reads it as a typed
/// `required property real highlight`. A row keeps its highlight by id while the rows change.
/// Main thread only; owned by the scene menu.
class SceneMenuRowsModel : public zavro::KeyedRowsModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("filled by the scene menu")
public:
    enum Role { HighlightRole = Qt::UserRole + 32 };

    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// The highlight of each row by id, without the rows at 0; the rows it changes are told.
    void setHighlights(QHash<QString, double> highlights);
    /// 0 for a row outside its event and for an id that is not a row.
    double highlightOf(const QString &id) const { return m_highlights.value(id, 0.0); }

private:
    QHash<QString, double> m_highlights;
};

} // namespace zavro

#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <vector>

namespace zavro {

/// The tiles of the rescue screen, one row per clean-up action with its texts in the current
/// language. The rescue cubit owns it and hands it every new set of rows; rows are matched by
/// their kind, so a change of language updates the tiles in place. Main thread.
class RescueActionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the rescue cubit owns its action list")
public:
    /// The three actions of the rescue screen, in the order of its tiles.
    enum class Kind { DeleteDownloads, ClearCache, Reset };
    Q_ENUM(Kind)

    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        TitleRole,
        ExplanationRole,
        DestructiveRole,
    };

    struct Row
    {
        Kind kind = Kind::DeleteDownloads;
        /// The tile's part of its UI key: "delete_downloads", "clear_cache", "reset".
        QString key;
        QString title;
        QString explanation;
        bool destructive = false;
        bool operator==(const Row &) const = default;
    };

    explicit RescueActionModel(QObject *parent = nullptr);

    /// Moves to `rows`: rows of a kind no longer there are removed, new kinds inserted where
    /// they stand, and rows whose texts changed report dataChanged; nothing is reset.
    void setRows(std::vector<Row> rows);
    const std::vector<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<Row> m_rows;
};

/// The kinds of the rescue screen's actions, for code that needs no list model.
using RescueActionKind = RescueActionModel::Kind;

} // namespace zavro

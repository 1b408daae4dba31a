#include "app/shared/views/lists/named_rows_model.h"

#include <QVariantMap>

namespace zavro {

NamedRowsModel::NamedRowsModel(QByteArrayList fields, QObject *parent)
    : QAbstractListModel(parent), m_fields(std::move(fields))
{
    Q_ASSERT(!m_fields.contains("id") && !m_fields.contains("index") &&
             !m_fields.contains("model"));
    // The inner model signals before and after each step of its change, so a view of this model
    // reads the rows exactly when a view of the inner one would.
    connect(&m_keyed, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
    connect(&m_keyed, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(&m_keyed, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { beginRemoveRows({}, first, last); });
    connect(&m_keyed, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&m_keyed, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                beginMoveRows({}, first, last, {}, to);
            });
    connect(&m_keyed, &QAbstractItemModel::rowsMoved, this, [this] { endMoveRows(); });
    connect(&m_keyed, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                Q_EMIT dataChanged(index(topLeft.row()), index(bottomRight.row()));
            });
    connect(&m_keyed, &KeyedRowsModel::countChanged, this, &NamedRowsModel::countChanged);
}

int NamedRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_keyed.count();
}

QVariant NamedRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_keyed.count())
        return {};
    if (role == IdRole)
        return m_keyed.data(m_keyed.index(index.row()), KeyedRowsModel::IdRole);
    const auto field = role - FirstFieldRole;
    if (field < 0 || field >= m_fields.size())
        return {};
    return m_keyed.rows().at(index.row()).toMap().value(QString::fromUtf8(m_fields.at(field)));
}

QHash<int, QByteArray> NamedRowsModel::roleNames() const
{
    QHash<int, QByteArray> names{{IdRole, "rowId"}};
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        names.insert(FirstFieldRole + static_cast<int>(i), m_fields.at(i));
    return names;
}

} // namespace zavro

#include "moc_named_rows_model.cpp"

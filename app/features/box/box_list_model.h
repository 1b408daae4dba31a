#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <vector>

namespace zavro {

/// The rows of one of the box page's lists for QML: each row a map whose keys are its roles
/// (the same keys in every row; the first names the row). New rows with the same names in order
/// change in place, so delegates and their open menus survive; any other change resets the
/// list. Main thread only; owned by the page's controller.
class BoxListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the box page")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    /// `roles` must not be empty.
    explicit BoxListModel(QStringList roles, QObject *parent = nullptr);

    void setRows(std::vector<QVariantMap> rows);
    const std::vector<QVariantMap> &rows() const { return m_rows; }

    int count() const { return int(m_rows.size()); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QStringList m_roles;
    std::vector<QVariantMap> m_rows;
};

} // namespace zavro

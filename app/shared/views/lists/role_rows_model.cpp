/*
 * Gives views one role per field for rows of plain maps: the inner keyed model holds the rows, and
 * this proxy turns a role number into a field name. Rows enter through setRows and are applied by
 * the inner model, whose changes pass through the proxy; a read fetches the row's whole map and
 * picks one value. Role numbers come from positions in m_fields, so data, roleNames and roleOf
 * must share the same arithmetic.
 */
#include "app/shared/views/lists/role_rows_model.h"

#include "app/shared/views/lists/keyed_rows_model.h"

namespace zavro {

namespace {
constexpr int idRole = Qt::UserRole + 1;
constexpr int firstFieldRole = Qt::UserRole + 2;
} // namespace

RoleRowsModel::RoleRowsModel(QByteArrayList fields, QObject *parent)
    : QIdentityProxyModel(parent), m_rows(std::make_unique<KeyedRowsModel>()),
      m_fields(std::move(fields))
{
    // Setting the source is what makes the base class connect to dataChanged, so the disconnect
    // below has to come after it.
    setSourceModel(m_rows.get());
    // The rows model says only its whole-row role changed; each field is a role of its own here.
    disconnect(m_rows.get(), &QAbstractItemModel::dataChanged, this, nullptr);
    connect(m_rows.get(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &first, const QModelIndex &last) {
                // No role list is passed, which in Qt means that all roles may have changed.
                Q_EMIT dataChanged(mapFromSource(first), mapFromSource(last));
            });
    connect(m_rows.get(), &KeyedRowsModel::countChanged, this, &RoleRowsModel::countChanged);
}

RoleRowsModel::~RoleRowsModel()
{
    // The source goes first; the proxy must not be left reading it.
    setSourceModel(nullptr);
}

QVariant RoleRowsModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && role == idRole)
        return m_rows->data(mapToSource(index), KeyedRowsModel::IdRole);
    // Qt::UserRole + 3 gives 1, the second field; built-in roles such as Qt::DisplayRole come out
    // negative and end at the range check.
    const auto field = role - firstFieldRole;
    if (!index.isValid() || field < 0 || field >= m_fields.size())
        return {};
    const auto row = m_rows->data(mapToSource(index), KeyedRowsModel::RowRole).toMap();
    return row.value(QString::fromLatin1(m_fields.at(field)));
}

QHash<int, QByteArray> RoleRowsModel::roleNames() const
{
    QHash<int, QByteArray> names{{idRole, "rowId"}};
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        names.insert(firstFieldRole + static_cast<int>(i), m_fields.at(i));
    return names;
}

void RoleRowsModel::setRows(const QVariantList &rows)
{
    m_rows->setRows(rows);
}

const QVariantList &RoleRowsModel::rows() const
{
    return m_rows->rows();
}

int RoleRowsModel::count() const
{
    return m_rows->count();
}

int RoleRowsModel::indexOf(const QString &id) const
{
    return m_rows->indexOf(id);
}

int RoleRowsModel::roleOf(const QByteArray &field) const
{
    if (field == "rowId")
        return idRole;
    const auto at = m_fields.indexOf(field);
    return at < 0 ? -1 : firstFieldRole + static_cast<int>(at);
}

QVariantList RoleRowsModel::numbered(const QVariantList &rows)
{
    QVariantList out;
    out.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto row = rows.at(i).toMap();
        // Replaces an id the map already has. Three rows get "0", "1" and "2"; a later list of two
        // keeps the first two ids and loses "2".
        row.insert(QStringLiteral("id"), QString::number(i));
        out.push_back(row);
    }
    return out;
}

} // namespace zavro

#include "moc_role_rows_model.cpp"

/*
 * Takes a BoxFieldRowsModel through two lists and checks that each field is read through its own
 * role and that an update is told as changed rows, not as a reset. The roles are looked up once
 * and used for both lists. The signal spies are attached after the first list, so they count the
 * second one alone.
 */
#include "app/shared/views/lists/box_field_rows_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace zavro {
namespace {

QVariantMap row(const char *id, const char *title, bool selected)
{
    return {{QStringLiteral("id"), QString(id)},
            {QStringLiteral("title"), QString(title)},
            {QStringLiteral("selected"), selected}};
}

TEST(BoxFieldRowsModel, ReadsEachFieldByItsRoleAndNotifiesTheFieldsOfAChangedRowOnly)
{
    BoxFieldRowsModel model({"title", "selected"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int title = model.roleOf("title");
    const int selected = model.roleOf("selected");
    EXPECT_EQ(model.roleNames().value(title), "title");
    EXPECT_EQ(model.roleNames().value(selected), "selected");
    EXPECT_EQ(model.roleNames().value(KeyedRowsModel::IdRole), "rowId");
    EXPECT_EQ(model.roleOf("missing"), -1);

    model.setRows({row("a", "Board A", true), row("b", "Board B", false)});
    EXPECT_EQ(model.data(model.index(1), title).toString(), "Board B");
    EXPECT_FALSE(model.data(model.index(1), selected).toBool());
    // Only rows 0 and 1 exist, so index(2) is an invalid index, and data must answer it with an
    // invalid QVariant.
    EXPECT_FALSE(model.data(model.index(2), title).isValid());

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setRows({row("a", "Board A", false), row("b", "Board B", false)});
    EXPECT_EQ(resets.count(), 0);
    EXPECT_FALSE(model.data(model.index(0), selected).toBool());
    // The keyed update names the whole row; the field roles follow for row a alone.
    bool fieldsTold = false;
    for (const auto &change : changes) {
        EXPECT_EQ(change.at(0).value<QModelIndex>().row(), 0);
        const auto roles = change.at(2).value<QList<int>>();
        // One signal has to carry both field roles, although only selected went from true to
        // false.
        if (roles.contains(title) && roles.contains(selected))
            fieldsTold = true;
    }
    EXPECT_TRUE(fieldsTold);
}

} // namespace
} // namespace zavro

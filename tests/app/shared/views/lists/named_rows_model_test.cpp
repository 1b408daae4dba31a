#include "app/shared/views/lists/named_rows_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace zavro {
namespace {

QVariantMap row(const char *id, const char *title, int count)
{
    return {{QStringLiteral("id"), QString(id)},
            {QStringLiteral("title"), QString(title)},
            {QStringLiteral("count"), count}};
}

int roleOf(const NamedRowsModel &model, const QByteArray &name)
{
    return model.roleNames().key(name, -1);
}

std::string shown(const NamedRowsModel &model)
{
    std::string text;
    for (int i = 0; i < model.rowCount(); ++i) {
        const auto at = model.index(i);
        text += (text.empty() ? "" : " ") +
                model.data(at, roleOf(model, "rowId")).toString().toStdString() + "=" +
                model.data(at, roleOf(model, "title")).toString().toStdString() + "/" +
                std::to_string(model.data(at, roleOf(model, "count")).toInt());
    }
    return text;
}

TEST(NamedRowsModel, ReadsEachFieldThroughItsOwnRoleAndAppliesListsByIdInPlace)
{
    NamedRowsModel model({"title", "count"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy counts(&model, &NamedRowsModel::countChanged);

    model.setRows({row("a", "Angriff", 1), row("b", "Abwehr", 2)});
    EXPECT_EQ(shown(model), "a=Angriff/1 b=Abwehr/2");
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_EQ(counts.count(), 1);

    model.setRows({row("b", "Abwehr", 3), row("a", "Angriff", 1)});
    EXPECT_EQ(shown(model), "b=Abwehr/3 a=Angriff/1");
    EXPECT_EQ(moves.count(), 1);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.front().at(0).toModelIndex().row(), 0);

    model.setRows({row("a", "Angriff", 1)});
    EXPECT_EQ(shown(model), "a=Angriff/1");
    EXPECT_EQ(removals.count(), 1);
    EXPECT_EQ(model.indexOf("a"), 0);
    EXPECT_EQ(model.indexOf("b"), -1);
    EXPECT_EQ(counts.count(), 2);
    EXPECT_EQ(resets.count(), 0);
}

TEST(NamedRowsModel, NamesTheIdAndEveryFieldAndReadsAMissingFieldAsInvalid)
{
    NamedRowsModel model({"title", "count"});
    const auto names = model.roleNames();
    EXPECT_EQ(names.size(), 3);
    EXPECT_EQ(names.value(NamedRowsModel::IdRole), "rowId");
    EXPECT_NE(roleOf(model, "title"), -1);
    EXPECT_NE(roleOf(model, "count"), -1);

    model.setRows({QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}}});
    EXPECT_FALSE(model.data(model.index(0), roleOf(model, "title")).isValid());
    EXPECT_FALSE(model.data(model.index(0), Qt::UserRole + 40).isValid());
}

} // namespace
} // namespace zavro

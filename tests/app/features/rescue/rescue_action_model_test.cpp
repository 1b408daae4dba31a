#include "app/features/rescue/rescue_action_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace zavro;

namespace {

using Kind = RescueActionModel::Kind;

RescueActionModel::Row row(Kind kind, const char *title)
{
    return {kind, QString::number(int(kind)), QString::fromUtf8(title), {}, kind == Kind::Reset};
}

std::vector<Kind> kindsOf(const RescueActionModel &model)
{
    std::vector<Kind> kinds;
    for (int i = 0; i < model.rowCount(); ++i)
        kinds.push_back(model.data(model.index(i), RescueActionModel::KindRole).value<Kind>());
    return kinds;
}

} // namespace

// The tiles keep their delegates across a change of language: rows are matched by kind, and only
// what differs is reported, never a reset.
TEST(RescueActionModel, UpdatesRowsInPlaceByKind)
{
    RescueActionModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    model.setRows({row(Kind::DeleteDownloads, "Alle Videos löschen"),
                   row(Kind::ClearCache, "Cache leeren"), row(Kind::Reset, "App zurücksetzen")});
    EXPECT_EQ(inserts.size(), 3);

    // A new language: the same kinds with other texts.
    model.setRows({row(Kind::DeleteDownloads, "Delete all videos"),
                   row(Kind::ClearCache, "Cache leeren"), row(Kind::Reset, "Reset app")});
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changes[1][0].value<QModelIndex>().row(), 2);
    EXPECT_EQ(model.data(model.index(2), RescueActionModel::TitleRole).toString(), "Reset app");

    // A row leaves, another moves to the front, one comes back at the end.
    model.setRows({row(Kind::Reset, "Reset app"), row(Kind::DeleteDownloads, "Delete all videos")});
    EXPECT_EQ(removes.size(), 1);
    EXPECT_EQ(moves.size(), 1);
    EXPECT_EQ(kindsOf(model), (std::vector{Kind::Reset, Kind::DeleteDownloads}));
    model.setRows({row(Kind::Reset, "Reset app"), row(Kind::DeleteDownloads, "Delete all videos"),
                   row(Kind::ClearCache, "Clear cache")});
    EXPECT_EQ(kindsOf(model), (std::vector{Kind::Reset, Kind::DeleteDownloads, Kind::ClearCache}));
    EXPECT_EQ(inserts.size(), 4);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(model.data(model.index(7), RescueActionModel::TitleRole), QVariant());
}

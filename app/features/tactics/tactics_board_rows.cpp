/*
 * Turns a `TacticsBoardView` into lists of string-keyed maps and hands them to three row models.
 * The builders are static and work from the view alone, so the models are the only state kept
 * between calls. Each call rebuilds its lists whole, with no comparison to the rows before.
 * Pictures take two steps: `resolveTacticsBackground` settles a reference against the view's
 * backgrounds, then `pictureOf` turns the result into what the views can load.
 */
#include "app/features/tactics/tactics_board_rows.h"

#include "app/features/tactics/tactics_board_cubit.h"
#include "app/features/tactics/tactics_canvas_rules.h"
#include "app/shared/views/lists/named_rows_model.h"

#include <QVariantMap>

namespace zavro {

// These names must match the map keys the row builders write below; a new column needs both. The
// "id" key is in each map but not in these lists.
TacticsBoardRows::TacticsBoardRows()
    : m_figures(std::make_unique<NamedRowsModel>(QByteArrayList{
          "kind", "boardX", "boardY", "text", "fill", "textColor", "label", "number"})),
      m_boards(std::make_unique<NamedRowsModel>(QByteArrayList{"title", "selected"})),
      m_backgroundOptions(std::make_unique<NamedRowsModel>(
          QByteArrayList{"reference", "label", "selected", "picture"}))
{}

// Defaulted here because the header only forward-declares `NamedRowsModel`, and the `unique_ptr`
// members need the complete type to delete it.
TacticsBoardRows::~TacticsBoardRows() = default;

void TacticsBoardRows::show(const TacticsBoardView *view)
{
    m_figures->setRows(figureRows(view));
    m_boards->setRows(boardRows(view));
}

void TacticsBoardRows::takeBackgroundOptions(const TacticsBoardView *view)
{
    m_backgroundOptions->setRows(backgroundOptionRows(view));
}

QVariantList TacticsBoardRows::boardRows(const TacticsBoardView *view)
{
    QVariantList rows;
    if (view) {
        // With no board selected the comparison of the empty optional with an id is false, so no
        // row is marked selected.
        for (const auto &board : view->boards)
            rows.append(QVariantMap{{"id", QString::fromStdString(board.id)},
                                    {"title", QString::fromStdString(board.title)},
                                    {"selected", view->selectedBoardId == board.id}});
    }
    return rows;
}

QVariantList TacticsBoardRows::figureRows(const TacticsBoardView *view)
{
    QVariantList rows;
    if (!view)
        return rows;
    for (const auto &figure : view->visibleFigures()) {
        const QColor fill = tacticsFigureFill(figure);
        QString text;
        // The number wins over the label: a figure with number 7 and label "GK" shows "7". Both
        // still go out in their own columns, empty when unset.
        if (figure.number)
            text = QString::number(*figure.number);
        else if (figure.label)
            text = QString::fromStdString(*figure.label);
        rows.append(
            QVariantMap{{"id", QString::fromStdString(figure.id)},
                        {"kind", static_cast<int>(tacticsFigureKindValue(figure.kind))},
                        {"boardX", figure.x},
                        {"boardY", figure.y},
                        {"text", text},
                        {"fill", fill},
                        {"textColor", tacticsFigureTextColor(fill)},
                        {"label", figure.label ? QString::fromStdString(*figure.label) : QString()},
                        {"number", figure.number ? QString::number(*figure.number) : QString()}});
    }
    return rows;
}

TacticsPicture TacticsBoardRows::pictureOf(const TacticsBackgroundPicture &picture)
{
    using Kind = TacticsBackgroundPicture::Kind;
    TacticsPicture shown;
    shown.caption = QString::fromStdString(picture.caption);
    // Any other kind carries just the caption and keeps the default kind and source of
    // `TacticsPicture`.
    if (picture.kind == Kind::BuiltIn) {
        shown.kind = TacticsPictureKind::BuiltIn;
        shown.source = QStringLiteral("qrc:/") + tacticsAssetPath(picture.source);
    } else if (picture.kind == Kind::Url) {
        shown.kind = TacticsPictureKind::Url;
        shown.source = QString::fromStdString(picture.source);
    }
    return shown;
}

TacticsPicture TacticsBoardRows::background(const TacticsBoardView *view)
{
    const auto *board = view ? view->selectedBoard() : nullptr;
    if (!board)
        return pictureOf({});
    // `view` can't be null here, since a board was found through it.
    return pictureOf(resolveTacticsBackground(board->backgroundRef, view->backgroundResolution,
                                              view->entityBackgrounds));
}

QVariantList TacticsBoardRows::backgroundOptionRows(const TacticsBoardView *view)
{
    QVariantList options;
    const auto *board = view ? view->selectedBoard() : nullptr;
    if (!board)
        return options;
    // Resolves as `background` does, so an option's picture matches what the board shows once it
    // is chosen.
    const auto add = [&](const std::optional<std::string> &reference, const std::string &label) {
        const auto picture = pictureOf(resolveTacticsBackground(
            reference, view->backgroundResolution, view->entityBackgrounds));
        // No reference gives an id ending in "none" and an empty `reference`, which
        // `setSelectedBackground` takes as removal. The optionals are compared whole, so that row
        // is the selected one for a board without a background.
        options.append(QVariantMap{{"id", QStringLiteral("tactics.background_option.") +
                                              QString::fromStdString(reference.value_or("none"))},
                                   {"reference", QString::fromStdString(reference.value_or(""))},
                                   {"label", QString::fromStdString(label)},
                                   {"selected", board->backgroundRef == reference},
                                   {"picture", QVariant::fromValue(picture)}});
    };
    add(std::nullopt, "");
    for (const auto &picture : view->templates)
        add(TacticsBackgroundRefs::asset(picture.slug), picture.title);
    for (const auto &picture : view->entityBackgrounds)
        add(TacticsBackgroundRefs::entityBackground(picture.id), picture.name);
    return options;
}

} // namespace zavro

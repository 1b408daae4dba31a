#pragma once

#include "app/features/tactics/tactics_kinds.h"

#include <QVariantList>

#include <memory>

namespace zavro {

class NamedRowsModel;
struct TacticsBackgroundPicture;
struct TacticsBoardView;

/// The rows the tactics board's views bind to, made from the board's view.
/// - The figure and board models take new rows on every `show`, keyed by id, so a figure held in
///   a drag and the board bar's chips survive the changes the view makes.
/// - The background options change only on `takeBackgroundOptions`: the sheet takes them as it
///   opens, and they stay while it is open.
/// - Without a view, or without a selected board, every list is empty and the picture is the
///   placeholder.
/// Owned by the board's cubit; main thread only.
class TacticsBoardRows
{
public:
    TacticsBoardRows();
    ~TacticsBoardRows();
    TacticsBoardRows(const TacticsBoardRows &) = delete;
    TacticsBoardRows &operator=(const TacticsBoardRows &) = delete;

    void show(const TacticsBoardView *view);
    void takeBackgroundOptions(const TacticsBoardView *view);

    NamedRowsModel *figures() const { return m_figures.get(); }
    NamedRowsModel *boards() const { return m_boards.get(); }
    NamedRowsModel *backgroundOptions() const { return m_backgroundOptions.get(); }

    /// {id, title, selected} per board, in list order.
    static QVariantList boardRows(const TacticsBoardView *view);
    /// {id, kind (a `TacticsKinds` figure kind), boardX, boardY, text, fill, textColor, label,
    /// number} per visible figure, drawing order.
    static QVariantList figureRows(const TacticsBoardView *view);
    /// {id, reference, label, selected, picture} per background the selected board may take.
    static QVariantList backgroundOptionRows(const TacticsBoardView *view);
    /// The selected board's picture.
    static TacticsPicture background(const TacticsBoardView *view);
    /// The image source of a picture: the built-in resource of a slug, or the https URL.
    static TacticsPicture pictureOf(const TacticsBackgroundPicture &picture);

private:
    std::unique_ptr<NamedRowsModel> m_figures;
    std::unique_ptr<NamedRowsModel> m_boards;
    std::unique_ptr<NamedRowsModel> m_backgroundOptions;
};

} // namespace zavro

#include "domain/documents/tactics/tactics_board_document.h"

#include "domain/crdt/document_field_reader.h"
#include "domain/documents/document_values.h"

#include <nlohmann/json.hpp>

namespace zavro {

Result<std::vector<TacticsFigure>>
TacticsBoardDocument::layoutFigures(const nlohmann::ordered_json *layout)
{
    if (!layout)
        return std::vector<TacticsFigure>{};
    return TacticsBoard::figuresFromLayout(*layout);
}

Result<std::optional<TacticsBoard>> TacticsBoardDocument::read(const CrdtDocument &document)
{
    if (!document.meta.parentDocumentId || document.meta.parentDocumentId->empty())
        return std::optional<TacticsBoard>{};
    const DocumentFieldReader fields(document);
    TacticsBoard board;
    board.id = document.id;
    board.sessionId = *document.meta.parentDocumentId;
    ZAVRO_READ(title, fields.strictText(TacticsBoardKeys::title));
    board.title = title.value_or("");
    ZAVRO_READ(figures, layoutFigures(fields.value(TacticsBoardKeys::layout)));
    board.figures = std::move(figures);
    board.backgroundRef = nonEmptyText(fields.value(TacticsBoardKeys::backgroundRef));
    board.sceneId = nonEmptyText(fields.value(TacticsBoardKeys::sceneId));
    board.sortIndex = sortIndexOf(fields.value(TacticsBoardKeys::sortIndex));
    board.isDeleted = isDocumentDeleted(document);
    return std::optional<TacticsBoard>{std::move(board)};
}

} // namespace zavro

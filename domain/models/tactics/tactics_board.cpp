/*
 * Makes edited copies of boards, converts their figures to and from a layout array, and creates
 * board ids. Each layout entry is handled by TacticsFigure, so one it cannot read is dropped and
 * will be missing when the resulting list is written again.
 */
#include "domain/models/tactics/tactics_board.h"

#include "domain/ids/document_id_generator.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QCryptographicHash>

namespace zavro {

TacticsBoard TacticsBoard::copyWithBoard(const TacticsBoardEdit &edit) const
{
    TacticsBoard copy = *this;
    if (edit.title)
        copy.title = *edit.title;
    if (edit.figures)
        copy.figures = *edit.figures;
    // An empty optional already means "unchanged", so removing the background needs its own flag.
    if (edit.clearBackgroundRef)
        copy.backgroundRef.reset();
    else if (edit.backgroundRef)
        copy.backgroundRef = edit.backgroundRef;
    if (edit.clearSceneId)
        copy.sceneId.reset();
    return copy;
}

nlohmann::ordered_json TacticsBoard::toLayout() const
{
    auto layout = nlohmann::ordered_json::array();
    for (const auto &figure : figures)
        layout.push_back(figure.toLayoutEntry());
    return layout;
}

std::vector<TacticsFigure> TacticsBoard::figuresFromLayout(const nlohmann::ordered_json &layout)
{
    std::vector<TacticsFigure> figures;
    if (!layout.is_array())
        return figures;
    for (const auto &entry : layout) {
        if (auto figure = TacticsFigure::fromLayoutEntry(entry))
            figures.push_back(std::move(*figure));
    }
    return figures;
}

std::string newTacticsBoardId()
{
    std::string hex = newUuidV4();
    // Without hyphens a UUID has 32 hex digits, enough for the 20 kept here.
    std::erase(hex, '-');
    return "tacticsboard_" + hex.substr(0, 20);
}

std::string seedTacticsBoardId(std::string_view sessionId, std::string_view slug)
{
    QByteArray input(sessionId.data(), static_cast<qsizetype>(sessionId.size()));
    input.append(':');
    input.append(slug.data(), static_cast<qsizetype>(slug.size()));
    // SHA-1 gives 40 hex digits, cut to 32. Changing the separator, hash or length changes the
    // ids, and devices would no longer agree on them.
    const QByteArray digest =
        QCryptographicHash::hash(input, QCryptographicHash::Sha1).toHex().left(32);
    return digest.toStdString();
}

} // namespace zavro

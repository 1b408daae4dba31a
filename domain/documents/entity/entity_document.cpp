/*
 * Turns an entity document into plain model values; nothing here writes. The name reads are strict
 * and hand a failure back to the caller, while the list reads are forgiving: a missing or wrongly
 * shaped list gives an empty result, and an element without its identifying text is left out so
 * that the others still load. The methods keep no state between calls.
 */
#include "domain/documents/entity/entity_document.h"

#include "domain/crdt/document_field_reader.h"
#include "domain/documents/document_values.h"
#include "domain/documents/tactics/tactics_board_document.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zavro {

Result<std::optional<std::string>> EntityDocument::nameOf(const CrdtDocument &document)
{
    return DocumentFieldReader(document).strictText(EntityKeys::name);
}

Result<std::optional<std::string>> EntityDocument::shortNameOf(const CrdtDocument &document)
{
    return DocumentFieldReader(document).strictText(EntityKeys::shortName);
}

Result<EntityDocView> EntityDocument::readView(const CrdtDocument &document)
{
    // The macro leaves the method when the name fails to read, so an empty name in the view stands
    // for a missing or empty register and not for a failed read.
    ZAVRO_READ(name, nameOf(document));
    return EntityDocView{document.id, name.value_or("")};
}

std::optional<std::string> EntityDocument::sportSlugOf(const CrdtDocument &document)
{
    const DocumentFieldReader fields(document);
    // The fallback hangs on the pointer, not on the text: an empty sportSlug beside a sport_slug
    // of "football" gives none.
    const auto *slug = fields.value(EntityKeys::sportSlug);
    if (!slug)
        slug = fields.value(EntityKeys::legacySportSlug);
    return jsonNonEmptyText(slug);
}

std::vector<SportTemplateOption> EntityDocument::enabledSportModesOf(const CrdtDocument &document)
{
    std::vector<SportTemplateOption> options;
    // The reader is a temporary that is gone after this statement, so the loop below relies on the
    // pointer leading into the document itself.
    const auto *list = DocumentFieldReader(document).value(EntityKeys::enabledSportModes);
    if (!list || !list->is_array())
        return options;
    for (const auto &element : *list) {
        auto id = jsonNonEmptyText(jsonMember(element, EntityKeys::modeId));
        if (!id)
            continue;
        SportTemplateOption option;
        option.id = std::move(*id);
        if (const auto *slug = jsonMember(element, EntityKeys::modeSlug); slug && slug->is_string())
            option.slug = slug->get<std::string>();
        if (const auto *names = jsonMember(element, EntityKeys::modeNames);
            names && names->is_object()) {
            // Languages keep the order they have in the document, and a name that is not text is
            // dropped alone: of {"de": "Halle", "en": 5} just the "de" pair is kept.
            for (const auto &[language, name] : names->items()) {
                if (name.is_string())
                    option.names.emplace_back(language, name.get<std::string>());
            }
        }
        // Strictly a JSON true counts; the text "true" or the number 1 leaves the option a
        // non-default one.
        const auto *isDefault = jsonMember(element, EntityKeys::modeIsDefault);
        option.isDefault = isDefault && isDefault->is_boolean() && isDefault->get<bool>();
        options.push_back(std::move(option));
    }
    return options;
}

std::vector<TacticsBoardDefault> EntityDocument::tacticsDefaultsOf(const CrdtDocument &document)
{
    std::vector<TacticsBoardDefault> defaults;
    const auto *list = DocumentFieldReader(document).value(EntityKeys::tacticsBoardDefaults);
    if (!list || !list->is_array())
        return defaults;
    for (const auto &element : *list) {
        auto slug = jsonNonEmptyText(jsonMember(element, EntityKeys::boardSlug));
        if (!slug)
            continue;
        TacticsBoardDefault board;
        board.slug = std::move(*slug);
        if (const auto *title = jsonMember(element, EntityKeys::boardTitle);
            title && title->is_string())
            board.title = title->get<std::string>();
        board.figures =
            TacticsBoardDocument::layoutFigures(jsonMember(element, EntityKeys::boardLayout));
        board.backgroundRef = jsonNonEmptyText(jsonMember(element, EntityKeys::boardBackgroundRef));
        board.sortIndex = sortIndexOf(jsonMember(element, EntityKeys::boardSortIndex));
        defaults.push_back(std::move(board));
    }
    // Stability matters for ties: a missing index reads as 0 and 2.9 is cut to 2, so such boards
    // keep their list order beside others with the same index. Indexes 2, none, 1 come out as
    // none, 1, 2.
    std::stable_sort(defaults.begin(), defaults.end(),
                     [](const auto &a, const auto &b) { return a.sortIndex < b.sortIndex; });
    return defaults;
}

std::vector<TacticsBackground> EntityDocument::tacticsBackgroundsOf(const CrdtDocument &document)
{
    std::vector<TacticsBackground> backgrounds;
    const auto *list = DocumentFieldReader(document).value(EntityKeys::tacticsBackgrounds);
    if (!list || !list->is_array())
        return backgrounds;
    for (const auto &element : *list) {
        auto id = jsonNonEmptyText(jsonMember(element, EntityKeys::backgroundId));
        if (!id)
            continue;
        TacticsBackground background;
        background.id = std::move(*id);
        if (const auto *name = jsonMember(element, EntityKeys::backgroundName);
            name && name->is_string())
            background.name = name->get<std::string>();
        background.sortIndex = sortIndexOf(jsonMember(element, EntityKeys::backgroundSortIndex));
        backgrounds.push_back(std::move(background));
    }
    std::stable_sort(backgrounds.begin(), backgrounds.end(),
                     [](const auto &a, const auto &b) { return a.sortIndex < b.sortIndex; });
    return backgrounds;
}

} // namespace zavro

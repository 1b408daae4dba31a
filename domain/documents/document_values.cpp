/*
 * Holds the small rules by which typed documents read flags, numbers and text and are put in
 * order. The value readers answer with a default for missing input, so callers need no check of
 * their own.
 */
#include "domain/documents/document_values.h"

#include "domain/crdt/document_field_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace zavro {

using Json = nlohmann::ordered_json;

bool isDocumentDeleted(const CrdtDocument &document)
{
    return documentFlag(document, DocumentKeys::deleted);
}

void sortByCreation(std::vector<CrdtDocument> &documents)
{
    std::stable_sort(documents.begin(), documents.end(),
                     [](const CrdtDocument &a, const CrdtDocument &b) {
                         // A difference in the creation stamps decides; equal stamps fall back to
                         // the id, so the order does not depend on how the documents arrived.
                         if (const int order = a.meta.createdAt.compareTo(b.meta.createdAt))
                             return order < 0;
                         return a.id < b.id;
                     });
}

std::optional<std::string> trimmedNonBlank(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    // The parameter is unsigned because isspace is undefined for negative characters, which UTF-8
    // bytes can be.
    const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto begin = std::find_if_not(text->begin(), text->end(), isBlank);
    // Searching backwards finds the last non-blank character, and base() is the place after it.
    // For blank text that is the beginning, so the check below catches it.
    const auto end = std::find_if_not(text->rbegin(), text->rend(), isBlank).base();
    if (begin >= end)
        return std::nullopt;
    return std::string(begin, end);
}

std::int64_t sortIndexOf(const Json *value)
{
    if (!value)
        return 0;
    // A value that gives no integer sorts like a missing one, at 0.
    return jsonTruncatedInt(*value).value_or(0);
}

// True unless the value clearly says no: false, 0, "0" and "False" give false, while null, "no"
// and a missing value give true.
bool additiveBool(const Json *value)
{
    if (!value)
        return true;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0.0;
    if (value->is_string()) {
        std::string text = value->get<std::string>();
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        return !(text == "false" || text == "0");
    }
    return true;
}

} // namespace zavro

/*
 * Maps legal document types to slugs and translated titles, and turns the cloud's JSON into a
 * LegalDocument. Both lookups go through one table indexed by the type's numeric value. The reader
 * picks the object to read, collects its text fields and stops at the first one of a wrong kind,
 * so a caller gets a complete result or a failure.
 */
#include "app/features/legal/legal_document.h"

#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>

#include <initializer_list>

namespace zavro {

namespace {

// Holds the title as untranslated source text; translation happens at lookup.
struct TypeInfo
{
    LegalDocumentType type;
    const char *slug;
    const char *title;
};

// The order is binding: infoOf() uses the type's value as index, so an entry in the wrong place
// gives a type another's slug and title. QT_TRANSLATE_NOOP marks the text for the catalogue and
// leaves it as it is.
constexpr std::array<TypeInfo, 7> typeInfos{{
    {LegalDocumentType::Imprint, "imprint", QT_TRANSLATE_NOOP("LegalDocumentType", "Legal notice")},
    {LegalDocumentType::Privacy, "privacy",
     QT_TRANSLATE_NOOP("LegalDocumentType", "Privacy policy")},
    {LegalDocumentType::Terms, "terms", QT_TRANSLATE_NOOP("LegalDocumentType", "Terms of service")},
    {LegalDocumentType::Dpa, "dpa",
     QT_TRANSLATE_NOOP("LegalDocumentType", "Data processing agreement (DPA)")},
    {LegalDocumentType::Subprocessors, "subprocessors",
     QT_TRANSLATE_NOOP("LegalDocumentType", "Subprocessors")},
    {LegalDocumentType::Withdrawal, "withdrawal",
     QT_TRANSLATE_NOOP("LegalDocumentType", "Right of withdrawal")},
    {LegalDocumentType::Cookies, "cookies",
     QT_TRANSLATE_NOOP("LegalDocumentType", "Cookie notice")},
}};

// Expects a value from 0 to 6, the table's range.
const TypeInfo &infoOf(LegalDocumentType type)
{
    return typeInfos[static_cast<std::size_t>(type)];
}

/// The first of the keys whose value is not null; a value of another type than text fails.
Result<std::optional<std::string>> readText(const nlohmann::json &document,
                                            std::initializer_list<const char *> keys)
{
    // Keys are tried in order. With "effectiveFrom" null and "effective_from" a text, the second
    // is taken; with "effectiveFrom" a number, the read fails without looking at the second.
    for (const char *key : keys) {
        const auto it = document.find(key);
        if (it == document.end() || it->is_null())
            continue;
        if (!it->is_string())
            return Failure::decoding(std::string(key) + " is not a text");
        return std::optional<std::string>(it->get<std::string>());
    }
    // No value under any key is a success holding an empty optional, distinct from a failure.
    return std::optional<std::string>{};
}

} // namespace

const char *legalDocumentSlug(LegalDocumentType type)
{
    return infoOf(type).slug;
}

// The context must equal the one in the table or the lookup finds no translation. It runs on each
// call, so a newly installed catalogue takes effect at the next read.
QString legalDocumentTitle(LegalDocumentType type)
{
    return QCoreApplication::translate("LegalDocumentType", infoOf(type).title);
}

Result<LegalDocument> readLegalDocument(const nlohmann::json &body, LegalDocumentType type)
{
    if (!body.is_object())
        return Failure::decoding("the legal document is not an object");
    const nlohmann::json *document = &body;
    // A null "data" counts as absent: {"data": null, "markdown": "x"} is read from the outer
    // object and gives "x".
    if (const auto data = body.find("data"); data != body.end() && !data->is_null()) {
        if (!data->is_object())
            return Failure::decoding("data is not an object");
        document = &*data;
    }
    LegalDocument out;
    out.type = type;
    // Fields are read before any is checked; the loop below must pass before value() is used on
    // them.
    auto effective = readText(*document, {"effectiveFrom", "effective_from"});
    auto version = readText(*document, {"version"});
    auto language = readText(*document, {"language"});
    auto markdown = readText(*document, {"markdown"});
    auto html = readText(*document, {"html"});
    auto hash = readText(*document, {"contentHash", "content_hash"});
    auto summary = readText(*document, {"changeSummary", "change_summary"});
    for (const auto *read : {&effective, &version, &language, &markdown, &html, &hash, &summary})
        if (!*read)
            return read->failure();
    // Stays optional, so a missing summary differs from an empty one; the texts below turn missing
    // into "".
    out.changeSummary = summary.value();
    out.version = version.value().value_or("");
    out.language = language.value().value_or("");
    out.markdown = markdown.value().value_or("");
    out.html = html.value().value_or("");
    out.contentHash = hash.value().value_or("");
    if (effective.value())
        if (const auto parsed = parseIsoTime(*effective.value()))
            out.effectiveFrom = parsed->time;
    return out;
}

} // namespace zavro

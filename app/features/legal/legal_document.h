#pragma once

#include <nlohmann/json_fwd.hpp>

#include "app/routing/route_page.h"
#include "core/result/result.h"

#include <QString>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

inline constexpr std::array<LegalDocumentType, 7> allLegalDocumentTypes{
    LegalDocumentType::Imprint, LegalDocumentType::Privacy,       LegalDocumentType::Terms,
    LegalDocumentType::Dpa,     LegalDocumentType::Subprocessors, LegalDocumentType::Withdrawal,
    LegalDocumentType::Cookies};

/// The text of a type in URLs and on the wire ("imprint", ...): the route's own slugs.
const char *legalDocumentSlug(LegalDocumentType type);
/// The type's title in the installed catalogue's language.
QString legalDocumentTitle(LegalDocumentType type);

/// The version in force of one legal text as the cloud delivered it.
struct LegalDocument
{
    LegalDocumentType type = LegalDocumentType::Imprint;
    std::string version;
    std::string language;
    std::string markdown;
    std::string html;
    std::string contentHash;
    std::optional<std::chrono::system_clock::time_point> effectiveFrom;
    std::optional<std::string> changeSummary;

    bool operator==(const LegalDocument &) const = default;
};

/// Reads the cloud's answer: the document itself or wrapped in "data". The type is the one that
/// was asked for, not read from the answer. A value that is neither a string nor null is a
/// decoding failure; an unparsable date is no date.
Result<LegalDocument> readLegalDocument(const nlohmann::json &body, LegalDocumentType type);

} // namespace zavro

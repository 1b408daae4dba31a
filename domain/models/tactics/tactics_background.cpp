/*
 * Turns a board's background reference into what is drawn: a built-in picture, an https URL or a
 * placeholder. The prefix of the reference picks the branch, and a slug or URL is checked against
 * the template table or the URL rule before it is returned. The same table feeds the list per
 * sport, so a new row can be both offered and resolved. The resolution's maps are searched with
 * the whole reference, prefix included, but the table with the bare slug.
 */
#include "domain/models/tactics/tactics_background.h"

#include <QString>
#include <QUrl>

#include <array>

namespace zavro {

namespace {

struct TemplateRow
{
    const char *sport;
    const char *slug;
    const char *title;
};

// Row order is the order in which a sport's templates are listed. Slugs also appear inside
// "asset:" references, so renaming one turns references that still hold the old slug into
// placeholders.
constexpr std::array<TemplateRow, 9> templateRows{{
    {"soccer", "soccer/full-pitch", "Ganzes Spielfeld"},
    {"soccer", "soccer/half-pitch", "Halbes Spielfeld"},
    {"soccer", "soccer/thirds-zones", "Drittel & Zonen"},
    {"handball", "handball/full-court", "Ganzes Feld"},
    {"handball", "handball/half-court", "Halbes Feld"},
    {"basketball", "basketball/full-court", "Ganzes Feld"},
    {"basketball", "basketball/half-court", "Halbes Feld"},
    {"volleyball", "volleyball/court", "Spielfeld"},
    {"american_football", "american_football/field", "Spielfeld"},
}};

std::optional<std::string> findIn(const std::map<std::string, std::string> &map,
                                  const std::string &key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    return it->second;
}

// Only an absolute https URL with a host may load: a "file:" or "qrc:" one would read local files.
bool isLoadableUrl(const std::string &text)
{
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

TacticsBackgroundPicture builtIn(std::string slug)
{
    return {TacticsBackgroundPicture::Kind::BuiltIn, std::move(slug), {}};
}

TacticsBackgroundPicture fromUrl(std::string url)
{
    return {TacticsBackgroundPicture::Kind::Url, std::move(url), {}};
}

TacticsBackgroundPicture placeholder(std::string caption = {})
{
    return {TacticsBackgroundPicture::Kind::Placeholder, {}, std::move(caption)};
}

} // namespace

std::vector<TacticsBackgroundTemplate>
templatesForSport(const std::optional<std::string> &sportSlug)
{
    std::vector<TacticsBackgroundTemplate> templates;
    if (!sportSlug)
        return templates;
    for (const auto &row : templateRows) {
        // The match is exact and case-sensitive: "Soccer" yields an empty list.
        if (*sportSlug == row.sport)
            templates.push_back({row.slug, row.title});
    }
    return templates;
}

bool isBuiltInTacticsTemplate(std::string_view slug)
{
    for (const auto &row : templateRows) {
        if (slug == row.slug)
            return true;
    }
    return false;
}

std::optional<std::string> TacticsBackgroundResolution::assetKeyFor(const std::string &ref) const
{
    return findIn(assetKeys, ref);
}

std::optional<std::string> TacticsBackgroundResolution::urlFor(const std::string &ref) const
{
    return findIn(imageUrls, ref);
}

TacticsBackgroundPicture resolveTacticsBackground(const std::optional<std::string> &reference,
                                                  const TacticsBackgroundResolution &resolution,
                                                  const std::vector<TacticsBackground> &backgrounds)
{
    using Refs = TacticsBackgroundRefs;
    if (!reference || reference->empty())
        return placeholder();
    const std::string_view text = *reference;
    if (text.starts_with(Refs::assetPrefix)) {
        // "asset:soccer/full-pitch" leaves "soccer/full-pitch", which is in the table and becomes
        // a built-in picture.
        const auto slug = text.substr(Refs::assetPrefix.size());
        return isBuiltInTacticsTemplate(slug) ? builtIn(std::string{slug}) : placeholder();
    }
    if (text.starts_with(Refs::templatePrefix)) {
        // An asset key decides the outcome even when it names no built-in picture: the result is
        // then the placeholder, and the URL is not tried.
        if (const auto key = resolution.assetKeyFor(*reference))
            return isBuiltInTacticsTemplate(*key) ? builtIn(*key) : placeholder();
        if (const auto url = resolution.urlFor(*reference))
            return isLoadableUrl(*url) ? fromUrl(*url) : placeholder();
        return placeholder();
    }
    if (text.starts_with(Refs::entityBackgroundPrefix)) {
        // A refused URL does not end this branch; it falls through to the lookup by id, so the
        // placeholder can still carry the background's name.
        if (const auto url = resolution.urlFor(*reference); url && isLoadableUrl(*url))
            return fromUrl(*url);
        const auto id = text.substr(Refs::entityBackgroundPrefix.size());
        for (const auto &background : backgrounds) {
            if (background.id == id)
                return placeholder(background.name);
        }
        return placeholder();
    }
    // A bare slug without a prefix ends here as well.
    return placeholder();
}

} // namespace zavro

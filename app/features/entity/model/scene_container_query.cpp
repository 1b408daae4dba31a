#include "app/features/entity/model/scene_container_query.h"

namespace zavro {

namespace {

std::optional<QRegularExpression> compile(const QString &query)
{
    // A pattern may not set its own limits or options ahead of ours: PCRE2 takes leading
    // "(*...)" items as settings, so such a text is searched as it stands.
    if (query.startsWith(QLatin1String("(*")))
        return std::nullopt;
    const QString limited =
        QStringLiteral("(*LIMIT_MATCH=%1)").arg(SceneContainerQuery::matchLimit) + query;
    QRegularExpression pattern(limited, QRegularExpression::CaseInsensitiveOption);
    // Compile now, once, rather than at the first match.
    pattern.optimize();
    if (!pattern.isValid())
        return std::nullopt;
    return pattern;
}

} // namespace

SceneContainerQuery::SceneContainerQuery(std::string_view query)
    : m_query(QString::fromUtf8(query.data(), static_cast<qsizetype>(query.size()))),
      m_pattern(compile(m_query))
{}

bool SceneContainerQuery::matches(std::string_view text) const
{
    const QString subject = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (!m_pattern)
        return matchesLiterally(subject);
    const auto match = m_pattern->match(subject);
    // Qt 6.4 reports a stopped match (its limit reached) only through isValid(), as no match.
    if (!match.isValid())
        return matchesLiterally(subject);
    return match.hasMatch();
}

bool SceneContainerQuery::matchesLiterally(const QString &text) const
{
    return text.contains(m_query, Qt::CaseInsensitive);
}

} // namespace zavro

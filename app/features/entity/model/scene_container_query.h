#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// The search of a team page: the text read as a case-insensitive pattern found anywhere in a
/// name, compiled once and matched against many names. A text that is no valid pattern, and a
/// match that PCRE2 gives up on (its match limit, which this lowers so that a pathological
/// pattern costs milliseconds, not minutes), fall back to a case-insensitive plain-text search.
/// Any thread, one instance per thread.
class SceneContainerQuery
{
public:
    /// How many backtracking steps one name may cost before the plain-text search decides.
    static constexpr int matchLimit = 20000;

    explicit SceneContainerQuery(std::string_view query);

    bool matches(std::string_view text) const;
    /// False when the text did not compile as a pattern and every match is plain text.
    bool isPattern() const { return m_pattern.has_value(); }

private:
    bool matchesLiterally(const QString &text) const;

    QString m_query;
    std::optional<QRegularExpression> m_pattern;
};

} // namespace zavro

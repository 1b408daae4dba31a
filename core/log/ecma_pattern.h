#pragma once

#include <QRegularExpression>

#include <functional>
#include <string_view>

namespace zavro {

/// Compiles a pattern written with ECMAScript (non-Unicode) meanings into a QRegularExpression.
/// PCRE2 reads `\s`, `\b`, `.` and case-insensitivity differently: `\s` here is ECMAScript's
/// white space and line terminators (no-break space, U+2028 ... included), `\b`, `\w` and `\d` are
/// ASCII, `.` excludes all four line terminators, and case-insensitivity folds ASCII letters only
/// (so "ſ" and the Kelvin sign never pass for "s" and "k", neither in a key nor in a lookbehind).
/// Call once per pattern and keep the result; the returned expression is already compiled.
QRegularExpression ecmaPattern(std::string_view pattern, bool caseInsensitive = false);

/// Every non-overlapping match of `pattern` in `text`, left to right, replaced by `replacement`;
/// matching runs over the original text, so a lookbehind never sees an earlier replacement.
/// When PCRE2 gives up on the text (its match limit or the JIT stack is exhausted), the rest of
/// the text is left as it is and `*incomplete` is set: a redaction pass then fails closed.
QString replaceEach(const QString &text, const QRegularExpression &pattern,
                    const std::function<QString(const QRegularExpressionMatch &)> &replacement,
                    bool *incomplete = nullptr);

/// A `replaceEach` replacement: the match's first capture (the key or header name) as it stands,
/// then "[REDACTED]" for the rest.
QString keepFirstCaptureRedactRest(const QRegularExpressionMatch &match);

} // namespace zavro

#include "core/log/ecma_pattern.h"

#include <QString>
#include <QStringView>

namespace zavro {

namespace {

// ECMAScript WhiteSpace and LineTerminator, as members of a character class.
constexpr std::string_view whiteSpaceMembers =
    "\\t\\n\\x0B\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}"
    "\\x{3000}\\x{FEFF}";
constexpr std::string_view wordMembers = "A-Za-z0-9_";

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char otherCase(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c - 'A' + 'a');
}

// Copies one escape sequence starting at pattern[i] (a backslash) into out, translating the class
// escapes; returns the index after it. Inside a class the members are inlined.
std::size_t copyEscape(std::string_view pattern, std::size_t i, bool inClass, std::string &out)
{
    if (i + 1 >= pattern.size()) {
        out += '\\';
        return i + 1;
    }
    const char c = pattern[i + 1];
    auto member = [&](std::string_view members, bool negated) {
        if (inClass && !negated)
            out += members;
        else
            out += std::string(negated ? "[^" : "[") + std::string(members) + "]";
    };
    switch (c) {
    case 's': member(whiteSpaceMembers, false); return i + 2;
    case 'S': member(whiteSpaceMembers, true); return i + 2;
    case 'w': member(wordMembers, false); return i + 2;
    case 'W': member(wordMembers, true); return i + 2;
    case 'd': member("0-9", false); return i + 2;
    case 'D': member("0-9", true); return i + 2;
    case 'b':
        if (inClass) {
            out += "\\x08"; // [\b] is a backspace in ECMAScript
        } else {
            out += "(?:(?<=[A-Za-z0-9_])(?![A-Za-z0-9_])|(?<![A-Za-z0-9_])(?=[A-Za-z0-9_]))";
        }
        return i + 2;
    case 'B':
        out += "(?:(?<=[A-Za-z0-9_])(?=[A-Za-z0-9_])|(?<![A-Za-z0-9_])(?![A-Za-z0-9_]))";
        return i + 2;
    case 'x': {
        // \xHH keeps its two hex digits verbatim; they are not letters to fold.
        const std::size_t end = std::min(pattern.size(), i + 4);
        out += pattern.substr(i, end - i);
        return end;
    }
    default: out += pattern.substr(i, 2); return i + 2;
    }
}

// Copies a character class starting at pattern[i] ('['); with caseInsensitive, letters and
// letter ranges gain their other case.
std::size_t copyClass(std::string_view pattern, std::size_t i, bool caseInsensitive,
                      std::string &out)
{
    out += '[';
    ++i;
    if (i < pattern.size() && pattern[i] == '^')
        out += pattern[i++];
    std::string extra;
    bool first = true;
    while (i < pattern.size() && (pattern[i] != ']' || first)) {
        first = false;
        if (pattern[i] == '\\') {
            i = copyEscape(pattern, i, true, out);
            continue;
        }
        const char c = pattern[i];
        if (caseInsensitive && isAsciiLetter(c)) {
            if (i + 2 < pattern.size() && pattern[i + 1] == '-' && isAsciiLetter(pattern[i + 2])) {
                out += pattern.substr(i, 3);
                extra += otherCase(c);
                extra += '-';
                extra += otherCase(pattern[i + 2]);
                i += 3;
                continue;
            }
            extra += otherCase(c);
        }
        out += c;
        ++i;
    }
    out += extra;
    if (i < pattern.size())
        out += pattern[i++];
    return i;
}

} // namespace

QRegularExpression ecmaPattern(std::string_view pattern, bool caseInsensitive)
{
    std::string out;
    out.reserve(pattern.size() * 2);
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\\') {
            i = copyEscape(pattern, i, false, out);
        } else if (c == '[') {
            i = copyClass(pattern, i, caseInsensitive, out);
        } else if (c == '.') {
            out += "[^\\n\\r\\x{2028}\\x{2029}]";
            ++i;
        } else if (c == '(' && pattern.substr(i, 3) == "(?<" && i + 3 < pattern.size() &&
                   pattern[i + 3] != '=' && pattern[i + 3] != '!') {
            // A named group's name is not folded.
            const std::size_t close = pattern.find('>', i);
            out += pattern.substr(i, close + 1 - i);
            i = close + 1;
        } else if (caseInsensitive && isAsciiLetter(c)) {
            out += '[';
            out += c;
            out += otherCase(c);
            out += ']';
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    QRegularExpression expression(QString::fromStdString(out));
    Q_ASSERT_X(expression.isValid(), "ecmaPattern", qPrintable(expression.errorString()));
    expression.optimize();
    return expression;
}

QString replaceEach(const QString &text, const QRegularExpression &pattern,
                    const std::function<QString(const QRegularExpressionMatch &)> &replacement,
                    bool *incomplete)
{
    QString out;
    qsizetype last = 0;
    qsizetype offset = 0;
    bool replaced = false;
    while (offset <= text.size()) {
        const auto match = pattern.match(text, offset);
        // A match object that is not valid is PCRE2's error (match limit, JIT stack), not a
        // plain miss: nothing after `offset` was looked at.
        if (!match.isValid()) {
            if (incomplete)
                *incomplete = true;
            break;
        }
        if (!match.hasMatch())
            break;
        if (!replaced) {
            out.reserve(text.size());
            replaced = true;
        }
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += replacement(match);
        last = match.capturedEnd();
        // An empty match moves on by one character so that the loop ends.
        offset = match.capturedLength() > 0 ? last : last + 1;
    }
    if (!replaced)
        return text;
    out += QStringView(text).mid(last);
    return out;
}

QString keepFirstCaptureRedactRest(const QRegularExpressionMatch &match)
{
    return match.captured(1) + QStringLiteral("[REDACTED]");
}

} // namespace zavro

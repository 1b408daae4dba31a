#include "app/shared/format/inert_markdown.h"

namespace zavro {

QString markdownWithoutPictures(const QString &markdown)
{
    QString text;
    text.reserve(markdown.size() + 16);
    qsizetype backslashes = 0;
    for (qsizetype i = 0; i < markdown.size(); ++i) {
        const QChar c = markdown.at(i);
        // "![" opens a picture unless its "!" is escaped. Backslashes before it escape each
        // other in pairs, so only an odd run escapes the "!": "\\![" is a backslash and a
        // picture, and gets one more.
        if (c == u'!' && i + 1 < markdown.size() && markdown.at(i + 1) == u'[' &&
            backslashes % 2 == 0)
            text += u'\\';
        text += c;
        backslashes = c == u'\\' ? backslashes + 1 : 0;
    }
    return text;
}

QString inertMarkdown(const QString &markdown)
{
    QString text = markdown;
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    return markdownWithoutPictures(text);
}

} // namespace zavro

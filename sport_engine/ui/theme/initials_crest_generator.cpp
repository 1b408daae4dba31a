/*
 * Turns a name into a crest that can be embedded as text. dataUrl runs the whole chain:
 * extractInitials picks up to three letters, renderSvg draws them on a rounded square, and the
 * document is then Base64-encoded behind a data URL prefix. The functions share no state and pass
 * plain UTF-8 strings along. renderSvg escapes its arguments itself, so callers hand it raw text.
 */
#include "sport_engine/ui/theme/initials_crest_generator.h"

#include "sport_engine/predicates/utf16_text.h"

#include "core/format/replace_all.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <vector>

namespace zavro {

namespace {

bool isWhiteSpace(char32_t cp)
{
    // Takes Unicode spaces as well as ASCII ones, so a no-break space also separates two words.
    return QChar::isSpace(cp);
}

// Upper-casing goes through QString because one code point can become several: "ß" gives "SS", so
// the initials may be longer than three letters.
std::string upperCased(char32_t cp)
{
    const QString upper = QString::fromUcs4(&cp, 1).toUpper();
    const QByteArray utf8 = upper.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

} // namespace

std::string InitialsCrestGenerator::extractInitials(const std::string &name)
{
    std::vector<char32_t> firsts;
    bool inWord = false;
    std::size_t pos = 0;
    // Stops at the third word, leaving the rest of a long name undecoded. decodeUtf8At is what
    // moves pos forward; nothing else in the loop does.
    while (pos < name.size() && firsts.size() < 3) {
        const char32_t cp = decodeUtf8At(name, pos);
        if (isWhiteSpace(cp)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            firsts.push_back(cp);
        }
    }
    if (firsts.empty())
        return "?";
    std::string initials;
    for (const char32_t cp : firsts)
        initials += upperCased(cp);
    return initials;
}

std::string InitialsCrestGenerator::escapeXml(const std::string &text)
{
    std::string out = text;
    // The ampersand has to go first: done later, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    replaceAll(out, "&", "&amp;");
    replaceAll(out, "<", "&lt;");
    replaceAll(out, ">", "&gt;");
    replaceAll(out, "\"", "&quot;");
    replaceAll(out, "'", "&#039;");
    return out;
}

std::string InitialsCrestGenerator::renderSvg(const std::string &initials, const std::string &fill,
                                              const std::string &textColour)
{
    // 256 times 0.55, 0.45 and 0.35, by the initials' length in UTF-16 code units.
    const auto units = toUtf16(initials).size();
    // A single letter outside the BMP counts as two units and gets 115, as "AB" does. An empty
    // text falls through to 90.
    const int fontSize = units == 1 ? 141 : units == 2 ? 115 : 90;
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 256 256\" width=\"256\" "
           "height=\"256\">\n";
    svg += "  <rect width=\"256\" height=\"256\" rx=\"32\" fill=\"" + escapeXml(fill) + "\"/>\n";
    svg += "  <text x=\"128\" y=\"128\" font-family=\"Inter, system-ui, sans-serif\" font-size=\"" +
           std::to_string(fontSize) + "\" font-weight=\"700\" fill=\"" + escapeXml(textColour) +
           "\" text-anchor=\"middle\" dominant-baseline=\"central\">" + escapeXml(initials) +
           "</text>\n";
    svg += "</svg>";
    return svg;
}

std::string InitialsCrestGenerator::dataUrl(const std::string &name, const std::string &fill,
                                            const std::string &textColour)
{
    const std::string svg = renderSvg(extractInitials(name), fill, textColour);
    const QByteArray encoded =
        QByteArray(svg.data(), static_cast<qsizetype>(svg.size())).toBase64();
    return "data:image/svg+xml;base64," +
           std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}

} // namespace zavro

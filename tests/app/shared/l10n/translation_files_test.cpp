/*
 * Reads the German and English Qt translation sources as plain XML, without loading a translator,
 * and checks that each message is complete. readMessages flattens a catalogue into Message
 * records, and the test then compares each record's forms with its source text. A parse error or
 * an empty catalogue ends the test at once, because the checks per message would pass unnoticed on
 * an empty list.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

struct Message
{
    QString context;
    QString source;
    bool numerus = false;
    // The `type` attribute of the translation element, empty when the element has none, which is
    // what the test demands.
    QString translationType;
    // One text for a plain message, one per numerusform element for a numerus message.
    QStringList forms;
};

/// The messages of a Qt translation file, or a parse error in `error`.
std::vector<Message> readMessages(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open ") + path;
        return {};
    }
    std::vector<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            // A context names itself before its messages, so this name holds for all messages up
            // to the next context.
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // A message's children arrive after its start tag, so it is stored only when the next
            // one begins. The blank record before the first message has no source and is skipped.
            if (!current.source.isNull())
                messages.push_back(current);
            current =
                Message{context, {}, xml.attributes().value("numerus") == QLatin1String("yes")};
        } else if (name == QLatin1String("source")) {
            current.source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            current.translationType = xml.attributes().value("type").toString();
            // readElementText reports an error on child elements, so the forms of a numerus
            // message are left to the numerusform branch.
            if (!current.numerus)
                current.forms = {xml.readElementText()};
        } else if (name == QLatin1String("numerusform")) {
            current.forms.append(xml.readElementText());
        }
    }
    // No further start tag follows the last message, so it is stored here.
    if (!current.source.isNull())
        messages.push_back(current);
    // atEnd also turns true on a parse error, so messages read before it are still returned and
    // the caller has to look at `error` first.
    if (xml.hasError())
        error = path + QStringLiteral(": ") + xml.errorString();
    return messages;
}

QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("%[1-9]"));
    QSet<QString> found;
    for (const auto &match : pattern.globalMatch(text))
        found.insert(match.captured());
    return found;
}

} // namespace

// Both catalogues ship with every text finished: an unfinished, empty or vanished entry, a
// missing plural form, or a translation that drops one of its source's placeholders shows the
// user a source text or a broken sentence.
TEST(TranslationFiles, EveryMessageIsFinishedInGermanAndEnglish)
{
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        const auto path = QStringLiteral(ZAVRO_I18N_DIR "/zavro_%1.ts").arg(language);
        QString error;
        const auto messages = readMessages(path, error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_FALSE(messages.empty());
        for (const auto &message : messages) {
            const auto where =
                (message.context + QStringLiteral(": ") + message.source).toStdString();
            EXPECT_TRUE(message.translationType.isEmpty())
                << message.translationType.toStdString() << " — " << where;
            // German and English both have a singular and a plural form.
            EXPECT_EQ(message.forms.size(), message.numerus ? 2 : 1) << where;
            for (const auto &form : message.forms) {
                EXPECT_FALSE(form.trimmed().isEmpty()) << where;
                // Sets are compared, so a translation may reorder or repeat the markers: "%2 of
                // %1" matches "%1: %2".
                EXPECT_EQ(placeholders(form), placeholders(message.source))
                    << where << " → " << form.toStdString();
            }
            if (message.numerus && !message.forms.empty()) {
                // Only the last form, the plural, must show the number; a singular may spell it
                // out.
                EXPECT_TRUE(message.forms.back().contains(QLatin1String("%n"))) << where;
            }
        }
    }
}

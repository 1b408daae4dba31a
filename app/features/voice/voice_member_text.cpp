/*
 * Derives a member's initials from the name, and a stable colour number from the peer id.
 */
#include "app/features/voice/voice_member_text.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <cstdint>

namespace zavro {

namespace {

/// The first `count` grapheme clusters of `word`.
QString firstGraphemes(const QString &word, int count)
{
    // Cutting at grapheme boundaries keeps a letter together with its combining marks, and never
    // splits a surrogate pair.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    int end = 0;
    for (int i = 0; i < count; ++i) {
        const auto next = finder.toNextBoundary();
        // Past the end the finder returns -1, so a word shorter than the count comes back whole.
        if (next < 0)
            break;
        end = static_cast<int>(next);
    }
    return word.left(end);
}

} // namespace

QString voiceInitials(const QString &name)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(spaces, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    if (words.size() == 1)
        return firstGraphemes(words.front(), 2).toUpper();
    // Words in between are skipped: "anna maria berg" gives "AB", while "anna" alone gives "AN"
    // above.
    return (firstGraphemes(words.front(), 1) + firstGraphemes(words.back(), 1)).toUpper();
}

int voiceAvatarColorIndex(const std::string &peerId)
{
    // FNV-1a: the same on every run and machine, unlike Qt's seeded hash.
    std::uint32_t hash = 2166136261u;
    // Read as unsigned bytes, so that ids beyond ASCII hash alike whether plain char is signed or
    // not.
    for (const unsigned char c : peerId) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<int>(hash % 5u);
}

} // namespace zavro

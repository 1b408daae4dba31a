#include "app/features/tags/tag_sections.h"

#include "domain/features/tags/tag_order.h"

#include "crdt/text/utf16_order.h"

#include <QString>

#include <algorithm>

namespace zavro {
namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

/// The end of the run of digits that starts at `from`.
qsizetype digitRunEnd(const QString &text, qsizetype from)
{
    while (from < text.size() && isDigit(text[from]))
        ++from;
    return from;
}

/// Compares two digit runs by value: without leading zeros the longer run is the larger number,
/// and runs of one length compare digit by digit. Arbitrarily long runs cannot overflow.
int compareDigitRuns(QStringView a, QStringView b)
{
    const auto stripZeros = [](QStringView run) {
        qsizetype i = 0;
        while (i + 1 < run.size() && run[i] == u'0')
            ++i;
        return run.mid(i);
    };
    const auto x = stripZeros(a);
    const auto y = stripZeros(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y, Qt::CaseSensitive);
}

} // namespace

int compareNamesNaturally(std::string_view a, std::string_view b)
{
    const auto x = QString::fromUtf8(a.data(), qsizetype(a.size()));
    const auto y = QString::fromUtf8(b.data(), qsizetype(b.size()));
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < x.size() && j < y.size()) {
        if (isDigit(x[i]) && isDigit(y[j])) {
            const auto endX = digitRunEnd(x, i);
            const auto endY = digitRunEnd(y, j);
            const int byValue =
                compareDigitRuns(QStringView{x}.mid(i, endX - i), QStringView{y}.mid(j, endY - j));
            if (byValue != 0)
                return byValue;
            i = endX;
            j = endY;
            continue;
        }
        if (x[i] != y[j])
            return x[i].unicode() < y[j].unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < x.size() || j < y.size())
        return i < x.size() ? 1 : -1;
    // "Tag 02" and "Tag 2" have one value; the plain order keeps them apart.
    return compareUtf16(a, b);
}

std::vector<TagSection> tagSectionsOf(const std::vector<Tag> &tags)
{
    std::vector<TagSection> sections;
    for (const auto &tag : tags) {
        auto section = std::find_if(sections.begin(), sections.end(), [&](const TagSection &s) {
            return s.category == tag.category;
        });
        if (section == sections.end())
            sections.push_back(TagSection{tag.category, {tag}});
        else
            section->tags.push_back(tag);
    }
    std::stable_sort(sections.begin(), sections.end(),
                     [](const TagSection &a, const TagSection &b) {
                         return compareTagCategories(a.category, b.category) < 0;
                     });
    for (auto &section : sections)
        std::sort(section.tags.begin(), section.tags.end(), [](const Tag &a, const Tag &b) {
            const int byName = compareNamesNaturally(a.name, b.name);
            return byName != 0 ? byName < 0 : lessUtf16(a.uuid, b.uuid);
        });
    return sections;
}

} // namespace zavro

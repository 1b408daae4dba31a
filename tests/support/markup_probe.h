#pragma once

#include "tests/fakes/fake_http_peer.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QString>

#include <string>
#include <string_view>

namespace zavro::test {

/// A hostile peer's texts for view tests: names in markup that a view reading markup draws as a
/// 300 px picture fetched from a fake origin on 127.0.0.1, which counts what reaches it.
class MarkupProbe
{
public:
    /// `name` after a picture tag of the origin: shown as text, the tag reads as it stands.
    std::string title(std::string_view name) const
    {
        return picture().toStdString() + std::string(name);
    }
    /// The picture tag every title starts with.
    QString picture() const { return QStringLiteral("<img src='%1' width='300'>").arg(address()); }
    /// The address of the picture, at the origin.
    QString address() const
    {
        return QStringLiteral("http://127.0.0.1:%1/probe.png").arg(m_origin.port());
    }
    /// The requests that reached the origin.
    int fetches() const { return m_origin.totalRequests(); }

    /// The text items at or below `root` that hold a probe title.
    struct Holders
    {
        /// Shown, as plain text.
        int plain = 0;
        /// Read as markup (rich, styled, Markdown or "auto"), shown or not.
        int markup = 0;
    };
    Holders holders(QQuickItem *root) const
    {
        Holders found;
        QSet<QQuickItem *> seen;
        count(root, seen, found);
        return found;
    }
    /// The same for a whole window, popups and list delegates included.
    Holders holders(const QQuickWindow &window) const
    {
        Holders found;
        QSet<QQuickItem *> seen;
        count(window.contentItem(), seen, found);
        for (auto *item : window.findChildren<QQuickItem *>())
            count(item, seen, found);
        return found;
    }

private:
    void count(QQuickItem *item, QSet<QQuickItem *> &seen, Holders &found) const
    {
        if (!item || seen.contains(item))
            return;
        seen.insert(item);
        const bool text = item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
        if (text && item->property("text").toString().contains(picture())) {
            // Text.PlainText and TextEdit.PlainText are both 0.
            if (item->property("textFormat").toInt() != 0)
                ++found.markup;
            else if (item->isVisible())
                ++found.plain;
        }
        for (auto *child : item->childItems())
            count(child, seen, found);
    }

    FakeHttpPeer m_origin;
};

} // namespace zavro::test

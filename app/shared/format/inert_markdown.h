#pragma once

#include <QString>

namespace zavro {

/// Markdown from a peer (release notes, a legal text) with every picture turned into a link to
/// it: "![plan](https://x/p.png)" reads "!" and the link "plan", so showing the text fetches
/// nothing. Everything else stays Markdown.
QString markdownWithoutPictures(const QString &markdown);

/// `markdownWithoutPictures`, and every "<" as text: no tag opens and no raw HTML of the peer
/// reaches the view, for a Text item that reads the Markdown itself.
QString inertMarkdown(const QString &markdown);

} // namespace zavro

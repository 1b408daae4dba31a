#pragma once

#include <QString>

#include <string>

namespace zavro {

/// A member's initials: "?" without a word, the first two characters of one word, else the first
/// characters of the first and the last word; upper-cased, by user-perceived characters.
QString voiceInitials(const QString &name);
/// The avatar colour of a peer, 0 to 4; the same peer id always gets the same one.
int voiceAvatarColorIndex(const std::string &peerId);

} // namespace zavro

#pragma once

#include <optional>

namespace zavro {

/// Where the box page stands among the routed pages: it lies over the page that was on top when
/// it opened. A page pushed over that one covers it, and a covered box page is not kept: it is
/// torn down (its player and state go) and built anew once the pages above are popped again.
/// Main thread only; owned by the App.
class BoxPageRoute
{
public:
    /// Opens the page over a stack of `depth` routed pages. An open page that is covered moves
    /// on top again.
    void open(int depth);
    void close();
    /// The routed stack holds `depth` pages now. Below the page it lay over, the box page lies
    /// over what is left.
    void stackChanged(int depth);

    bool isOpen() const { return m_baseDepth.has_value(); }
    /// Open and not covered: the page is built while this holds.
    bool isShown() const { return m_baseDepth && m_depth <= *m_baseDepth; }

private:
    std::optional<int> m_baseDepth;
    int m_depth = 0;
};

} // namespace zavro

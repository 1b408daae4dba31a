#pragma once

#include <QObject>

#include <map>

namespace zavro {

/// Room that views at the bottom or end edge of the window (action bars, side bars, floating
/// buttons) keep free of notices, per owner: the stack moves up or in so that it never covers
/// them. Values are distances in logical pixels and never negative. Main thread only.
class AppNoticeInsetRegistry : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// The owner's distance from the bottom edge; an unchanged value notifies nobody.
    void update(const void *owner, double value);
    /// The owner's distance from the end edge.
    void updateEnd(const void *owner, double value);
    /// Forgets the owner on both edges; notifies when it held a value on either.
    void remove(const void *owner);

    /// The largest value on each edge, 0 without any.
    double maxActiveBottomExtent() const;
    double maxActiveEndExtent() const;

Q_SIGNALS:
    void changed();

private:
    void store(std::map<const void *, double> &edge, const void *owner, double value);

    std::map<const void *, double> m_bottom;
    std::map<const void *, double> m_end;
};

} // namespace zavro

/*
 * Keeps one distance per owner for each edge and computes the maximum on demand, so when the owner
 * with the largest value leaves, the next largest counts at once.
 */
#include "app/shared/notices/app_notice_inset_registry.h"

#include <algorithm>

namespace zavro {

namespace {

double largest(const std::map<const void *, double> &edge)
{
    double max = 0;
    for (const auto &[owner, value] : edge)
        max = std::max(max, value);
    return max;
}

} // namespace

void AppNoticeInsetRegistry::store(std::map<const void *, double> &edge, const void *owner,
                                   double value)
{
    // NaN is no room at all.
    const double stored = value > 0 ? value : 0;
    const auto it = edge.find(owner);
    // An owner's first value notifies even when it is 0, because the owner was not in the map yet.
    if (it != edge.end() && it->second == stored)
        return;
    edge[owner] = stored;
    Q_EMIT changed();
}

void AppNoticeInsetRegistry::update(const void *owner, double value)
{
    store(m_bottom, owner, value);
}

void AppNoticeInsetRegistry::updateEnd(const void *owner, double value)
{
    store(m_end, owner, value);
}

void AppNoticeInsetRegistry::remove(const void *owner)
{
    // The sum makes both erases run; a short-circuiting `||` would leave the owner on the end edge
    // once the bottom one matched.
    const bool had = m_bottom.erase(owner) + m_end.erase(owner) > 0;
    if (had)
        Q_EMIT changed();
}

double AppNoticeInsetRegistry::maxActiveBottomExtent() const
{
    return largest(m_bottom);
}

double AppNoticeInsetRegistry::maxActiveEndExtent() const
{
    return largest(m_end);
}

} // namespace zavro

#include "moc_app_notice_inset_registry.cpp"

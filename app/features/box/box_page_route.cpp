#include "app/features/box/box_page_route.h"

#include <algorithm>

namespace zavro {

void BoxPageRoute::open(int depth)
{
    m_depth = depth;
    m_baseDepth = depth;
}

void BoxPageRoute::close()
{
    m_baseDepth.reset();
}

void BoxPageRoute::stackChanged(int depth)
{
    m_depth = depth;
    if (m_baseDepth)
        m_baseDepth = std::min(*m_baseDepth, depth);
}

} // namespace zavro

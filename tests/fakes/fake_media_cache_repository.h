#pragma once

#include "domain/features/media/media_cache_repository.h"

namespace zavro {

/// A media cache whose revision the test bumps.
class FakeMediaCacheRepository : public MediaCacheRepository
{
public:
    Stream<std::int64_t> watchRevision() override { return m_revision.stream(); }
    void bump() { m_revision.add(m_revision.value() + 1); }

private:
    BehaviorSubject<std::int64_t> m_revision{0};
};

} // namespace zavro

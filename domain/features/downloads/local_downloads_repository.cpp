/*
 * Turns the repository's stream of local sessions into results, with stream errors as failures.
 */
#include "domain/features/downloads/local_downloads_repository.h"

#include "core/stream/stream_combinators.h"

namespace zavro {

Stream<Result<std::vector<LocalSessionEntry>>> WatchLocalDownloadsUseCase::call()
{
    return asResults(m_repository.watchAll());
}

} // namespace zavro

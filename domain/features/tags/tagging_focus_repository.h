#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <set>
#include <string>

namespace zavro {

/// The device-local tagging focus of each team: the tag category uuids its tagging board is
/// narrowed to. The empty set is no focus. Not shared and not synchronised. Main thread only.
class TaggingFocusRepository
{
public:
    virtual ~TaggingFocusRepository() = default;

    /// The team's focus now and after every change of it.
    virtual Stream<std::set<std::string>> watchFocus(std::string entityId) = 0;
    /// Replaces the team's focus as a whole; watchers never see it half replaced.
    virtual QCoro::Task<Result<void>> setFocus(std::string entityId,
                                               std::set<std::string> categoryUuids) = 0;
    virtual QCoro::Task<Result<void>> clearFocus(std::string entityId) = 0;
};

} // namespace zavro

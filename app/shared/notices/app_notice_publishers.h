#pragma once

#include "app/shared/notices/state_notice_publisher.h"

#include <functional>
#include <memory>
#include <vector>

namespace zavro {

class ServiceLocator;

/// The App's state publishers around every page, outermost first: the storage budget, the clock
/// hold, the baseline stall, refused documents and the box's refusal. Each starts only when the
/// stream it follows is registered. Main thread only; owned by the App.
class AppNoticePublishers
{
public:
    AppNoticePublishers(ServiceLocator &locator, NoticePublisherContext context);
    ~AppNoticePublishers();

    /// Stops every publisher; notices already up stay.
    void dispose();
    std::size_t count() const { return m_publishers.size(); }

private:
    std::vector<std::unique_ptr<StateNoticePublisher>> m_publishers;
};

} // namespace zavro

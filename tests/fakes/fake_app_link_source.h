#pragma once

#include "app/shared/services/deep_link_service.h"

namespace zavro::test {

/// The platform's link intake as a test drives it: the start link it is given, then `arrive`.
class FakeAppLinkSource final : public AppLinkSource
{
public:
    QCoro::Task<std::optional<QUrl>> initialLink() override
    {
        std::optional<QUrl> link = initial;
        co_return link;
    }
    Stream<QUrl> links() override { return m_links.stream(); }
    void arrive(const QString &link) { m_links.add(QUrl(link)); }

    std::optional<QUrl> initial;

private:
    StreamController<QUrl> m_links;
};

} // namespace zavro::test

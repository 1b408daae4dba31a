#include "data/repositories/box/numeric_url.h"

#include <QHostAddress>
#include <QUrl>

namespace zavro {

namespace {
QUrl parse(std::string_view url)
{
    return QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())),
                QUrl::StrictMode);
}
} // namespace

std::optional<std::string> numericUrl(std::string_view url)
{
    if (url.empty())
        return std::nullopt;
    const QUrl parsed = parse(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    if (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("https"))
        return std::nullopt;
    QHostAddress host;
    if (!host.setAddress(parsed.host()))
        return std::nullopt;
    return parsed.toString(QUrl::FullyEncoded).toStdString();
}

bool isUsableDirectAddress(std::string_view address)
{
    QHostAddress host;
    if (!host.setAddress(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size()))))
        return false;
    if (host.isLoopback() || host.isNull())
        return false;
    if (host.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 v4 = host.toIPv4Address();
        const auto first = v4 >> 24;
        return v4 != 0 && !(first >= 224 && first <= 239);
    }
    const Q_IPV6ADDR v6 = host.toIPv6Address();
    bool allZero = true;
    for (const auto byte : v6.c)
        allZero = allZero && byte == 0;
    return !allZero && v6.c[0] != 0xff;
}

std::optional<std::string> numericPeerUrl(std::string_view url)
{
    auto numeric = numericUrl(url);
    if (!numeric)
        return std::nullopt;
    if (!isUsableDirectAddress(parse(*numeric).host().toStdString()))
        return std::nullopt;
    return numeric;
}

std::string withHost(std::string_view baseUrl, std::string_view address)
{
    QUrl parsed = parse(baseUrl);
    parsed.setHost(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())));
    return parsed.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace zavro

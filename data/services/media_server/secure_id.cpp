/*
 * Fills 128 bits from Qt's system generator, fixes the version and variant bits, and prints them
 * as a UUID without braces.
 */
#include "data/services/media_server/secure_id.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QUuid>

#include <array>
#include <cstdint>

namespace zavro {

std::string secureRandomUuid()
{
    std::array<std::uint32_t, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    QByteArray bytes(reinterpret_cast<const char *>(words.data()), 16);
    // The low four random bits stay: 0xA7 becomes 0x47.
    bytes[6] = static_cast<char>((static_cast<quint8>(bytes[6]) & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<char>((static_cast<quint8>(bytes[8]) & 0x3F) | 0x80); // RFC 4122
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toStdString();
}

} // namespace zavro

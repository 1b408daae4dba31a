/*
 * Draws each byte or character of an id separately from the system generator and writes it as
 * text. Neither function keeps state or compares its result with ids already in use.
 */
#include "domain/ids/document_id_generator.h"

#include <QRandomGenerator>

#include <array>
#include <cstdint>

namespace zavro {

std::string newUuidV4()
{
    std::array<std::uint8_t, 16> bytes{};
    auto *random = QRandomGenerator::system();
    for (auto &byte : bytes)
        byte = static_cast<std::uint8_t>(random->bounded(256));
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(hex[bytes[i] >> 4]);
        text.push_back(hex[bytes[i] & 0x0F]);
    }
    return text;
}

std::string newPrefixedDocumentId(std::string_view prefix)
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // The minus one leaves out the literal's terminating NUL, so 36 characters remain. `bounded`
    // excludes its limit, so indexes run from 0 to 35 and no NUL can enter an id.
    static constexpr int alphabetSize = sizeof(alphabet) - 1;
    auto *random = QRandomGenerator::system();
    std::string id(prefix);
    for (int i = 0; i < 12; ++i)
        id.push_back(alphabet[random->bounded(alphabetSize)]);
    return id;
}

} // namespace zavro

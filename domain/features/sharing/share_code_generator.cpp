/*
 * Turns draws from a `QRandomGenerator` into text for share codes and tokens; both constructors
 * replace a null source with the system generator.
 */
#include "domain/features/sharing/share_code_generator.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace zavro {

ShareCodeGenerator::ShareCodeGenerator(QRandomGenerator *random)
    : m_random(random ? random : QRandomGenerator::system())
{}

std::string ShareCodeGenerator::generate() const
{
    std::string code;
    code.reserve(length);
    for (int i = 0; i < length; ++i)
        code += alphabet[m_random->bounded(static_cast<quint32>(alphabet.size()))];
    return code;
}

SessionShareTokenGenerator::SessionShareTokenGenerator(QRandomGenerator *random)
    : m_random(random ? random : QRandomGenerator::system())
{}

std::string SessionShareTokenGenerator::generate() const
{
    QByteArray bytes(32, '\0');
    for (auto &byte : bytes)
        byte = static_cast<char>(m_random->bounded(256u));
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

} // namespace zavro

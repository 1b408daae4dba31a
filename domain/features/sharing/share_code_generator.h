#pragma once

#include <string>
#include <string_view>

class QRandomGenerator;

namespace zavro {

/// Draws the 8-character share codes behind short URLs. Every share code of the system comes
/// from this generator's source: the platform's secure generator unless a test hands in another.
class ShareCodeGenerator
{
public:
    static constexpr int length = 8;
    static constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

    /// `random` must outlive the generator; none means `QRandomGenerator::system()`.
    explicit ShareCodeGenerator(QRandomGenerator *random = nullptr);

    std::string generate() const;
    QRandomGenerator &random() const { return *m_random; }

private:
    QRandomGenerator *m_random;
};

/// Draws session share tokens: 32 random bytes as unpadded base64url, always 43 characters.
class SessionShareTokenGenerator
{
public:
    explicit SessionShareTokenGenerator(QRandomGenerator *random = nullptr);

    std::string generate() const;

private:
    QRandomGenerator *m_random;
};

} // namespace zavro

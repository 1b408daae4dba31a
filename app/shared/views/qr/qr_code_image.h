#pragma once

#include <QImage>
#include <QString>

#include <string>
#include <vector>

namespace zavro {

/// The QR code of `text` (UTF-8, error correction M), black modules on white, each module
/// `modulePixels` wide, with `quietModules` of white around it; a null image when the text does
/// not fit a code.
QImage qrCodeImage(const std::string &text, int modulePixels, int quietModules = 0);

/// The texts of the QR codes found in an 8-bit grey picture (`stride` bytes per row), in the
/// reader's order; codes without text are left out. Any thread.
std::vector<std::string> readQrCodeTexts(const unsigned char *grey, int width, int height,
                                         int stride);
/// The same for any picture (converted to grey first).
std::vector<std::string> readQrCodeTexts(const QImage &image);

} // namespace zavro

/*
 * Draws text as a QR code picture with libqrencode and reads the texts of QR codes out of pictures
 * with ZXing. No state is kept between calls, and unusable input gives a null image or an empty
 * list. The QImage reader converts to grey and hands its pixels to the raw buffer reader.
 */
#include "app/shared/views/qr/qr_code_image.h"

// ZXing 1.4 gives UTF-8 texts only with this set.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <qrencode.h>

#include <memory>

namespace zavro {

QImage qrCodeImage(const std::string &text, int modulePixels, int quietModules)
{
    if (modulePixels <= 0 || quietModules < 0)
        return {};
    // Version 0 lets the library pick the smallest code that fits. The text is read as a C string,
    // so it ends at its first NUL.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return {};
    const int modules = code->width;
    // The quiet zone counts on both sides: 21 modules with 4 quiet ones at 10 pixels give (21 + 8)
    // * 10 = 290, and the first module starts at pixel 40.
    const int side = (modules + 2 * quietModules) * modulePixels;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // The lowest bit of each byte says whether the module is dark.
            if (!(code->data[y * modules + x] & 1))
                continue;
            const int left = (x + quietModules) * modulePixels;
            const int top = (y + quietModules) * modulePixels;
            for (int row = top; row < top + modulePixels; ++row) {
                // Rows are padded to four bytes, so 290 pixels take 292 bytes and a row's start
                // can't be computed from the width.
                uchar *line = image.scanLine(row);
                std::fill(line + left, line + left + modulePixels, uchar(0));
            }
        }
    }
    return image;
}

std::vector<std::string> readQrCodeTexts(const unsigned char *grey, int width, int height,
                                         int stride)
{
    std::vector<std::string> texts;
    if (!grey || width <= 0 || height <= 0 || stride < width)
        return texts;
    // The view only points at the caller's pixels, which must stay alive until the reading is
    // done.
    const ZXing::ImageView view(grey, width, height, ZXing::ImageFormat::Lum, stride);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    for (const auto &result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        auto text = result.text();
        if (!text.empty())
            texts.push_back(std::move(text));
    }
    return texts;
}

std::vector<std::string> readQrCodeTexts(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    return readQrCodeTexts(grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()));
}

} // namespace zavro

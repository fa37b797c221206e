/*
 * Turns text into a QR picture without touching the disk: the text is encoded as UTF-8, its symbol
 * is painted module by module onto a white image, and that image is written as PNG into a byte
 * array and wrapped in a Base64 data URL.
 */
#include "qrimage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <qrcodegen.hpp>

namespace authcore {

namespace {

constexpr int kQrModulePixels = 6;
constexpr int kQrQuietModules = 4;

QImage drawSymbol(const qrcodegen::QrCode &code)
{
    // A symbol of 21 modules gives (21 + 2 * 4) * 6 = 174 pixels a side, with its first module at
    // pixel 24.
    const int size = code.getSize();
    const int side = (size + 2 * kQrQuietModules) * kQrModulePixels;
    const int margin = kQrQuietModules * kQrModulePixels;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // With a pen, drawRect would cover one more pixel to the right and below, spilling into light
    // neighbours.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (code.getModule(x, y))
                painter.drawRect(margin + kQrModulePixels * x, margin + kQrModulePixels * y,
                                 kQrModulePixels, kQrModulePixels);
        }
    }
    return image;
}

}  // namespace

QString qrRenderer(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QByteArray utf8 = text.toUtf8();
    QImage image;
    try {
        image = drawSymbol(qrcodegen::QrCode::encodeText(utf8.constData(), qrcodegen::QrCode::Ecc::MEDIUM));
    } catch (const qrcodegen::data_too_long &) {
        // More than a version-40 symbol holds at level M: no picture.
        return {};
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

}  // namespace authcore

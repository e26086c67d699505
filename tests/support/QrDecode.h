/*
 * Finds and reads the QR codes in a picture. The image is turned into 8-bit grey, its rows are
 * copied into one packed buffer, and that buffer is handed to a zbar scanner that has only QR
 * enabled. The data of each symbol zbar reports is collected in the order zbar lists them. The
 * scanner and the zbar image live only for this call.
 */
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <zbar.h>

// The QR codes zbar finds in `image`, their data as read.
inline QList<QByteArray> DecodeQrCodes(const QImage& image)
{
    using namespace zbar;
    // Greyscale8 has one byte per pixel, which is the layout the Y800 format set below expects.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // zbar wants tightly packed rows.
    QByteArray pixels;
    pixels.reserve(qsizetype(grey.width()) * grey.height());
    // QImage pads each scan line to a 32-bit boundary, so only `width` bytes of each row are
    // copied.
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // Every symbology is turned off first and then QR alone is turned on, so other barcodes are
    // never reported.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* zimage = zbar_image_create();
    zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(zimage, static_cast<unsigned>(grey.width()), static_cast<unsigned>(grey.height()));
    // No cleanup handler is given, so zbar does not free the buffer; `pixels` owns it and outlives
    // the scan.
    zbar_image_set_data(zimage, pixels.constData(), static_cast<unsigned long>(pixels.size()), nullptr);
    QList<QByteArray> found;
    if (zbar_scan_image(scanner, zimage) > 0) {
        for (const zbar_symbol_t* s = zbar_image_first_symbol(zimage); s; s = zbar_symbol_next(s))
            found << QByteArray(zbar_symbol_get_data(s), static_cast<qsizetype>(zbar_symbol_get_data_length(s)));
    }
    // Each symbol's data was already copied into `found`, so the image that owns the symbols can
    // go.
    zbar_image_destroy(zimage);
    zbar_image_scanner_destroy(scanner);
    return found;
}

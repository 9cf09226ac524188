/*
 * Turns a drawing callback into a 1-bit label bitmap. render paints onto a white RGB32 image sized
 * to the paper in dots, and fromImage compares each pixel with a 4x4 ordered dither to build rows
 * packed most significant bit first. toImage unpacks the bits back into a mono QImage for
 * inspection. The resolution travels on the image as dots per metre, so the painter's drawing
 * scale follows dpi.
 */
#include "LabelBitmap.h"

#include <QPainter>

#include <cmath>
#include <cstring>

namespace {

// A 4x4 ordered dither: thresholds strictly between 0 and 255, so black (0) and white (255) never flip.
constexpr int Bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Thresholds run from 8 to 248 in steps of 16, and the matrix repeats every four dots. At (0,0)
// the threshold is 8 and at (1,0) it is 136, so mid grey 128 is white at the first and black at
// the second.
int threshold(int x, int y) {
    return Bayer4[y & 3][x & 3] * 16 + 8;
}

} // namespace

QSize LabelBitmap::dotsFor(const QSizeF& paperMm, int dpi) {
    // There are 25.4 mm to the inch: a 58 mm side at 203 dpi is 58*203/25.4 ≈ 463.5, rounded to
    // 464 dots.
    return {int(std::lround(paperMm.width() * dpi / 25.4)), int(std::lround(paperMm.height() * dpi / 25.4))};
}

LabelBitmap LabelBitmap::render(const QSizeF& paperMm, int dpi,
                                const std::function<QString(QPainter&)>& drawPage, QString* error) {
    const QSize dots = dotsFor(paperMm, dpi);
    QImage page(dots, QImage::Format_RGB32);
    // The painter scales the template by the image's resolution: 96-dpi pixels become dots.
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    page.setDotsPerMeterX(dotsPerMeter);
    page.setDotsPerMeterY(dotsPerMeter);
    // The white fill comes first because fromImage skips pure white pixels, so unpainted paper
    // stays as zero bits.
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    // The painter is ended before the image is read, so every stroke has reached it.
    const QString failed = drawPage(painter);
    painter.end();
    if (!failed.isEmpty()) {
        if (error)
            *error = failed;
        return {};
    }
    return fromImage(page, dpi);
}

LabelBitmap LabelBitmap::fromImage(const QImage& source, int dpi) {
    // ARGB32 is used as is; qGray ignores alpha, so only a pixel's colour channels decide.
    const QImage image = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    LabelBitmap out;
    out.width = image.width();
    out.height = image.height();
    out.dpi = dpi;
    const int stride = out.bytesPerLine();
    // The bits start cleared, so only dark dots need setting; each row is padded to whole bytes,
    // so a width of 10 gives 2 bytes a line.
    out.bits = QByteArray(stride * out.height, '\0');
    auto* bits = reinterpret_cast<quint8*>(out.bits.data());
    for (int y = 0; y < out.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        quint8* row = bits + y * stride;
        for (int x = 0; x < out.width; ++x) {
            const QRgb p = line[x];
            if (p == 0xFFFFFFFFu)
                continue; // the common case: white paper
            // Dot x sets bit 7 - x%8 of byte x/8: x = 9 sets 0x40 in the second byte.
            if (qGray(p) < threshold(x, y))
                row[x >> 3] |= quint8(0x80 >> (x & 7));
        }
    }
    return out;
}

QImage LabelBitmap::toImage() const {
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // A dpi of 0 leaves the image at its default resolution.
    const int dotsPerMeter = dpi > 0 ? int(std::lround(dpi / 0.0254)) : 0;
    if (dotsPerMeter > 0) {
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), row(y), bytesPerLine());
    return image;
}

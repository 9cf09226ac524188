#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

// A label as a thermal printer prints it: one bit a dot, rows from the top, the leftmost dot in a row
// byte's most significant bit, 1 = black. Rendered at the printer's own resolution, so every barcode
// module the renderer puts on whole dots stays exactly that many dots wide.
struct LabelBitmap {
    int width = 0;  // dots
    int height = 0; // dots
    int dpi = 0;
    QByteArray bits;

    int bytesPerLine() const { return (width + 7) / 8; }
    bool black(int x, int y) const { return (quint8(bits[y * bytesPerLine() + x / 8]) >> (7 - x % 8)) & 1; }
    const char* row(int y) const { return bits.constData() + y * bytesPerLine(); }

    // The paper in whole dots: each side rounded to the nearest dot.
    static QSize dotsFor(const QSizeF& paperMm, int dpi);

    // Draws one label at `dpi` with the painter's origin at the paper's top-left corner. Text is drawn
    // without smoothing (the printer has no grey); grey that remains (pictures, round shapes) is
    // dithered, while pure black and white dots stay exactly as drawn. An error from `drawPage` leaves
    // the result empty and the reason in `error`.
    static LabelBitmap render(const QSizeF& paperMm, int dpi,
                              const std::function<QString(QPainter&)>& drawPage, QString* error = nullptr);

    // The same dots as an image (white background, black dots), for tests and for reading back.
    QImage toImage() const;
    // From an image: a dot is black where the image is darker than the dither threshold there.
    static LabelBitmap fromImage(const QImage& image, int dpi);
};

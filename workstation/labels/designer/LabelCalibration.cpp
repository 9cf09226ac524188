/*
 * Builds the calibration label from a frame shape, two lines and a memo, each placed in
 * millimetres through mm.
 */
#include "LabelCalibration.h"

#include "labels/LabelUnits.h"

namespace {

QRectF mm(double x, double y, double w, double h) {
    return {x * LabelUnits::PixelsPerMm, y * LabelUnits::PixelsPerMm, w * LabelUnits::PixelsPerMm,
            h * LabelUnits::PixelsPerMm};
}

} // namespace

LabelTemplate LabelCalibration::makeTemplate(double widthMm, double heightMm) {
    LabelTemplate report = LabelTemplate::blank(widthMm, heightMm);
    const double inset = FrameInsetMm;
    // For a 58 × 40 mm label the frame spans 2 to 56 mm across and 2 to 38 mm down, the lines
    // cross at 29 and 20 mm, and the note prints those numbers.
    report.addObject(LabelObjectKind::Shape, mm(inset, inset, widthMm - 2 * inset, heightMm - 2 * inset));
    const double cx = widthMm / 2;
    const double cy = heightMm / 2;
    report.addObject(LabelObjectKind::Line, mm(inset, cy, widthMm - 2 * inset, 0));
    report.addObject(LabelObjectKind::Line, mm(cx, inset, 0, heightMm - 2 * inset));
    // The note starts a millimetre inside the frame's corner and ends a millimetre short of the
    // vertical line.
    const LabelObjectRef note =
        report.addObject(LabelObjectKind::Memo, mm(inset + 1, inset + 1, cx - inset - 2, 9));
    note.element->setAttribute(QStringLiteral("Text"),
                               QStringLiteral("Рамка: %1 мм от краёв\r\nКрест: %2 × %3 мм")
                                   .arg(QString::number(inset), QString::number(cx), QString::number(cy)));
    note.element->setAttribute(QStringLiteral("Font.Height"), QStringLiteral("-9"));
    return report;
}

/*
 * Draws a millimetre ruler along one edge of the page view. setScale stores where paper zero falls
 * in the ruler's own pixels and how many pixels make a millimetre, then asks for a repaint.
 * paintEvent walks each visible millimetre from that origin, drawing ticks inward from the edge
 * that faces the page and numbering every tenth.
 */
#include "LabelRuler.h"

#include <QPainter>

#include <cmath>

LabelRuler::LabelRuler(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , orientation(orientation) {
    if (orientation == Qt::Horizontal)
        setFixedHeight(Thickness);
    else
        setFixedWidth(Thickness);
}

void LabelRuler::setScale(double originPx, double pixelsPerMm) {
    origin = originPx;
    perMm = pixelsPerMm;
    update();
}

void LabelRuler::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    QFont small = font();
    small.setPixelSize(9);
    painter.setFont(small);
    const bool horizontal = orientation == Qt::Horizontal;
    const int length = horizontal ? width() : height();
    // Millimetre ticks only where they stay two pixels apart; otherwise every fifth.
    const int every = perMm >= 2 ? 1 : 5;
    // first and last are the millimetres at the ruler's two ends, widened outward by floor and
    // ceil; e.g. origin 30 px at 4 px/mm gives first = floor(-7.5) = -8.
    const int first = int(std::floor(-origin / perMm));
    const int last = int(std::ceil((length - origin) / perMm));
    // Subtracting first % every moves first to a multiple of every, toward zero, so ticks always
    // fall on those multiples; e.g. with every 5, a first of -8 gives -8 - (-3) = -5, and a first
    // of 7 gives 5.
    for (int mm = first - first % every; mm <= last; mm += every) {
        const double at = origin + mm * perMm;
        // Nearly full height at each tenth, half at each fifth, a quarter otherwise; with
        // Thickness 20 that is 18, 10 and 5 px.
        const int tick = mm % 10 == 0 ? Thickness - 2 : (mm % 5 == 0 ? Thickness / 2 : Thickness / 4);
        if (horizontal)
            painter.drawLine(QPointF(at, Thickness), QPointF(at, Thickness - tick));
        else
            painter.drawLine(QPointF(Thickness, at), QPointF(Thickness - tick, at));
        if (mm % 10 == 0) {
            if (horizontal) {
                painter.drawText(QPointF(at + 2, 9), QString::number(mm));
            } else {
                // Vertical numbers are turned 90 degrees about a point 9 px in and 2 px past the
                // tick, so they read along the ruler; save and restore keep the turn from reaching
                // the next tick.
                painter.save();
                painter.translate(9, at + 2);
                painter.rotate(90);
                painter.drawText(QPointF(0, 0), QString::number(mm));
                painter.restore();
            }
        }
    }
}

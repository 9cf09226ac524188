/*
 * Scales a widget and all its descendants by multiplier/divisor: font size, minimum size, any
 * bounded maximum size and geometry. scaleWidgetBy first saves every font, then scaleOne scales
 * each widget from its saved font.
 */
#include "WidgetScaling.h"

#include <QWidget>

namespace {

// Integer division truncates: 801 * 3 / 4 = 2403 / 4 = 600.
int scaled(int value, int multiplier, int divisor) {
    return value * multiplier / divisor;
}

void scaleOne(QWidget* w, QFont font, int multiplier, int divisor) {
    // A point size keeps fractions, so 9 pt at 3/4 becomes 6.75; a pixel size is truncated, so 13
    // px becomes 39 / 4 = 9.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * multiplier / divisor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(scaled(font.pixelSize(), multiplier, divisor));
    w->setFont(font);

    const QSize minimum = w->minimumSize();
    w->setMinimumSize(scaled(minimum.width(), multiplier, divisor),
                      scaled(minimum.height(), multiplier, divisor));
    const QSize maximum = w->maximumSize();
    // An unbounded maximum stays unbounded, since scaling it would set a real limit.
    if (maximum.width() < QWIDGETSIZE_MAX)
        w->setMaximumWidth(scaled(maximum.width(), multiplier, divisor));
    if (maximum.height() < QWIDGETSIZE_MAX)
        w->setMaximumHeight(scaled(maximum.height(), multiplier, divisor));
    const QRect g = w->geometry();
    w->setGeometry(scaled(g.x(), multiplier, divisor), scaled(g.y(), multiplier, divisor),
                   scaled(g.width(), multiplier, divisor), scaled(g.height(), multiplier, divisor));
}

} // namespace

void scaleWidgetBy(QWidget* widget, int multiplier, int divisor) {
    // Fonts are inherited: read every one before changing any, or children would shrink twice.
    QList<QWidget*> widgets = widget->findChildren<QWidget*>();
    widgets.prepend(widget);
    QList<QFont> fonts;
    for (QWidget* w : widgets)
        fonts << w->font();
    for (qsizetype i = 0; i < widgets.size(); ++i)
        scaleOne(widgets.at(i), fonts.at(i), multiplier, divisor);
}

/*
 * Rescales a widget tree in place by an integer ratio. scaleWidgetBy() first reads the font of the
 * widget and of each descendant, then scales each one's font, size limits and geometry, and then
 * the margins and spacing of every layout below it. lowerButtonsToTheirText() works on its own and
 * only ever lowers button minimum heights.
 */
#include "WidgetScaling.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLayout>
#include <QWidget>

namespace {

int scaled(int value, int multiplier, int divisor) {
    // Multiplying before the integer division keeps the fraction: 10 at 3/4 gives 30/4 = 7, where
    // dividing first would give 6.
    return value * multiplier / divisor;
}

void scaleOne(QWidget* w, QFont font, int multiplier, int divisor) {
    // A font holds either a point size or a pixel size, with the other reading -1, so only the
    // size in use is scaled.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * multiplier / divisor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(scaled(font.pixelSize(), multiplier, divisor));
    w->setFont(font);

    const QSize minimum = w->minimumSize();
    w->setMinimumSize(scaled(minimum.width(), multiplier, divisor),
                      scaled(minimum.height(), multiplier, divisor));
    const QSize maximum = w->maximumSize();
    // QWIDGETSIZE_MAX means no limit; scaling it would set a real limit.
    if (maximum.width() < QWIDGETSIZE_MAX)
        w->setMaximumWidth(scaled(maximum.width(), multiplier, divisor));
    if (maximum.height() < QWIDGETSIZE_MAX)
        w->setMaximumHeight(scaled(maximum.height(), multiplier, divisor));
    const QRect g = w->geometry();
    w->setGeometry(scaled(g.x(), multiplier, divisor), scaled(g.y(), multiplier, divisor),
                   scaled(g.width(), multiplier, divisor), scaled(g.height(), multiplier, divisor));
}

void scaleLayout(QLayout* layout, int multiplier, int divisor) {
    const QMargins m = layout->contentsMargins();
    layout->setContentsMargins(scaled(m.left(), multiplier, divisor), scaled(m.top(), multiplier, divisor),
                               scaled(m.right(), multiplier, divisor),
                               scaled(m.bottom(), multiplier, divisor));
    // A grid's two spacings are scaled separately. In other layouts a spacing of -1, which means
    // the style's default, is left as it is.
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        grid->setHorizontalSpacing(scaled(grid->horizontalSpacing(), multiplier, divisor));
        grid->setVerticalSpacing(scaled(grid->verticalSpacing(), multiplier, divisor));
    } else if (layout->spacing() > 0) {
        layout->setSpacing(scaled(layout->spacing(), multiplier, divisor));
    }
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
    // The room around and between the controls shrinks with them.
    QList<QLayout*> layouts = widget->findChildren<QLayout*>();
    for (QLayout* layout : layouts)
        scaleLayout(layout, multiplier, divisor);
}

void lowerButtonsToTheirText(QWidget* widget) {
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        const int needed = button->sizeHint().height();
        // Only a minimum above the hinted height is lowered; a smaller one is kept.
        if (button->minimumHeight() > needed)
            button->setMinimumHeight(needed);
    }
}

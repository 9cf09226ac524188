#pragma once

class QWidget;

// Shrinks a widget and everything in it by multiplier/divisor (3/4 for an 800x480 screen): fonts,
// fixed and minimum sizes, and the geometry of children that are not in a layout.
void scaleWidgetBy(QWidget* widget, int multiplier, int divisor);

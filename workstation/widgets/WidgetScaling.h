#pragma once

class QWidget;

// Shrinks a widget and everything in it by multiplier/divisor (3/4 for an 800x480 screen): fonts,
// fixed and minimum sizes, the margins and spacing of its layouts, and the geometry of children that are
// not in a layout.
void scaleWidgetBy(QWidget* widget, int multiplier, int divisor);

// Lowers the minimum height of every button in a widget to what its text needs, where it was made
// taller (the large packing buttons on an 800x480 screen).
void lowerButtonsToTheirText(QWidget* widget);

#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// Windows and dialogs open wholly on the screen they appear on, the small 800x480 panels of a packing
// line included.
namespace ScreenFit {

// A window frame moved, and shrunk where it is larger, so that it lies inside `available`.
QRect clamped(const QRect& frame, const QRect& available);

// What a window's frame adds around its inside: the real margins once the window manager has framed it,
// a title bar and thin borders until then.
QMargins frameMargins(const QWidget& window);

// The screen a top-level widget shows on: the one holding its middle once it is shown (or when it has no
// parent window), else its parent window's, else the primary screen.
QScreen* screenOf(const QWidget& window);

// The inside size a window can have on its screen: `wanted`, shrunk so that it fits with its frame.
QSize fittingSize(const QWidget& window, const QSize& wanted);

// Places a window of this inside size in the middle of its screen, shrunk to the screen when it is larger.
void centre(QWidget& window, const QSize& wanted);

// Keeps a window's frame inside its screen: moved in, and shrunk when it is larger than the screen.
void keepOnScreen(QWidget& window);

} // namespace ScreenFit

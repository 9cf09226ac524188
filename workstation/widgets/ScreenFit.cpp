#include "ScreenFit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// A title bar and borders as window managers draw them, for a window not framed yet.
const QMargins UnframedEstimate(4, 32, 4, 4);

QRect frameRect(const QWidget& window, const QPoint& topLeft, const QSize& inside) {
    const QMargins m = ScreenFit::frameMargins(window);
    return QRect(topLeft, inside.grownBy(m));
}

// The smallest inside a window takes: its own minimum, or its layout's before the layout has set it.
QSize smallest(const QWidget& window) {
    QSize size = window.minimumSize();
    if (window.layout() && window.layout()->sizeConstraint() == QLayout::SetDefaultConstraint)
        size = size.expandedTo(window.minimumSizeHint());
    return size;
}

// Moves and resizes a window so that its frame becomes `frame` inside `available`, or as near to it as
// the window's smallest size allows.
void applyFrame(QWidget& window, const QRect& frame, const QRect& available) {
    const QMargins m = ScreenFit::frameMargins(window);
    const QSize inside = frame.size().shrunkBy(m).expandedTo(smallest(window));
    window.resize(inside);
    const QRect placed = ScreenFit::clamped(QRect(frame.topLeft(), inside.grownBy(m)), available);
    window.move(placed.topLeft()); // a window's position is its frame's
}

} // namespace

QRect ScreenFit::clamped(const QRect& frame, const QRect& available) {
    const QSize size = frame.size().boundedTo(available.size());
    const int left = std::clamp(frame.left(), available.left(), available.right() + 1 - size.width());
    const int top = std::clamp(frame.top(), available.top(), available.bottom() + 1 - size.height());
    return QRect(QPoint(left, top), size);
}

QMargins ScreenFit::frameMargins(const QWidget& window) {
    if (window.windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QRect frame = window.frameGeometry();
    const QRect inside = window.geometry();
    if (frame == inside)
        return UnframedEstimate;
    return QMargins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                    frame.bottom() - inside.bottom());
}

QScreen* ScreenFit::screenOf(const QWidget& window) {
    const QWidget* parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    // A dialog not shown yet has no place of its own: it will open over its parent.
    if (window.isVisible() || !parent)
        if (QScreen* screen = QGuiApplication::screenAt(window.frameGeometry().center()))
            return screen;
    if (parent)
        if (QScreen* screen = QGuiApplication::screenAt(parent->frameGeometry().center()))
            return screen;
    return QGuiApplication::primaryScreen();
}

QSize ScreenFit::fittingSize(const QWidget& window, const QSize& wanted) {
    const QScreen* screen = screenOf(window);
    if (!screen)
        return wanted;
    return wanted.boundedTo(screen->availableGeometry().size().shrunkBy(frameMargins(window)));
}

void ScreenFit::centre(QWidget& window, const QSize& wanted) {
    const QScreen* screen = screenOf(window);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame = frameRect(window, QPoint(), wanted);
    frame.moveCenter(available.center());
    applyFrame(window, clamped(frame, available), available);
}

void ScreenFit::keepOnScreen(QWidget& window) {
    const QScreen* screen = screenOf(window);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = frameRect(window, window.pos(), window.size());
    const QRect fitted = clamped(frame, available);
    if (fitted != frame)
        applyFrame(window, fitted, available);
}

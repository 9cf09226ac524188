/*
 * Edits a label template by pointer and keyboard over a preview image of it. Document changes
 * re-render the image; paintEvent scales it and overlays margins, grid, object outlines and the
 * selection. The mouse handlers select, move, resize and rubber-band objects. Positions live in
 * two spaces, paper pixels of the template and widget pixels, joined by scale() and Border. A
 * press records the drag state, moves only repaint a preview of it, and the document changes once,
 * on release.
 */
#include "LabelCanvas.h"

#include "LabelDesignerDocument.h"
#include "LabelPreviewImage.h"
#include "labels/LabelUnits.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cmath>

const QString LabelCanvas::VariableMimeType = QStringLiteral("application/x-quorvel-label-variable");

namespace {

// Side of a handle square in screen pixels; handleAt accepts a pointer within this distance of a
// handle's centre on each axis.
constexpr int HandleSize = 6;
// How far a pointer may wander, in screen pixels, between press and release of a click; any further and
// the press is a drag. (The system's drag distance is too coarse at high zoom.)
constexpr int ClickSlack = 3;
// Bounds for every zoom, including fitZoom's result.
constexpr double MinZoom = 0.25;
constexpr double MaxZoom = 8;
// A new field dropped from the variable list, in millimetres.
constexpr double FieldWidthMm = 30;
constexpr double FieldHeightMm = 5;

} // namespace

LabelCanvas::LabelCanvas(LabelDesignerDocument& document, QWidget* parent)
    : QWidget(parent)
    , document(document) {
    setObjectName(QStringLiteral("LabelCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    // A change may alter the paper size, so the image is re-rendered and the widget resized; a
    // selection change only repaints, since the selection is drawn over the image.
    connect(&document, &LabelDesignerDocument::changed, this, [this] {
        renderPage();
        resize(sizeHint());
        update();
    });
    connect(&document, &LabelDesignerDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    renderPage();
    resize(sizeHint());
}

void LabelCanvas::setLookup(const LabelExpression::Lookup& value) {
    lookup = value;
    // The lookup feeds the preview's expressions, so the image is rendered again.
    renderPage();
    update();
}

void LabelCanvas::setPrintDpi(int dpi) {
    // Non-positive or unchanged resolutions are ignored; the image is rendered at the printer's
    // dpi so the preview shows its dots.
    if (dpi <= 0 || dpi == dotsPerInch)
        return;
    dotsPerInch = dpi;
    renderPage();
    update();
}

void LabelCanvas::setZoom(double zoom) {
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    // An unchanged zoom after clamping emits nothing.
    if (zoom == zoomFactor)
        return;
    zoomFactor = zoom;
    renderPage();
    resize(sizeHint());
    update();
    emit zoomChanged(zoomFactor);
}

double LabelCanvas::fitZoom(const QSize& viewport) const {
    const QSizeF paper = document.report().pageLayout().paperSizeMm() * LabelUnits::PixelsPerMm;
    // Logical dpi over 96 converts paper pixels to screen pixels at zoom 1; the smaller ratio fits
    // the whole page, so 1.6 by width and 1.2 by height give 1.2.
    const double screen = logicalDpiX() / 96.0;
    const double byWidth = (viewport.width() - 2 * Border) / (paper.width() * screen);
    const double byHeight = (viewport.height() - 2 * Border) / (paper.height() * screen);
    return std::clamp(std::min(byWidth, byHeight), MinZoom, MaxZoom);
}

void LabelCanvas::setSnapToGrid(bool on) {
    snap = on;
    update();
}

void LabelCanvas::setGridMm(double mm) {
    // A non-positive grid is ignored, keeping the last one.
    if (mm > 0)
        grid = mm;
    update();
}

double LabelCanvas::scale() const {
    // Widget pixels per paper pixel: at 144 logical dpi and zoom 2 this is 3.
    return logicalDpiX() / 96.0 * zoomFactor;
}

QPointF LabelCanvas::toPaper(const QPointF& widgetPos) const {
    return (widgetPos - QPointF(Border, Border)) / scale();
}

QPointF LabelCanvas::toWidget(const QPointF& paperPos) const {
    return paperPos * scale() + QPointF(Border, Border);
}

// Rounds to the nearest grid line: with a 0.5 mm grid, 1.3 mm becomes 1.5 mm.
double LabelCanvas::snapped(double paperPx) const {
    if (!snap)
        return paperPx;
    const double step = grid * LabelUnits::PixelsPerMm;
    return std::round(paperPx / step) * step;
}

QSize LabelCanvas::sizeHint() const {
    const QSizeF paper = document.report().pageLayout().paperSizeMm() * LabelUnits::PixelsPerMm * scale();
    // Rounded up so the last partial pixel of the page fits, plus Border on both sides.
    return QSize(int(std::ceil(paper.width())) + 2 * Border, int(std::ceil(paper.height())) + 2 * Border);
}

void LabelCanvas::renderPage() {
    QString error;
    rendered = LabelPreviewImage::render(document.report(), lookup, dotsPerInch, &error);
    // Emitted only when the text changes, including back to empty, so listeners can clear a
    // problem they show.
    if (error != lastRenderError) {
        lastRenderError = error;
        emit renderProblem(error);
    }
}

void LabelCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const double s = scale();
    const LabelPage paper = document.report().pageLayout();
    const QRectF page(QPointF(Border, Border), paper.paperSizeMm() * LabelUnits::PixelsPerMm * s);
    // Made smaller, the printer's dots are blended; made larger, each dot shows as the block it prints.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, page.width() < rendered.width());
    painter.drawImage(page, rendered);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

    // Margins, then the grid as dots where they stay apart enough to read.
    painter.setPen(QPen(QColor(160, 160, 255), 0, Qt::DashLine));
    const QMarginsF margins = paper.marginsMm() * LabelUnits::PixelsPerMm * s;
    painter.drawRect(page.marginsRemoved(margins));
    const double step = grid * LabelUnits::PixelsPerMm * s;
    // Rows and columns start at the page's top-left corner, so the dots fall on the same lines
    // snapped() rounds to.
    if (step >= 4) {
        painter.setPen(QPen(QColor(190, 190, 190), 1));
        for (double x = page.left(); x <= page.right(); x += step)
            for (double y = page.top(); y <= page.bottom(); y += step)
                painter.drawPoint(QPointF(x, y));
    }

    // Every object's outline, so empty texts and white shapes can still be found.
    painter.setPen(QPen(QColor(150, 150, 150), 0, Qt::DotLine));
    for (const ConstLabelObjectRef& o : document.report().objects()) {
        const QRectF r = document.report().objectBounds(o);
        painter.drawRect(QRectF(toWidget(r.topLeft()), r.size() * s));
    }

    // While dragging, the selection is drawn where release would put it; the document still holds
    // the old bounds.
    const QPointF moved = drag == Drag::Move ? moveDelta(dragNow) : QPointF();
    const QStringList& selected = document.selection();
    for (const QString& name : selected) {
        QRectF r = (drag == Drag::Resize ? resizedRect(dragNow) : document.bounds(name)).translated(moved);
        const QRectF onScreen(toWidget(r.topLeft()), r.size() * s);
        painter.setPen(QPen(QColor(0, 90, 220), 0, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(onScreen);
        // Handles appear only for a single selection, the only case handleAt allows a resize from.
        if (selected.size() == 1) {
            painter.setPen(QPen(QColor(0, 90, 220)));
            painter.setBrush(Qt::white);
            for (const QPointF& p : handlePoints(r))
                painter.drawRect(
                    QRectF(p - QPointF(HandleSize / 2.0, HandleSize / 2.0), QSizeF(HandleSize, HandleSize)));
        }
    }
    if (drag == Drag::Rubber) {
        painter.setPen(QPen(QColor(0, 90, 220), 0, Qt::DotLine));
        painter.setBrush(QColor(0, 90, 220, 30));
        // The band runs from the press to the pointer, both kept in paper pixels.
        painter.drawRect(QRectF(toWidget(dragStart), toWidget(dragNow)).normalized());
    }
}

QString LabelCanvas::objectAt(const QPointF& paperPos) const {
    // Topmost first; thin lines get a few screen pixels of slack.
    const double slack = 3 / scale();
    const QList<ConstLabelObjectRef> objects = document.report().objects();
    for (auto o = objects.crbegin(); o != objects.crend(); ++o) {
        // Normalized so a rectangle stored with negative width or height still contains points.
        const QRectF r =
            document.report().objectBounds(*o).normalized().adjusted(-slack, -slack, slack, slack);
        // A hit object without a Name returns an empty string, the same as a miss.
        if (r.contains(paperPos))
            return o->element->attribute(QStringLiteral("Name"));
    }
    return {};
}

QList<QPointF> LabelCanvas::handlePoints(const QRectF& r) const {
    const QPointF tl = toWidget(r.topLeft());
    const QPointF br = toWidget(r.bottomRight());
    const QPointF c = (tl + br) / 2;
    // Handle indices: 0 top-left, 1 top middle, 2 top-right, 3 right middle, 4 bottom-right, 5
    // bottom middle, 6 bottom-left, 7 left middle, all in widget pixels.
    return {tl, {c.x(), tl.y()}, {br.x(), tl.y()}, {br.x(), c.y()},
            br, {c.x(), br.y()}, {tl.x(), br.y()}, {tl.x(), c.y()}};
}

int LabelCanvas::handleAt(const QPointF& widgetPos) const {
    if (document.selection().size() != 1)
        return -1;
    const QList<QPointF> points = handlePoints(document.bounds(document.selection().first()));
    // The lowest index wins where the handles of a small object overlap.
    for (int i = 0; i < points.size(); ++i)
        if (std::abs(points[i].x() - widgetPos.x()) <= HandleSize &&
            std::abs(points[i].y() - widgetPos.y()) <= HandleSize)
            return i;
    return -1;
}

QRectF LabelCanvas::resizedRect(const QPointF& paperPos) const {
    QRectF r = startRect;
    if (!dragMoved)
        return r;
    const double x = snapped(paperPos.x());
    const double y = snapped(paperPos.y());
    // Handles 0..7 clockwise from top-left: which edges each one drags.
    if (handle == 0 || handle == 6 || handle == 7)
        r.setLeft(std::min(x, r.right()));
    if (handle == 2 || handle == 3 || handle == 4)
        r.setRight(std::max(x, r.left()));
    if (handle == 0 || handle == 1 || handle == 2)
        r.setTop(std::min(y, r.bottom()));
    if (handle == 4 || handle == 5 || handle == 6)
        r.setBottom(std::max(y, r.top()));
    return r;
}

QPointF LabelCanvas::moveDelta(const QPointF& paperPos) const {
    // Not yet a drag: the object stays where it is, off the grid or not.
    if (!dragMoved)
        return {};
    // The first selected object's corner lands on the grid; the others keep their distance to it.
    const QPointF wanted = startRect.topLeft() + (paperPos - dragStart);
    // With a 10-pixel step, a corner at 13 dragged by 24 wants 37 and snaps to 40, so every
    // selected object moves by 27.
    return QPointF(snapped(wanted.x()), snapped(wanted.y())) - startRect.topLeft();
}

bool LabelCanvas::farFromPress(const QPointF& widgetPos) const {
    // Once a drag has moved it stays a drag, even back near the press point.
    return dragMoved || (widgetPos.toPoint() - pressedAt).manhattanLength() >= ClickSlack;
}

void LabelCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    setFocus();
    dragMoved = false;
    pressedAt = event->position().toPoint();
    dragStart = dragNow = toPaper(event->position());
    // A handle under the pointer takes precedence over any object beneath it.
    handle = handleAt(event->position());
    if (handle >= 0) {
        drag = Drag::Resize;
        startRect = document.bounds(document.selection().first());
        return;
    }
    // Shift or Ctrl toggles the hit object in or out of the selection.
    const bool adding = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    const QString hit = objectAt(dragStart);
    QStringList selection = document.selection();
    if (hit.isEmpty()) {
        if (!adding)
            document.setSelection({});
        drag = Drag::Rubber;
        return;
    }
    // Removing an object by toggle starts no drag.
    if (adding && selection.contains(hit)) {
        selection.removeAll(hit);
        document.setSelection(selection);
        drag = Drag::None;
        return;
    }
    if (adding)
        selection.append(hit);
    else if (!selection.contains(hit))
        selection = {hit};
    else
        selection.move(selection.indexOf(hit), 0); // the grabbed object leads the snap
    document.setSelection(selection);
    drag = Drag::Move;
    // startRect holds the leading object's bounds, which moveDelta snaps.
    startRect = document.bounds(selection.first());
}

void LabelCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF paper = toPaper(event->position());
    // Emitted in millimetres on every move, dragging or not.
    emit cursorMoved(paper * LabelUnits::MmPerPixel);
    if (drag == Drag::None) {
        const int h = handleAt(event->position());
        static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                 Qt::SizeHorCursor};
        // Opposite handles share a cursor: 0 and 4 the falling diagonal, 1 and 5 vertical, 2 and 6
        // the rising diagonal, 3 and 7 horizontal.
        setCursor(h >= 0 ? shapes[h % 4] : Qt::ArrowCursor);
        return;
    }
    // Inside the click slack the preview does not move, so a plain click leaves objects untouched.
    if (!farFromPress(event->position()))
        return;
    dragMoved = true;
    dragNow = paper;
    update();
}

void LabelCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || drag == Drag::None)
        return;
    // Judged again at release, since a quick click may bring no move event.
    dragMoved = farFromPress(event->position());
    if (dragMoved)
        dragNow = toPaper(event->position());
    const Drag finished = drag;
    drag = Drag::None;
    // An undo while the button was down may have taken the selection away.
    if (finished != Drag::Rubber && document.selectedObjects().isEmpty()) {
        update();
        return;
    }
    switch (finished) {
    case Drag::Move:
        if (const QPointF delta = moveDelta(dragNow); !delta.isNull())
            document.moveSelection(delta);
        break;
    case Drag::Resize:
        // A resize without movement leaves the bounds as they were.
        if (dragMoved)
            document.setBounds(document.selection().first(), resizedRect(dragNow));
        break;
    case Drag::Rubber: {
        const QRectF band = QRectF(dragStart, dragNow).normalized();
        // Shift or Ctrl at release adds the band's objects to the current selection; otherwise
        // they replace it.
        QStringList selection = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)
                                    ? document.selection()
                                    : QStringList();
        for (const ConstLabelObjectRef& o : document.report().objects()) {
            const QString name = o.element->attribute(QStringLiteral("Name"));
            // The tiny widening gives zero-width or zero-height objects such as lines an area the
            // band can intersect; unnamed objects cannot be selected.
            if (!name.isEmpty() &&
                band.intersects(document.report().objectBounds(o).normalized().adjusted(0, 0, 0.01, 0.01)) &&
                !selection.contains(name))
                selection.append(name);
        }
        document.setSelection(selection);
        break;
    }
    case Drag::None:
        break;
    }
    update();
}

void LabelCanvas::keyPressEvent(QKeyEvent* event) {
    // Arrow keys nudge by a tenth of a millimetre, with Shift by a millimetre; the grid does not apply.
    const double step = (event->modifiers() & Qt::ShiftModifier ? 1.0 : 0.1) * LabelUnits::PixelsPerMm;
    QPointF delta;
    switch (event->key()) {
    case Qt::Key_Left:
        delta = {-step, 0};
        break;
    case Qt::Key_Right:
        delta = {step, 0};
        break;
    case Qt::Key_Up:
        delta = {0, -step};
        break;
    case Qt::Key_Down:
        delta = {0, step};
        break;
    case Qt::Key_Delete:
        document.deleteSelection();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Nudges apply only with a selection; Delete reaches the document whatever is selected.
    if (!document.selection().isEmpty())
        document.moveSelection(delta, LabelDesignerDocument::MergeNudge);
}

void LabelCanvas::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore(); // the scroll area scrolls
        return;
    }
    // 1.25 and 0.8 undo each other, so a notch in then out returns to the same zoom; setZoom
    // clamps the result.
    setZoom(zoomFactor * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
    event->accept();
}

void LabelCanvas::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags carrying a variable name are accepted, on entry and on every move, so only those
    // can drop.
    if (event->mimeData()->hasFormat(VariableMimeType))
        event->acceptProposedAction();
}

void LabelCanvas::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(VariableMimeType))
        event->acceptProposedAction();
}

void LabelCanvas::dropEvent(QDropEvent* event) {
    const QString variable = QString::fromUtf8(event->mimeData()->data(VariableMimeType));
    if (variable.isEmpty())
        return;
    const QPointF at = toPaper(event->position());
    // The field's top-left corner is snapped; its size stays 30 × 5 mm.
    const QRectF bounds(QPointF(snapped(at.x()), snapped(at.y())),
                        QSizeF(FieldWidthMm, FieldHeightMm) * LabelUnits::PixelsPerMm);
    // The variable name goes in brackets as the field's text.
    document.insert(LabelObjectKind::Memo, bounds,
                    {{QStringLiteral("Text"), QLatin1Char('[') + variable + QLatin1Char(']')}});
    event->acceptProposedAction();
    // Focus returns to the canvas so its keys work after the drop.
    setFocus();
}

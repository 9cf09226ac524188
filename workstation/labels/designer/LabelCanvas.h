#pragma once

#include "labels/LabelExpression.h"
#include "labels/PdfLabelOutput.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class LabelDesignerDocument;

// The label page at its true size times the zoom, drawn by the same renderer as printing and at the
// printer's resolution, with the grid, the objects' outlines and the selection's handles over it. Mouse and
// keys select, move and resize; moves and resizes snap to the grid while snapping is on and become one undo
// step each. A press that does not travel a few pixels is a click: it selects and changes nothing.
class LabelCanvas : public QWidget {
    Q_OBJECT

public:
    // Where a variable dragged from the variable list is carried.
    static const QString VariableMimeType;
    // Space around the paper, in screen pixels.
    static constexpr int Border = 16;

    LabelCanvas(LabelDesignerDocument& document, QWidget* parent = nullptr);

    void setLookup(const LabelExpression::Lookup& lookup);
    // The resolution labels print at. The page is drawn at it and scaled to the screen, so a barcode
    // has the width its whole printer dots give it, and a layout printing would refuse is reported.
    void setPrintDpi(int dpi);
    int printDpi() const { return dotsPerInch; }

    // 1 is true size: a millimetre of paper is a millimetre of screen.
    double zoom() const { return zoomFactor; }
    void setZoom(double zoom);
    // The zoom at which the whole page fits into `viewport`.
    double fitZoom(const QSize& viewport) const;

    double gridMm() const { return grid; }
    bool snapToGrid() const { return snap; }
    void setSnapToGrid(bool on);
    void setGridMm(double mm);

    // Screen pixels per template pixel, and the conversions between widget and paper positions.
    double scale() const;
    QPointF toPaper(const QPointF& widgetPos) const;
    QPointF toWidget(const QPointF& paperPos) const;
    // A paper coordinate (96-dpi pixels) on the nearest grid line when snapping is on.
    double snapped(double paperPx) const;

    // The rendering problem of the current values, if any (a barcode that cannot hold its text, or one
    // that printing would refuse at the print resolution).
    QString renderError() const { return lastRenderError; }
    QSize sizeHint() const override;

signals:
    void zoomChanged(double zoom);
    void cursorMoved(const QPointF& paperMm);
    void renderProblem(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Drag { None, Move, Resize, Rubber };

    void renderPage();
    QString objectAt(const QPointF& paperPos) const;
    // The handle (0..7, clockwise from top-left) of the single selected object under a widget position.
    int handleAt(const QPointF& widgetPos) const;
    QList<QPointF> handlePoints(const QRectF& paperRect) const;
    QRectF resizedRect(const QPointF& paperPos) const;
    QPointF moveDelta(const QPointF& paperPos) const;
    // The pointer has gone further than a click's slack from where the button went down (or did so since).
    bool farFromPress(const QPointF& widgetPos) const;

    LabelDesignerDocument& document;
    LabelExpression::Lookup lookup;
    QImage rendered;
    QString lastRenderError;
    double zoomFactor = 1;
    int dotsPerInch = PdfLabelOutput::DefaultDpi;
    double grid = 1;
    bool snap = true;

    Drag drag = Drag::None;
    bool dragMoved = false; // the pointer has gone the drag distance since the press
    QPoint pressedAt;       // widget pixels
    QPointF dragStart;      // paper pixels
    QPointF dragNow;
    int handle = -1;
    QRectF startRect; // the first selected object's frame when the drag began
};

#pragma once

#include "BarcodeSymbol.h"
#include "LabelExpression.h"
#include "LabelObjectKind.h"
#include "LabelOutput.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <optional>

class LabelTemplate;
class QPainter;

// Draws one label page of a template with QPainter at the paint device's own resolution. The template
// is prepared once (objects placed, fonts and pictures resolved); each label then fills in its values
// (texts expanded, barcodes encoded) and draws. Filling fails as a whole, before anything is drawn, so
// a label whose barcode cannot be encoded is never half printed.
class LabelRenderer {
public:
    explicit LabelRenderer(const LabelTemplate& report);

    // Set when the template cannot print at all (an object on negative coordinates).
    const QString& error() const { return error_; }
    // Objects skipped and fonts substituted, one line each, for the status bar.
    const QStringList& warnings() const { return warnings_; }
    QSizeF paperSizeMm() const { return paperMm; }

    // The text of a barcode object, used literally and with its own check digit off (the stored code
    // of an item or container). False when the template has no such barcode.
    bool setBarcodeText(const QString& objectName, const QString& text);

    // One label's values.
    struct Filled {
        QStringList texts;             // per object: the memo text with its variables replaced
        QList<BarcodeSymbol> barcodes; // per object: the encoded barcode (empty for other kinds)
    };
    // Empty result and `error` set when a barcode cannot hold its text.
    std::optional<Filled> fill(const LabelExpression::Lookup& value, QString* error = nullptr) const;

    // Draws the label with its top-left paper corner at the painter's origin, in device pixels.
    void draw(QPainter& painter, const Filled& values) const;

    // Fills the values and sends job.copies pages to the output, shifted by the printer calibration
    // offset (millimetres, rounded to whole dots of the device). Empty when printed, else the reason;
    // a label that cannot be filled never reaches the output.
    QString print(LabelOutput& output, const LabelOutput::Job& job, const LabelExpression::Lookup& value,
                  const QPointF& offsetMm = {}) const;

private:
    struct Item {
        LabelObjectKind kind = LabelObjectKind::Unsupported;
        QString name;
        QRectF rect; // 96-dpi pixels on the paper
        int rotation = 0;
        int frameTyp = 0;
        double frameWidth = 1;
        QColor frameColor = Qt::black;
        QColor fill;
        QString text;
        QFont font;
        QColor textColor = Qt::black;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
        bool wordWrap = true;
        bool clipped = true; // text stays inside its frame
        double gapX = 2;
        double gapY = 1;
        QString barType;
        bool calcCheckSum = false;
        bool showText = true;
        bool literalText = false;
        double zoom = 1;
        QImage image;
        bool stretched = false;
        bool keepAspect = true;
        bool center = false;
        QString shape;
        double curve = 0;
    };

    Item readItem(const class Fr3Element& e, const QRectF& rect);
    void drawItem(QPainter& painter, const Item& item, const QString& text, const BarcodeSymbol& barcode,
                  double scale) const;
    void drawMemo(QPainter& painter, const Item& item, const QString& text, const QRectF& box,
                  double scale) const;
    void drawBarcode(QPainter& painter, const Item& item, const BarcodeSymbol& symbol, const QRect& box,
                     double scale) const;
    void drawPicture(QPainter& painter, const Item& item, const QRectF& box) const;
    void drawShape(QPainter& painter, const Item& item, const QRectF& box, double scale) const;
    void drawFrame(QPainter& painter, const Item& item, const QRectF& box, double scale) const;

    QList<Item> items;
    QSizeF paperMm;
    QString error_;
    QStringList warnings_;
};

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

    // Set when the template cannot print at all (an object on negative coordinates or of negative size).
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
        QStringList warnings;          // what prints, but not as designed (an empty barcode value)
    };
    // Empty result and `error` set when a barcode cannot hold its text.
    std::optional<Filled> fill(const LabelExpression::Lookup& value, QString* error = nullptr) const;

    // Draws the label with its top-left paper corner at the painter's origin, in device pixels.
    void draw(QPainter& painter, const Filled& values) const;

    // Whether every barcode lies on the paper at this resolution, its modules on whole dots: the reason
    // when one does not (wider than the label, or off its edge). A barcode whose template lets it stretch
    // to its frame (AutoSize False) is narrowed to whole dots that fit, with a line in `warnings`.
    QString checkLayout(const Filled& values, double dotsPerInch, QStringList* warnings = nullptr) const;

    // Fills the values and sends job.copies pages to the output, shifted by the printer calibration
    // offset (millimetres, rounded to whole dots of the device). Empty when printed, else the reason;
    // a label that cannot be filled or laid out never reaches the output. What printed but not as
    // designed is added to `warnings`, one line each.
    QString print(LabelOutput& output, const LabelOutput::Job& job, const LabelExpression::Lookup& value,
                  const QPointF& offsetMm = {}, QStringList* warnings = nullptr) const;
    // Several labels filled beforehand (a batch) in one job: job.labels is set to their number.
    QString print(LabelOutput& output, LabelOutput::Job job, const QList<Filled>& labels,
                  const QPointF& offsetMm = {}, QStringList* warnings = nullptr) const;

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
        bool autoSize = true; // the symbol keeps its Zoom; False: it may narrow to fit its frame
        bool literalText = false;
        double zoom = 1;
        QImage image;
        bool stretched = false;
        bool keepAspect = true;
        bool center = false;
        QString shape;
        double curve = 0;
    };

    // Where a barcode's modules fall: whole dots each, centred in its frame (turned by its rotation).
    struct BarcodePlacement {
        int moduleDots = 1;
        int left = 0;       // dots from the frame's start to the symbol's, along the bars' row
        int symbolDots = 0; // quiet zones included
        int length = 0;     // the frame along the bars' row
        int height = 0;
        bool narrowed = false; // fewer dots a module than Zoom asks, to fit the frame
        QRectF onPage;         // the symbol, quiet zones included, in device pixels on the paper
    };
    BarcodePlacement placeBarcode(const Item& item, const BarcodeSymbol& symbol, double scale) const;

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

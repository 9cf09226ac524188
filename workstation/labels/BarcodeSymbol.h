#pragma once

#include <QList>
#include <QString>

// A linear barcode as zint lays it out, in modules (the narrowest bar's width): bars as exact
// rectangles, quiet zones included in the width, the human-readable text as placed strings. The
// renderer turns modules into whole printer dots.
class BarcodeSymbol {
public:
    struct Bar {
        double x, y, width, height; // modules
    };
    struct Text {
        QString text;
        double x;        // modules; the anchor of `align`
        double baseline; // modules from the top
        double size;     // font pixel size in modules
        Qt::Alignment align;
    };

    // Encodes `text` in the symbology named by a template's BarType (bcCodeEAN13, bcCode128, ...).
    // With `calcCheckSum` off the text is encoded as it stands, so an EAN-13 must carry its own correct
    // check digit. Failure leaves error() set (a short Russian reason with zint's own words).
    static BarcodeSymbol encode(const QString& barType, const QString& text, bool calcCheckSum,
                                bool showText);

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }

    QList<Bar> bars;
    QList<Text> texts;
    double width = 0;     // modules, quiet zones included
    double height = 0;    // modules, text included
    double barHeight = 0; // the height of an ordinary bar (guard bars may reach below it)

private:
    QString error_;
};

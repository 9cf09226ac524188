#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Reads a label PDF back as a person and a scanner would: its text (pdftotext), the barcodes a scanner
// finds on its pages rasterised at a printer's resolution (pdftoppm + zbarimg), its page count and size.
namespace LabelPdfProbe {
QString text(const QString& pdf);
QStringList barcodes(const QString& pdf, int dpi); // "EAN-13:...", one per symbol found on any page
int pages(const QString& pdf);
QSizeF pageSizeMm(const QString& pdf);         // of the first page
QImage firstPage(const QString& pdf, int dpi); // rasterised in grey, as a printer of that resolution would
} // namespace LabelPdfProbe

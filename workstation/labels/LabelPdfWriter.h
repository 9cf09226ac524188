#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <memory>

class QPaintDevice;

// Label pages as a PDF of our own. Shapes and bars go in as vectors exactly where the painter puts them
// (so bars drawn on whole dots of the resolution stay on them), text as glyphs of fonts whose procedures
// are made once per process (PdfGlyphPrograms) with a map back to the characters, so the text reads back
// and searches; pictures as compressed images. Only what labels draw is supported: solid colours, no
// gradients or transparency (the painter draws those as an image).
class LabelPdfWriter {
public:
    LabelPdfWriter(QSizeF paperMm, int dpi);
    ~LabelPdfWriter();
    LabelPdfWriter(const LabelPdfWriter&) = delete;
    LabelPdfWriter& operator=(const LabelPdfWriter&) = delete;

    // The next page, for one painter from its top-left corner in dots of the resolution; the page before
    // must be painted (its painter ended) first.
    QPaintDevice& newPage();
    // The whole file.
    QByteArray finish(const QString& title, const QString& creator) const;

    // What the pages share, and the page the painter draws on (inside the writer).
    class Document;
    class Page;

private:
    std::unique_ptr<Document> document;
    std::unique_ptr<Page> page;
};

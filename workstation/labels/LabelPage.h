#pragma once

#include <QMarginsF>
#include <QSizeF>

class Fr3Element;

// The paper of a label page (TfrxReportPage) in millimetres. A landscape page already holds the swapped
// width and height, so the size is used as written.
struct LabelPage {
    double paperWidthMm = 210;
    double paperHeightMm = 297;
    double leftMarginMm = 10;
    double topMarginMm = 10;
    double rightMarginMm = 10;
    double bottomMarginMm = 10;
    bool landscape = false;

    static LabelPage read(const Fr3Element& page);
    // Writes the size and margins back into the page element (the designer's page settings).
    void writeTo(Fr3Element& page) const;

    QSizeF paperSizeMm() const { return {paperWidthMm, paperHeightMm}; }
    QMarginsF marginsMm() const { return {leftMarginMm, topMarginMm, rightMarginMm, bottomMarginMm}; }
    // Both sides above zero and within LabelUnits::MaxPaperMm.
    bool hasUsableSize() const;
};

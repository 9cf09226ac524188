/*
 * Reads and writes a label page's paper size, margins and orientation as attributes of its page
 * element.
 */
#include "LabelPage.h"

#include "Fr3Element.h"
#include "LabelUnits.h"

LabelPage LabelPage::read(const Fr3Element& page) {
    LabelPage p;
    // Each read passes the field's default (A4, 10 mm margins) as the second argument of number().
    p.paperWidthMm = page.number(QStringLiteral("PaperWidth"), p.paperWidthMm);
    p.paperHeightMm = page.number(QStringLiteral("PaperHeight"), p.paperHeightMm);
    p.leftMarginMm = page.number(QStringLiteral("LeftMargin"), p.leftMarginMm);
    p.topMarginMm = page.number(QStringLiteral("TopMargin"), p.topMarginMm);
    p.rightMarginMm = page.number(QStringLiteral("RightMargin"), p.rightMarginMm);
    p.bottomMarginMm = page.number(QStringLiteral("BottomMargin"), p.bottomMarginMm);
    // Only the exact value "poLandscape" means landscape; any other value, or none, reads as
    // portrait.
    p.landscape = page.attribute(QStringLiteral("Orientation")) == QLatin1String("poLandscape");
    return p;
}

void LabelPage::writeTo(Fr3Element& page) const {
    page.setNumber(QStringLiteral("PaperWidth"), paperWidthMm);
    page.setNumber(QStringLiteral("PaperHeight"), paperHeightMm);
    // 256 is the custom size: a label never matches a named sheet.
    page.setAttribute(QStringLiteral("PaperSize"), QStringLiteral("256"));
    page.setNumber(QStringLiteral("LeftMargin"), leftMarginMm);
    page.setNumber(QStringLiteral("RightMargin"), rightMarginMm);
    page.setNumber(QStringLiteral("TopMargin"), topMarginMm);
    page.setNumber(QStringLiteral("BottomMargin"), bottomMarginMm);
    if (landscape)
        page.setAttribute(QStringLiteral("Orientation"), QStringLiteral("poLandscape"));
    else
        page.removeAttribute(QStringLiteral("Orientation"));
}

bool LabelPage::hasUsableSize() const {
    // A NaN side fails these comparisons and so counts as unusable.
    return paperWidthMm > 0 && paperHeightMm > 0 && paperWidthMm <= LabelUnits::MaxPaperMm &&
           paperHeightMm <= LabelUnits::MaxPaperMm;
}

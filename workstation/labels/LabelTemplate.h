#pragma once

#include "Fr3Element.h"
#include "LabelObjectKind.h"
#include "LabelPage.h"

#include <QList>
#include <QRectF>

// An object of the label page and the band that holds it (null when it sits on the page itself).
template <typename Element> struct BasicLabelObjectRef {
    Element* element = nullptr;
    Element* band = nullptr;
    LabelObjectKind kind = LabelObjectKind::Unsupported;
};
using LabelObjectRef = BasicLabelObjectRef<Fr3Element>;
using ConstLabelObjectRef = BasicLabelObjectRef<const Fr3Element>;

// A label template: the report's XML tree (root TfrxReport) and typed access to the parts a label uses.
// The first TfrxReportPage is the label; its objects sit on the page or in bands whose Top places them.
// Geometry is in 96-dpi pixels, as in the file; "page" coordinates are measured from the paper's
// top-left corner, so they include the margins and the band's Top.
//
// Object pointers stay valid until an object is added or removed; take them afresh after that.
class LabelTemplate {
public:
    Fr3Element root{QStringLiteral("TfrxReport")};

    // An empty template with one page of this size and no margins (what a new label starts from).
    static LabelTemplate blank(double widthMm, double heightMm);

    Fr3Element* page();
    const Fr3Element* page() const;
    // The page's paper; the format's defaults when the template has no page.
    LabelPage pageLayout() const;

    // Objects in file order: those on the page, band objects in their band's place.
    QList<LabelObjectRef> objects();
    QList<ConstLabelObjectRef> objects() const;
    // Bands of the label page in file order.
    QList<Fr3Element*> bands();

    // Objects are found by name without regard to case, as the report engine does.
    LabelObjectRef findObject(const QString& name);
    ConstLabelObjectRef findObject(const QString& name) const;

    // Where the object's frame lies on the paper (96-dpi pixels), and moving it there: the object keeps
    // its band and its Left/Top are written relative to it.
    QRectF objectBounds(const ConstLabelObjectRef& object) const;
    QRectF objectBounds(const LabelObjectRef& object) const;
    void setObjectBounds(const LabelObjectRef& object, const QRectF& pageBounds);

    // "Memo1", "Memo2"...: the first name with this prefix not used by any element of the report.
    QString uniqueName(const QString& prefix) const;
    // Appends a new object with the attributes the designer starts from; `band` null puts it on the page.
    // Null element in the result when the template has no page.
    LabelObjectRef addObject(LabelObjectKind kind, const QRectF& pageBounds, Fr3Element* band = nullptr);
    bool removeObject(const QString& name);

    // The offset of a band's (or the page's, for null) coordinates on the paper.
    QPointF bandOrigin(const Fr3Element* band) const;

    static bool isBand(const Fr3Element& element);
};

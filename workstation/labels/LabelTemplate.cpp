/*
 * Reads and edits a label template held as an element tree. The report page is looked up by tag
 * under the root, and objects are gathered from the page and from the bands directly on it.
 * Geometry moves between band-relative Left/Top and paper coordinates by adding the margins and
 * the band's offset. A new object gets a name unused anywhere in the tree and kind-specific
 * starting attributes before it is appended, and removal finds the object by name and erases it
 * from its holder.
 */
#include "LabelTemplate.h"

#include "LabelUnits.h"

#include <QSet>

namespace {

// The label page is found under the root by this tag; page() and everything built on it go through
// this lookup.
const QString ReportPageTag = QStringLiteral("TfrxReportPage");

// Objects directly on the page and in bands: every Tfrx element that is not a band. Other children of
// the page (none in practice) are no objects.
bool isObjectElement(const Fr3Element& e) {
    // The Tfrx prefix alone would also match bands, so bands are excluded here and collectObjects
    // looks inside them instead.
    return e.tag.startsWith(QLatin1String("Tfrx")) && !LabelTemplate::isBand(e);
}

// Walks two levels only: a band child of the page adds its own object children with that band
// recorded, and any other object child is added with a null band. Anything nested deeper is not
// collected. The template lets the const and mutable objects() share this walk.
template <typename Ref, typename Element> void collectObjects(Element& page, QList<Ref>& out) {
    for (auto& child : page.children) {
        if (LabelTemplate::isBand(child)) {
            for (auto& inBand : child.children)
                if (isObjectElement(inBand))
                    out.append({&inBand, &child, LabelObjectKinds::fromTag(inBand.tag)});
        } else if (isObjectElement(child)) {
            out.append({&child, nullptr, LabelObjectKinds::fromTag(child.tag)});
        }
    }
}

// Takes the Name of every element in the whole tree, not only page objects, lower-cased so that
// uniqueName ignores case as findObject does.
void collectNames(const Fr3Element& e, QSet<QString>& names) {
    const QString name = e.attribute(QStringLiteral("Name"));
    if (!name.isEmpty())
        names.insert(name.toLower());
    for (const Fr3Element& c : e.children)
        collectNames(c, names);
}

// Writes the attributes the designer starts a new object from; memos and barcodes share the font
// lambda, and pictures and unsupported kinds get nothing.
void setDefaults(Fr3Element& e, LabelObjectKind kind) {
    const auto font = [&e] {
        e.setAttribute(QStringLiteral("Font.Charset"), QStringLiteral("204"));
        e.setAttribute(QStringLiteral("Font.Color"), QStringLiteral("0"));
        e.setAttribute(QStringLiteral("Font.Height"), QStringLiteral("-13"));
        e.setAttribute(QStringLiteral("Font.Name"), QStringLiteral("Arial"));
        e.setAttribute(QStringLiteral("Font.Style"), QStringLiteral("0"));
    };
    switch (kind) {
    case LabelObjectKind::Memo:
        font();
        e.setAttribute(QStringLiteral("Text"), QString());
        break;
    case LabelObjectKind::BarCode:
        e.setAttribute(QStringLiteral("BarType"), QStringLiteral("bcCodeEAN13"));
        e.setAttribute(QStringLiteral("CalcCheckSum"), QStringLiteral("False"));
        e.setAttribute(QStringLiteral("Rotation"), QStringLiteral("0"));
        e.setAttribute(QStringLiteral("ShowText"), QStringLiteral("True"));
        e.setAttribute(QStringLiteral("Text"), QStringLiteral("4600000000008"));
        e.setAttribute(QStringLiteral("Zoom"), QStringLiteral("1"));
        font();
        break;
    case LabelObjectKind::Line:
        e.setAttribute(QStringLiteral("Diagonal"), QStringLiteral("False"));
        break;
    case LabelObjectKind::Shape:
        e.setAttribute(QStringLiteral("Shape"), QStringLiteral("skRectangle"));
        break;
    case LabelObjectKind::Picture:
    case LabelObjectKind::Unsupported:
        break;
    }
}

} // namespace

// Puts a data page first and the report page second under the root, with the paper written through
// LabelPage so pageLayout() reads it back.
LabelTemplate LabelTemplate::blank(double widthMm, double heightMm) {
    LabelTemplate t;
    t.root.attributes = {{QStringLiteral("Version"), QStringLiteral("4.0")},
                         {QStringLiteral("DotMatrixReport"), QStringLiteral("False")},
                         {QStringLiteral("PreviewOptions.Buttons"), QStringLiteral("4095")},
                         {QStringLiteral("PreviewOptions.Zoom"), QStringLiteral("1")},
                         {QStringLiteral("PrintOptions.Printer"), QStringLiteral("Default")},
                         {QStringLiteral("PrintOptions.PrintOnSheet"), QStringLiteral("0")},
                         {QStringLiteral("ScriptLanguage"), QStringLiteral("PascalScript")},
                         {QStringLiteral("ScriptText.Text"), QStringLiteral("begin\r\n\r\nend.")}};
    Fr3Element data(QStringLiteral("TfrxDataPage"));
    data.attributes = {{QStringLiteral("Name"), QStringLiteral("Data")},
                       {QStringLiteral("Height"), QStringLiteral("1000")},
                       {QStringLiteral("Width"), QStringLiteral("1000")}};
    Fr3Element page(ReportPageTag);
    page.setAttribute(QStringLiteral("Name"), QStringLiteral("Page1"));
    LabelPage paper;
    paper.paperWidthMm = widthMm;
    paper.paperHeightMm = heightMm;
    paper.leftMarginMm = paper.topMarginMm = paper.rightMarginMm = paper.bottomMarginMm = 0;
    paper.writeTo(page);
    t.root.children = {data, page};
    return t;
}

Fr3Element* LabelTemplate::page() {
    return root.child(ReportPageTag);
}

const Fr3Element* LabelTemplate::page() const {
    return root.child(ReportPageTag);
}

LabelPage LabelTemplate::pageLayout() const {
    const Fr3Element* p = page();
    return p ? LabelPage::read(*p) : LabelPage();
}

QList<LabelObjectRef> LabelTemplate::objects() {
    QList<LabelObjectRef> out;
    if (Fr3Element* p = page())
        collectObjects(*p, out);
    return out;
}

QList<ConstLabelObjectRef> LabelTemplate::objects() const {
    QList<ConstLabelObjectRef> out;
    if (const Fr3Element* p = page())
        collectObjects(*p, out);
    return out;
}

QList<Fr3Element*> LabelTemplate::bands() {
    QList<Fr3Element*> out;
    if (Fr3Element* p = page())
        for (Fr3Element& c : p->children)
            if (isBand(c))
                out.append(&c);
    return out;
}

// Linear search over objects(), so it finds only what collectObjects gathers; when names differ
// only in case the first in file order wins, and an empty ref means not found.
LabelObjectRef LabelTemplate::findObject(const QString& name) {
    for (const LabelObjectRef& o : objects())
        if (o.element->attribute(QStringLiteral("Name")).compare(name, Qt::CaseInsensitive) == 0)
            return o;
    return {};
}

ConstLabelObjectRef LabelTemplate::findObject(const QString& name) const {
    // Reuses the mutable search, which writes nothing, and rewraps the result as a const ref.
    const LabelObjectRef o = const_cast<LabelTemplate*>(this)->findObject(name);
    return {o.element, o.band, o.kind};
}

QPointF LabelTemplate::bandOrigin(const Fr3Element* band) const {
    const LabelPage paper = pageLayout();
    // Margins are millimetres, so they are converted: a 5 mm left margin starts band coordinates 5
    // × 96 / 25.4 ≈ 18.9 pixels in, and a band adds its own Left and Top.
    QPointF origin(paper.leftMarginMm * LabelUnits::PixelsPerMm, paper.topMarginMm * LabelUnits::PixelsPerMm);
    if (band)
        origin += QPointF(band->number(QStringLiteral("Left")), band->number(QStringLiteral("Top")));
    return origin;
}

QRectF LabelTemplate::objectBounds(const ConstLabelObjectRef& object) const {
    const Fr3Element& e = *object.element;
    // With no margins, band Top 40, object Top 10 and Height 20, the frame runs from y 50 to 70 on
    // the paper.
    return QRectF(bandOrigin(object.band) +
                      QPointF(e.number(QStringLiteral("Left")), e.number(QStringLiteral("Top"))),
                  QSizeF(e.number(QStringLiteral("Width")), e.number(QStringLiteral("Height"))));
}

QRectF LabelTemplate::objectBounds(const LabelObjectRef& object) const {
    return objectBounds(ConstLabelObjectRef{object.element, object.band, object.kind});
}

void LabelTemplate::setObjectBounds(const LabelObjectRef& object, const QRectF& pageBounds) {
    // The inverse of objectBounds: in that same band a page y of 50 is stored as Top 10, while
    // Width and Height need no offset.
    const QPointF local = pageBounds.topLeft() - bandOrigin(object.band);
    Fr3Element& e = *object.element;
    e.setNumber(QStringLiteral("Left"), local.x());
    e.setNumber(QStringLiteral("Top"), local.y());
    e.setNumber(QStringLiteral("Width"), pageBounds.width());
    e.setNumber(QStringLiteral("Height"), pageBounds.height());
}

QString LabelTemplate::uniqueName(const QString& prefix) const {
    QSet<QString> names;
    collectNames(root, names);
    // Counts up from 1 and stops at the first free number: with Memo1 and memo2 taken, the prefix
    // Memo gives Memo3.
    for (int n = 1;; ++n) {
        const QString candidate = prefix + QString::number(n);
        if (!names.contains(candidate.toLower()))
            return candidate;
    }
}

LabelObjectRef LabelTemplate::addObject(LabelObjectKind kind, const QRectF& pageBounds, Fr3Element* band) {
    Fr3Element* holder = band ? band : page();
    // Without a page there is nowhere to put the object, and an unsupported kind has no tag to
    // create.
    if (!holder || kind == LabelObjectKind::Unsupported)
        return {};
    Fr3Element e(LabelObjectKinds::tag(kind));
    e.setAttribute(QStringLiteral("Name"), uniqueName(LabelObjectKinds::namePrefix(kind)));
    // Bounds and defaults are written while the element is still local, before it is moved into
    // the holder.
    const LabelObjectRef placed{&e, band, kind};
    setObjectBounds(placed, pageBounds);
    setDefaults(e, kind);
    holder->children.push_back(std::move(e));
    // The pointer is taken from the list after push_back, because the local element was moved from
    // and the append may have moved its siblings.
    return {&holder->children.back(), band, kind};
}

bool LabelTemplate::removeObject(const QString& name) {
    const LabelObjectRef o = findObject(name);
    if (!o.element)
        return false;
    Fr3Element* holder = o.band ? o.band : page();
    // The element's index is recovered by subtracting the start of its holder's storage, which
    // requires the children to be stored contiguously.
    const auto at = holder->children.begin() + (o.element - holder->children.data());
    holder->children.erase(at);
    return true;
}

// An exact tag match against a fixed set; any other Tfrx tag counts as an object for
// isObjectElement.
bool LabelTemplate::isBand(const Fr3Element& element) {
    static const QSet<QString> bandTags = {
        QStringLiteral("TfrxReportTitle"),   QStringLiteral("TfrxReportSummary"),
        QStringLiteral("TfrxPageHeader"),    QStringLiteral("TfrxPageFooter"),
        QStringLiteral("TfrxMasterData"),    QStringLiteral("TfrxDetailData"),
        QStringLiteral("TfrxSubdetailData"), QStringLiteral("TfrxDataBand4"),
        QStringLiteral("TfrxDataBand5"),     QStringLiteral("TfrxDataBand6"),
        QStringLiteral("TfrxHeader"),        QStringLiteral("TfrxFooter"),
        QStringLiteral("TfrxGroupHeader"),   QStringLiteral("TfrxGroupFooter"),
        QStringLiteral("TfrxColumnHeader"),  QStringLiteral("TfrxColumnFooter"),
        QStringLiteral("TfrxChild"),         QStringLiteral("TfrxOverlay"),
        QStringLiteral("TfrxNullBand"),
    };
    return bandTags.contains(element.tag);
}

/*
 * Draws label templates whose objects come from Fr3Element attributes. The constructor turns each
 * visible, supported object into an Item once, collecting warnings and the first layout error.
 * fill() then expands one label's values and encodes its barcodes into a Filled, with one text and
 * one symbol per Item in the same order. print() hands the Filled labels to a LabelOutput, whose
 * callback checks barcode fit at the device's resolution, shifts by the operator's offset and
 * draws. Template positions are 96-dpi pixels, scaled by the painter's logical DPI over 96.
 */
#include "LabelRenderer.h"

#include "LabelTemplate.h"
#include "LabelUnits.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {

const QString FontName = QStringLiteral("Font.Name");

// Degrees to quarter turns in 0..3: -90 gives 3, 450 gives 1, and 45 truncates to 0.
int quarterTurns(int rotation) {
    return ((rotation / 90) % 4 + 4) % 4;
}

// Picture.PropData: a length-prefixed class name, then the graphic's stream, which for some classes
// starts with a 4-byte size. Images are found by their own signature after the class name.
QImage decodePicture(const QString& hex) {
    // The hex is turned to bytes, and the first byte gives the class name's length.
    const QByteArray data = QByteArray::fromHex(hex.toLatin1());
    if (data.isEmpty())
        return {};
    const int nameLength = quint8(data[0]);
    const QByteArray stream = data.mid(1 + nameLength);
    for (const QByteArray& signature :
         {QByteArray("\x89PNG"), QByteArray("\xFF\xD8"), QByteArray("BM"), QByteArray("GIF8")}) {
        const qsizetype at = stream.indexOf(signature);
        // Allowing a signature up to 8 bytes in covers the 4-byte size some classes put first. A
        // match that fails to decode falls through to the next signature.
        if (at >= 0 && at <= 8) {
            QImage image = QImage::fromData(stream.mid(at));
            if (!image.isNull())
                return image;
        }
    }
    return {};
}

// Fonts made to the same widths as the Windows fonts templates name: text lands where it was designed,
// so the substitution is not worth a word in the status bar.
bool isMetricTwin(const QString& family, const QString& substitute) {
    // The requested family is matched ignoring case, the substitute exactly.
    static const QList<std::pair<QString, QString>> twins = {
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
    };
    for (const auto& [windows, twin] : twins)
        if (family.compare(windows, Qt::CaseInsensitive) == 0 && substitute == twin)
            return true;
    return false;
}

QFont fontOf(const Fr3Element& e, QStringList& warnings) {
    const QString family = e.attribute(FontName, QStringLiteral("Arial"));
    QFont font(family);
    // Font.Height < 0 is the glyph height in 96-dpi pixels; some files give Font.Size in points.
    double points = 10;
    // Font.Height wins over Font.Size; for example, Font.Height = -13 gives 13 × 72 / 96 = 9.75
    // pt. With neither attribute, or a non-positive result, the size is 10 pt.
    if (e.hasAttribute(QStringLiteral("Font.Height")))
        points = std::abs(e.number(QStringLiteral("Font.Height"), -13)) * 72.0 / 96.0;
    else if (e.hasAttribute(QStringLiteral("Font.Size")))
        points = e.number(QStringLiteral("Font.Size"), 10);
    font.setPointSizeF(points > 0 ? points : 10);
    // Font.Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out, so 5 is bold and underlined.
    const int style = e.integer(QStringLiteral("Font.Style"), 0);
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    // The warning names the family Qt actually chose. A repeated line is kept once, and a metric
    // twin is not reported.
    if (!QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        const QString substitute = QFontInfo(font).family();
        const QString line = QStringLiteral("шрифт «%1» заменён на «%2»").arg(family, substitute);
        if (!isMetricTwin(family, substitute) && !warnings.contains(line))
            warnings.append(line);
    }
    return font;
}

Qt::Alignment alignmentOf(const Fr3Element& e) {
    Qt::Alignment align;
    const QString h = e.attribute(QStringLiteral("HAlign"));
    // Unknown or missing values fall back to left and top.
    align |= h == QLatin1String("haRight")    ? Qt::AlignRight
             : h == QLatin1String("haCenter") ? Qt::AlignHCenter
             : h == QLatin1String("haBlock")  ? Qt::AlignJustify
                                              : Qt::AlignLeft;
    const QString v = e.attribute(QStringLiteral("VAlign"));
    align |= v == QLatin1String("vaBottom")   ? Qt::AlignBottom
             : v == QLatin1String("vaCenter") ? Qt::AlignVCenter
                                              : Qt::AlignTop;
    return align;
}

// The transform that makes drawing into (0, 0, w, h) fill `box` rotated counter-clockwise by quarter
// turns; w and h are swapped for a quarter or three-quarter turn. Whole-dot boxes stay on whole dots.
QTransform turnInto(const QRectF& box, int turns, QSizeF* size) {
    // Example with turn 1 on box (10, 20, 100 × 30): the drawing size is 30 × 100, local (30, 0)
    // lands on (10, 20), and local (0, 100) lands on (110, 50).
    QTransform t;
    switch (turns) {
    case 1:
        t.translate(box.left(), box.bottom());
        t.rotate(-90);
        *size = {box.height(), box.width()};
        break;
    case 2:
        t.translate(box.right(), box.bottom());
        t.rotate(180);
        *size = box.size();
        break;
    case 3:
        t.translate(box.right(), box.top());
        t.rotate(90);
        *size = {box.height(), box.width()};
        break;
    default:
        t.translate(box.left(), box.top());
        *size = box.size();
        break;
    }
    return t;
}

// Composes with the painter's current transform, so the caller must save and restore around it, as
// drawItem does.
QSizeF rotateInto(QPainter& painter, const QRectF& box, int turns) {
    QSizeF size;
    painter.setTransform(turnInto(box, turns, &size), true);
    return size;
}

} // namespace

LabelRenderer::LabelRenderer(const LabelTemplate& report)
    : paperMm(report.pageLayout().paperSizeMm()) {
    QList<const Fr3Element*> hiddenBands;
    // An object is skipped when it or its band is hidden. An unsupported object is skipped with a
    // warning and gets no Item, so items holds only drawable objects.
    for (const ConstLabelObjectRef& o : report.objects()) {
        const Fr3Element& e = *o.element;
        const QString name = e.attribute(QStringLiteral("Name"));
        if (!e.flag(QStringLiteral("Visible"), true) ||
            (o.band && !o.band->flag(QStringLiteral("Visible"), true)))
            continue;
        if (o.kind == LabelObjectKind::Unsupported) {
            warnings_.append(QStringLiteral("объект «%1» (%2) пропущен").arg(name, e.tag));
            continue;
        }
        // Only the first problem is kept in error_. Later objects are still read, but both print()
        // overloads refuse every label while error_ is set; a left edge of -0.4 passes, -0.6 does
        // not.
        const QRectF rect = report.objectBounds(o);
        // Half a pixel of slack: designers round positions, and a hair over the edge prints fine.
        if (error_.isEmpty() && (rect.left() < -0.5 || rect.top() < -0.5))
            error_ = QStringLiteral("объект «%1» за краем страницы (отрицательные координаты)").arg(name);
        // A line's Width and Height give its direction; any other object of negative size draws nothing.
        if (error_.isEmpty() && o.kind != LabelObjectKind::Line && (rect.width() < 0 || rect.height() < 0))
            error_ = QStringLiteral("объект «%1» отрицательного размера (%2×%3)")
                         .arg(name, QLocale::c().toString(rect.width(), 'g', 6),
                              QLocale::c().toString(rect.height(), 'g', 6));
        // Items keep the template's object order, which is also the drawing order.
        items.append(readItem(e, rect));
    }
}

LabelRenderer::Item LabelRenderer::readItem(const Fr3Element& e, const QRectF& rect) {
    Item item;
    item.kind = LabelObjectKinds::fromTag(e.tag);
    item.name = e.attribute(QStringLiteral("Name"));
    item.rect = rect;
    // Defaults: no frame, frame width 1, black; an invalid fill colour means no background.
    item.rotation = e.integer(QStringLiteral("Rotation"), 0);
    item.frameTyp = e.integer(QStringLiteral("Frame.Typ"), 0);
    item.frameWidth = e.number(QStringLiteral("Frame.Width"), 1);
    item.frameColor = e.color(QStringLiteral("Frame.Color"), Qt::black);
    item.fill = e.color(QStringLiteral("Color"), QColor());
    switch (item.kind) {
    case LabelObjectKind::Memo:
        item.text = e.attribute(QStringLiteral("Text"));
        item.font = fontOf(e, warnings_);
        item.textColor = e.color(QStringLiteral("Font.Color"), Qt::black);
        item.align = alignmentOf(e);
        item.wordWrap = e.flag(QStringLiteral("WordWrap"), true);
        item.clipped = e.flag(QStringLiteral("Clipped"), true);
        item.gapX = e.number(QStringLiteral("GapX"), 2);
        item.gapY = e.number(QStringLiteral("GapY"), 1);
        if (e.hasAttribute(QStringLiteral("CharSpacing")))
            item.font.setLetterSpacing(QFont::AbsoluteSpacing, e.number(QStringLiteral("CharSpacing")));
        break;
    case LabelObjectKind::BarCode: {
        // The value is the expression when there is one, else the text; a bare "<name>" is a variable.
        QString source = e.attribute(QStringLiteral("Expression")).trimmed();
        if (source.startsWith(QLatin1Char('<')) && source.endsWith(QLatin1Char('>')))
            source = QLatin1Char('[') + source + QLatin1Char(']');
        item.text = source.isEmpty() ? e.attribute(QStringLiteral("Text")) : source;
        item.barType = e.attribute(QStringLiteral("BarType"));
        item.calcCheckSum = e.flag(QStringLiteral("CalcCheckSum"), false);
        item.showText = e.flag(QStringLiteral("ShowText"), true);
        item.autoSize = e.flag(QStringLiteral("AutoSize"), true);
        item.zoom = e.number(QStringLiteral("Zoom"), 1);
        // A Zoom outside (0, 20] is taken as 1.
        if (item.zoom <= 0 || item.zoom > 20)
            item.zoom = 1;
        item.font = fontOf(e, warnings_);
        item.textColor = e.color(QStringLiteral("Font.Color"), Qt::black);
        break;
    }
    case LabelObjectKind::Picture:
        item.image = decodePicture(e.attribute(QStringLiteral("Picture.PropData")));
        // A missing PropData leaves the picture empty with no warning; only data that is present
        // but unreadable is reported.
        if (item.image.isNull() && e.hasAttribute(QStringLiteral("Picture.PropData")))
            warnings_.append(QStringLiteral("рисунок «%1» не читается и пропущен").arg(item.name));
        item.stretched = e.flag(QStringLiteral("Stretched"), true);
        item.keepAspect = e.flag(QStringLiteral("KeepAspectRatio"), true);
        item.center = e.flag(QStringLiteral("Center"), false);
        break;
    case LabelObjectKind::Line:
        // For a line, shape is only a marker: non-empty means draw from corner to corner.
        item.shape = e.flag(QStringLiteral("Diagonal"), false) ? QStringLiteral("diagonal") : QString();
        break;
    case LabelObjectKind::Shape:
        item.shape = e.attribute(QStringLiteral("Shape"), QStringLiteral("skRectangle"));
        item.curve = e.number(QStringLiteral("Curve"), 0);
        break;
    case LabelObjectKind::Unsupported:
        break;
    }
    return item;
}

bool LabelRenderer::setBarcodeText(const QString& objectName, const QString& text) {
    // The first barcode whose name matches, ignoring case, wins. literalText makes fill() use the
    // text as it stands, without expansion or trimming, and calcCheckSum is turned off for it.
    // Returns false when no barcode has that name.
    for (Item& item : items)
        if (item.kind == LabelObjectKind::BarCode &&
            item.name.compare(objectName, Qt::CaseInsensitive) == 0) {
            item.text = text;
            item.literalText = true;
            item.calcCheckSum = false;
            return true;
        }
    return false;
}

std::optional<LabelRenderer::Filled> LabelRenderer::fill(const LabelExpression::Lookup& value,
                                                         QString* error) const {
    Filled filled;
    // Every Item gets one entry in both lists, empty for kinds other than barcodes, because draw()
    // and checkLayout() pair them with items by index.
    filled.texts.reserve(items.size());
    filled.barcodes.reserve(items.size());
    for (const Item& item : items) {
        QString text;
        BarcodeSymbol barcode;
        if (item.kind == LabelObjectKind::Memo) {
            text = LabelExpression::expand(item.text, value);
        } else if (item.kind == LabelObjectKind::BarCode) {
            // Barcode text is trimmed after expansion; memo text is not.
            text = item.literalText ? item.text : LabelExpression::expand(item.text, value).trimmed();
            // An empty code prints no bars: the label still goes out, as the stored item has no code, but
            // the operator is told.
            if (text.isEmpty())
                filled.warnings
                    << QStringLiteral("штрих-код «%1» пуст: этикетка без штрих-кода").arg(item.name);
            else {
                // One barcode that cannot be encoded stops the whole label with its message, and
                // no Filled is returned.
                barcode = BarcodeSymbol::encode(item.barType, text, item.calcCheckSum, item.showText);
                if (!barcode.ok()) {
                    if (error)
                        *error = QStringLiteral("штрих-код «%1»: %2").arg(item.name, barcode.error());
                    return std::nullopt;
                }
            }
        }
        filled.texts.append(text);
        filled.barcodes.append(barcode);
    }
    return filled;
}

void LabelRenderer::draw(QPainter& painter, const Filled& values) const {
    // For example, 203 dpi gives about 2.115 dots per template pixel.
    const double scale = painter.device()->logicalDpiX() / 96.0;
    // With antialiasing off, bars and rules stay on whole dots; drawShape turns it on for its own
    // item only.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Bounded by both lists, so a Filled shorter than items draws only the first items.
    for (qsizetype i = 0; i < items.size() && i < values.texts.size(); ++i)
        drawItem(painter, items[i], values.texts[i], values.barcodes[i], scale);
}

LabelRenderer::BarcodePlacement LabelRenderer::placeBarcode(const Item& item, const BarcodeSymbol& symbol,
                                                            double scale) const {
    BarcodePlacement p;
    // The box is rounded to whole dots before turning, so positions computed from it are whole
    // dots too.
    const QRectF box = QRectF(item.rect.topLeft() * scale, item.rect.size() * scale).toRect();
    QSizeF turned;
    const QTransform toPage = turnInto(box, quarterTurns(item.rotation), &turned);
    p.length = int(std::lround(turned.width()));
    p.height = int(std::lround(turned.height()));
    // One module is Zoom 96-dpi pixels, rounded to whole printer dots so every bar is an exact number
    // of dots wide.
    const int modules = std::max(1, int(std::lround(symbol.width)));
    // For example, Zoom 1 at 203 dpi gives round(2.115) = 2 dots per module.
    p.moduleDots = std::max(1, int(std::lround(item.zoom * scale)));
    // Example: 95 modules at 4 dots is 380 dots, in a 300-dot frame with AutoSize off. That
    // narrows to 300 / 95 = 3 dots, 285 dots wide. A symbol with AutoSize on, or with one-dot
    // modules, keeps its width, and checkLayout judges the fit.
    if (!item.autoSize && modules * p.moduleDots > p.length && p.moduleDots > 1) {
        p.moduleDots = std::max(1, p.length / modules);
        p.narrowed = true;
    }
    p.symbolDots = modules * p.moduleDots;
    // Centred along the frame's length, so the example above starts at (300 − 285) / 2 = 7; a
    // symbol wider than the frame starts at 0.
    p.left = std::max(0, (p.length - p.symbolDots) / 2);
    // onPage is the symbol's rectangle in unrotated page dots, which checkLayout compares with the
    // paper.
    p.onPage = toPage.mapRect(QRectF(p.left, 0, p.symbolDots, p.height));
    return p;
}

QString LabelRenderer::checkLayout(const Filled& values, double dotsPerInch, QStringList* warnings) const {
    const double scale = dotsPerInch / 96.0;
    // The paper's size in dots at the device's resolution.
    const QRectF paper(0, 0, paperMm.width() * dotsPerInch / 25.4, paperMm.height() * dotsPerInch / 25.4);
    const auto mm = [dotsPerInch](double dots) {
        return QLocale::c().toString(dots * 25.4 / dotsPerInch, 'f', 1);
    };
    for (qsizetype i = 0; i < items.size() && i < values.barcodes.size(); ++i) {
        const Item& item = items[i];
        const BarcodeSymbol& symbol = values.barcodes[i];
        if (item.kind != LabelObjectKind::BarCode || !symbol.ok() || symbol.bars.isEmpty())
            continue;
        const BarcodePlacement p = placeBarcode(item, symbol, scale);
        // Even turns run the symbol along the paper's width, odd turns along its height.
        const bool acrossPage = quarterTurns(item.rotation) % 2 == 0;
        const double room = acrossPage ? paper.width() : paper.height();
        // Half a dot of slack, as in the constructor.
        if (p.symbolDots > room + 0.5)
            return QStringLiteral("штрих-код «%1» шире этикетки: %2 мм при %3 мм")
                .arg(item.name, mm(p.symbolDots), mm(room));
        // Only barcodes that encoded with bars are checked, and the first one that does not fit
        // refuses the whole label.
        if (!paper.adjusted(-0.5, -0.5, 0.5, 0.5).contains(p.onPage))
            return QStringLiteral("штрих-код «%1» выходит за край этикетки").arg(item.name);
        if (p.narrowed && warnings) {
            const QString line =
                QStringLiteral("штрих-код «%1» сужен до %2 точ. на модуль, чтобы поместиться в рамку")
                    .arg(item.name)
                    .arg(p.moduleDots);
            if (!warnings->contains(line))
                warnings->append(line);
        }
    }
    return {};
}

QString LabelRenderer::print(LabelOutput& output, const LabelOutput::Job& job,
                             const LabelExpression::Lookup& value, const QPointF& offsetMm,
                             QStringList* warnings) const {
    // A template error refuses the label before any values are filled.
    if (!error_.isEmpty())
        return error_;
    QString error;
    std::optional<Filled> values = fill(value, &error);
    if (!values)
        return error;
    return print(output, job, QList<Filled>{std::move(*values)}, offsetMm, warnings);
}

QString LabelRenderer::print(LabelOutput& output, LabelOutput::Job job, const QList<Filled>& labels,
                             const QPointF& offsetMm, QStringList* warnings) const {
    if (!error_.isEmpty())
        return error_;
    // job is taken by value so its label count can be set to the number of Filled labels passed.
    job.labels = int(labels.size());
    QStringList notes;
    // fill() warnings are gathered first; checkLayout adds its own for each label inside the
    // callback.
    for (const Filled& label : labels)
        notes += label.warnings;
    const QString error = output.print(job, [&](QPainter& painter, int index) {
        const Filled& values = labels.at(index);
        const double dpi = painter.device()->logicalDpiX();
        // A refusal is the callback's return for this label, and nothing of the label is drawn.
        const QString refused = checkLayout(values, dpi, &notes);
        if (!refused.isEmpty())
            return refused;
        const double dotsPerMm = dpi / 25.4;
        // The offset is rounded to whole dots; for example, 1.5 mm at 203 dpi is 11.99 dots, moved
        // by 12.
        painter.translate(std::round(offsetMm.x() * dotsPerMm), std::round(offsetMm.y() * dotsPerMm));
        draw(painter, values);
        return QString();
    });
    // Notes are passed on even when output.print reports an error, each line once.
    if (warnings)
        for (const QString& note : std::as_const(notes))
            if (!warnings->contains(note))
                warnings->append(note);
    return error;
}

void LabelRenderer::drawItem(QPainter& painter, const Item& item, const QString& text,
                             const BarcodeSymbol& barcode, double scale) const {
    const QRectF box(item.rect.topLeft() * scale, item.rect.size() * scale);
    // save and restore keep each item's rotation, clip, pen and hints to that item. The frame is
    // drawn after the restore, so it follows the unrotated box.
    painter.save();
    // Shapes are filled through their brush in drawShape instead.
    if (item.fill.isValid() && item.kind != LabelObjectKind::Shape)
        painter.fillRect(box, item.fill);
    switch (item.kind) {
    case LabelObjectKind::Memo:
        drawMemo(painter, item, text, box, scale);
        break;
    case LabelObjectKind::BarCode:
        // box.toRect rounds the frame to whole dots the same way placeBarcode does, so both
        // compute the same placement.
        if (barcode.ok() && !barcode.bars.isEmpty())
            drawBarcode(painter, item, barcode, box.toRect(), scale);
        break;
    case LabelObjectKind::Picture:
        drawPicture(painter, item, box);
        break;
    case LabelObjectKind::Line: {
        painter.setPen(QPen(item.frameColor, std::max(1.0, item.frameWidth * scale)));
        // A non-diagonal line runs along the top edge when it is at least as wide as it is tall,
        // otherwise down the left edge; for example, 100 × 0 is horizontal.
        if (!item.shape.isEmpty()) // diagonal
            painter.drawLine(box.topLeft(), box.bottomRight());
        else if (std::abs(box.width()) >= std::abs(box.height()))
            painter.drawLine(box.topLeft(), box.topRight());
        else
            painter.drawLine(box.topLeft(), box.bottomLeft());
        break;
    }
    case LabelObjectKind::Shape:
        drawShape(painter, item, box, scale);
        break;
    case LabelObjectKind::Unsupported:
        break;
    }
    painter.restore();
    if (item.kind != LabelObjectKind::Line && item.kind != LabelObjectKind::Shape)
        drawFrame(painter, item, box, scale);
}

void LabelRenderer::drawMemo(QPainter& painter, const Item& item, const QString& text, const QRectF& box,
                             double scale) const {
    if (text.isEmpty())
        return;
    // The text is laid out in the turned (0, 0, w, h) space.
    const QSizeF size = rotateInto(painter, box, quarterTurns(item.rotation));
    const QRectF inner =
        QRectF(QPointF(0, 0), size)
            .adjusted(item.gapX * scale, item.gapY * scale, -item.gapX * scale, -item.gapY * scale);
    // The clip is the whole box, not the inner rectangle shrunk by the gaps.
    if (item.clipped)
        painter.setClipRect(QRectF(QPointF(0, 0), size));
    painter.setFont(item.font);
    painter.setPen(item.textColor);
    int flags = int(item.align);
    if (item.wordWrap)
        flags |= Qt::TextWordWrap;
    // "\r\n" in the file is one line break.
    painter.drawText(inner, flags, QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void LabelRenderer::drawBarcode(QPainter& painter, const Item& item, const BarcodeSymbol& symbol,
                                const QRect& box, double scale) const {
    // The painter is turned first, and placeBarcode computes in that same turned space, with the
    // length running along the row of bars.
    rotateInto(painter, QRectF(box), quarterTurns(item.rotation));
    const BarcodePlacement p = placeBarcode(item, symbol, scale);
    const int moduleDots = p.moduleDots;
    const int symbolDots = p.symbolDots;
    const int left = p.left;
    const int height = p.height;
    const bool withText = item.showText && !symbol.texts.isEmpty();
    double textScale = 1;
    // The text zone is the symbol's height above its bars, in modules times dots. Example: with a
    // height of 90 dots and a 40-dot zone, height / 3 = 30, so textScale is 0.75, textZone 30 and
    // barsZone 60.
    int textZone = withText ? int(std::lround((symbol.height - symbol.barHeight) * moduleDots)) : 0;
    if (textZone > height / 3) { // a frame too low for zint's proportions: shrink the digits, not the bars
        textScale = double(height / 3) / textZone;
        textZone = height / 3;
    }
    const int barsZone = height - textZone;
    // The white covers the symbol's width only.
    painter.fillRect(QRect(left, 0, symbolDots, height), Qt::white); // quiet zones stay clear
    for (const BarcodeSymbol::Bar& bar : symbol.bars) {
        const int x = left + int(std::lround(bar.x * moduleDots));
        const int w = int(std::lround(bar.width * moduleDots));
        // A bar as tall as barHeight or taller fills barsZone, and any height past barHeight
        // reaches into the text zone, scaled like the digits. A shorter bar's height, and every
        // bar's y, are scaled by barsZone / barHeight.
        const int extra = bar.height > symbol.barHeight
                              ? int(std::lround((bar.height - symbol.barHeight) * moduleDots * textScale))
                              : 0;
        const int h = bar.height >= symbol.barHeight
                          ? barsZone + extra
                          : int(std::lround(bar.height / symbol.barHeight * barsZone));
        painter.fillRect(QRect(x, int(std::lround(bar.y / symbol.barHeight * barsZone)), w, h), Qt::black);
    }
    if (!withText)
        return;
    QFont font = item.font;
    painter.setPen(item.textColor);
    for (const BarcodeSymbol::Text& t : symbol.texts) {
        // Size and baseline use the same moduleDots and textScale, so the digits shrink with the
        // text zone.
        font.setPixelSize(std::max(1, int(std::lround(t.size * moduleDots * textScale))));
        painter.setFont(font);
        const double advance = QFontMetricsF(font).horizontalAdvance(t.text);
        // t.x is the anchor in modules: centred text moves left by half its advance, right-aligned
        // text by all of it.
        double x = left + t.x * moduleDots;
        if (t.align & Qt::AlignHCenter)
            x -= advance / 2;
        else if (t.align & Qt::AlignRight)
            x -= advance;
        const double baseline = barsZone + (t.baseline - symbol.barHeight) * moduleDots * textScale;
        painter.drawText(QPointF(x, baseline), t.text);
    }
}

void LabelRenderer::drawPicture(QPainter& painter, const Item& item, const QRectF& box) const {
    if (item.image.isNull())
        return;
    // An unstretched picture is drawn at its pixel size from the box's top-left. A stretched one
    // fills the box or, keeping its aspect, the largest size that fits: 200 × 100 into 100 × 100
    // becomes 100 × 50.
    QRectF target(box.topLeft(), item.image.size());
    if (item.stretched) {
        QSizeF size = box.size();
        if (item.keepAspect)
            size = QSizeF(item.image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        target.setSize(size);
    }
    if (item.center)
        target.moveCenter(box.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A PDF keeps the picture as drawn (a PNG's flat colours), never as JPEG with its speckles.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    // Clipped so a large or centred picture never spills past its frame.
    painter.setClipRect(box);
    painter.drawImage(target, item.image);
}

void LabelRenderer::drawShape(QPainter& painter, const Item& item, const QRectF& box, double scale) const {
    painter.setPen(QPen(item.frameColor, std::max(1.0, item.frameWidth * scale)));
    // An invalid fill colour draws the outline only.
    painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (item.shape == QLatin1String("skEllipse")) {
        painter.drawEllipse(box);
    } else if (item.shape == QLatin1String("skRoundRectangle")) {
        // Curve is at least 1, doubled and scaled: Curve 3 at 203 dpi gives about 12.7 dots.
        const double radius = std::max(1.0, item.curve) * 2 * scale;
        painter.drawRoundedRect(box, radius, radius);
    } else if (item.shape == QLatin1String("skTriangle")) {
        painter.drawPolygon(
            QPolygonF({QPointF(box.center().x(), box.top()), box.bottomRight(), box.bottomLeft()}));
    } else if (item.shape == QLatin1String("skDiamond")) {
        painter.drawPolygon(
            QPolygonF({QPointF(box.center().x(), box.top()), QPointF(box.right(), box.center().y()),
                       QPointF(box.center().x(), box.bottom()), QPointF(box.left(), box.center().y())}));
    } else {
        // Any other shape name, skRectangle included, draws a rectangle.
        painter.drawRect(box);
    }
}

void LabelRenderer::drawFrame(QPainter& painter, const Item& item, const QRectF& box, double scale) const {
    if (item.frameTyp == 0)
        return;
    painter.save();
    painter.setPen(QPen(item.frameColor, std::max(1.0, item.frameWidth * scale)));
    // Frame.Typ bits: 1 left, 2 right, 4 top, 8 bottom; 15 draws all four sides, 5 the left and
    // top.
    if (item.frameTyp & 1)
        painter.drawLine(box.topLeft(), box.bottomLeft());
    if (item.frameTyp & 2)
        painter.drawLine(box.topRight(), box.bottomRight());
    if (item.frameTyp & 4)
        painter.drawLine(box.topLeft(), box.topRight());
    if (item.frameTyp & 8)
        painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.restore();
}

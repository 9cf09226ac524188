/*
 * Shows the attributes of the one selected label object in a form and writes each edit back
 * through LabelDesignerDocument as an attribute or bounds change. refresh() runs on every changed
 * and selectionChanged signal, fills the fields from the element, and shows only the rows that
 * apply to its kind. While it runs, the refreshing flag makes set() and setGeometry() ignore the
 * signals raised by its own setValue and setChecked calls, so filling the form records no step.
 * Edits use MergeProperty, so typing into one field folds into one undo step.
 */
#include "LabelPropertyPanel.h"

#include "LabelDesignerDocument.h"
#include "LabelPictureData.h"
#include "labels/LabelUnits.h"
#include "widgets/FileDialogs.h"
#include "widgets/Messages.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace {

// Bits of Font.Style that this panel edits; other bits are carried through untouched.
enum StyleBit { Bold = 1, Italic = 2, Underline = 4 };
// Bits of Frame.Typ for the four sides.
enum FrameBit { FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8 };

// Without keyboard tracking, valueChanged fires when typing ends (Enter or focus loss) or on arrow
// steps, so typing 12.5 records one change, not one per keystroke.
QDoubleSpinBox* spin(double min, double max, double step, int decimals, const QString& suffix) {
    auto* box = new QDoubleSpinBox;
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);
    return box;
}

// Each item shows its caption and carries the attribute value as item data, which the setters
// write.
QComboBox* choices(const QList<std::pair<QString, QString>>& items) {
    auto* box = new QComboBox;
    for (const auto& [caption, value] : items)
        box->addItem(caption, value);
    return box;
}

// A value the list does not offer (a barcode type of an older template) is shown as it stands.
void select(QComboBox* box, const QString& value) {
    // The added item stays in the box, so later refreshes find it by its data.
    int at = box->findData(value);
    if (at < 0) {
        box->addItem(value, value);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

void showColor(QPushButton* button, const QColor& color) {
    // An invalid colour, meaning none, shows the word for none and no background.
    button->setText(color.isValid() ? color.name() : QObject::tr("нет"));
    button->setStyleSheet(color.isValid() ? QStringLiteral("background:%1").arg(color.name()) : QString());
}

// Template text to editor text: CR LF becomes LF.
QString multiLine(const QString& fileText) {
    return QString(fileText).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// Templates break lines with CR LF; the editor with LF.
QString fileLines(const QString& editorText) {
    return QString(editorText).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

} // namespace

const QList<std::pair<QString, QString>>& LabelPropertyPanel::barcodeTypes() {
    // Caption shown in the box, value written to BarType.
    static const QList<std::pair<QString, QString>> types = {
        {QStringLiteral("EAN-13"), QStringLiteral("bcCodeEAN13")},
        {QStringLiteral("EAN-8"), QStringLiteral("bcCodeEAN8")},
        {QStringLiteral("Code 128"), QStringLiteral("bcCode128")},
        {QStringLiteral("Code 39"), QStringLiteral("bcCode39")},
        {QStringLiteral("ITF-14"), QStringLiteral("bcCodeITF")},
    };
    return types;
}

LabelPropertyPanel::LabelPropertyPanel(LabelDesignerDocument& document, QWidget* parent)
    : QWidget(parent)
    , document(document) {
    setObjectName(QStringLiteral("LabelPropertyPanel"));
    form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const QString mm = tr(" мм");

    name = new QLabel;
    // Positions may be negative, so an object can sit partly off the paper; sizes start at zero.
    left = spin(-1000, 1000, 0.1, 2, mm);
    top = spin(-1000, 1000, 0.1, 2, mm);
    width = spin(0, 1000, 0.1, 2, mm);
    height = spin(0, 1000, 0.1, 2, mm);
    text = new QPlainTextEdit;
    text->setObjectName(QStringLiteral("PropertyText"));
    text->setMaximumHeight(70);
    fontFamily = new QFontComboBox;
    fontFamily->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fontFamily->setMinimumContentsLength(12);
    fontSize = spin(1, 200, 0.5, 1, tr(" пт"));
    auto* styles = new QWidget;
    auto* stylesLayout = new QHBoxLayout(styles);
    stylesLayout->setContentsMargins(0, 0, 0, 0);
    bold = new QCheckBox(tr("Ж"));
    italic = new QCheckBox(tr("К"));
    underline = new QCheckBox(tr("Ч"));
    for (QCheckBox* box : {bold, italic, underline})
        stylesLayout->addWidget(box);
    hAlign = choices({{tr("Влево"), QStringLiteral("haLeft")},
                      {tr("По центру"), QStringLiteral("haCenter")},
                      {tr("Вправо"), QStringLiteral("haRight")},
                      {tr("По ширине"), QStringLiteral("haBlock")}});
    vAlign = choices({{tr("Сверху"), QStringLiteral("vaTop")},
                      {tr("По центру"), QStringLiteral("vaCenter")},
                      {tr("Снизу"), QStringLiteral("vaBottom")}});
    wordWrap = new QCheckBox(tr("Переносить слова"));
    rotation = choices({{QStringLiteral("0°"), QStringLiteral("0")},
                        {QStringLiteral("90°"), QStringLiteral("90")},
                        {QStringLiteral("180°"), QStringLiteral("180")},
                        {QStringLiteral("270°"), QStringLiteral("270")}});
    auto* sides = new QWidget;
    auto* sidesLayout = new QHBoxLayout(sides);
    sidesLayout->setContentsMargins(0, 0, 0, 0);
    frameLeft = new QCheckBox(tr("Л"));
    frameRight = new QCheckBox(tr("П"));
    frameTop = new QCheckBox(tr("В"));
    frameBottom = new QCheckBox(tr("Н"));
    for (QCheckBox* box : {frameLeft, frameRight, frameTop, frameBottom})
        sidesLayout->addWidget(box);
    frameWidth = spin(0.1, 20, 0.5, 1, QString());
    frameColor = new QPushButton;
    fontColor = new QPushButton;
    fillColor = new QPushButton;
    noFill = new QCheckBox(tr("Без заливки"));
    barType = choices(barcodeTypes());
    showText = new QCheckBox(tr("Показывать цифры"));
    calcCheckSum = new QCheckBox(tr("Вычислять контрольную цифру"));
    moduleZoom = spin(0.1, 20, 0.1, 2, QString());
    keepAspect = new QCheckBox(tr("Сохранять пропорции"));
    stretched = new QCheckBox(tr("Растягивать"));
    picture = new QPushButton(tr("Загрузить…"));
    // In a dialog a push button takes Enter once it has had the focus: Enter that ends a typed size
    // must not open the colour or picture chooser.
    for (QPushButton* button : {frameColor, fontColor, fillColor, picture})
        button->setAutoDefault(false);
    shape = choices({{tr("Прямоугольник"), QStringLiteral("skRectangle")},
                     {tr("Скруглённый прямоугольник"), QStringLiteral("skRoundRectangle")},
                     {tr("Эллипс"), QStringLiteral("skEllipse")},
                     {tr("Треугольник"), QStringLiteral("skTriangle")},
                     {tr("Ромб"), QStringLiteral("skDiamond")}});
    diagonal = new QCheckBox(tr("Диагональ"));

    // Names for the tests that drive the panel.
    left->setObjectName(QStringLiteral("PropertyLeft"));
    fontSize->setObjectName(QStringLiteral("PropertyFontSize"));
    bold->setObjectName(QStringLiteral("PropertyBold"));
    barType->setObjectName(QStringLiteral("PropertyBarType"));
    frameTop->setObjectName(QStringLiteral("PropertyFrameTop"));

    form->addRow(tr("Имя:"), name);
    form->addRow(tr("Слева:"), left);
    form->addRow(tr("Сверху:"), top);
    form->addRow(tr("Ширина:"), width);
    form->addRow(tr("Высота:"), height);
    form->addRow(tr("Текст:"), text);
    form->addRow(tr("Шрифт:"), fontFamily);
    form->addRow(tr("Размер:"), fontSize);
    form->addRow(tr("Начертание:"), styles);
    form->addRow(tr("Цвет текста:"), fontColor);
    form->addRow(tr("По горизонтали:"), hAlign);
    form->addRow(tr("По вертикали:"), vAlign);
    form->addRow(QString(), wordWrap);
    form->addRow(tr("Поворот:"), rotation);
    form->addRow(tr("Рамка:"), sides);
    form->addRow(tr("Толщина рамки:"), frameWidth);
    form->addRow(tr("Цвет рамки:"), frameColor);
    form->addRow(tr("Заливка:"), fillColor);
    form->addRow(QString(), noFill);
    form->addRow(tr("Тип штрих-кода:"), barType);
    form->addRow(QString(), showText);
    form->addRow(QString(), calcCheckSum);
    form->addRow(tr("Ширина модуля:"), moduleZoom);
    form->addRow(tr("Рисунок:"), picture);
    form->addRow(QString(), keepAspect);
    form->addRow(QString(), stretched);
    form->addRow(tr("Фигура:"), shape);
    form->addRow(QString(), diagonal);
    // Rows that refresh() shows or hides together: the font rows for text and barcodes, the text
    // layout rows for text only.
    fontRows = {fontFamily, fontSize, styles, fontColor};
    textRows = {hAlign, vAlign, wordWrap};

    for (QDoubleSpinBox* box : {left, top, width, height})
        connect(box, &QDoubleSpinBox::valueChanged, this, &LabelPropertyPanel::setGeometry);
    connect(text, &QPlainTextEdit::textChanged, this, [this] {
        set({{QStringLiteral("Text"), fileLines(text->toPlainText())}});
    });
    connect(fontFamily, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        set({{QStringLiteral("Font.Name"), f.family()}});
    });
    connect(fontSize, &QDoubleSpinBox::valueChanged, this, [this](double points) {
        QList<Fr3Element::Attribute> attributes = {
            {QStringLiteral("Font.Height"), QString::number(-std::lround(points * 96 / 72))}};
        // Font.Size, in whole points, is updated only when the element already has it; 10.5 pt
        // rounds to 11.
        if (const Fr3Element* e = selectedElement(); e && e->hasAttribute(QStringLiteral("Font.Size")))
            attributes.append({QStringLiteral("Font.Size"), QString::number(std::lround(points))});
        set(attributes);
    });
    for (QCheckBox* box : {bold, italic, underline})
        connect(box, &QCheckBox::toggled, this, &LabelPropertyPanel::setFontStyle);
    for (QCheckBox* box : {frameLeft, frameRight, frameTop, frameBottom})
        connect(box, &QCheckBox::toggled, this, &LabelPropertyPanel::setFrameSides);
    const auto comboSetter = [this](QComboBox* box, const QString& attribute) {
        // activated fires only on a user's choice, so the select() calls in refresh write nothing
        // even before the refreshing check.
        connect(box, &QComboBox::activated, this, [this, box, attribute] {
            set({{attribute, box->currentData().toString()}});
        });
    };
    comboSetter(hAlign, QStringLiteral("HAlign"));
    comboSetter(vAlign, QStringLiteral("VAlign"));
    comboSetter(rotation, QStringLiteral("Rotation"));
    comboSetter(barType, QStringLiteral("BarType"));
    comboSetter(shape, QStringLiteral("Shape"));
    const auto flagSetter = [this](QCheckBox* box, const QString& attribute) {
        // toggled also fires for setChecked in refresh; set() drops those calls while refreshing
        // is true.
        connect(box, &QCheckBox::toggled, this, [this, attribute](bool on) {
            set({{attribute, on ? QStringLiteral("True") : QStringLiteral("False")}});
        });
    };
    flagSetter(wordWrap, QStringLiteral("WordWrap"));
    flagSetter(showText, QStringLiteral("ShowText"));
    flagSetter(calcCheckSum, QStringLiteral("CalcCheckSum"));
    flagSetter(keepAspect, QStringLiteral("KeepAspectRatio"));
    flagSetter(stretched, QStringLiteral("Stretched"));
    flagSetter(diagonal, QStringLiteral("Diagonal"));
    connect(frameWidth, &QDoubleSpinBox::valueChanged, this, [this](double w) {
        set({{QStringLiteral("Frame.Width"), QString::number(w)}});
    });
    connect(moduleZoom, &QDoubleSpinBox::valueChanged, this, [this](double z) {
        set({{QStringLiteral("Zoom"), QString::number(z)}});
    });
    connect(frameColor, &QPushButton::clicked, this, [this] { chooseColor(QStringLiteral("Frame.Color")); });
    connect(fontColor, &QPushButton::clicked, this, [this] { chooseColor(QStringLiteral("Font.Color")); });
    connect(fillColor, &QPushButton::clicked, this, [this] { chooseColor(QStringLiteral("Color")); });
    connect(noFill, &QCheckBox::toggled, this, [this](bool none) {
        // Ticking stores the no-colour value; unticking writes nothing, and the fill stays empty
        // until a colour is chosen.
        if (none)
            set({{QStringLiteral("Color"), QString::number(Fr3Color::None)}});
    });
    connect(picture, &QPushButton::clicked, this, &LabelPropertyPanel::loadPicture);

    // Both signals refill the form, so undo, redo and selection changes all show here.
    connect(&document, &LabelDesignerDocument::changed, this, &LabelPropertyPanel::refresh);
    connect(&document, &LabelDesignerDocument::selectionChanged, this, &LabelPropertyPanel::refresh);
    refresh();
}

QString LabelPropertyPanel::selectedName() const {
    // Empty unless exactly one object is selected, in which case every setter does nothing.
    return document.selection().size() == 1 ? document.selection().first() : QString();
}

const Fr3Element* LabelPropertyPanel::selectedElement() const {
    const QString n = selectedName();
    // Null as well when the selected name no longer resolves to an object.
    return n.isEmpty() ? nullptr : document.report().findObject(n).element;
}

void LabelPropertyPanel::set(const QList<Fr3Element::Attribute>& attributes) {
    // Ignored while refresh() fills the form or when not exactly one object is selected. The fixed
    // step text and MergeProperty let repeated edits of the same attributes of this object fold.
    if (refreshing || selectedName().isEmpty())
        return;
    document.setAttributes({selectedName()}, attributes, tr("Свойство объекта"));
}

void LabelPropertyPanel::setGeometry() {
    if (refreshing || selectedName().isEmpty())
        return;
    // Millimetres from the boxes become 96-dpi paper pixels.
    const QRectF r(QPointF(left->value(), top->value()) * LabelUnits::PixelsPerMm,
                   QSizeF(width->value(), height->value()) * LabelUnits::PixelsPerMm);
    // setBounds merges by object name, so changing left and then top of one object folds into a
    // single step.
    document.setBounds(selectedName(), r, LabelDesignerDocument::MergeProperty);
}

void LabelPropertyPanel::setFontStyle() {
    const Fr3Element* e = selectedElement();
    if (!e)
        return;
    // Strike-out and any other bit stay as they were.
    int style = e->integer(QStringLiteral("Font.Style")) & ~(Bold | Italic | Underline);
    // Example: style 9 with Bold and Italic ticked: 9 & ~7 = 8, then 8 | 1 | 2 = 11.
    style |= (bold->isChecked() ? Bold : 0) | (italic->isChecked() ? Italic : 0) |
             (underline->isChecked() ? Underline : 0);
    set({{QStringLiteral("Font.Style"), QString::number(style)}});
}

void LabelPropertyPanel::setFrameSides() {
    const Fr3Element* e = selectedElement();
    if (!e)
        return;
    // Only the four side bits are replaced; with Typ 0 and only Top ticked the result is 4.
    int typ = e->integer(QStringLiteral("Frame.Typ")) & ~(FrameLeft | FrameRight | FrameTop | FrameBottom);
    typ |= (frameLeft->isChecked() ? FrameLeft : 0) | (frameRight->isChecked() ? FrameRight : 0) |
           (frameTop->isChecked() ? FrameTop : 0) | (frameBottom->isChecked() ? FrameBottom : 0);
    set({{QStringLiteral("Frame.Typ"), QString::number(typ)}});
}

void LabelPropertyPanel::chooseColor(const QString& attribute) {
    const Fr3Element* e = selectedElement();
    if (!e)
        return;
    // The chooser starts at the element's colour, or black when it has none.
    QColorDialog chooser(e->color(attribute, Qt::black), this);
    chooser.setObjectName(QStringLiteral("LabelColorChooser"));
    // A cancelled dialog or an invalid colour writes nothing; a chosen colour is stored as the
    // template's TColor number.
    if (Messages::current().execDialog(chooser) == QDialog::Accepted && chooser.selectedColor().isValid())
        set({{attribute, QString::number(Fr3Color::toTColor(chooser.selectedColor()))}});
}

QString LabelPropertyPanel::choosePicture(QWidget* parent) {
    const QString file = FileDialogs::current().openFileName(parent, tr("Изображения (*.png *.jpg *.jpeg)"));
    // An empty file name means the user cancelled, which returns empty without a message.
    if (file.isEmpty())
        return {};
    QFile in(file);
    // A file that cannot be opened, or is not a decodable PNG or JPEG, gives empty data and an
    // error message.
    const QString data =
        in.open(QIODevice::ReadOnly) ? LabelPictureData::fromImageFile(in.readAll()) : QString();
    if (data.isEmpty())
        Messages::current().error(tr("Файл \"%1\" не является изображением PNG или JPEG.").arg(file));
    return data;
}

void LabelPropertyPanel::loadPicture() {
    if (const QString data = choosePicture(this); !data.isEmpty())
        set({{QStringLiteral("Picture.PropData"), data}});
}

void LabelPropertyPanel::refresh() {
    // Set for the whole fill, so the handlers triggered by the setValue and setChecked calls below
    // do not write back.
    refreshing = true;
    const Fr3Element* e = selectedElement();
    // Without a single object the panel is disabled rather than emptied.
    setEnabled(e != nullptr);
    // Row visibility follows the kind; for an unsupported tag every kind-specific row is hidden
    // and only name and frame position remain.
    const LabelObjectKind kind = e ? LabelObjectKinds::fromTag(e->tag) : LabelObjectKind::Unsupported;
    const bool memo = kind == LabelObjectKind::Memo;
    const bool barcode = kind == LabelObjectKind::BarCode;
    const auto show = [this](QWidget* field, bool visible) {
        form->setRowVisible(field, visible);
    };
    show(text, memo || barcode);
    for (QWidget* w : std::as_const(fontRows))
        show(w, memo || barcode);
    for (QWidget* w : std::as_const(textRows))
        show(w, memo);
    show(rotation, memo || barcode);
    show(fillColor, memo || kind == LabelObjectKind::Shape);
    show(noFill, memo || kind == LabelObjectKind::Shape);
    for (QWidget* w : {static_cast<QWidget*>(barType), static_cast<QWidget*>(showText),
                       static_cast<QWidget*>(calcCheckSum), static_cast<QWidget*>(moduleZoom)})
        show(w, barcode);
    for (QWidget* w : {static_cast<QWidget*>(picture), static_cast<QWidget*>(keepAspect),
                       static_cast<QWidget*>(stretched)})
        show(w, kind == LabelObjectKind::Picture);
    show(shape, kind == LabelObjectKind::Shape);
    show(diagonal, kind == LabelObjectKind::Line);

    if (!e) {
        // With several objects selected the name row shows their count; the other fields keep
        // their last values but are disabled.
        name->setText(document.selection().size() > 1
                          ? tr("Выбрано объектов: %1").arg(document.selection().size())
                          : QString());
        refreshing = false;
        return;
    }
    name->setText(e->attribute(QStringLiteral("Name")));
    const QRectF r = document.bounds(selectedName());
    // Paper pixels back to millimetres.
    left->setValue(r.left() * LabelUnits::MmPerPixel);
    top->setValue(r.top() * LabelUnits::MmPerPixel);
    width->setValue(r.width() * LabelUnits::MmPerPixel);
    height->setValue(r.height() * LabelUnits::MmPerPixel);
    const QString fileText = multiLine(e->attribute(QStringLiteral("Text")));
    // The text is replaced only when it really differs, since setPlainText would move the cursor
    // to the start while the user types.
    if (text->toPlainText() != fileText)
        text->setPlainText(fileText);
    fontFamily->setCurrentFont(QFont(e->attribute(QStringLiteral("Font.Name"), QStringLiteral("Arial"))));
    // Font.Height wins when present: -16 gives 16 × 72 / 96 = 12 pt; otherwise Font.Size is used,
    // or 10.
    const double points = e->hasAttribute(QStringLiteral("Font.Height"))
                              ? -e->number(QStringLiteral("Font.Height")) * 72 / 96
                              : e->number(QStringLiteral("Font.Size"), 10);
    fontSize->setValue(points);
    const int style = e->integer(QStringLiteral("Font.Style"));
    bold->setChecked(style & Bold);
    italic->setChecked(style & Italic);
    underline->setChecked(style & Underline);
    // Missing attributes show the defaults given here, such as left and top alignment and word
    // wrap on.
    select(hAlign, e->attribute(QStringLiteral("HAlign"), QStringLiteral("haLeft")));
    select(vAlign, e->attribute(QStringLiteral("VAlign"), QStringLiteral("vaTop")));
    wordWrap->setChecked(e->flag(QStringLiteral("WordWrap"), true));
    select(rotation, e->attribute(QStringLiteral("Rotation"), QStringLiteral("0")));
    const int typ = e->integer(QStringLiteral("Frame.Typ"));
    frameLeft->setChecked(typ & FrameLeft);
    frameRight->setChecked(typ & FrameRight);
    frameTop->setChecked(typ & FrameTop);
    frameBottom->setChecked(typ & FrameBottom);
    frameWidth->setValue(e->number(QStringLiteral("Frame.Width"), 1));
    showColor(frameColor, e->color(QStringLiteral("Frame.Color"), Qt::black));
    showColor(fontColor, e->color(QStringLiteral("Font.Color"), Qt::black));
    // An invalid fill colour means no fill, which ticks the no-fill box.
    const QColor fill = e->color(QStringLiteral("Color"), QColor());
    showColor(fillColor, fill);
    noFill->setChecked(!fill.isValid());
    select(barType, e->attribute(QStringLiteral("BarType"), QStringLiteral("bcCodeEAN13")));
    showText->setChecked(e->flag(QStringLiteral("ShowText"), true));
    calcCheckSum->setChecked(e->flag(QStringLiteral("CalcCheckSum"), false));
    moduleZoom->setValue(e->number(QStringLiteral("Zoom"), 1));
    keepAspect->setChecked(e->flag(QStringLiteral("KeepAspectRatio"), true));
    stretched->setChecked(e->flag(QStringLiteral("Stretched"), true));
    select(shape, e->attribute(QStringLiteral("Shape"), QStringLiteral("skRectangle")));
    diagonal->setChecked(e->flag(QStringLiteral("Diagonal"), false));
    refreshing = false;
}

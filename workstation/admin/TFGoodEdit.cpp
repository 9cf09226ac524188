/*
 * Shows and saves the card of one good. run builds a card, sets GoodID and IsCopy, and calls
 * FormShow, which loads the stored parameters or blank defaults and records them as openedValues.
 * run then shows the card modally and returns GoodID. ButtonOKClick checks the barcode template,
 * the number fields, the shelf life and that the code is unique. It then creates a good (a new one
 * or a copy) and puts its number in GoodID, or updates the existing good, and only then accepts.
 * reject compares shownValues with openedValues and asks before dropping edits; the cancel button
 * skips that question by calling QDialog::reject directly.
 */
#include "TFGoodEdit.h"
#include "ui_TFGoodEdit.h"

#include "ElidedPathField.h"
#include "GoodCardHost.h"
#include "LabelTemplateChooser.h"
#include "NumberFields.h"
#include "PlainTextLimit.h"
#include "TemplateField.h"
#include "data/DateSerial.h"
#include "data/GoodParameters.h"
#include "data/NumberText.h"
#include "data/ShelfLife.h"
#include "data/TTSqlBD.h"
#include "labels/LabelDesignerSource.h"
#include "widgets/HandlerGuard.h"
#include "widgets/Messages.h"
#include "widgets/TypedTextFilter.h"
#include "widgets/WidgetScaling.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTextDocument>

namespace {

// Both template fields of a new good start with this text. It has 12 characters, so it passes the
// EAN 13 length check in ButtonOKClick.
const QString NewGoodTemplate = QStringLiteral("23CCCCCWWWWW");
// The most characters each of the ten memo fields keeps.
constexpr int MemoLimit = 10240;

// number counts from 1 and must be 1 to 10: 1 gives Memo1 and 10 gives Memo10.
QPlainTextEdit* memoOf(Ui::TFGoodEdit& ui, int number) {
    QPlainTextEdit* memos[] = {ui.Memo1, ui.Memo2, ui.Memo3, ui.Memo4, ui.Memo5,
                               ui.Memo6, ui.Memo7, ui.Memo8, ui.Memo9, ui.Memo10};
    return memos[number - 1];
}

} // namespace

TFGoodEdit::TFGoodEdit(GoodCardHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::TFGoodEdit>())
    , host(host) {
    ui->setupUi(this);
    ui->sPageBarCodes->setTabVisible(1, false);
    ui->LabelANumType->hide();
    for (QPushButton* small : {ui->Button1, ui->sButton2, ui->sButton3, ui->sButton4})
        small->setFixedWidth(32);
    ui->sComboBoxANumType->hide();
    ElidedPathField::install(ui->EEtiketka);
    ElidedPathField::install(ui->EEtiketka2);

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (QWidget* w : {static_cast<QWidget*>(ui->EBarcodeShablon),
                       static_cast<QWidget*>(ui->EBarcodeShablon2), static_cast<QWidget*>(ui->LabelLegend)})
        w->setFont(fixed);

    new TypedTextFilter(ui->EPrice, TypedTextFilter::Kind::Decimal);
    new TypedTextFilter(ui->ETara, TypedTextFilter::Kind::Decimal);
    new TypedTextFilter(ui->EExpire, TypedTextFilter::Kind::Digits);
    new TypedTextFilter(ui->EVesCode, TypedTextFilter::Kind::Digits);
    TemplateField::setUp(ui->EBarcodeShablon, TypedTextFilter::Kind::GoodsTemplate);
    TemplateField::setUp(ui->EBarcodeShablon2, TypedTextFilter::Kind::GoodsTemplate);
    for (int n = 1; n <= 10; ++n)
        limitPlainTextLength(memoOf(*ui, n), MemoLimit);

    connect(ui->ButtonOK, &QPushButton::clicked, this, [this] { runHandler([this] { ButtonOKClick(); }); });
    // Cancel calls QDialog::reject, not this class's reject, so it closes without asking about
    // unsaved edits.
    connect(ui->ButtonCancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(ui->CheckBoxDate, &QCheckBox::toggled, this, &TFGoodEdit::CheckBoxDateClick);
    // Only the operator's choice limits the template; loading an index does not.
    connect(ui->EEan13, &QComboBox::activated, this, &TFGoodEdit::EEan13Change);
    connect(ui->EEan132, &QComboBox::activated, this,
            [this] { TemplateField::applyKind(ui->EBarcodeShablon2, ui->EEan132->currentIndex()); });
    connect(ui->Button1, &QPushButton::clicked, this, &TFGoodEdit::Button1Click);
    connect(ui->sButton2, &QPushButton::clicked, this, &TFGoodEdit::sButton2Click);
    connect(ui->Button3, &QPushButton::clicked, this, [this] { runHandler([this] { Button3Click(); }); });
    connect(ui->sButton3, &QPushButton::clicked, this, &TFGoodEdit::sButton3Click);
    connect(ui->sButton4, &QPushButton::clicked, this, &TFGoodEdit::sButton4Click);
    connect(ui->sButton5, &QPushButton::clicked, this, [this] { runHandler([this] { sButton5Click(); }); });
    FormCreate();
    // The designed size, at three quarters on a small screen, and never smaller than the controls need
    // to show their texts whole.
    QSize designed = size();
    // Widgets and size shrink together: a designed 800x600 becomes 600x450, since 800*3/4 = 600
    // and 600*3/4 = 450.
    if (host.smallScreen()) {
        scaleWidgetBy(this, 3, 4);
        designed = designed * 3 / 4;
        TemplateField::keepTwelveInSight(ui->EBarcodeShablon);
        pairShortFields();
    }
    // A memo field may be as low as one line: ten of them then leave the other groups their room.
    for (int n = 1; n <= 10; ++n) {
        QPlainTextEdit* memo = memoOf(*ui, n);
        // The minimum height is one line plus frames and margins. With a line spacing of 20, a
        // frame width of 1 and a document margin of 4, it is 20 + 2 + 8 = 30 pixels.
        memo->setMinimumHeight(memo->fontMetrics().lineSpacing() + 2 * memo->frameWidth() +
                               2 * int(memo->document()->documentMargin()));
    }
    // minimumSizeHint is read after scaling and regrouping, so it reflects the smaller widgets and
    // the paired rows.
    setFixedSize(designed.expandedTo(minimumSizeHint()));
}

TFGoodEdit::~TFGoodEdit() = default;

// Each listed widget goes back into the grid one row per list entry. The last widget of a row
// spans up to column 3: a two-widget row puts its field at column 1 spanning 3 columns, and a
// four-widget row puts its last field at column 3 spanning 1.
void TFGoodEdit::pairShortFields() {
    QGridLayout* grid = ui->layout1;
    const QList<QList<QWidget*>> rows = {
        {ui->LabelName, ui->EName},
        {ui->LabelCode, ui->EditCode},
        {ui->LabelDesc, ui->EDesc},
        {ui->LabelPrice, ui->EPrice, ui->LabelTara, ui->ETara},
        {ui->CheckBoxDate, ui->EDate},
        {ui->LabelExpire, ui->EExpire, ui->LabelVesCode, ui->EVesCode},
        {ui->LabelANumType, ui->sComboBoxANumType},
    };
    // Every widget is taken out before any is re-added, so no new position meets a widget still
    // sitting there.
    for (const QList<QWidget*>& row : rows)
        for (QWidget* w : row)
            grid->removeWidget(w);
    for (int r = 0; r < rows.size(); ++r) {
        const QList<QWidget*>& row = rows.at(r);
        for (int c = 0; c < row.size(); ++c)
            grid->addWidget(row.at(c), r, c, 1, c == row.size() - 1 ? 4 - c : 1);
    }
}

QString TFGoodEdit::run(GoodCardHost& host, QWidget* parent, const QString& goodId, bool isCopy,
                        const QString& caption) {
    TFGoodEdit card(host, parent);
    // GoodID and IsCopy are set before FormShow, which reads them.
    card.GoodID = goodId;
    card.IsCopy = isCopy;
    card.setWindowTitle(caption);
    card.FormShow();
    Messages::current().execDialog(card);
    // Only a save of a new good or a copy changes GoodID, so after an update or a cancel the
    // goodId passed in comes back.
    return card.GoodID;
}

void TFGoodEdit::FormCreate() {
    GoodID.clear();
    IsCopy = false;
}

QLineEdit* TFGoodEdit::templateField() const {
    return ui->EBarcodeShablon->lineEdit();
}

void TFGoodEdit::FormShow() {
    ui->sPageBarCodes->setCurrentIndex(0);
    const std::optional<GoodParameters> stored =
        GoodID.isEmpty() ? std::nullopt : host.dataStore().GetGoodParameters(GoodID);
    if (stored) {
        const GoodParameters& good = *stored;
        ui->EName->setText(good.sName);
        ui->EditCode->setText(good.sCode);
        ui->EDesc->setText(good.sDesc);
        TypedTextFilter::load(ui->EPrice, good.sPrice);
        TypedTextFilter::load(ui->ETara, good.sTara);
        // Kept so that ButtonOKClick can let an unchanged, fractional shelf life through.
        loadedExpire = ShelfLife::shown(good.sExpire);
        TypedTextFilter::load(ui->EExpire, loadedExpire);
        ui->EEtiketka->setText(good.sEtiketka);
        TypedTextFilter::load(templateField(), good.sShablonBarCode);
        for (int n = 1; n <= 10; ++n)
            memoOf(*ui, n)->setPlainText(good.memo(n));
        ui->EEtiketka2->setText(good.sEtiketka2);
        TypedTextFilter::load(ui->EBarcodeShablon2->lineEdit(), good.sShablonBarCode2);
        // A text that is no number reads as 0, the unset date.
        const double serial = good.sDate.toDouble();
        ui->EDate->setDate(DateSerial::toWallClock(serial).date);
        // A copy is a new good: the scale code must stay unique to one good.
        TypedTextFilter::load(ui->EVesCode, IsCopy ? QString() : good.sVesCode);
        // The box is ticked only when the serial's whole part is nonzero. A serial of 0.5
        // truncates to 0 and leaves it unticked.
        ui->CheckBoxDate->setChecked(qint64(serial) != 0);
        // A text that is no number gives index 0.
        ui->EEan13->setCurrentIndex(good.sEan13.toInt());
        ui->EEan132->setCurrentIndex(good.sEan132.toInt());
        ui->sComboBoxANumType->setCurrentIndex(good.sANumType.toInt());
    } else {
        loadedExpire.clear();
        for (QLineEdit* field : {ui->EName, ui->EditCode, ui->EDesc, ui->EPrice, ui->ETara, ui->EExpire,
                                 ui->EVesCode, ui->EEtiketka, ui->EEtiketka2})
            field->clear();
        ui->EDate->setDate(QDate::currentDate());
        ui->CheckBoxDate->setChecked(false);
        ui->EEan13->setCurrentIndex(0);
        ui->EEan132->setCurrentIndex(0);
        ui->sComboBoxANumType->setCurrentIndex(0);
        TypedTextFilter::load(templateField(), NewGoodTemplate);
        TypedTextFilter::load(ui->EBarcodeShablon2->lineEdit(), NewGoodTemplate);
        for (int n = 1; n <= 10; ++n)
            memoOf(*ui, n)->clear();
    }
    // setChecked emits toggled only when the state changes, so the date field's enabled state and
    // colour are set here directly.
    CheckBoxDateClick();
    // A text longer than its field shows from its start.
    for (QLineEdit* field : {ui->EName, ui->EditCode, ui->EDesc})
        field->setCursorPosition(0);
    // This is recorded after every control is loaded, so an untouched card compares equal in
    // reject.
    openedValues = shownValues();
}

void TFGoodEdit::CheckBoxDateClick() {
    const bool fixedDate = ui->CheckBoxDate->isChecked();
    ui->EDate->setEnabled(fixedDate);
    QPalette colours = ui->EDate->palette();
    // An unticked date takes the button colour as its background, which shows it is unused.
    colours.setColor(QPalette::Base,
                     fixedDate ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
    ui->EDate->setPalette(colours);
}

void TFGoodEdit::EEan13Change() {
    TemplateField::applyKind(ui->EBarcodeShablon, ui->EEan13->currentIndex());
}

void TFGoodEdit::ButtonOKClick() {
    // With EAN 13 chosen, the template must have exactly 12 characters. Here an empty template or
    // the copy keyword is refused as well.
    if (ui->EEan13->currentIndex() == 0 && ui->EBarcodeShablon->currentText().size() != 12) {
        TemplateField::refuse(ui->EBarcodeShablon);
        return;
    }
    // The scale code must be a whole number no larger than 999999.
    if (!NumberFields::accepted({
            {ui->EPrice, QStringLiteral("Цена"), PackedItemValues::MaxPrice},
            {ui->ETara, QStringLiteral("Тара"), PackedItemValues::MaxWeight},
            {ui->EVesCode, QStringLiteral("Код на весах"), 999999, PackedItemValues::NumberForm::Whole},
        }))
        return;
    // Typed shelf lives are whole days; a stored fraction is kept only as it was ("1.5" made "1.57" is not).
    const QString expire = ui->EExpire->text();
    // An empty shelf life passes, and so does one left as it was loaded.
    if (!expire.isEmpty() && expire != loadedExpire && !ShelfLife::wholeDays(expire)) {
        Messages::current().error(QStringLiteral("Срок годности указывается в целых днях."));
        ui->EExpire->setFocus();
        return;
    }
    const GoodParameters good = shownValues();
    // Two goods of one code get identical barcodes, and a scanner cannot tell their items apart.
    if (good.sCode != openedValues.sCode || IsCopy) {
        if (const std::optional<GoodsData::GoodRef> other =
                host.dataStore().otherGoodWithCode(good.sCode, IsCopy ? QString() : GoodID)) {
            Messages::current().error(
                QStringLiteral("Код «%1» уже есть у товара №%2 «%3»: у двух товаров были бы "
                               "одинаковые штрих-коды. Задайте другой код.")
                    .arg(good.sCode, other->id, other->name));
            ui->EditCode->setFocus();
            ui->EditCode->selectAll();
            return;
        }
    }
    // A new good or a copy is created, and the number the store returns becomes GoodID, which run
    // hands back.
    if (IsCopy || GoodID.isEmpty())
        GoodID = QString::number(host.dataStore().NewGoodParameters(good));
    else
        host.dataStore().UpdateGoodParameters(GoodID, good);
    accept();
}

void TFGoodEdit::reject() {
    // An untouched card closes without a question.
    if (shownValues() == openedValues) {
        QDialog::reject();
        return;
    }
    switch (Messages::current().questionYesNoCancel(
        QStringLiteral("Изменения в карточке товара не сохранены. Сохранить их?"))) {
    case Messages::Choice::Yes:
        runHandler([this] { ButtonOKClick(); }); // a refused value keeps the card open, as "Сохранить" does
        break;
    case Messages::Choice::No:
        QDialog::reject();
        break;
    case Messages::Choice::Cancel:
        break; // back to the card, every edit kept
    }
}

GoodParameters TFGoodEdit::shownValues() const {
    GoodParameters good;
    good.sName = ui->EName->text();
    good.sCode = ui->EditCode->text();
    good.sDesc = ui->EDesc->text();
    good.sPrice = ui->EPrice->text();
    good.sTara = ui->ETara->text();
    // The field holds a date only, so its serial is a whole number and needs no decimal separator.
    good.sDate =
        ui->CheckBoxDate->isChecked()
            ? NumberText::generalForm(DateSerial::fromDateTime(QDateTime(ui->EDate->date(), QTime(0, 0))))
            : QStringLiteral("0");
    good.sExpire = ui->EExpire->text();
    good.sEtiketka = ui->EEtiketka->text();
    // The combo indexes are saved as text and read back in FormShow with toInt.
    good.sEan13 = QString::number(ui->EEan13->currentIndex());
    good.sShablonBarCode = ui->EBarcodeShablon->currentText();
    good.sVesCode = ui->EVesCode->text();
    for (int n = 1; n <= 10; ++n)
        good.memo(n) = memoOf(*ui, n)->toPlainText();
    good.sEtiketka2 = ui->EEtiketka2->text();
    good.sEan132 = QString::number(ui->EEan132->currentIndex());
    good.sShablonBarCode2 = ui->EBarcodeShablon2->currentText();
    good.sANumType = QString::number(ui->sComboBoxANumType->currentIndex());
    return good;
}

void TFGoodEdit::Button1Click() {
    chooseLabelTemplate(this, ui->EEtiketka);
}

void TFGoodEdit::sButton2Click() {
    ui->EEtiketka->clear();
}

void TFGoodEdit::Button3Click() {
    runDesigner(ui->EEtiketka->text());
}

void TFGoodEdit::sButton3Click() {
    chooseLabelTemplate(this, ui->EEtiketka2);
}

void TFGoodEdit::sButton4Click() {
    ui->EEtiketka2->clear();
}

void TFGoodEdit::sButton5Click() {
    runDesigner(ui->EEtiketka2->text());
}

void TFGoodEdit::runDesigner(const QString& templateName) {
    // The designer previews this good as the card shows it now, saved or not.
    LabelDesignerSource source;
    source.kind = LabelDesignerSource::Kind::GoodLabel;
    source.name = ui->EName->text();
    source.code = ui->EditCode->text();
    source.description = ui->EDesc->text();
    source.price = ui->EPrice->text();
    source.tara = ui->ETara->text();
    source.shelfLifeDays = ui->EExpire->text();
    // The designer gets the template path as shown, even if it is empty.
    host.runLabelDesigner(templateName, source);
}

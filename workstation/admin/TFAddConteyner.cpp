/*
 * Edits one container type in a modal dialog that stores nothing itself. The caller fills it with
 * load, calls FormShow, runs it and reads values once it is accepted. FormShow applies the barcode
 * kind to the template field and clears isOK. sButton1Click puts 0 in an empty tare, checks the
 * tare against the weight limit, sets isOK and accepts. Every close passes through done, which,
 * while isOK is set, refuses an EAN 13 template (index 0) that is neither empty, nor 12
 * characters, nor the copy keyword, and keeps the dialog open.
 */
#include "TFAddConteyner.h"
#include "ui_TFAddConteyner.h"

#include "ElidedPathField.h"
#include "LabelDesignerHost.h"
#include "LabelTemplateChooser.h"
#include "NumberFields.h"
#include "TemplateField.h"
#include "data/BarCodeTemplate.h"
#include "labels/LabelDesignerSource.h"
#include "widgets/HandlerGuard.h"
#include "widgets/TypedTextFilter.h"

#include <QFontDatabase>

TFAddConteyner::TFAddConteyner(LabelDesignerHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::TFAddConteyner>())
    , host(host) {
    ui->setupUi(this);
    // The fields take the width, so a template path shows as much as it can; the legend goes under the
    // barcode fields.
    ui->layout33->setStretch(0, 1);
    ui->layout32->setDirection(QBoxLayout::TopToBottom);
    for (QPushButton* small : {ui->Button3, ui->sButton2})
        small->setFixedWidth(32);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    ui->EBarcodeShablon->setFont(fixed);
    ui->LabelLegend->setFont(fixed);
    ElidedPathField::install(ui->EEtiketka);
    new TypedTextFilter(ui->ETara, TypedTextFilter::Kind::Decimal);
    TemplateField::setUp(ui->EBarcodeShablon, TypedTextFilter::Kind::BoxTemplate);
    // currentIndexChanged also fires when load sets the index from code, so a loaded barcode type
    // limits the template as a chosen one does.
    connect(ui->EEan13, &QComboBox::currentIndexChanged, this, &TFAddConteyner::EEan13Change);
    connect(ui->sButton1, &QPushButton::clicked, this, &TFAddConteyner::sButton1Click);
    connect(ui->sButton3, &QPushButton::clicked, this, &TFAddConteyner::sButton3Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TFAddConteyner::Button3Click);
    connect(ui->sButton2, &QPushButton::clicked, this, &TFAddConteyner::sButton2Click);
    connect(ui->Button4, &QPushButton::clicked, this, [this] { runHandler([this] { Button4Click(); }); });
    FormCreate();
    // The dialog is fixed at its designed size, grown wherever the size hint asks for more, so no
    // control is cut off.
    setFixedSize(size().expandedTo(minimumSizeHint()));
}

TFAddConteyner::~TFAddConteyner() = default;

void TFAddConteyner::FormCreate() {
    ui->EditEditName->clear();
    ui->EditDesc->clear();
    // The tare starts at 0, the same default as Values::tara.
    TypedTextFilter::load(ui->ETara, QStringLiteral("0"));
    isOK = false;
}

void TFAddConteyner::load(const Values& values) {
    ui->EditEditName->setText(values.name);
    ui->EditDesc->setText(values.description);
    // A name longer than its field shows from its start.
    ui->EditEditName->setCursorPosition(0);
    ui->EditDesc->setCursorPosition(0);
    ui->EEtiketka->setText(values.labelTemplate);
    // Setting the index fires currentIndexChanged, so EEan13Change applies its kind to the
    // template field before the template text is loaded.
    ui->EEan13->setCurrentIndex(values.barcodeType);
    TypedTextFilter::load(ui->EBarcodeShablon->lineEdit(), values.barcodeTemplate);
    TypedTextFilter::load(ui->ETara, values.tara);
}

TFAddConteyner::Values TFAddConteyner::values() const {
    return {ui->EditEditName->text(),
            ui->EditDesc->text(),
            ui->EEtiketka->text(),
            ui->EEan13->currentIndex(),
            ui->EBarcodeShablon->currentText(),
            ui->ETara->text()};
}

void TFAddConteyner::FormShow() {
    EEan13Change();
    ui->EditEditName->setFocus();
    isOK = false;
}

void TFAddConteyner::EEan13Change() {
    TemplateField::applyKind(ui->EBarcodeShablon, ui->EEan13->currentIndex());
}

void TFAddConteyner::sButton1Click() {
    const QString tara = ui->ETara->text();
    // An empty tare or a lone decimal point is replaced by 0 before the range check.
    if (tara.isEmpty() || tara == QStringLiteral("."))
        TypedTextFilter::load(ui->ETara, QStringLiteral("0"));
    if (!NumberFields::accepted({{ui->ETara, QStringLiteral("Тара"), PackedItemValues::MaxWeight}}))
        return;
    // isOK is set before accept, because accept calls done, and done applies the template check
    // only while isOK is true.
    isOK = true;
    accept();
}

void TFAddConteyner::sButton3Click() {
    isOK = false;
    reject();
}

void TFAddConteyner::done(int result) {
    const QString barcodeTemplate = ui->EBarcodeShablon->currentText();
    // With EAN 13 chosen, an 11-character template is refused and the dialog stays open. A
    // 12-character one, an empty one or the copy keyword lets it close.
    if (isOK && ui->EEan13->currentIndex() == 0 && !barcodeTemplate.isEmpty() &&
        barcodeTemplate.size() != 12 && barcodeTemplate != BarCodeTemplate::CopyKeyword) {
        TemplateField::refuse(ui->EBarcodeShablon);
        return;
    }
    // Any close that goes through clears isOK, so a later showing starts unconfirmed.
    isOK = false;
    QDialog::done(result);
}

void TFAddConteyner::Button3Click() {
    chooseLabelTemplate(this, ui->EEtiketka);
}

void TFAddConteyner::sButton2Click() {
    ui->EEtiketka->clear();
}

void TFAddConteyner::Button4Click() {
    // The designer shows sample container values beside this type's own.
    LabelDesignerSource source;
    source.kind = LabelDesignerSource::Kind::SummaryLabel;
    source.name = ui->EditEditName->text();
    source.description = ui->EditDesc->text();
    source.tara = ui->ETara->text();
    // The template path is passed as the field shows it, together with the type's own texts
    // gathered above.
    host.runLabelDesigner(ui->EEtiketka->text(), source);
}

/*
 * The workstation settings page, which edits a WorkstationConfig held by reference. OnCreated
 * copies the config into the controls under the loading flag, and every control's change signal
 * enables Save and Cancel only while that flag is off. Save copies every control back into the
 * config and calls the save callback; Cancel loads the controls from the config again. The
 * constructor only wires signals, so OnCreated must run before the page shows real values.
 */
#include "TFrameSettings.h"
#include "ui_TFrameSettings.h"

#include "labels/CupsClient.h"
#include "station/WorkstationConfig.h"

TFrameSettings::TFrameSettings(WorkstationConfig& config, std::function<bool()> save, QWidget* parent)
    : TFramePage(parent)
    , ui(std::make_unique<Ui::TFrameSettings>())
    , config(config)
    , save(std::move(save)) {
    ui->setupUi(this);
    connect(ui->sButtonSave, &QPushButton::clicked, this, &TFrameSettings::sButtonSaveClick);
    connect(ui->sButtonCancel, &QPushButton::clicked, this, &TFrameSettings::sButtonCancelClick);
    // Both spin boxes only mark a change, so they share one handler.
    connect(ui->sSpinEdit1, &QSpinBox::valueChanged, this, &TFrameSettings::sSpinEdit1Change);
    connect(ui->sSpinEditPointPos, &QSpinBox::valueChanged, this, &TFrameSettings::sSpinEdit1Change);
    connect(ui->sCheckBoxPointPos, &QCheckBox::toggled, this, &TFrameSettings::sCheckBoxPointPosClick);
    connect(ui->sCheckBoxIs800480, &QCheckBox::toggled, this, &TFrameSettings::sCheckBoxIs800480Click);
    connect(ui->sCheckBoContOFF, &QCheckBox::toggled, this, &TFrameSettings::sCheckBoContOFFClick);
    connect(ui->sCheckBoxAvtomatON, &QCheckBox::toggled, this, &TFrameSettings::sCheckBoxAvtomatONClick);
    connectLabelPrint();
    connect(ui->sCheckBoxAutoReconnect, &QCheckBox::toggled, this, &TFrameSettings::markSettingsChanged);
    // Nothing has been edited yet, so there is nothing to save or undo.
    setButtonsEnabled(false);
}

TFrameSettings::~TFrameSettings() = default;

void TFrameSettings::OnCreated() {
    // Loading sets the controls, which must not count as a change by the operator.
    loading = true;
    ui->sSpinEdit1->setValue(config.PrintCount);
    // A negative position means the decimal point is taken from the scale. In that case the spin
    // box shows 3 and is disabled. Example: -1 checks the box and shows a disabled 3, while 2
    // shows an enabled 2.
    const bool fromScale = config.ScalesPosPoint < 0;
    ui->sSpinEditPointPos->setValue(fromScale ? 3 : config.ScalesPosPoint);
    ui->sCheckBoxPointPos->setChecked(fromScale);
    ui->sSpinEditPointPos->setEnabled(!fromScale);
    ui->sCheckBoxIs800480->setChecked(config.isEkran800480);
    ui->sCheckBoContOFF->setChecked(config.workWithoutConteyner);
    ui->sCheckBoxAvtomatON->setChecked(config.AvtomatON);
    // Automatic packing can be changed only when working without a container is checked.
    ui->sCheckBoxAvtomatON->setEnabled(ui->sCheckBoContOFF->isChecked());
    // This runs before loading is cleared, because its setters fire the same change signals.
    loadLabelPrint();
    ui->sCheckBoxAutoReconnect->setChecked(config.AutoReconnect);
    loading = false;
    // This is needed after Cancel or a failed save, when the buttons are still enabled from
    // earlier edits.
    setButtonsEnabled(false);
}

void TFrameSettings::setButtonsEnabled(bool enabled) {
    ui->sButtonSave->setEnabled(enabled);
    ui->sButtonCancel->setEnabled(enabled);
}

void TFrameSettings::sSpinEdit1Change() {
    if (!loading)
        setButtonsEnabled(true);
}

void TFrameSettings::sCheckBoxPointPosClick() {
    // This runs during loading too, so the spin box follows the box whoever set it.
    ui->sSpinEditPointPos->setEnabled(!ui->sCheckBoxPointPos->isChecked());
    if (!loading)
        setButtonsEnabled(true);
}

void TFrameSettings::sCheckBoxIs800480Click() {
    if (!loading)
        setButtonsEnabled(true);
}

void TFrameSettings::sCheckBoContOFFClick() {
    // A disabled automatic-packing box keeps its check mark, and it is saved as it stands.
    ui->sCheckBoxAvtomatON->setEnabled(ui->sCheckBoContOFF->isChecked());
    if (!loading)
        setButtonsEnabled(true);
}

void TFrameSettings::sCheckBoxAvtomatONClick() {
    if (!loading)
        setButtonsEnabled(true);
}

void TFrameSettings::markSettingsChanged() {
    if (!loading)
        setButtonsEnabled(true);
}

void TFrameSettings::sButtonSaveClick() {
    config.PrintCount = ui->sSpinEdit1->value();
    config.isEkran800480 = ui->sCheckBoxIs800480->isChecked();
    config.workWithoutConteyner = ui->sCheckBoContOFF->isChecked();
    config.AvtomatON = ui->sCheckBoxAvtomatON->isChecked();
    // A checked box stores -1 whatever the spin box shows. Example: checked gives -1, and
    // unchecked with 4 gives 4.
    config.ScalesPosPoint = ui->sCheckBoxPointPos->isChecked() ? -1 : ui->sSpinEditPointPos->value();
    config.print.PrinterName = ui->sComboBoxPrinterName->currentText().trimmed();
    config.print.PdfFolder = ui->sEditPdfFolder->text().trimmed();
    config.print.OffsetX = ui->sSpinOffsetX->value();
    config.print.OffsetY = ui->sSpinOffsetY->value();
    // The combo's item order must follow the values of LabelPrintSettings::Language, because
    // loading uses the value as the index.
    config.print.PrinterLanguage = LabelPrintSettings::Language(ui->sComboBoxPrinterLanguage->currentIndex());
    config.print.PrinterUri = ui->sEditPrinterUri->text().trimmed();
    config.print.PrinterDpi = ui->sSpinPrinterDpi->value();
    config.print.Darkness = ui->sSpinDarkness->value();
    config.AutoReconnect = ui->sCheckBoxAutoReconnect->isChecked();
    // A failed write leaves the buttons enabled so the operator can try again; a successful one
    // disables them.
    setButtonsEnabled(!save());
}

void TFrameSettings::sButtonCancelClick() {
    // The config already holds the last Save's values, even when the file write failed, so Cancel
    // shows those.
    OnCreated();
}

void TFrameSettings::connectLabelPrint() {
    // One handler is shared by every label-print control, with the same loading rule as the other
    // controls.
    const auto changed = [this] {
        if (!loading)
            setButtonsEnabled(true);
    };
    connect(ui->sComboBoxPrinterName, &QComboBox::currentTextChanged, this, changed);
    connect(ui->sEditPdfFolder, &QLineEdit::textChanged, this, changed);
    connect(ui->sSpinOffsetX, &QDoubleSpinBox::valueChanged, this, changed);
    connect(ui->sSpinOffsetY, &QDoubleSpinBox::valueChanged, this, changed);
    // A new language also changes which fields apply and the darkness limit before the change is
    // marked.
    connect(ui->sComboBoxPrinterLanguage, &QComboBox::currentIndexChanged, this, [this, changed] {
        showPrinterLanguage();
        changed();
    });
    connect(ui->sEditPrinterUri, &QLineEdit::textChanged, this, changed);
    connect(ui->sSpinPrinterDpi, &QSpinBox::valueChanged, this, changed);
    connect(ui->sSpinDarkness, &QSpinBox::valueChanged, this, changed);
}

void TFrameSettings::showPrinterLanguage() {
    // The printer's own languages go to an address of their own; through CUPS the queue above is used.
    const auto language = LabelPrintSettings::Language(ui->sComboBoxPrinterLanguage->currentIndex());
    const bool direct = language != LabelPrintSettings::Language::Cups;
    ui->sEditPrinterUri->setEnabled(direct);
    ui->sSpinDarkness->setEnabled(direct);
    // QSpinBox clamps its current value to a lowered maximum and signals the change.
    ui->sSpinDarkness->setMaximum(direct ? LabelPrintSettings::maxDarkness(language) : 30);
}

void TFrameSettings::loadLabelPrint() {
    // The printers the system knows, after the empty entry that means its default printer; a stored
    // name of a printer not connected now is kept as typed text.
    ui->sComboBoxPrinterName->clear();
    // Clearing first keeps repeated loads from stacking the printer list.
    ui->sComboBoxPrinterName->addItem(QString());
    ui->sComboBoxPrinterName->addItems(CupsClient::queueNames());
    ui->sComboBoxPrinterName->setCurrentText(config.print.PrinterName);
    ui->sEditPdfFolder->setText(config.print.PdfFolder);
    ui->sSpinOffsetX->setValue(config.print.OffsetX);
    ui->sSpinOffsetY->setValue(config.print.OffsetY);
    // The stored language is turned back into a combo index; see the note at Save.
    ui->sComboBoxPrinterLanguage->setCurrentIndex(int(config.print.PrinterLanguage));
    ui->sEditPrinterUri->setText(config.print.PrinterUri);
    ui->sSpinPrinterDpi->setValue(config.print.PrinterDpi);
    ui->sSpinDarkness->setValue(config.print.Darkness);
    // This runs after the values are set, so the address and darkness controls match the loaded
    // language.
    showPrinterLanguage();
}

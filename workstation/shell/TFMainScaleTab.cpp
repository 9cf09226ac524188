// The "Весы" tab: scale type, serial port, gross or net weight.
#include "TFMain.h"
#include "ui_TFMain.h"

#include "scalelink/ScaleLink.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QSerialPortInfo>

namespace {

// What the technician sets on the scale itself for each type; none for types 0 and 5.
QString scaleHint(int type) {
    switch (type) {
    case 1:
        return QStringLiteral(
            "Настройки весов:\n\n1. Адрес весов = 00 (F1 = 00);\n2. Скорость COM-порта = 4800 "
            "(F2 = 1);\n3. Номер протокола = 0 (F3 = 0).");
    case 2:
        return QStringLiteral("Настройки весов:\n\n1. Скорость COM-порта = 4800 (Param3 = 2);\n2. Командный "
                              "режим (Param5 = 4).");
    case 3:
        return QStringLiteral("Настройки весов:\n\n1. F->Connect->Baud->4800\n2. F->Connect->Print->Instant");
    case 4:
        return QStringLiteral("Настройки весов:\n\n1. Адрес = 01;\n2. Скорость COM-порта = 9600.");
    case 6:
        return QStringLiteral("Настройки весов:\n\nСкорость COM-порта = 9600.\n8 bit, NONE, 1 stop.");
    default:
        return {};
    }
}

} // namespace

void TFMain::listSerialPorts() {
    QStringList names;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        names << port.portName();
    names.sort();
    ui->sComboBoxCOMPort->addItems(names);
}

void TFMain::connectScaleLink() {
    ScaleLink& link = *scaleLinkPort;
    connect(&link, &ScaleLink::displayChanged, ui->LabelVes, &QLabel::setText);
    // A missing or busy scale is said in the status bar: a modal box would block every start-up.
    connect(&link, &ScaleLink::openFailed, this,
            [this](const QString&, const QString& status) { statusPanels[0]->setText(status); });
    connect(&link, &ScaleLink::reconnected, this, [this](const QString& port) {
        statusPanels[0]->setText(QStringLiteral("Весы снова подключены: %1").arg(port));
    });
    link.setPageProvider([this] { return autoPackingPage(); });
}

void TFMain::applyScaleChoice() {
    const QString hint = scaleHint(ui->sComboBoxVesType->currentIndex());
    ui->sComboBoxVesType->setToolTip(hint);
    ui->sComboBoxCOMPort->setToolTip(hint);
    // A change made while a CAS LP exchange runs is applied when it ends, never under its feet.
    scaleLinkPort->runWhenIdle([this] {
        const QString port = ui->sComboBoxCOMPort->currentText();
        if (port.isEmpty())
            scaleLinkPort->close();
        else
            scaleLinkPort->open(port, ui->sComboBoxVesType->currentIndex());
    });
}

void TFMain::closeScalePort() {
    scaleLinkPort->close();
}

void TFMain::openWeightKindList() {
    if (!ui->sComboBoxVesType->isEnabled())
        return;
    // The list opens in place of the link, so the row keeps its width.
    ui->VesKindStack->setCurrentWidget(ui->VesKindListPage);
    ui->ComboBoxIsGross->setFocus();
    ui->ComboBoxIsGross->showPopup();
}

// The list closes back into the link, which shows the kind chosen; leaving the list closes it the same way.
void TFMain::showChosenWeightKind() {
    ui->LabelVesType->setText(ui->ComboBoxIsGross->currentText());
    // Closed back into the link; a keyboard user stays on it.
    const bool listHadFocus = ui->ComboBoxIsGross->hasFocus();
    ui->VesKindStack->setCurrentWidget(ui->VesKindLinkPage);
    if (listHadFocus)
        ui->LabelVesType->setFocus();
}

void TFMain::updatePackingDateField() {
    ui->DateEditForUse->setVisible(!ui->CheckBoxSysDate->isChecked());
}

QDate TFMain::packingDate() const {
    return ui->CheckBoxSysDate->isChecked() ? QDate::currentDate() : ui->DateEditForUse->date();
}

bool TFMain::weighsGross() const {
    return ui->ComboBoxIsGross->currentIndex() == 1;
}

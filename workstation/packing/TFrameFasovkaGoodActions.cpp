// The packing page's actions: each forwards to the packing workflow and shows what changed.
#include "TFrameFasovkaGood.h"
#include "ui_TFrameFasovkaGood.h"

#include "data/TTSqlBD.h"
#include "shell/Messages.h"
#include "shell/TFConfirm.h"
#include "shell/TFMain.h"
#include "shell/TFormConfirmCreateNewE.h"

#include <QLabel>
#include <QMenu>

void TFrameFasovkaGood::showContainer() {
    const ContainerState& state = packingWorkflow.container();
    ui->sLabelNetto->setText(state.sVesNetto);
    ui->sLabelCost->setText(state.sCost);
    ui->sLabelGross->setText(state.sVesGross);
    ui->sLabelCount->setText(state.sCount);
    ui->sLabelContInfo->setText(QStringLiteral("№") + QString::number(main.packing.ConteinerID) +
                                QStringLiteral(" от ") + state.sDateOpen);
    ui->sLabelOpened->setText(state.isOpened ? QStringLiteral("Открыт") : QStringLiteral("Закрыт"));
    ui->sImageOpened->setVisible(!withoutContainer() && state.isOpened);
    ui->sImageClosed->setVisible(!withoutContainer() && !state.isOpened);
    ui->sLabelContName->setText(state.sName);
}

void TFrameFasovkaGood::RefreshConteinerState() {
    packingWorkflow.refreshContainer();
    showContainer();
}

void TFrameFasovkaGood::UpdateNexNumbers() {
    packingWorkflow.updateNextNumbers();
}

void TFrameFasovkaGood::createAndPrint() {
    ItemEntry entry;
    entry.manual = ui->CheckBoxAcess->isChecked();
    entry.weight = ui->EVes->text();
    entry.tara = ui->ETara->text();
    entry.price = ui->EPrice->text();
    entry.note = ui->ENote->text();
    entry.packingDate = ui->CheckBoxDate->isChecked() ? ui->EDate->date() : main.packingDate();
    switch (packingWorkflow.createAndPrint(entry)) {
    case PackingWorkflow::Created::Yes:
        showContainer();
        focusRule();
        break;
    case PackingWorkflow::Created::ManualWeightWanted:
        ui->CheckBoxAcess->setChecked(true);
        toggleManualPanel();
        ui->EVes->setFocus();
        break;
    case PackingWorkflow::Created::No:
        break;
    }
}

void TFrameFasovkaGood::reprintLastLabel() {
    packingWorkflow.reprintLast();
    focusRule();
}

void TFrameFasovkaGood::deleteLastLabel() {
    packingWorkflow.deleteLast();
    showContainer();
    focusRule();
}

void TFrameFasovkaGood::openNewContainer() {
    if (!packingWorkflow.openNewContainer()) {
        PopupMenuBoxName->popup(ui->sButtonOpenCont->mapToGlobal(ui->sButtonOpenCont->rect().bottomLeft()));
        return;
    }
    showContainer();
    focusRule();
}

void TFrameFasovkaGood::openContainerOfChosenType(qint64 boxNameId) {
    packingWorkflow.openContainerOfType(boxNameId);
    showContainer();
    focusRule();
}

void TFrameFasovkaGood::closeContainerAndPrintSummary() {
    packingWorkflow.closeContainer();
    showContainer();
    focusRule();
}

// What the workflow asks of the window ------------------------------------------------------------

bool TFrameFasovkaGood::withoutContainer() const {
    return main.config.workWithoutConteyner;
}

bool TFrameFasovkaGood::weighsGross() const {
    return main.weighsGross();
}

int TFrameFasovkaGood::printCount() const {
    return main.config.PrintCount;
}

bool TFrameFasovkaGood::mayDeleteFromOpenContainer() const {
    return main.user.IfPermissionWriteDeleteFromOpenCont(-1);
}

QString TFrameFasovkaGood::operatorId() const {
    return main.user.GlobalUserId;
}

void TFrameFasovkaGood::beep() {
    Messages::current().beep();
}

void TFrameFasovkaGood::attention(const QString& text) {
    Messages::current().attention(text);
}

void TFrameFasovkaGood::error(const QString& text) {
    Messages::current().error(text);
}

void TFrameFasovkaGood::information(const QString& text) {
    Messages::current().information(text);
}

void TFrameFasovkaGood::showStatus(int panel, const QString& text) {
    main.statusPanel(panel)->setText(text);
}

bool TFrameFasovkaGood::question(const QString& text) {
    return Messages::current().question(text);
}

bool TFrameFasovkaGood::confirm(const QString& text) {
    main.FConfirm().setQuestion(text);
    return main.FConfirm().ask();
}

bool TFrameFasovkaGood::confirmItemWithoutUnloading() {
    return main.FormConfirmCreateNewE().notShowAgain() || main.FormConfirmCreateNewE().ask();
}

void TFrameFasovkaGood::printItemLabel(const ItemPrintFields& label, int copies) {
    main.PrintEtiketka(label, copies);
}

void TFrameFasovkaGood::printItemLabel(const QString& itemId, int copies) {
    main.PrintEtiketka(itemId, copies);
}

void TFrameFasovkaGood::printSummaryLabel(const QString& containerId) {
    main.PrintSummEtiketka(containerId, 1);
}

// The packing page's actions: each forwards to the packing workflow and shows what changed.
#include "TFrameFasovkaGood.h"
#include "ui_TFrameFasovkaGood.h"

#include "PackingAlerts.h"
#include "data/DbError.h"
#include "data/TTSqlBD.h"
#include "packing/PackingPageHost.h"
#include "scalelink/Reading.h"
#include "station/PackingContext.h"
#include "station/ScaleState.h"
#include "station/SignedInOperator.h"
#include "station/WorkstationConfig.h"
#include "widgets/Messages.h"
#include "widgets/TFConfirm.h"
#include "widgets/TFormConfirmCreateNewE.h"

#include <QLabel>
#include <QMenu>

// Copies the workflow's container texts into the labels. The number shown is read from the
// window's packing context, not from the container state. When the station works without
// containers, both the open and the closed image are hidden and the window is not told that a
// container was shown.
void TFrameFasovkaGood::showContainer() {
    const ContainerState& state = packingWorkflow.container();
    ui->sLabelNetto->setText(state.sVesNetto);
    ui->sLabelCost->setText(state.sCost);
    ui->sLabelGross->setText(state.sVesGross);
    ui->sLabelCount->setText(state.sCount);
    ui->sLabelContInfo->setText(QStringLiteral("№") + QString::number(window->packingContext().ConteinerID) +
                                QStringLiteral(" от ") + state.sDateOpen);
    ui->sLabelOpened->setText(state.isOpened ? QStringLiteral("Открыт") : QStringLiteral("Закрыт"));
    ui->sImageOpened->setVisible(!withoutContainer() && state.isOpened);
    ui->sImageClosed->setVisible(!withoutContainer() && !state.isOpened);
    ui->sLabelContName->setText(state.sName);
    if (!withoutContainer())
        window->containerShown();
}

// refreshContainer can throw DbError, and this method passes it on to its caller; databaseWritten
// is the caller that drops it.
void TFrameFasovkaGood::RefreshConteinerState() {
    packingWorkflow.refreshContainer();
    showContainer();
}

void TFrameFasovkaGood::databaseWritten() {
    // A refresh that fails is not the operator's doing: it waits for the next write instead of a box.
    try {
        RefreshConteinerState();
    } catch (const DbError&) {
    }
}

void TFrameFasovkaGood::UpdateNexNumbers() {
    packingWorkflow.updateNextNumbers();
}

// The page is redrawn only for a created item. For ManualWeightWanted the manual box is ticked and
// toggleManualPanel is called directly, then focus goes to the weight field so the operator can
// type the weight. For No the page stays as it was.
void TFrameFasovkaGood::createAndPrint() {
    switch (createItem()) {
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

// Collects the typed fields into an ItemEntry. The packing date is the page's own date only while
// CheckBoxDate is ticked; otherwise it is the window's packing date.
PackingWorkflow::Created TFrameFasovkaGood::createItem() {
    ItemEntry entry;
    entry.manual = ui->CheckBoxAcess->isChecked();
    entry.weight = ui->EVes->text();
    entry.tara = ui->ETara->text();
    entry.price = ui->EPrice->text();
    entry.note = ui->ENote->text();
    entry.packingDate = ui->CheckBoxDate->isChecked() ? ui->EDate->date() : window->packingDate();
    const ScaleState& scale = window->scaleState();
    // The workflow gets the scale's current weight, converted from grams, and the scale's
    // VesIsNull flag, both taken at the moment of the press.
    const PackingWorkflow::Created created =
        packingWorkflow.createAndPrint(entry, Reading{Weight::fromGrams(scale.VesNow), scale.VesIsNull});
    // An item stored is the proof that the database answers again, and that the press was not refused.
    if (created == PackingWorkflow::Created::Yes) {
        // Both alerts are cleared only on Yes, so a refused or failed press leaves any standing
        // alert in place.
        window->alerts().clear(PackingAlerts::Database);
        window->alerts().clear(PackingAlerts::Packing);
    }
    return created;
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

// When the workflow cannot open a container by itself, the container type menu pops up under the
// button. Choosing an entry then goes through openContainerOfChosenType.
void TFrameFasovkaGood::openNewContainer() {
    if (!packingWorkflow.openNewContainer()) {
        // The button's bottom-left corner is mapped to screen coordinates because popup takes a
        // global position.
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
    // The workflow's questions about the station are answered from the window's configuration,
    // scale settings and signed-in operator, so they follow any change the window makes.
    return window->config().workWithoutConteyner;
}

bool TFrameFasovkaGood::weighsGross() const {
    return window->weighsGross();
}

int TFrameFasovkaGood::printCount() const {
    return window->config().PrintCount;
}

bool TFrameFasovkaGood::mayDeleteFromOpenContainer() const {
    return window->signedInOperator().IfPermissionWriteDeleteFromOpenCont(-1);
}

QString TFrameFasovkaGood::operatorId() const {
    return window->signedInOperator().GlobalUserId;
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
    window->showStatus(panel, text);
}

PackingAlerts& TFrameFasovkaGood::alerts() {
    return window->alerts();
}

bool TFrameFasovkaGood::question(const QString& text) {
    return Messages::current().question(text);
}

bool TFrameFasovkaGood::confirm(const QString& text) {
    // The window's single confirmation dialog is reused: the question is set first, then the
    // dialog is asked.
    window->confirmation().setQuestion(text);
    return window->confirmation().ask();
}

bool TFrameFasovkaGood::confirmItemWithoutUnloading() {
    // If the operator chose not to see this dialog again, the answer is yes and the dialog is not
    // shown.
    return window->unloadedScaleConfirmation().notShowAgain() || window->unloadedScaleConfirmation().ask();
}

qint64 TFrameFasovkaGood::holdItemLabel(const ItemPrintFields& label, int copies) {
    return window->holdItemLabel(label, copies);
}

void TFrameFasovkaGood::releaseItemLabel(qint64 job, bool itemStored) {
    // The third argument is true only while automatic packing is off.
    window->releaseItemLabel(job, itemStored, !automaticPackingOn());
}

void TFrameFasovkaGood::printItemLabel(const QString& itemId, int copies) {
    window->printItemLabel(itemId, copies);
}

void TFrameFasovkaGood::printSummaryLabel(const QString& containerId) {
    window->printSummaryLabel(containerId);
}

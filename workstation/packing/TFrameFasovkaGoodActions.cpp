// The packing page's actions: create and print, reprint and delete the last label, open and close
// containers, and the totals they change.
#include "TFrameFasovkaGood.h"
#include "ui_TFrameFasovkaGood.h"

#include "BarCodeTemplate.h"
#include "PackedItemValues.h"
#include "data/NumberText.h"
#include "data/TTSqlBD.h"
#include "shell/Messages.h"
#include "shell/TFConfirm.h"
#include "shell/TFMain.h"
#include "shell/TFormConfirmCreateNewE.h"

#include <QLabel>
#include <QMenu>

#include <exception>
#include <optional>

namespace {

QString orZero(const QString& number) {
    return number.isEmpty() ? QStringLiteral("0") : number;
}

// A typed field's number, or nothing after telling the operator what is wrong with the field.
std::optional<double> typedValue(const QString& text, const QString& fieldName, double limit) {
    const PackedItemValues::CheckedValue checked = PackedItemValues::checkTyped(text, fieldName, limit);
    if (!checked.value) {
        Messages::current().beep();
        Messages::current().error(checked.refusal);
    }
    return checked.value;
}

QString failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

// The container state and totals on the page and in the packing context; found is false when the
// container is unknown (the totals stay as shown).
void showContainerState(Ui::TFrameFasovkaGood& ui, PackingContext& packing, bool withoutContainer,
                        const ContainerState& state, bool found) {
    if (found) {
        ui.sLabelNetto->setText(state.sVesNetto);
        ui.sLabelCost->setText(state.sCost);
        ui.sLabelGross->setText(state.sVesGross);
        ui.sLabelCount->setText(state.sCount);
    }
    packing.ConteinerOpened = state.isOpened;
    packing.ConteinerName = state.sName;
    packing.ConteinerNameID = state.containerNameId;
    ui.sLabelContInfo->setText(QStringLiteral("№") + QString::number(packing.ConteinerID) +
                               QStringLiteral(" от ") + state.sDateOpen);
    ui.sLabelOpened->setText(state.isOpened ? QStringLiteral("Открыт") : QStringLiteral("Закрыт"));
    ui.sImageOpened->setVisible(!withoutContainer && state.isOpened);
    ui.sImageClosed->setVisible(!withoutContainer && !state.isOpened);
    ui.sLabelContName->setText(state.sName);
}

} // namespace

void TFrameFasovkaGood::RefreshConteinerState() {
    PackingContext& packing = main.packing;
    ContainerState state;
    const int found = withoutContainer() ? main.SqlBD().GetConteinerStateCont0(main.user.GlobalUserId,
                                                                               packing.sGoodId, state)
                                         : main.SqlBD().GetConteinerState(packing.ConteinerID, state);
    showContainerState(*ui, packing, withoutContainer(), state, found != 0);
    UpdateNexNumbers();
}

void TFrameFasovkaGood::UpdateNexNumbers() {
    PackingContext& packing = main.packing;
    packing.sNextNum1 = packing.sNextNum2 = QStringLiteral("0");
    if (!packing.sGoodId.isEmpty())
        main.SqlBD().GetNextNumerators(withoutContainer() ? 0 : packing.ConteinerID, packing.sGoodId,
                                       packing.sNextNum1, packing.sNextNum2);
}

void TFrameFasovkaGood::createAndPrint() {
    PackingContext& packing = main.packing;
    ScaleState& scale = main.scale;
    Messages& messages = Messages::current();
    if (packing.sGoodId.isEmpty())
        return;
    if (withoutContainer()) {
        packing.ConteinerID = 0;
    } else if (packing.ConteinerID == 0 || !packing.ConteinerOpened) {
        if (automaticPackingOn())
            setAutomaticPacking(false);
        messages.beep();
        messages.attention(QStringLiteral("Сначала откройте новый контейнер!"));
        return;
    }

    // Weight: a typed weight wins over the scale while manual values are on.
    const bool manual = ui->CheckBoxAcess->isChecked();
    const bool weightTyped = manual && !ui->EVes->text().isEmpty();
    if (scale.VesNow <= 0 && !weightTyped) {
        messages.beep();
        if (messages.question(QStringLiteral("Вес должен быть больше нуля!   Хотите вести вес вручную?"))) {
            ui->CheckBoxAcess->setChecked(true);
            toggleManualPanel();
            ui->EVes->setFocus();
        }
        return;
    }
    double vesForSave = scale.VesNow / 1000.0;
    if (weightTyped) {
        const std::optional<double> typed =
            typedValue(ui->EVes->text(), QStringLiteral("Вес вручную"), PackedItemValues::MaxWeight);
        if (!typed)
            return;
        vesForSave = *typed;
    }
    if (vesForSave < 0) {
        messages.error(QStringLiteral("Отрицательный вес запрещен!"));
        return;
    }
    if (manual) {
        const QString tara = orZero(ui->ETara->text());
        const QString price = orZero(ui->EPrice->text());
        if (!typedValue(tara, QStringLiteral("Тара"), PackedItemValues::MaxWeight) ||
            !typedValue(price, QStringLiteral("Цена"), PackedItemValues::MaxPrice))
            return;
        packing.good.sTara = tara;
        packing.good.sPrice = price;
    }
    if (main.weighsGross()) {
        const double tara = orZero(packing.good.sTara).toDouble();
        if (vesForSave - tara <= 0.000000001) {
            if (!automaticPackingOn())
                messages.error(QStringLiteral("Вес НЕТТО должен быть больше нуля!"));
            scale.AutoCountNow = 0;
            setAutoProgress(0);
            return;
        }
        vesForSave -= tara;
    }
    packing.VesForSave = vesForSave;

    const qint64 packingDay =
        PackedItemValues::daySerial(ui->CheckBoxDate->isChecked() ? ui->EDate->date() : main.packingDate());
    const QString expiry = PackedItemValues::expiryText(packing.good.sExpire, packingDay);
    const GoodParameters& good = packing.good;
    const double price = orZero(good.sPrice).toDouble();
    // A code that keeps only the last digits of a value would be read back as another item.
    const QString refusal = PackedItemValues::barcodeRefusal(good.sShablonBarCode, price, vesForSave);
    if (!refusal.isEmpty()) {
        if (automaticPackingOn()) {
            // As for a net weight of zero: no box in automatic packing, the count starts again.
            main.statusPanel(0)->setText(refusal);
            scale.AutoCountNow = 0;
            setAutoProgress(0);
        } else {
            messages.beep();
            messages.error(refusal);
        }
        return;
    }
    auto composeWithId = [&good, price, vesForSave](qint64 opId) {
        return BarCodeTemplate::composeItem(good.sShablonBarCode, good.sEan13, good.sCode, price, vesForSave,
                                            opId);
    };
    // A template without the item's number is composed before the item exists.
    const QString barCodeBefore = good.sShablonBarCode.contains(u'A') ? QString() : composeWithId(0);

    if (!scale.VesIsNull && !main.FormConfirmCreateNewE().notShowAgain() &&
        !main.FormConfirmCreateNewE().ask())
        return;

    const QString qtty = NumberText::generalForm(vesForSave);
    PackedItemInput input;
    input.boxId = QString::number(packing.ConteinerID);
    input.goodId = packing.sGoodId;
    input.qtty = qtty;
    input.tara = orZero(good.sTara);
    input.priceOut = orZero(good.sPrice);
    input.date = QString::number(packingDay);
    input.dateExpire = expiry;
    input.note = ui->ENote->text();
    input.barCode = barCodeBefore;
    input.barCodeForId = composeWithId;
    // The running numbers shown (sNextNum1/2) are a preview: the item gets its own inside its transaction,
    // with the totals and the label values read back there, and the label prints what was stored.
    const PackedItem item = main.SqlBD().InsertPackedItem(input);

    scale.VesIsNull = false;
    scale.VesPrinted = scale.VesNow;
    packing.lastInsertID = QString::number(item.id);
    main.statusPanel(0)->setText(QStringLiteral("Создана этикетка №") + packing.lastInsertID);
    main.statusPanel(1)->setText(item.barCode);
    main.statusPanel(2)->setText(QStringLiteral("Вес: ") + qtty);

    showContainerState(*ui, packing, withoutContainer(), item.state, true);
    packing.sNextNum1 = item.nextNum1;
    packing.sNextNum2 = item.nextNum2;
    try {
        main.PrintEtiketka(item.label, main.config.PrintCount);
    } catch (...) {
        main.statusPanel(0)->setText(QStringLiteral("Этикетка №%1 не напечатана: %2")
                                         .arg(packing.lastInsertID, failureText(std::current_exception())));
    }
    focusRule();
}

void TFrameFasovkaGood::printItemLabel(const QString& id, int copies) {
    // The item is stored whatever the printer does; a failed label is reprinted with "Печать последней
    // этикетки".
    try {
        main.PrintEtiketka(id, copies);
    } catch (...) {
        main.statusPanel(0)->setText(
            QStringLiteral("Этикетка №%1 не напечатана: %2").arg(id, failureText(std::current_exception())));
    }
}

void TFrameFasovkaGood::printSummaryLabel(const QString& id) {
    try {
        main.PrintSummEtiketka(id, 1);
    } catch (...) {
        main.statusPanel(0)->setText(QStringLiteral("Итоговая этикетка контейнера №%1 не напечатана: %2")
                                         .arg(id, failureText(std::current_exception())));
    }
}

void TFrameFasovkaGood::reprintLastLabel() {
    if (!main.packing.lastInsertID.isEmpty()) {
        printItemLabel(main.packing.lastInsertID, 1);
    } else {
        Messages::current().beep();
        if (!AutomatClickOn)
            Messages::current().information(QStringLiteral("Нет информации о последней созданной этикетке!"));
    }
    focusRule();
}

void TFrameFasovkaGood::deleteLastLabel() {
    PackingContext& packing = main.packing;
    Messages& messages = Messages::current();
    if (packing.lastInsertID.isEmpty()) {
        messages.beep();
        if (!AutomatClickOn)
            messages.information(QStringLiteral("Нет информации о последней созданной этикетке!"));
    } else if (main.SqlBD().ifGoodInConteynerClosed(packing.lastInsertID)) {
        messages.beep();
        if (!AutomatClickOn)
            messages.error(QStringLiteral("Контейнер закрыт, удалять товар запрещено!"));
    } else if (!main.user.IfPermissionWriteDeleteFromOpenCont(-1)) {
        messages.beep();
        if (!AutomatClickOn)
            messages.error(QStringLiteral("У вас нет прав для удаления товара с контейнера."));
    } else {
        bool confirmed = AutomatClickOn;
        if (!confirmed) {
            main.FConfirm().setQuestion(QStringLiteral("Действительно хотите удалить товар?"));
            confirmed = main.FConfirm().ask();
        }
        if (confirmed) {
            main.SqlBD().DeleteEtiketka(packing.lastInsertID);
            packing.lastInsertID.clear();
            RefreshConteinerState();
        }
    }
    focusRule();
}

void TFrameFasovkaGood::openNewContainer() {
    if (withoutContainer())
        return;
    if (automaticPackingOn())
        setAutomaticPacking(false);
    if (main.packing.ConteinerNameID <= 0) {
        PopupMenuBoxName->popup(ui->sButtonOpenCont->mapToGlobal(ui->sButtonOpenCont->rect().bottomLeft()));
        return;
    }
    openContainerOfType(main.packing.ConteinerNameID);
}

void TFrameFasovkaGood::openContainerOfChosenType(qint64 boxNameId) {
    openContainerOfType(boxNameId);
}

void TFrameFasovkaGood::openContainerOfType(qint64 boxNameId) {
    PackingContext& packing = main.packing;
    if (packing.ConteinerOpened) {
        main.FConfirm().setQuestion(
            QStringLiteral("Контейнер находится в открытом состоянии.\nОткрыть новый не закрывая текущий?"));
        if (!main.FConfirm().ask())
            return;
    }
    const qint64 id = main.SqlBD().createBox(QString::number(boxNameId));
    if (id > 0) {
        main.statusPanel(0)->setText(QStringLiteral("Успешно создан новый контейнер"));
        packing.ConteinerID = id;
    } else {
        main.statusPanel(0)->setText(QStringLiteral("Ошибка создания контейнера"));
    }
    RefreshConteinerState();
    focusRule();
}

void TFrameFasovkaGood::closeContainerAndPrintSummary() {
    PackingContext& packing = main.packing;
    if (!withoutContainer()) {
        if (automaticPackingOn())
            setAutomaticPacking(false);
        if (packing.ConteinerID != 0 && packing.ConteinerOpened) {
            main.SqlBD().CloseConteyner(packing.ConteinerID, QString());
            RefreshConteinerState();
            printSummaryLabel(QString::number(packing.ConteinerID));
        }
    } else if (packing.ConteinerID == 0) {
        closeContainerOfGood();
    }
    focusRule();
}

void TFrameFasovkaGood::closeContainerOfGood() {
    PackingContext& packing = main.packing;
    if (ui->sLabelCount->text() == u"0") {
        if (packing.lastInsertContID != u"0")
            printSummaryLabel(packing.lastInsertContID);
        return;
    }
    QString barcodeTemplate;
    const qint64 id = main.SqlBD().createBoxForGoodId(packing.sGoodId, QStringLiteral("1"), barcodeTemplate);
    if (id <= 0) {
        Messages::current().error(QStringLiteral("Ошибка создания контейнера для товара Код=") +
                                  packing.sGoodId);
        return;
    }
    const QString boxId = QString::number(id);
    if (main.SqlBD().UpdateGoodInNewConteyner0(main.user.GlobalUserId, packing.sGoodId, boxId) == 0) {
        Messages::current().error(QStringLiteral("Ошибка перемещения товаров в контейнер с кодом ") + boxId);
        return;
    }
    main.SqlBD().CloseConteyner(id, barcodeTemplate);
    RefreshConteinerState();
    printSummaryLabel(boxId);
}

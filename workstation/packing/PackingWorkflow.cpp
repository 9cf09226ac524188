/*
 * Runs the packing steps on the shared packing context: choosing a good, reading container totals
 * and running numbers, creating an item with its label, reprinting and deleting the last item,
 * opening and closing containers, automatic packing and scale commands. selectGood and
 * refreshContainer fill the context from the data store, and updateNextNumbers adds the previewed
 * numbers. createAndPrint checks the good, container, weight, tare, price and barcode in that
 * order before one store call. That call holds the label inside the item's transaction and
 * releases it afterwards. Scale commands pass through scaleCommand, which acts on a repeated code
 * only once and sets forScale so reprint and delete ask no questions.
 */
#include "PackingWorkflow.h"

#include "PackedItemValues.h"
#include "PackingWorkflowHost.h"
#include "data/BarCodeTemplate.h"
#include "data/DbError.h"
#include "data/NumberText.h"
#include "data/TTSqlBD.h"
#include "scalelink/Reading.h"
#include "station/PackingContext.h"

#include <QScopedValueRollback>

#include <exception>
#include <utility>

namespace {

// Shared by containerMissing, reprintLast and deleteLast.
const QString NoContainerOpen = QStringLiteral("Сначала откройте новый контейнер!");
const QString NoLastItem = QStringLiteral("Нет информации о последней созданной этикетке!");

// Treats an empty typed or stored number as "0" so it still parses; "" becomes "0", "1.5" is
// unchanged.
QString orZero(const QString& number) {
    return number.isEmpty() ? QStringLiteral("0") : number;
}

// Rethrows to read the message; an exception that is not a std::exception gives an empty text, so
// the status line ends after its colon.
QString failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

} // namespace

PackingWorkflow::PackingWorkflow(TTSqlBD& dataStore, PackingContext& packingContext,
                                 PackingWorkflowHost& workflowHost)
    : data(dataStore)
    , packing(packingContext)
    , host(workflowHost) {}

// The good, its id and the numbers are cleared first, so an empty or unknown id leaves no good
// chosen. An empty id never reaches the store.
bool PackingWorkflow::selectGood(const QString& goodId) {
    packing.sGoodId.clear();
    packing.good = GoodParameters();
    packing.sNextNum1 = packing.sNextNum2 = QStringLiteral("0");
    if (const std::optional<GoodParameters> good =
            goodId.isEmpty() ? std::nullopt : data.GetGoodParameters(goodId)) {
        packing.good = *good;
        packing.sGoodId = goodId;
        updateNextNumbers();
    }
    // Without containers the totals are those of the good.
    if (host.withoutContainer())
        refreshContainer();
    return !packing.sGoodId.isEmpty();
}

// Copies the open flag, name and name id into the context, where other pages read them;
// ConteinerID itself is left as it was.
void PackingWorkflow::takeContainerState(const ContainerState& state) {
    shown = state;
    packing.ConteinerOpened = state.isOpened;
    packing.ConteinerName = state.sName;
    packing.ConteinerNameID = state.containerNameId;
}

// Without containers the totals are those of this operator's loose items of the good; otherwise
// they come from the container id.
void PackingWorkflow::refreshContainer() {
    takeContainerState(host.withoutContainer()
                           ? data.GetConteinerStateCont0(host.operatorId(), packing.sGoodId)
                           : data.GetConteinerState(packing.ConteinerID));
    updateNextNumbers();
}

// Container 0 stands for "no container" in the numerator query; with no good the numbers stay "0".
void PackingWorkflow::updateNextNumbers() {
    packing.sNextNum1 = packing.sNextNum2 = QStringLiteral("0");
    if (packing.sGoodId.isEmpty())
        return;
    const OperationsData::NextNumbers next =
        data.GetNextNumerators(host.withoutContainer() ? 0 : packing.ConteinerID, packing.sGoodId);
    packing.sNextNum1 = next.num1;
    packing.sNextNum2 = next.num2;
}

// True, after a beep and a message, only when containers are in use and the id is 0 or the
// container is not open.
bool PackingWorkflow::containerMissing() {
    if (host.withoutContainer() || (packing.ConteinerID != 0 && packing.ConteinerOpened))
        return false;
    host.beep();
    host.attention(NoContainerOpen);
    return true;
}

// A refusal is shown with a beep; the value, or its absence, is passed on unchanged.
template <class Value>
std::optional<Value> PackingWorkflow::accepted(const PackedItemValues::Checked<Value>& checked) {
    if (!checked.value) {
        host.beep();
        host.error(checked.refusal);
    }
    return checked.value;
}

// The throw leaves createAndPrint before anything is stored or held.
Weight PackingWorkflow::tareOfGood() const {
    // The card stores a tare as it was typed; one that is no weight stops the item as the store would.
    const QString text = orZero(packing.good.sTara);
    if (const std::optional<Weight> tare = Weight::fromKilogramText(text))
        return *tare;
    throw NumberText::notANumber(text);
}

// The checks run in this order and each stops the item: the good, the container, the weight, typed
// values, net weight, then the barcode. Only after all of them is the unloading question asked and
// the store called.
PackingWorkflow::Created PackingWorkflow::createAndPrint(const ItemEntry& entry, const Reading& scale) {
    if (packing.sGoodId.isEmpty()) {
        host.showStatus(0, QStringLiteral("Этикетка не создана: не выбран товар. Выберите товар в списке."));
        return Created::No;
    }
    // Without containers the item is stored under box id "0".
    if (host.withoutContainer()) {
        packing.ConteinerID = 0;
    } else if (packing.ConteinerID == 0 || !packing.ConteinerOpened) {
        // Automatic packing is switched off first, since no item can be stored until a container
        // is opened.
        if (automatic)
            setAutomaticPacking(false);
        containerMissing();
        return Created::No;
    }

    // A typed weight wins over the scale while typed values are on.
    const bool weightTyped = entry.manual && !entry.weight.isEmpty();
    // A scale weight of zero or less with nothing typed asks whether to type one. The caller
    // receives ManualWeightWanted on yes.
    if (scale.weight <= Weight() && !weightTyped) {
        host.beep();
        return host.question(QStringLiteral("Вес должен быть больше нуля!   Хотите вести вес вручную?"))
                   ? Created::ManualWeightWanted
                   : Created::No;
    }
    Weight weight = scale.weight;
    if (weightTyped) {
        const std::optional<Weight> typed =
            accepted(PackedItemValues::checkTypedWeight(entry.weight, QStringLiteral("Вес вручную")));
        if (!typed)
            return Created::No;
        weight = *typed;
    }
    // Only a typed weight can be below zero here, since a scale weight at or below zero has
    // already returned above.
    if (weight < Weight()) {
        host.error(QStringLiteral("Отрицательный вес запрещен!"));
        return Created::No;
    }
    // Accepted typed tare and price are written into the shared good. They stay in use for later
    // items until the good is loaded again.
    if (entry.manual) {
        const QString tara = orZero(entry.tara);
        const QString price = orZero(entry.price);
        if (!accepted(PackedItemValues::checkTypedWeight(tara, QStringLiteral("Тара"))) ||
            !accepted(
                PackedItemValues::checkTyped(price, QStringLiteral("Цена"), PackedItemValues::MaxPrice)))
            return Created::No;
        packing.good.sTara = tara;
        packing.good.sPrice = price;
    }
    // With gross weighing the good's tare comes off. For example, 1.250 kg with tare 0.250 stores
    // 1.000 kg, while 0.200 kg with tare 0.250 stores nothing and restarts the automatic count.
    if (host.weighsGross()) {
        const Weight tara = tareOfGood();
        if (weight - tara <= Weight()) {
            if (!automatic)
                host.error(QStringLiteral("Вес НЕТТО должен быть больше нуля!"));
            host.autoCountRestarted();
            return Created::No;
        }
        weight = weight - tara;
    }

    // The packing day as a serial number, stored as the item's date and used to work out its
    // expiry text.
    const qint64 packingDay = PackedItemValues::daySerial(entry.packingDate);
    const GoodParameters& good = packing.good;
    const double price = orZero(good.sPrice).toDouble();
    // A code that keeps only the last digits of a value would be read back as another item.
    const double kilograms = weight.kilograms();
    // A non-empty refusal means the good's barcode template cannot carry this price or weight.
    const QString refusal = PackedItemValues::barcodeRefusal(good.sShablonBarCode, price, kilograms);
    if (!refusal.isEmpty()) {
        if (automatic) {
            // As for a net weight of zero: no box in automatic packing, the count starts again.
            host.showStatus(0, refusal);
            host.autoCountRestarted();
        } else {
            host.beep();
            host.error(refusal);
        }
        return Created::No;
    }
    // Captures the good by reference and the price and weight by value. It is called with id 0 for
    // a code composed in advance, and by the store with the item's own id.
    auto composeWithId = [&good, price, kilograms](qint64 opId) {
        return BarCodeTemplate::composeItem(good.sShablonBarCode, good.sEan13, good.sCode, price, kilograms,
                                            opId);
    };
    // A template with the item's number ("A") is composed once the item has one.
    const QString barCodeBefore = good.sShablonBarCode.contains(u'A') ? QString() : composeWithId(0);

    // Asked last, so the operator is only questioned about an item that would otherwise be stored.
    if (!scale.unloaded && !host.confirmItemWithoutUnloading())
        return Created::No;

    // After gross weighing this is the net weight, which is also what the status panel shows.
    const QString qtty = weight.kilogramText();
    PackedItemInput input;
    input.boxId = QString::number(packing.ConteinerID);
    input.goodId = packing.sGoodId;
    input.qtty = qtty;
    input.tara = orZero(good.sTara);
    input.priceOut = orZero(good.sPrice);
    input.date = QString::number(packingDay);
    input.dateExpire = PackedItemValues::expiryText(good.sExpire, packingDay);
    input.note = entry.note;
    input.barCode = barCodeBefore;
    input.barCodeForId = composeWithId;
    // Stays 0 when the store fails before beforeCommit runs; a job of 0 means no label to print.
    qint64 labelJob = 0;
    // Runs inside the item's transaction, so the held job exists only when the item reaches its
    // commit.
    input.beforeCommit = [&](const PackedItem& stored) {
        labelJob = host.holdItemLabel(stored.label, host.printCount());
    };
    // The running numbers shown are a preview: the item gets its own inside its transaction, with the
    // totals and the label values read back there, and the label prints what was stored.
    PackedItem item;
    // On any failure the held job is released as not stored. Only the operator-gone error is
    // answered here: automatic packing stops and the host asks for a sign-in. Every other error is
    // rethrown to the caller.
    try {
        item = data.InsertPackedItem(input);
    } catch (const DbError& e) {
        host.releaseItemLabel(labelJob, false);
        if (e.cause() != DbError::Cause::OperatorGone)
            throw;
        if (automatic)
            setAutomaticPacking(false);
        host.operatorGone(e.text());
        return Created::No;
    } catch (...) {
        host.releaseItemLabel(labelJob, false);
        throw;
    }

    // Passes the weight as read from the scale, not the net weight, because the scale link
    // compares later readings with it.
    host.loadPacked(scale.weight);
    // Kept for reprintLast and deleteLast.
    packing.lastInsertID = QString::number(item.id);
    // A good without a template prints nothing: the line must not promise a label.
    host.showStatus(0,
                    item.label.sPrintEtiketka.isEmpty()
                        ? QStringLiteral("Создана запись №%1, этикетка не задана").arg(packing.lastInsertID)
                        : QStringLiteral("Создана этикетка №") + packing.lastInsertID);
    host.showStatus(1, item.barCode);
    host.showStatus(2, QStringLiteral("Вес: ") + qtty);
    // The state and numbers read back in the item's transaction replace a separate refresh.
    takeContainerState(item.state);
    packing.sNextNum1 = item.nextNum1;
    packing.sNextNum2 = item.nextNum2;
    // The item is already committed, so a failure to release its label only shows on the status
    // line and the result is still Yes.
    try {
        host.releaseItemLabel(labelJob, true);
    } catch (...) {
        host.showStatus(0, QStringLiteral("Этикетка №%1 не напечатана: %2")
                               .arg(packing.lastInsertID, failureText(std::current_exception())));
    }
    return Created::Yes;
}

void PackingWorkflow::printItem(const QString& id, int copies) {
    // The item is stored whatever the printer does; a failed label is reprinted with "Печать последней
    // этикетки".
    try {
        host.printItemLabel(id, copies);
    } catch (...) {
        host.showStatus(
            0,
            QStringLiteral("Этикетка №%1 не напечатана: %2").arg(id, failureText(std::current_exception())));
    }
}

// As with printItem, a failed summary label is only reported; the container stays closed.
void PackingWorkflow::printSummary(const QString& id) {
    try {
        host.printSummaryLabel(id);
    } catch (...) {
        host.showStatus(0, QStringLiteral("Итоговая этикетка контейнера №%1 не напечатана: %2")
                               .arg(id, failureText(std::current_exception())));
    }
}

// Called for the scale, a missing last item gives only a beep and no message box.
void PackingWorkflow::reprintLast() {
    if (!packing.lastInsertID.isEmpty()) {
        printItem(packing.lastInsertID, 1);
        return;
    }
    host.beep();
    if (!forScale)
        host.information(NoLastItem);
}

// Refusals in order: no last item (shown as information), a closed container, then missing rights
// (both shown as errors). For the scale there is only a beep, and deletion proceeds without
// confirmation.
void PackingWorkflow::deleteLast() {
    QString refusal;
    bool asError = true;
    if (packing.lastInsertID.isEmpty()) {
        refusal = NoLastItem;
        asError = false;
    } else if (data.ifGoodInConteynerClosed(packing.lastInsertID)) {
        refusal = QStringLiteral("Контейнер закрыт, удалять товар запрещено!");
    } else if (!host.mayDeleteFromOpenContainer()) {
        refusal = QStringLiteral("У вас нет прав для удаления товара с контейнера.");
    }
    if (!refusal.isEmpty()) {
        host.beep();
        if (!forScale)
            asError ? host.error(refusal) : host.information(refusal);
        return;
    }
    if (!forScale && !host.confirm(QStringLiteral("Действительно хотите удалить товар?")))
        return;
    data.DeleteEtiketka(packing.lastInsertID);
    // The panels spoke of the item now gone; they say it is gone instead.
    host.showStatus(0, QStringLiteral("Этикетка №%1 удалена").arg(packing.lastInsertID));
    host.showStatus(1, QString());
    host.showStatus(2, QString());
    // Cleared so that a second delete is refused as "no last item".
    packing.lastInsertID.clear();
    refreshContainer();
}

// Without containers there is nothing to open, so it reports success.
bool PackingWorkflow::openNewContainer() {
    if (host.withoutContainer())
        return true;
    if (automatic)
        setAutomaticPacking(false);
    // No container type is known yet: false lets the caller offer the type menu.
    if (packing.ConteinerNameID <= 0)
        return false;
    openContainerOfType(packing.ConteinerNameID);
    return true;
}

// An open container is replaced only on confirmation. A failed creation keeps the old id, and the
// state is refreshed either way.
void PackingWorkflow::openContainerOfType(qint64 boxNameId) {
    if (packing.ConteinerOpened &&
        !host.confirm(
            QStringLiteral("Контейнер находится в открытом состоянии.\nОткрыть новый не закрывая текущий?")))
        return;
    const qint64 id = data.createBox(QString::number(boxNameId));
    if (id > 0) {
        host.showStatus(0, QStringLiteral("Успешно создан новый контейнер"));
        packing.ConteinerID = id;
    } else {
        host.showStatus(0, QStringLiteral("Ошибка создания контейнера"));
    }
    refreshContainer();
}

void PackingWorkflow::closeContainer() {
    if (!host.withoutContainer()) {
        if (automatic)
            setAutomaticPacking(false);
        // The id is kept after closing, so the refresh and the summary label both refer to the
        // container just closed.
        if (packing.ConteinerID != 0 && packing.ConteinerOpened) {
            data.CloseConteyner(packing.ConteinerID, QString());
            refreshContainer();
            printSummary(QString::number(packing.ConteinerID));
        }
    } else if (packing.ConteinerID == 0) {
        closeContainerOfGood();
    }
}

void PackingWorkflow::closeContainerOfGood() {
    // A count of "0" means no loose items: only the last summary is reprinted, and only when
    // lastInsertContID is not "0".
    if (shown.sCount == u"0") {
        if (packing.lastInsertContID != u"0")
            printSummary(packing.lastInsertContID);
        return;
    }
    // Creates a container for the good, moves the operator's loose items into it, and closes it
    // with the barcode template the store returned.
    const ContainerData::GoodContainer made = data.createBoxForGoodId(packing.sGoodId, QStringLiteral("1"));
    if (made.id <= 0) {
        host.error(QStringLiteral("Ошибка создания контейнера для товара Код=") + packing.sGoodId);
        return;
    }
    const QString boxId = QString::number(made.id);
    data.UpdateGoodInNewConteyner0(host.operatorId(), packing.sGoodId, boxId);
    data.CloseConteyner(made.id, made.goodBarCodeTemplate);
    refreshContainer();
    printSummary(boxId);
}

// Switching on needs a chosen good and, with containers, an open one; switching off is always
// allowed.
void PackingWorkflow::toggleAutomaticPacking() {
    if (!automatic && (packing.sGoodId.isEmpty() || containerMissing()))
        return;
    setAutomaticPacking(!automatic);
}

void PackingWorkflow::setAutomaticPacking(bool on) {
    automatic = on;
    host.automaticPackingChanged(on);
}

// Any code that is not a command resets lastCommand, so a command keyed again later acts again.
// For example, close, close acts once, but close, a good's code, close acts twice.
bool PackingWorkflow::scaleCommand(int code) {
    if (!PackedItemValues::isScaleCommand(code)) {
        lastCommand = 0;
        return false;
    }
    // The code stays on the scale while the operator takes the goods off: act on it once.
    const int previous = std::exchange(lastCommand, code);
    // Every command code is acknowledged to the scale link, a repeated one included.
    host.scaleCommandTaken();
    if (code == PackedItemValues::ScaleCommandNone || code == PackedItemValues::ScaleCommandCleared)
        host.showOnScale(0);
    if (code == previous)
        return true;
    switch (code) {
    case PackedItemValues::ScaleCommandCloseContainer:
        // Closing shows its messages as the button does.
        closeContainer();
        host.showOnScale(PackedItemValues::ScaleCommandCleared);
        break;
    case PackedItemValues::ScaleCommandReprint:
    case PackedItemValues::ScaleCommandDeleteLast: {
        // forScale is true only during reprint or delete and is restored afterwards, even when
        // they throw.
        const QScopedValueRollback<bool> onBehalfOfScale(forScale, true);
        if (code == PackedItemValues::ScaleCommandReprint)
            reprintLast();
        else
            deleteLast();
        break;
    }
    default:
        break;
    }
    return true;
}

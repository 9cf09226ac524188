// The packing page: start-up, the goods list, search, hot keys and automatic packing.
#include "TFrameFasovkaGood.h"
#include "ui_TFrameFasovkaGood.h"

#include "PackingAlertArea.h"
#include "PackingAlerts.h"
#include "data/DateSerial.h"
#include "data/StringGrid.h"
#include "data/TTSqlBD.h"
#include "packing/AutomaticRun.h"
#include "packing/PackingPageHost.h"
#include "station/DisplayFormats.h"
#include "station/PackingContext.h"
#include "station/ScaleState.h"
#include "station/SignedInOperator.h"
#include "station/WorkstationConfig.h"
#include "widgets/HandlerGuard.h"
#include "widgets/MinimumRowHeight.h"
#include "widgets/TypedTextFilter.h"
#include "widgets/TypingFields.h"

#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QStyle>

namespace {

const QString UiPos = QStringLiteral("UIPOS");
constexpr int DesignColumnWidths[] = {30, 172, 0};

QString columnWidthKey(int column) {
    return QStringLiteral("sListViewColW%1").arg(column);
}

} // namespace

TFrameFasovkaGood::TFrameFasovkaGood(std::unique_ptr<PackingPageHost> host, QWidget* parent)
    : TFramePage(parent)
    , ui(std::make_unique<Ui::TFrameFasovkaGood>())
    , window(std::move(host))
    , packingWorkflow(window->dataStore(), window->packingContext(), *this) {
    ui->setupUi(this);
    ui->sImageOpened->setPixmap(style()->standardIcon(QStyle::SP_DialogYesButton).pixmap(20, 20));
    ui->sImageClosed->setPixmap(style()->standardIcon(QStyle::SP_DialogNoButton).pixmap(20, 20));
    PopupMenuBoxName = new QMenu(this);
    ui->sButtonOpenCont->setMenu(PopupMenuBoxName);
    PopupMenuList = new QMenu(this);
    N2_Edit = PopupMenuList->addAction(QStringLiteral("Редактировать"));
    N2_Edit->setObjectName(QStringLiteral("N2_Edit"));
    N2_Edit->setShortcut(Qt::Key_F2);
    N2_Edit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(N2_Edit);
    ui->EDate->setDisplayFormat(DisplayFormats::shortDateFormat());
    // A grown page widens the buttons' side; the list keeps the width the operator gave it.
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    // The goods card's filter: typed, pasted and dropped text alike keeps digits and the point, with the
    // point keys of a Russian keyboard and "," turned into ".".
    for (QLineEdit* field : {ui->EVes, ui->EPrice, ui->ETara})
        new TypedTextFilter(field, TypedTextFilter::Kind::Decimal);
    showFieldKeys();
    Timer1.setSingleShot(true);
    Timer1.setInterval(1000);
    ui->rightLayout->addWidget(new PackingAlertArea(window->alerts(), ui->sPanelRight));
    connectControls();
}

void TFrameFasovkaGood::showFieldKeys() {
    // One meaning per chord and place: in a field Ctrl+A, Ctrl+C and Ctrl+Z edit its text, so that
    // selecting a typed weight to type it anew never switches automatic packing on or takes the focus.
    const QString inField = QStringLiteral(
        "В поле ввода: Ctrl+A — выделить всё, Ctrl+C — копировать, Ctrl+Z — отменить ввод.\n"
        "Ctrl+Enter, Ctrl+N и Ctrl+Q действуют и здесь; автофасовка (Ctrl+A), повтор (Ctrl+C) и удаление "
        "(Ctrl+Z) этикетки — кнопками или клавишами в списке товаров.");
    for (QWidget* field : {static_cast<QWidget*>(ui->EVes), static_cast<QWidget*>(ui->EPrice),
                           static_cast<QWidget*>(ui->ETara), static_cast<QWidget*>(ui->ENote),
                           static_cast<QWidget*>(ui->EDate)})
        field->setToolTip(inField);
    const QString fromList = QStringLiteral("%1 — в списке товаров и на кнопках; в поле ввода %2");
    ui->sBitBtn2->setToolTip(fromList.arg(QStringLiteral("Ctrl+C"), QStringLiteral("Ctrl+C копирует текст")));
    ui->sBitBtn3->setToolTip(fromList.arg(QStringLiteral("Ctrl+Z"), QStringLiteral("Ctrl+Z отменяет ввод")));
    ui->sBitBtnAvtoFas->setToolTip(
        fromList.arg(QStringLiteral("Ctrl+A"), QStringLiteral("Ctrl+A выделяет всё")));
}

TFrameFasovkaGood::~TFrameFasovkaGood() = default;

void TFrameFasovkaGood::connectControls() {
    // Every handler runs guarded: a data error is shown, never thrown into the event loop. The mark of
    // the operator's action is gone before its error box opens, so the trigger waits only on his answers.
    auto guarded = [this](void (TFrameFasovkaGood::*handler)()) {
        return [this, handler] {
            runHandler([this, handler] {
                const QScopedValueRollback<bool> byHand(handActionRunning, true);
                (this->*handler)();
            });
        };
    };
    connect(ui->sBitBtn1, &QPushButton::clicked, this, guarded(&TFrameFasovkaGood::createAndPrint));
    connect(ui->sBitBtn2, &QPushButton::clicked, this, guarded(&TFrameFasovkaGood::reprintLastLabel));
    connect(ui->sBitBtn3, &QPushButton::clicked, this, guarded(&TFrameFasovkaGood::deleteLastLabel));
    connect(ui->sButtonOpenCont, &QToolButton::clicked, this, guarded(&TFrameFasovkaGood::openNewContainer));
    connect(ui->sButtonCloseCont, &QPushButton::clicked, this,
            guarded(&TFrameFasovkaGood::closeContainerAndPrintSummary));
    connect(ui->sBitBtnAvtoFas, &QPushButton::clicked, this,
            guarded(&TFrameFasovkaGood::toggleAutomaticPacking));
    connect(ui->sTrackBar1, &QSlider::valueChanged, this, &TFrameFasovkaGood::applyEqualReadingsCount);
    connect(ui->CheckBoxAcess, &QCheckBox::clicked, this, guarded(&TFrameFasovkaGood::toggleManualPanel));
    connect(ui->CheckBoxDate, &QCheckBox::toggled, this, &TFrameFasovkaGood::toggleDateField);
    connect(ui->sSpeedButton1, &QToolButton::clicked, this, guarded(&TFrameFasovkaGood::selectNextGood));
    connect(ui->sSpeedButton2, &QToolButton::clicked, this, guarded(&TFrameFasovkaGood::selectPreviousGood));
    connect(ui->sListView1, &QTreeWidget::itemSelectionChanged, this,
            guarded(&TFrameFasovkaGood::RefreshGoodParemeters));
    connect(ui->sListView1, &QTreeWidget::itemDoubleClicked, this, guarded(&TFrameFasovkaGood::openGoodCard));
    connect(ui->sListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuList->popup(ui->sListView1->viewport()->mapToGlobal(at)); });
    connect(N2_Edit, &QAction::triggered, this, guarded(&TFrameFasovkaGood::editGood));
    connect(&Timer1, &QTimer::timeout, this, guarded(&TFrameFasovkaGood::endNumberSearch));
    connect(ui->Splitter1, &QSplitter::splitterMoved, this, &TFrameFasovkaGood::rememberListWidth);
    ui->sListView1->installEventFilter(this);
    for (QWidget* field : {ui->EVes, ui->EPrice, ui->ETara, ui->ENote, ui->sEditFind})
        field->installEventFilter(this);
}

void TFrameFasovkaGood::OnBeforeCreateForm() {
    for (QLineEdit* field : {ui->EVes, ui->EPrice, ui->ETara, ui->ENote})
        field->clear();
    for (QLabel* label : {ui->sLabelContInfo, ui->sLabelNetto, ui->sLabelCost, ui->sLabelGross,
                          ui->sLabelCount, ui->sLabelContName})
        label->clear();
    buildBoxNameMenu();
    ui->sPanelDown->hide();
    ui->CheckBoxDate->setChecked(false);
    ui->EDate->setEnabled(false);
    ui->EDate->setDate(QDate::currentDate());
}

void TFrameFasovkaGood::buildBoxNameMenu() {
    PopupMenuBoxName->clear();
    for (const MenuEntry& entry : window->dataStore().selectBoxNameToMeny()) {
        QAction* action = PopupMenuBoxName->addAction(entry.caption);
        const qint64 tag = entry.tag;
        connect(action, &QAction::triggered, this,
                [this, tag] { runHandler([this, tag] { openContainerOfChosenType(tag); }); });
    }
}

void TFrameFasovkaGood::OnCreateForm() {
    // The good chosen before another page was opened stays chosen; with none, the first one.
    RefreshGoodList(window->packingContext().sGoodId.toLongLong());
    RefreshConteinerState();
    if (selectedRow() < 0)
        selectPreviousGood();
    else
        focusRule();
    if (withoutContainer()) {
        for (QWidget* control :
             {static_cast<QWidget*>(ui->sButtonOpenCont), static_cast<QWidget*>(ui->sLabelOpened),
              static_cast<QWidget*>(ui->sImageOpened), static_cast<QWidget*>(ui->sImageClosed)})
            control->hide();
    }
    if (window->config().AvtomatON && withoutContainer())
        toggleAutomaticPacking();
    const int listWidth = window->config().sPanelAnderListW;
    ui->Splitter1->setSizes({listWidth, qMax(1, ui->Splitter1->width() - listWidth)});
    for (int column = 0; column < 3; ++column) {
        const int width = window->readIniInteger(UiPos, columnWidthKey(column), DesignColumnWidths[column]);
        ui->sListView1->setColumnWidth(column, width);
        ui->sListView1->setColumnHidden(column, width <= 0);
    }
    RefreshConteinerState();
}

void TFrameFasovkaGood::OnCloseAndDestroy() {
    for (int column = 0; column < 3; ++column) {
        const int width = ui->sListView1->isColumnHidden(column) ? 0 : ui->sListView1->columnWidth(column);
        window->saveToIni(UiPos, columnWidthKey(column), QString::number(width));
    }
}

void TFrameFasovkaGood::arrangeForSmallScreen() {
    ui->sListView1->setItemDelegate(new MinimumRowHeight(MinimumRowHeight::Touch, ui->sListView1));
}

void TFrameFasovkaGood::rememberListWidth() {
    window->config().sPanelAnderListW = ui->sPanelAnderList->width();
}

// The goods list ---------------------------------------------------------------------------------

void TFrameFasovkaGood::RefreshGoodList(qint64 pId) {
    StringGrid goods(3);
    window->dataStore().selectGoodsToList(goods, pId);
    goodCodes = window->dataStore().goodIdsByCode();
    {
        const QSignalBlocker quiet(ui->sListView1);
        ui->sListView1->clear();
        for (int r = 0; r < goods.rowCount(); ++r)
            ui->sListView1->addTopLevelItem(new QTreeWidgetItem(goods.row(r)));
    }
    selectRow(goods.selectedRow);
    RefreshGoodParemeters();
}

int TFrameFasovkaGood::selectedRow() const {
    const QList<QTreeWidgetItem*> selected = ui->sListView1->selectedItems();
    return selected.isEmpty() ? -1 : ui->sListView1->indexOfTopLevelItem(selected.first());
}

void TFrameFasovkaGood::selectRow(int row) {
    // The caller refreshes the good once the selection is where it should be.
    const QSignalBlocker quiet(ui->sListView1);
    QTreeWidgetItem* item = ui->sListView1->topLevelItem(row);
    ui->sListView1->clearSelection();
    if (!item)
        return;
    ui->sListView1->setCurrentItem(item);
    item->setSelected(true);
    ui->sListView1->scrollToItem(item);
}

void TFrameFasovkaGood::RefreshGoodParemeters() {
    const PackingContext& packing = window->packingContext();
    const int row = selectedRow();
    if (packingWorkflow.selectGood(row < 0 ? QString() : ui->sListView1->topLevelItem(row)->text(0))) {
        // As stored: a value the filter would change is refused when the item is created.
        TypedTextFilter::load(ui->EPrice, packing.good.sPrice);
        TypedTextFilter::load(ui->ETara, packing.good.sTara);
        // A good without a fixed packing date leaves the field on its date, so that checking "дата"
        // starts from a real day rather than the serial's day 0 in 1899.
        const double fixedDate = packing.good.sDate.toDouble();
        const bool hasFixedDate = qint64(fixedDate) != 0;
        if (hasFixedDate)
            ui->EDate->setDate(DateSerial::toDateTime(fixedDate).date());
        ui->CheckBoxDate->setChecked(hasFixedDate);
    } else {
        ui->EPrice->clear();
        ui->ETara->clear();
    }
    ui->ENote->clear();
    if (withoutContainer())
        showContainer();
}

void TFrameFasovkaGood::moveSelection(int step) {
    const int count = ui->sListView1->topLevelItemCount();
    if (count > 0) {
        const int row = selectedRow();
        selectRow(row < 0 ? 0 : qBound(0, row + step, count - 1));
    }
    // Up and Down typed in a field move the list and leave the focus there, so the next digits still
    // go into the field.
    focusRule();
    RefreshGoodParemeters();
}

void TFrameFasovkaGood::selectNextGood() {
    moveSelection(1);
}

void TFrameFasovkaGood::selectPreviousGood() {
    moveSelection(-1);
}

void TFrameFasovkaGood::toggleManualPanel() {
    ui->sPanelDown->setVisible(ui->CheckBoxAcess->isChecked());
    if (ui->CheckBoxAcess->isChecked())
        RefreshGoodParemeters();
    ui->sListView1->setFocus();
}

void TFrameFasovkaGood::toggleDateField() {
    ui->EDate->setEnabled(ui->CheckBoxDate->isChecked());
}

void TFrameFasovkaGood::endNumberSearch() {
    // The good was loaded when its row was selected; the pause (or the scanner's Enter) ends the number.
    Timer1.stop();
    const QString typed = ui->sEditFind->text();
    ui->sEditFind->hide();
    ui->sEditFind->clear();
    if (typed.isEmpty() || rowOfCodeOrNumber(typed) >= 0)
        return;
    // A scanned code that no good has leaves the good chosen before it, not one its first digits
    // happened to match as a number.
    const int before = rowOfGood(goodBeforeSearch);
    if (before != selectedRow()) {
        selectRow(before);
        RefreshGoodParemeters();
    }
    window->showStatus(0, QStringLiteral("Товар с кодом %1 не найден").arg(typed));
}

int TFrameFasovkaGood::rowOfGood(const QString& id) const {
    for (int row = 0; row < ui->sListView1->topLevelItemCount(); ++row)
        if (ui->sListView1->topLevelItem(row)->text(0) == id)
            return row;
    return -1;
}

int TFrameFasovkaGood::rowOfCodeOrNumber(const QString& typed) const {
    // A good's code comes first: a scanner types the code, and code 101 must not pick good number 1.
    const int byCode = rowOfGood(goodCodes.value(typed));
    return byCode >= 0 ? byCode : rowOfGood(typed);
}

bool TFrameFasovkaGood::searchKey(QKeyEvent* event) {
    const QString text = event->text();
    const bool searching = !ui->sEditFind->isHidden();
    if (event->key() == Qt::Key_Escape) {
        ui->sEditFind->clear();
        ui->sEditFind->hide();
    } else if (event->key() == Qt::Key_Backspace) {
        ui->sEditFind->clear();
    } else if (searching && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        runHandler([this] { endNumberSearch(); });
        return true;
    } else if (text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128) {
        if (!searching) {
            const int row = selectedRow();
            goodBeforeSearch = row < 0 ? QString() : ui->sListView1->topLevelItem(row)->text(0);
        }
        ui->sEditFind->setText(ui->sEditFind->text() + text);
        ui->sEditFind->show();
        const int row = rowOfCodeOrNumber(ui->sEditFind->text());
        // The good is loaded with its row, so that an item created before the pause is over is stored
        // under the good the list shows.
        if (row >= 0 && row != selectedRow()) {
            selectRow(row);
            runHandler([this] { RefreshGoodParemeters(); });
        }
    } else {
        return false;
    }
    Timer1.start();
    return true;
}

bool TFrameFasovkaGood::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return TFramePage::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == ui->sListView1 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
        return searchKey(key);
    if (watched == ui->sListView1)
        return false;
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        runHandler([this, key] { moveSelection(key->key() == Qt::Key_Down ? 1 : -1); });
        return true;
    }
    return false;
}

bool TFrameFasovkaGood::FormKeyDown(QKeyEvent* event) {
    // A field's own editing chords (Ctrl+A, Ctrl+C, Ctrl+Z) are its own while it is typed in.
    if (TypingFields::isTypingField(QWidget::window()->focusWidget()) && TypingFields::isEditingKey(*event))
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (mods & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))) {
        ui->sBitBtn1->click();
    } else if (mods & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_A:
            ui->sBitBtnAvtoFas->click();
            break;
        case Qt::Key_C:
            ui->sBitBtn2->click();
            break;
        case Qt::Key_N:
            ui->sButtonOpenCont->click();
            break;
        case Qt::Key_Q:
            ui->sButtonCloseCont->click();
            break;
        case Qt::Key_Z:
            ui->sBitBtn3->click();
            break;
        default:
            break;
        }
    }
    return false;
}

void TFrameFasovkaGood::focusRule() {
    // A field being typed in keeps the focus whatever key or button acted meanwhile.
    if (!TypingFields::isTypingField(QWidget::window()->focusWidget()))
        ui->sListView1->setFocus();
}

// The goods card ---------------------------------------------------------------------------------

void TFrameFasovkaGood::openGoodCard() {
    const int row = selectedRow();
    if (row < 0 || !window->signedInOperator().IfPermissionWriteGoods(-1))
        return;
    const QString id = ui->sListView1->topLevelItem(row)->text(0);
    window->editGoodCard(id);
    RefreshGoodList(id.toLongLong());
}

void TFrameFasovkaGood::editGood() {
    if (automaticPackingOn())
        packingWorkflow.setAutomaticPacking(false);
    openGoodCard();
}

// Automatic packing ------------------------------------------------------------------------------

bool TFrameFasovkaGood::automaticPackingOn() const {
    return packingWorkflow.automaticPackingOn();
}

void TFrameFasovkaGood::toggleAutomaticPacking() {
    packingWorkflow.toggleAutomaticPacking();
}

void TFrameFasovkaGood::operatorGone(const QString& text) {
    window->requestSignIn(text);
}

void TFrameFasovkaGood::automaticPackingChanged(bool on) {
    window->scaleState().AutoCountNow = 0;
    ui->sTrackBar1->setValue(window->config().AutoCount);
    applyEqualReadingsCount();
    ui->sProgressBar1->setValue(0);
    ui->sLabelVibroust->setVisible(on);
    ui->sTrackBar1->setVisible(on);
    ui->sProgressBar1->setVisible(on);
    ui->sBitBtnAvtoFas->setText(on ? QStringLiteral("Отключить\n(Ctrl + A)")
                                   : QStringLiteral("Включить\n(Ctrl + A)"));
    focusRule();
}

void TFrameFasovkaGood::applyEqualReadingsCount() {
    window->config().AutoCount = ui->sTrackBar1->value();
    ui->sProgressBar1->setMaximum(window->config().AutoCount);
}

void TFrameFasovkaGood::pressCreateAndPrint() {
    if (handActionRunning || !retryAt.hasExpired()) {
        autoCountRestarted();
        return;
    }
    PackingWorkflow::Created created = PackingWorkflow::Created::No;
    if (!runAutomatically(window->alerts(), [this, &created] { created = createItem(); })) {
        automaticPressFailed();
        return;
    }
    retryDelayMs = 0;
    if (created == PackingWorkflow::Created::Yes) {
        showContainer();
        focusRule();
    }
}

void TFrameFasovkaGood::automaticPressFailed() {
    // The count of equal readings starts again, so the trigger presses anew once it is full; a count
    // left full would never press again for this weight.
    autoCountRestarted();
    retryDelayMs = qBound(RetryFirstMs, retryDelayMs * 2, RetryMaxMs);
    retryAt.setRemainingTime(retryDelayMs);
}

void TFrameFasovkaGood::setAutoProgress(int position) {
    ui->sProgressBar1->setValue(position);
}

void TFrameFasovkaGood::autoCountRestarted() {
    window->scaleState().AutoCountNow = 0;
    setAutoProgress(0);
}

void TFrameFasovkaGood::loadPacked(Weight scaleWeight) {
    ScaleState& scale = window->scaleState();
    scale.VesIsNull = false;
    scale.VesPrinted = int(scaleWeight.milligrams() / 1000);
}

void TFrameFasovkaGood::scaleCommandTaken() {
    window->scaleState().PriceCodeNowSend = 1;
    window->scaleState().VesIsNull = false;
}

void TFrameFasovkaGood::showOnScale(int code) {
    window->scaleState().PriceCodeInfo = code;
}

int TFrameFasovkaGood::autoProgressMaximum() const {
    return ui->sProgressBar1->maximum();
}

void TFrameFasovkaGood::FindAutoGood(int priceCode) {
    if (handActionRunning)
        return;
    runAutomatically(window->alerts(), [this, priceCode] {
        const int heldBefore = packingWorkflow.lastScaleCommand();
        if (packingWorkflow.scaleCommand(priceCode)) {
            // A command acts once while it stays on the scale; afterwards the page is as after its button.
            if (priceCode != heldBefore) {
                showContainer();
                focusRule();
            }
            return;
        }
        if (priceCode == 0 || window->packingContext().sGoodId.isEmpty())
            return;
        const QString code = QString::number(priceCode);
        if (window->packingContext().good.sVesCode == code) {
            window->scaleState().PriceCodeValid = priceCode;
            return;
        }
        for (int row = 0; row < ui->sListView1->topLevelItemCount(); ++row) {
            if (ui->sListView1->topLevelItem(row)->text(2) == code) {
                selectRow(row);
                window->scaleState().PriceCodeValid = priceCode;
                RefreshGoodParemeters();
                return;
            }
        }
    });
}

/*
 * A dialog listing one container's items. The opener sets fIdConteyner and fConteynerClosed, then
 * shows it. The constructor gives the model a header row and one empty row; each show the program
 * makes runs FormShow, which tints a closed container's list, fills the grid from the data store
 * and refreshes the totals labels. Buttons and the Del and Ctrl+P keys go through runHandler;
 * deleting and closing write through host.dataStore, after which deleting reads the list and
 * totals again and closing ends the dialog.
 */
#include "TFormConteynerEdit.h"
#include "ui_TFormConteynerEdit.h"

#include "BoxRowColours.h"
#include "ContainerCardHost.h"
#include "GridCsvExport.h"
#include "GridTable.h"
#include "StringGridModel.h"
#include "data/TTSqlBD.h"
#include "station/SignedInOperator.h"
#include "widgets/HandlerGuard.h"
#include "widgets/Messages.h"
#include "widgets/ScreenFit.h"
#include "widgets/TFConfirm.h"

#include <QKeyEvent>

namespace {

// The grid of the design has 20 columns; the contents fill the first ten.
constexpr int DesignColumns = 20;

// Row 0 of the grid: ten headers in a grid of DesignColumns columns, so the columns past the tenth
// have empty headers.
const QStringList Headers = {QStringLiteral("№"),
                             QStringLiteral("Наменование"),
                             QStringLiteral("Код"),
                             QStringLiteral("Штрих код"),
                             QStringLiteral("Вес нетто (кг.)"),
                             QStringLiteral("Тара (кг.)"),
                             QStringLiteral("Вес брутто (кг.)"),
                             QStringLiteral("Цена (грн.)"),
                             QStringLiteral("Стоимость (грн.)"),
                             QStringLiteral("№ в контейнере")};

} // namespace

TFormConteynerEdit::TFormConteynerEdit(ContainerCardHost& host, QWidget* parent)
    : QDialog(parent)
    , host(host)
    , ui(std::make_unique<Ui::TFormConteynerEdit>())
    , model(new StringGridModel(this)) {
    ui->setupUi(this);
    resize(ScreenFit::fittingSize(*this, size()));
    GridTable::setUp(*ui->GridTovar, *model, {}, fontMetrics().height() + 8);
    // The dialog filters the grid's key presses, so Del and Ctrl+P reach FormKeyDown before the
    // grid view handles them.
    ui->GridTovar->installEventFilter(this);
    connect(ui->ToolButtonDel, &QToolButton::clicked, this,
            [this] { runHandler([this] { ToolButtonDelClick(); }); });
    connect(ui->ToolButtonEPrint, &QToolButton::clicked, this,
            [this] { runHandler([this] { ToolButtonEPrintClick(); }); });
    connect(ui->ToolButton1, &QToolButton::clicked, this,
            [this] { runHandler([this] { ToolButton1Click(); }); });
    connect(ui->sButton1, &QPushButton::clicked, this, [this] { runHandler([this] { sButton1Click(); }); });
    // Cancel closes without running a handler; nothing is written.
    connect(ui->sButton2, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TFormConteynerEdit::~TFormConteynerEdit() = default;

void TFormConteynerEdit::FormCreate() {
    StringGrid grid(DesignColumns);
    grid.appendRow(Headers);
    // An empty data row under the header, so the table shows one blank row until FormShow fills
    // it.
    grid.appendRow({});
    model->setGrid(std::move(grid));
}

void TFormConteynerEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, as when a minimised window is restored; only
    // the program's own show reloads the list.
    if (!event->spontaneous())
        runHandler([this] { FormShow(); });
}

void TFormConteynerEdit::FormShow() {
    ui->GridTovar->setFocus();
    if (fConteynerClosed) {
        QPalette pink = ui->GridTovar->palette();
        pink.setColor(QPalette::Base, BoxRowColours::closedContents());
        ui->GridTovar->setPalette(pink);
    }
    fillGrid();
    ui->sButton1->setVisible(!fConteynerClosed);
    RefreshConteinerState();
}

void TFormConteynerEdit::fillGrid() {
    // The current grid is copied with its header row, filled, then swapped in. The returned row is
    // treated as a grid row, so one is taken off for the header; 0 or less selects the first data
    // row.
    StringGrid grid = model->grid();
    const int row = host.dataStore().RefreshGoodList(grid, fIdConteyner, 0);
    model->setGrid(std::move(grid));
    GridTable::selectRow(*ui->GridTovar, row > 0 ? row - 1 : 0);
}

void TFormConteynerEdit::RefreshConteinerState() {
    const ContainerState state = host.dataStore().GetConteinerState(fIdConteyner);
    ui->sLabelCount->setText(state.sCount);
    ui->sLabelGross->setText(state.sVesGross);
    ui->sLabelNetto->setText(state.sVesNetto);
    ui->sLabelCost->setText(state.sCost);
}

QString TFormConteynerEdit::selectedId() const {
    // Column 0 is "№", the item's id; empty when the selected row lies outside the grid, which the
    // callers treat as no selection.
    return model->text(GridTable::selectedRow(*ui->GridTovar), 0);
}

void TFormConteynerEdit::ToolButtonDelClick() {
    // A closed container is refused before permissions are checked, so its message wins.
    if (fConteynerClosed) {
        Messages::current().error(QStringLiteral("Контейнер закрыт, удалять товар запрещено!"));
        return;
    }
    if (!host.signedInOperator().IfPermissionWriteDeleteFromOpenCont(-1)) {
        Messages::current().error(QStringLiteral("У вас нет прав для редактирования контейнера."));
        return;
    }
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    host.confirmation().setQuestion(QStringLiteral("Действительно хотите удалить товар?"));
    if (!host.confirmation().ask())
        return;
    // After deleting, the list and the totals are read again, since the deleted item changes both.
    host.dataStore().DeleteEtiketka(id);
    ui->GridTovar->setFocus();
    fillGrid();
    RefreshConteinerState();
}

void TFormConteynerEdit::ToolButtonEPrintClick() {
    const QString id = selectedId();
    if (!id.isEmpty())
        host.printItemLabel(id, 1);
}

void TFormConteynerEdit::sButton1Click() {
    // Closing passes an empty text; accept tells the opener the container was closed.
    host.dataStore().CloseConteyner(fIdConteyner, QString());
    accept();
}

void TFormConteynerEdit::ToolButton1Click() {
    // The model's grid is exported whole, its header row included.
    exportGridToCsv(*ui->GridTovar, *ui->ProgressBar1, model->grid(), QStringLiteral("Успешно сохранено!"));
}

bool TFormConteynerEdit::FormKeyDown(QKeyEvent* event) {
    // The modifiers must match exactly, so Shift+Del and Ctrl+Shift+P pass through to the widget.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        runHandler([this] { ToolButtonDelClick(); });
        return true;
    }
    if (event->key() == Qt::Key_P && event->modifiers() == Qt::ControlModifier) {
        runHandler([this] { ToolButtonEPrintClick(); });
        return true;
    }
    return false;
}

void TFormConteynerEdit::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}

bool TFormConteynerEdit::eventFilter(QObject* watched, QEvent* event) {
    // Only the grid's key presses are checked; every other event goes on to QDialog.
    if (watched == ui->GridTovar && event->type() == QEvent::KeyPress &&
        FormKeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

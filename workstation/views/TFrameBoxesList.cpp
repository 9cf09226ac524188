/*
 * Lists the containers of a period in a grid backed by a StringGridModel and lets the operator act
 * on the selected row from buttons, a context menu with shortcuts, a double-click or Enter. Every
 * action runs through runHandler, and each one takes its key from the Id column of the selected
 * row before calling the host's data store, label printing or packing page. RefreshConteyner reads
 * the rows into a copy of the model's grid through host.dataStore(), puts the copy back and
 * reselects the container that was selected before. OnCreated seeds the grid with the header row
 * and one empty row before the first reading. After that, databaseWritten re-reads the list
 * quietly.
 */
#include "TFrameBoxesList.h"
#include "ui_TFrameBoxesList.h"

#include "BoxRowDelegate.h"
#include "ContainersPageHost.h"
#include "GridCsvExport.h"
#include "GridTable.h"
#include "StringGridModel.h"
#include "TFormConteynerEdit.h"
#include "ViewPeriod.h"
#include "data/DbError.h"
#include "data/DisplayText.h"
#include "data/TTSqlBD.h"
#include "station/SignedInOperator.h"
#include "widgets/HandlerGuard.h"
#include "widgets/Messages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>

namespace {

// Grid column indices in display order. Id, Name and Created are read back from the selected row,
// and Closed is handed to the row delegate, so the order has to match Headers.
enum Column { Id, Created, Name, Weight, Count, Closed, Operator };

// Header texts in Column order. OnCreated writes them as the first row of the grid.
const QStringList Headers = {QStringLiteral("№п/п"),    QStringLiteral("Дата создания"),
                             QStringLiteral("Имя"),     QStringLiteral("Вес,кг."),
                             QStringLiteral("К-во"),    QStringLiteral("Дата закрытия"),
                             QStringLiteral("Оператор")};

} // namespace

TFrameBoxesList::TFrameBoxesList(ContainersPageHost& host, QWidget* parent)
    : TFramePage(parent)
    , host(host)
    , ui(std::make_unique<Ui::TFrameBoxesList>())
    , model(new StringGridModel(this)) {
    ui->setupUi(this);
    ui->eDateFrom->setDisplayFormat(DisplayText::shortDateFormat());
    ui->eDateTo->setDisplayFormat(DisplayText::shortDateFormat());
    // Widths in pixels for the seven columns in Column order; rows are the font height plus 8
    // pixels.
    GridTable::setUp(*ui->GridBox, *model, {32, 133, 160, 81, 68, 80, 64}, fontMetrics().height() + 8);
    // The delegate is given the Closed column index, so it reads the closing date of each row from
    // the model.
    ui->GridBox->setItemDelegate(new BoxRowDelegate(*model, Closed, ui->GridBox));
    // Lets eventFilter catch Enter on the grid and open the contents window.
    ui->GridBox->installEventFilter(this);
    createPopupMenu();
    connect(ui->sBitBtnUpdate, &QPushButton::clicked, this,
            [this] { runHandler([this] { sBitBtnUpdateClick(); }); });
    connect(ui->sBitBtn1, &QPushButton::clicked, this, [this] { runHandler([this] { sBitBtn1Click(); }); });
    connect(ui->sBitBtn2, &QPushButton::clicked, this, [this] { runHandler([this] { sBitBtn2Click(); }); });
    // A double-click does the same as F2 ("Список товаров").
    connect(ui->GridBox, &QTableView::doubleClicked, this, [this] { runHandler([this] { N1Click(); }); });
    // The position comes in viewport coordinates, so it is mapped from the viewport and not from
    // the table widget.
    connect(ui->GridBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ui->GridBox->viewport()->mapToGlobal(at)); });
}

TFrameBoxesList::~TFrameBoxesList() = default;

void TFrameBoxesList::createPopupMenu() {
    PopupMenu1 = new QMenu(this);
    QAction* N1 = PopupMenu1->addAction(QStringLiteral("Список товаров"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(Qt::Key_F2);
    QAction* N2 = PopupMenu1->addAction(QStringLiteral("Печать итоговой этикетки"));
    N2->setObjectName(QStringLiteral("N2"));
    N2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // The separator is named N3, so the actions keep the names N1, N2 and N4.
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    QAction* N4 = PopupMenu1->addAction(QStringLiteral("Сделать контейнер открытым"));
    N4->setObjectName(QStringLiteral("N4"));
    // The shortcuts act while the page has the focus, with the menu closed as well.
    for (QAction* action : {N1, N2, N4}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    connect(N1, &QAction::triggered, this, [this] { runHandler([this] { N1Click(); }); });
    connect(N2, &QAction::triggered, this, [this] { runHandler([this] { N2Click(); }); });
    connect(N4, &QAction::triggered, this, [this] { runHandler([this] { N4Click(); }); });
}

// Moves the export and select buttons out of toolsLayout into a new row of their own; the stretch
// keeps them at the left.
void TFrameBoxesList::arrangeForSmallScreen() {
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {ui->sBitBtn1, ui->sBitBtn2}) {
        ui->toolsLayout->removeWidget(button);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    // Index plus one puts the new row directly below toolsLayout.
    ui->verticalLayout->insertLayout(ui->verticalLayout->indexOf(ui->toolsLayout) + 1, buttons);
}

void TFrameBoxesList::OnCreated() {
    StringGrid header(Headers.size());
    header.appendRow(Headers);
    // Adds an empty row under the header, so the grid shows a blank row until data arrives.
    header.appendRow({});
    model->setGrid(header);
    ui->eDateFrom->setDate(QDate::currentDate());
    ui->eDateTo->setDate(QDate::currentDate());
    ui->sCheckBox1->setChecked(false);
    // Goes through click(), so the first reading uses the same runHandler path and grid focus as a
    // press of the button.
    ui->sBitBtnUpdate->click();
    ui->sBitBtn2->setEnabled(true);
}

void TFrameBoxesList::sBitBtnUpdateClick() {
    RefreshConteyner();
    ui->GridBox->setFocus();
}

void TFrameBoxesList::RefreshConteyner() {
    const QDate fromDay = ui->eDateFrom->date();
    const QDate toDay = ui->eDateTo->date();
    // A reversed period only raises a warning; the reading still runs with the dates as they
    // stand.
    if (fromDay > toDay)
        Messages::current().attention(QStringLiteral("Дата конца периода меньше за дату начала!"));
    // Without the right to every container an operator sees only their own.
    const SignedInOperator& user = host.signedInOperator();
    const QString userId = user.IfPermissionWriteAllConteyners(-1) ? QString() : user.GlobalUserId;
    StringGrid grid = model->grid();
    // The container selected before stays selected when it is still listed.
    const qint64 keep = selectedId().toLongLong();
    // The returned row counts one past the view row to select; for example, 3 selects view row 2,
    // and 0 falls back to the first row.
    const int row = host.dataStore().refreshConteyner(grid, ViewPeriod::from(fromDay), ViewPeriod::to(toDay),
                                                      keep, ui->sCheckBox1->isChecked(), userId);
    model->setGrid(std::move(grid));
    GridTable::selectRow(*ui->GridBox, row > 0 ? row - 1 : 0);
}

void TFrameBoxesList::databaseWritten() {
    // A reversed period would be reported by a box; nobody asked for this reading.
    if (ui->eDateFrom->date() > ui->eDateTo->date())
        return;
    // A DbError thrown here is swallowed, so a background reading never shows an error box; the
    // model keeps its old grid because setGrid is never reached.
    try {
        RefreshConteyner();
    } catch (const DbError&) {
    }
}

QString TFrameBoxesList::selectedId() const {
    // Callers treat an empty Id as "nothing selected".
    return model->text(GridTable::selectedRow(*ui->GridBox), Id);
}

void TFrameBoxesList::N1Click() {
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    if (!host.signedInOperator().IfPermissionReadConteyner(-1)) {
        Messages::current().beep();
        Messages::current().error(QStringLiteral("У вас нет прав для просмотра содержимого контейнера."));
        return;
    }
    const int row = GridTable::selectedRow(*ui->GridBox);
    // The modal window lives on the stack. Its id and closed flag are set before execDialog shows
    // it, and the closed flag comes fresh from the database, not from the grid.
    TFormConteynerEdit window(host.containerCardHost(), this);
    // For example, id 12 gives the title "Контейнер №12  "<name>" от <created>".
    window.setWindowTitle(QStringLiteral("Контейнер №") + id + QStringLiteral("  \"") +
                          model->text(row, Name) + QStringLiteral("\" от ") + model->text(row, Created));
    window.fIdConteyner = id.toLongLong();
    window.fConteynerClosed = host.dataStore().ifConteynerClosed(window.fIdConteyner);
    Messages::current().execDialog(window);
    // Re-reads the list after the window closes, because the contents may have changed.
    ui->sBitBtnUpdate->click();
}

void TFrameBoxesList::N2Click() {
    const QString id = selectedId();
    if (!id.isEmpty())
        host.printSummaryLabel(id);
}

void TFrameBoxesList::N4Click() {
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    if (!host.signedInOperator().IfPermissionWriteDoOpenedCont(-1)) {
        Messages::current().error(QStringLiteral("У вас нет прав для редактирования закрытого контейнера."));
        return;
    }
    // After the container is reopened, the list is read again directly and focus goes back to the
    // grid.
    host.dataStore().OpenConteyner(id.toLongLong());
    RefreshConteyner();
    ui->GridBox->setFocus();
}

void TFrameBoxesList::sBitBtn1Click() {
    exportGridToCsv(*ui->GridBox, *ui->sProgressBar1, model->grid(), QStringLiteral("Успешно сохранено!"));
}

void TFrameBoxesList::sBitBtn2Click() {
    const QString id = selectedId();
    if (!id.isEmpty())
        host.makeContainerCurrent(id.toLongLong());
}

bool TFrameBoxesList::eventFilter(QObject* watched, QEvent* event) {
    // Only Return and Enter on the grid are consumed; every other key and object goes to the base
    // filter.
    if (watched == ui->GridBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runHandler([this] { N1Click(); });
            return true;
        }
    }
    return TFramePage::eventFilter(watched, event);
}

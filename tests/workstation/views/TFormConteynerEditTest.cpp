/*
 * Drives the container contents window against the test database: listing items with decimal
 * commas, totals, the look of a closed container, deleting with rights and confirmation, Esc and
 * close results, and CSV export. SetUp adds one good and one empty box for each test; open()
 * builds the window for that box with its closed state taken from the database. Dialogs and
 * message boxes are scripted and recorded by the fixture, so tests read answers and texts from
 * `messages`.
 */
#include "views/TFormConteynerEdit.h"
#include "ViewsFixture.h"
#include "data/TTSqlBD.h"
#include "data/UserRights.h"
#include "shell/MainWindowPageHosts.h"
#include "shell/TFMain.h"
#include "ui_TFormConteynerEdit.h"
#include "views/BoxRowColours.h"
#include "views/StringGridModel.h"
#include "widgets/TFConfirm.h"

#include <QTest>

namespace {

class TFormConteynerEditTest : public ViewsFixture {
protected:
    void SetUp() override {
        good = addGood(QStringLiteral("Сыр"), QStringLiteral("77"));
        box = addBox();
    }
    // The box id and its closed state are assigned before show(), with the closed state taken from
    // the database.
    TFormConteynerEdit& open() {
        window = std::make_unique<TFormConteynerEdit>(main().pageHosts());
        window->fIdConteyner = box;
        window->fConteynerClosed = bd().ifConteynerClosed(box);
        window->show();
        return *window;
    }
    Ui::TFormConteynerEdit& ui() const { return *window->form(); }
    const StringGridModel& grid() const { return window->gridModel(); }
    QStringList totals() const {
        return {ui().sLabelCount->text(), ui().sLabelGross->text(), ui().sLabelNetto->text(),
                ui().sLabelCost->text()};
    }
    // Counts the box's rows in tblOperations, so deletions are checked in the database, not only
    // in the grid.
    int items() {
        return raw.query(QStringLiteral("SELECT COUNT(*) FROM tblOperations WHERE fAcct = ?"), {box})
            .value(0, 0)
            .toInt();
    }
    // The shared confirmation answers yes.
    void confirmYes() {
        // Queues one scripted answer; a dialog without a queued answer is treated as no, as the
        // first delete in DeletingNeedsTheRightAndAYes shows.
        messages.dialogScripts.push_back([](QDialog&) { return int(QDialog::Accepted); });
    }

    QString good;
    qint64 box = 0;
    std::unique_ptr<TFormConteynerEdit> window;
};

TEST_F(TFormConteynerEditTest, ListsTheItemsWithDecimalCommasAndTheTotals) {
    // Net 1.25 and tare 0.1 give gross 1.35; at a price of 30.5, 1.25 × 30.5 = 38.125 is shown
    // rounded as "38,13".
    const qint64 first =
        pack(box, good, QStringLiteral("1.25"), QStringLiteral("0.1"), QStringLiteral("30.5"));
    pack(box, good, QStringLiteral("2"));
    open();
    QStringList headers;
    for (int c = 0; c < grid().columnCount(); ++c)
        headers << grid().headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers,
              (QStringList{"№", "Наменование", "Код", "Штрих код", "Вес нетто (кг.)", "Тара (кг.)",
                           "Вес брутто (кг.)", "Цена (грн.)", "Стоимость (грн.)", "№ в контейнере"}));
    ASSERT_EQ(grid().rowCount(), 2);
    // The underlying StringGrid keeps the header at row 0, so row(1) is the first item, while the
    // model's own rows start at the items.
    EXPECT_EQ(grid().grid().row(1), (QStringList{QString::number(first), "Сыр", "77", "2300015012500", "1,25",
                                                 "0,1", "1,35", "30,5", "38,13", "1"}));
    // The totals labels use dots, unlike the grid's commas.
    EXPECT_EQ(totals(), (QStringList{"2", "3.35", "3.25", "88.13"}));
    EXPECT_TRUE(ui().sButton1->isVisible());
    EXPECT_NE(ui().GridTovar->palette().color(QPalette::Base), BoxRowColours::closedContents());
}

// A closed container gets the pink base colour, loses its close button and refuses Delete with an
// error, leaving its item in place.
TEST_F(TFormConteynerEditTest, AClosedContainerIsPinkCannotBeClosedAndRefusesDeleting) {
    pack(box, good, QStringLiteral("1"));
    bd().CloseConteyner(box, QString());
    open();
    EXPECT_EQ(ui().GridTovar->palette().color(QPalette::Base), BoxRowColours::closedContents());
    EXPECT_FALSE(ui().sButton1->isVisible());
    QTest::keyClick(ui().GridTovar, Qt::Key_Delete);
    EXPECT_EQ(messages.kinds, QStringList{"error"});
    EXPECT_EQ(messages.texts, QStringList{"Контейнер закрыт, удалять товар запрещено!"});
    EXPECT_EQ(items(), 1);
}

TEST_F(TFormConteynerEditTest, DeletingNeedsTheRightAndAYes) {
    pack(box, good, QStringLiteral("1"));
    pack(box, good, QStringLiteral("2"));
    // First signed in without the right to delete from an open container, then with all rights.
    signInAs(QStringLiteral("1"), UserRights::AllRights & ~UserRights::WriteDeleteFromOpenCont);
    open();
    ui().ToolButtonDel->click();
    EXPECT_EQ(messages.texts, QStringList{"У вас нет прав для редактирования контейнера."});

    signInAs(QStringLiteral("1"), UserRights::AllRights);
    ui().ToolButtonDel->click(); // answered no
    EXPECT_EQ(messages.dialogsRun, QStringList{"TFConfirm"});
    EXPECT_EQ(main().FConfirm().question(), QStringLiteral("Действительно хотите удалить товар?"));
    EXPECT_EQ(items(), 2);

    // The first row is selected; the second stays.
    const QString second = grid().text(1, 0);
    confirmYes();
    QTest::keyClick(ui().GridTovar, Qt::Key_Delete);
    EXPECT_EQ(items(), 1);
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(grid().text(0, 0), second);
    EXPECT_EQ(totals().first(), QStringLiteral("1"));
}

// The grid never shrinks to zero rows: removing the last item leaves one empty row, and every
// total reads "0".
TEST_F(TFormConteynerEditTest, DeletingTheOnlyItemLeavesOneEmptyRowAndZeroTotals) {
    pack(box, good, QStringLiteral("1.5"));
    open();
    confirmYes();
    ui().ToolButtonDel->click();
    ASSERT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(grid().grid().row(1).join(QString()), QString());
    EXPECT_EQ(totals(), (QStringList{"0", "0", "0", "0"}));
}

// An empty box still shows one empty row; Delete and Ctrl+P on it neither ask nor report anything.
TEST_F(TFormConteynerEditTest, WithoutItemsDelAndCtrlPDoNothing) {
    open();
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(grid().columnCount(), 20);
    QTest::keyClick(ui().GridTovar, Qt::Key_Delete);
    QTest::keyClick(ui().GridTovar, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_TRUE(messages.dialogsRun.isEmpty());
}

// Esc rejects the dialog without touching the container's closed state.
TEST_F(TFormConteynerEditTest, EscClosesTheWindowAndLeavesTheContainerOpen) {
    pack(box, good, QStringLiteral("1"));
    open();
    QTest::keyClick(ui().GridTovar, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), int(QDialog::Rejected));
    EXPECT_FALSE(bd().ifConteynerClosed(box));
}

// Closing stores the item count in tblBox as text and ends the dialog with Accepted.
TEST_F(TFormConteynerEditTest, ClosingTheContainerEndsTheWindowWithOk) {
    pack(box, good, QStringLiteral("1"));
    open();
    ui().sButton1->click();
    EXPECT_EQ(window->result(), int(QDialog::Accepted));
    EXPECT_TRUE(bd().ifConteynerClosed(box));
    EXPECT_EQ(raw.query(QStringLiteral("SELECT fCount FROM tblBox WHERE fId = ?"), {box}).value(0, 0),
              QStringLiteral("1"));
}

// The file dialog's answer is scripted; columns 4 to 8 are net, tare, gross, price and cost, with
// at least one decimal, so 1.25 × 25 gives "31,25".
TEST_F(TFormConteynerEditTest, ExportEndsWithItsOwnBox) {
    pack(box, good, QStringLiteral("1.25"), QStringLiteral("0"), QStringLiteral("25"));
    open();
    fileDialogs.names.push_back(path(QStringLiteral("items.csv")));
    ui().ToolButton1->click();
    EXPECT_EQ(messages.texts, QStringList{"Успешно сохранено!"});
    EXPECT_EQ(messages.captions, QStringList{"Сохранено!"});
    const QList<QStringList> lines = readCsv(path(QStringLiteral("items.csv")));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1).mid(4, 5), (QStringList{"1,25", "0,0", "1,25", "25,0", "31,25"}));
}

} // namespace

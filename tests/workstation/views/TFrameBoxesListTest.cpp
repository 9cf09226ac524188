/*
 * Tests the containers list page through a fixture that seeds boxes, goods and operators, signs
 * users in with rights masks, and records messages, dialogs and file dialogs. Each test builds the
 * page with open(), which constructs it on the main window's page hosts, sizes it and calls
 * OnCreated. The helpers then read the grid model by row and column, and select rows by id.
 * refresh sets the period and the all-dates box, then presses the update button. The cases cover
 * date bounds, filtering by rights, reopening and closing a container, live updates from
 * databaseWritten, the contents window, choosing a box for packing, row colours and CSV export.
 */
#include "views/TFrameBoxesList.h"
#include "ViewsFixture.h"
#include "data/TTSqlBD.h"
#include "data/UserRights.h"
#include "shell/MainWindowPageHosts.h"
#include "shell/TFMain.h"
#include "ui_TFormConteynerEdit.h"
#include "ui_TFrameBoxesList.h"
#include "views/GridTable.h"
#include "views/StringGridModel.h"
#include "views/TFormConteynerEdit.h"

#include <QAction>
#include <QMenu>
#include <QTest>

namespace {

// Grid column indexes in header order; they index both grid().text and the row lists sliced with
// mid/at.
enum Column { Id, Created, Name, Weight, Count, Closed, Operator };

class TFrameBoxesListTest : public ViewsFixture {
protected:
    // Replaces any earlier page, so a test can open again after signing in with other rights. The
    // fixed size gives the grid a viewport to paint, which the colour test grabs.
    TFrameBoxesList& open() {
        page = std::make_unique<TFrameBoxesList>(main().pageHosts());
        page->resize(900, 400);
        page->OnCreated();
        return *page;
    }
    // Both accessors dereference page, so open() must come first.
    Ui::TFrameBoxesList& ui() const { return *page->form(); }
    const StringGridModel& grid() const { return page->gridModel(); }
    // The containers listed, without the totals row below them.
    QStringList listedIds() const {
        QStringList ids;
        // A reversed range leaves a row with an empty id and no "Итого" name. That row is kept, so
        // the result is one empty id.
        for (int r = 0; r < grid().rowCount(); ++r)
            if (!grid().text(r, Name).startsWith(QStringLiteral("Итого")))
                ids << grid().text(r, Id);
        return ids;
    }
    void select(qint64 id) {
        // Selection goes through the view, so actions that read the selected row, such as N4Click
        // and N1Click, act on this box.
        for (int r = 0; r < grid().rowCount(); ++r) {
            if (grid().text(r, Id) == QString::number(id))
                ui().GridBox->selectRow(r);
        }
    }
    QStringList row(qint64 id) const {
        for (int r = 0; r < grid().rowCount(); ++r) {
            if (grid().text(r, Id) == QString::number(id))
                return grid().grid().row(r + 1);
        }
        // Empty when the id is not shown; callers that use at() expect the box to be listed.
        return {};
    }
    // Only the click reloads the grid; setting the dates alone does not.
    void refresh(QDate from, QDate to, bool showAll = false) {
        ui().eDateFrom->setDate(from);
        ui().eDateTo->setDate(to);
        ui().sCheckBox1->setChecked(showAll);
        ui().sBitBtnUpdate->click();
    }

    std::unique_ptr<TFrameBoxesList> page;
};

TEST_F(TFrameBoxesListTest, OpensOnTodayWithTheHeadersAndTheDaysContainers) {
    // Without an argument the box is created now; the second box, two days back, must not appear
    // on today's list.
    const qint64 today = addBox();
    addBox(QDateTime::currentDateTime().addDays(-2));
    open();
    EXPECT_EQ(ui().eDateFrom->date(), QDate::currentDate());
    EXPECT_EQ(ui().eDateTo->date(), QDate::currentDate());
    EXPECT_FALSE(ui().sCheckBox1->isChecked());
    EXPECT_TRUE(ui().sBitBtn2->isEnabled());
    QStringList headers;
    for (int c = 0; c < grid().columnCount(); ++c)
        headers << grid().headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers,
              (QStringList{"№п/п", "Дата создания", "Имя", "Вес,кг.", "К-во", "Дата закрытия", "Оператор"}));
    // Fixed width of the creation date column.
    EXPECT_EQ(ui().GridBox->columnWidth(1), 133);
    EXPECT_EQ(listedIds(), QStringList{QString::number(today)});
    // An open container shows what it holds so far.
    EXPECT_EQ(row(today).mid(Weight), (QStringList{"0", "0", "открыт", "Admin"}));
}

TEST_F(TFrameBoxesListTest, TheToDayEndsAtItsLastSecond) {
    const QDate day(2024, 3, 15);
    // Midnight and 23:59:30 of the day are listed, while the next midnight and the previous
    // 23:59:59 are not. The period therefore runs from the start of "from" up to the start of the
    // day after "to".
    const qint64 first = addBox(QDateTime(day, QTime(0, 0)));
    const qint64 late = addBox(QDateTime(day, QTime(23, 59, 30)));
    addBox(QDateTime(day.addDays(1), QTime(0, 0)));
    addBox(QDateTime(day.addDays(-1), QTime(23, 59, 59)));
    open();
    refresh(day, day);
    EXPECT_EQ(listedIds(), (QStringList{QString::number(first), QString::number(late)}));
    // An ordinary range produces no message.
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(TFrameBoxesListTest, AReversedRangeWarnsAndListsNothing) {
    addBox(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    open();
    // "From" falls after "to".
    refresh(QDate(2024, 3, 16), QDate(2024, 3, 14));
    EXPECT_EQ(messages.kinds, QStringList{"attention"});
    EXPECT_EQ(messages.texts, QStringList{"Дата конца периода меньше за дату начала!"});
    // Nothing is listed beyond a single row with an empty id.
    EXPECT_EQ(listedIds(), QStringList{QString()});
}

TEST_F(TFrameBoxesListTest, OperatorsWithoutTheRightToAllContainersSeeOnlyTheirOwn) {
    const QString other = addOperator(QStringLiteral("Петров"));
    const qint64 adminOld = addBox(QDateTime(QDate(2023, 5, 1), QTime(9, 0)));
    const qint64 adminToday = addBox();
    // Boxes added after this line belong to the other operator.
    signInAs(other, UserRights::AllRights);
    const qint64 otherOld = addBox(QDateTime(QDate(2023, 5, 1), QTime(10, 0)));
    const qint64 otherToday = addBox();
    const auto ids = [](std::initializer_list<qint64> list) {
        QStringList texts;
        for (qint64 id : list)
            texts << QString::number(id);
        return texts;
    };
    // Dropping WriteAllConteyners limits the list to the signed-in operator's boxes; showAll
    // widens the dates to every box regardless of the period.
    const struct {
        const char* name;
        qint32 mask;
        bool showAll;
        QStringList listed;
    } cases[] = {
        {"own, today", UserRights::AllRights & ~UserRights::WriteAllConteyners, false, ids({otherToday})},
        {"own, all dates", UserRights::AllRights & ~UserRights::WriteAllConteyners, true,
         ids({otherOld, otherToday})},
        {"everybody's, today", UserRights::AllRights, false, ids({adminToday, otherToday})},
        {"everybody's, all dates", UserRights::AllRights, true,
         ids({adminOld, adminToday, otherOld, otherToday})},
    };
    // Each case signs in and reopens the page before refreshing with that case's mask.
    for (const auto& c : cases) {
        signInAs(other, c.mask);
        open();
        refresh(QDate::currentDate(), QDate::currentDate(), c.showAll);
        QStringList listed = listedIds();
        // Both lists are sorted, so only membership is compared, not order.
        listed.sort();
        QStringList expected = c.listed;
        expected.sort();
        EXPECT_EQ(listed, expected) << c.name;
    }
}

TEST_F(TFrameBoxesListTest, ReopenedContainerTurnsOpenAndClosingItInItsWindowFillsItAgain) {
    const QString good = addGood(QStringLiteral("Сыр"));
    const qint64 box = addBox();
    pack(box, good, QStringLiteral("1.25"));
    pack(box, good, QStringLiteral("2"));
    // Closing records the totals: 1.25 + 2 gives weight "3,25" with a comma decimal, and count 2.
    bd().CloseConteyner(box, QString());
    open();
    ASSERT_EQ(row(box).at(Weight), QStringLiteral("3,25"));
    ASSERT_EQ(row(box).at(Count), QStringLiteral("2"));
    ASSERT_NE(row(box).at(Closed), QStringLiteral("открыт"));

    // Without WriteDoOpenedCont, N4 refuses with a message and the box stays closed.
    signInAs(QStringLiteral("1"), UserRights::AllRights & ~UserRights::WriteDoOpenedCont);
    select(box);
    page->N4Click();
    EXPECT_EQ(messages.texts, QStringList{"У вас нет прав для редактирования закрытого контейнера."});
    EXPECT_TRUE(bd().ifConteynerClosed(box));

    signInAs(QStringLiteral("1"), UserRights::AllRights);
    select(box);
    // Same action, reached through the popup menu's N4 entry.
    page->popupMenu()->findChild<QAction*>(QStringLiteral("N4"))->trigger();
    // Open again, it shows the items it still holds as running totals.
    EXPECT_EQ(row(box).mid(Weight, 3), (QStringList{"3,25", "2", "открыт"}));
    // After the reload the selection is still on the box.
    EXPECT_EQ(grid().text(GridTable::selectedRow(*ui().GridBox), Id), QString::number(box));

    // N1Click runs this script on its dialog: it shows the window, checks that sButton1 is
    // visible, clicks it, and returns the dialog's result.
    messages.dialogScripts.push_back([](QDialog& dialog) {
        auto& window = static_cast<TFormConteynerEdit&>(dialog);
        window.show();
        EXPECT_TRUE(window.form()->sButton1->isVisible());
        window.form()->sButton1->click();
        return window.result();
    });
    page->N1Click();
    // Closing again restores the same totals.
    EXPECT_EQ(row(box).at(Weight), QStringLiteral("3,25"));
    EXPECT_EQ(row(box).at(Count), QStringLiteral("2"));
    EXPECT_NE(row(box).at(Closed), QStringLiteral("открыт"));
}

// Another station's press reaches the list without "Обновить"; a reversed period is left alone, without a
// box nobody asked for.
TEST_F(TFrameBoxesListTest, AnotherStationsPressIsShownAtOnce) {
    const QString good = addGood(QStringLiteral("Сыр"));
    const qint64 box = addBox();
    open();
    select(box);
    pack(box, good, QStringLiteral("0.75"));
    // Simulates the notice that the database was written; one 0.75 item gives weight "0,75" and
    // count 1.
    page->databaseWritten();
    EXPECT_EQ(row(box).mid(Weight, 2), (QStringList{"0,75", "1"}));
    EXPECT_EQ(grid().text(GridTable::selectedRow(*ui().GridBox), Id), QString::number(box));

    // "From" becomes tomorrow, after "to", without pressing update. The next notice must neither
    // warn nor reload, so the count stays 1 despite a second item.
    ui().eDateFrom->setDate(QDate::currentDate().addDays(1));
    pack(box, good, QStringLiteral("0.25"));
    page->databaseWritten();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
    EXPECT_EQ(row(box).at(Count), QStringLiteral("1"));
}

TEST_F(TFrameBoxesListTest, TheContentsWindowNeedsTheRightAndNamesItsContainer) {
    const qint64 box = addBox(QDateTime(QDate(2024, 3, 15), QTime(8, 5, 9)));
    open();
    refresh(QDate(2024, 3, 15), QDate(2024, 3, 15));
    select(box);
    // Without ReadConteyner, N1 beeps, shows one error and runs no dialog.
    signInAs(QStringLiteral("1"), UserRights::AllRights & ~UserRights::ReadConteyner);
    page->N1Click();
    EXPECT_EQ(messages.beeps, 1);
    EXPECT_EQ(messages.kinds, QStringList{"error"});
    EXPECT_EQ(messages.texts, QStringList{"У вас нет прав для просмотра содержимого контейнера."});
    EXPECT_TRUE(messages.dialogsRun.isEmpty());

    signInAs(QStringLiteral("1"), UserRights::AllRights);
    QString caption;
    qint64 shownId = 0;
    bool shownClosed = true;
    // Captures the window's caption and fields, then rejects it.
    messages.dialogScripts.push_back([&](QDialog& dialog) {
        auto& window = static_cast<TFormConteynerEdit&>(dialog);
        caption = window.windowTitle();
        shownId = window.fIdConteyner;
        shownClosed = window.fConteynerClosed;
        return int(QDialog::Rejected);
    });
    // Enter in the grid opens the window as the menu entry does.
    QTest::keyClick(ui().GridBox, Qt::Key_Return);
    // The caption reads "Контейнер №<id>  \"<name>\" от <created>", with the name taken from
    // tblBoxName row 1.
    const QString name =
        raw.query(QStringLiteral("SELECT fBoxName FROM tblBoxName WHERE fId = 1")).value(0, 0);
    EXPECT_EQ(caption,
              QStringLiteral("Контейнер №%1  \"%2\" от %3").arg(box).arg(name, row(box).at(Created)));
    EXPECT_EQ(shownId, box);
    EXPECT_FALSE(shownClosed);
}

TEST_F(TFrameBoxesListTest, ChoosingForPackingOnlySetsTheCurrentContainer) {
    const qint64 box = addBox();
    bd().CloseConteyner(box, QString());
    const qint64 other = addBox();
    // The packing state first points at another, open box. Choosing the closed box replaces only
    // the id: ConteinerOpened stays true and no message appears.
    main().packing.ConteinerID = other;
    main().packing.ConteinerOpened = true;
    open();
    select(box);
    ui().sBitBtn2->click();
    EXPECT_EQ(main().packing.ConteinerID, box);
    EXPECT_TRUE(main().packing.ConteinerOpened);
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(TFrameBoxesListTest, RowsAreRedWhileOpenAndGreenOnceClosedBrightWhenSelected) {
    const qint64 openBox = addBox();
    const qint64 closedBox = addBox();
    bd().CloseConteyner(closedBox, QString());
    open();
    page->show();
    // Samples a pixel three pixels inside the bottom-right corner of the Name cell in the rendered
    // viewport.
    const auto colourOf = [&](qint64 id) {
        for (int r = 0; r < grid().rowCount(); ++r) {
            if (grid().text(r, Id) == QString::number(id)) {
                const QRect cell = ui().GridBox->visualRect(grid().index(r, Name));
                return ui().GridBox->viewport()->grab().toImage().pixelColor(cell.right() - 3,
                                                                             cell.bottom() - 3);
            }
        }
        return QColor();
    };
    // The selected row is the bright colour, (250,50,50) when open or (50,250,50) when closed.
    // Unselected rows are the pale (255,204,204) or (204,255,204).
    const struct {
        const char* name;
        qint64 selected;
        QColor openColour;
        QColor closedColour;
    } cases[] = {
        {"open selected", openBox, QColor(250, 50, 50), QColor(204, 255, 204)},
        {"closed selected", closedBox, QColor(255, 204, 204), QColor(50, 250, 50)},
    };
    for (const auto& c : cases) {
        select(c.selected);
        EXPECT_EQ(colourOf(openBox), c.openColour) << c.name;
        EXPECT_EQ(colourOf(closedBox), c.closedColour) << c.name;
    }
}

TEST_F(TFrameBoxesListTest, ExportWritesTheListAsShown) {
    const QString good = addGood(QStringLiteral("Сыр"));
    const qint64 box = addBox();
    pack(box, good, QStringLiteral("1.25"));
    bd().CloseConteyner(box, QString());
    open();
    // The name is queued without an extension; the file is then read back as containers.csv.
    fileDialogs.names.push_back(path(QStringLiteral("containers")));
    ui().sBitBtn1->click();
    EXPECT_EQ(fileDialogs.filters, QStringList{"CSV (*.csv)"});
    EXPECT_EQ(fileDialogs.overwriteAsked, QList<bool>{true});
    EXPECT_EQ(messages.texts, QStringList{"Успешно сохранено!"});
    EXPECT_EQ(messages.captions, QStringList{"Сохранено!"});
    EXPECT_TRUE(ui().GridBox->isEnabled());
    EXPECT_TRUE(ui().sProgressBar1->isHidden());
    const QList<QStringList> lines = readCsv(path(QStringLiteral("containers.csv")));
    // The file has a header line, one box line and a totals line.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0).first(), QStringLiteral("№п/п"));
    EXPECT_EQ(lines.at(1).mid(0, 7), row(box));
    EXPECT_EQ(lines.at(1).at(Weight), QStringLiteral("1,25"));
    // Totals line: "Итого: 1" in the Name column, then weight "1,25" and count 1.
    EXPECT_EQ(lines.at(2).mid(Name, 3), (QStringList{"Итого: 1", "1,25", "1"}));

    // A cancelled dialog writes nothing and says nothing.
    ui().sBitBtn1->click();
    // The only message is still the one from the first export.
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(ui().GridBox->isEnabled());
}

} // namespace
